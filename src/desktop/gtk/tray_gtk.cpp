/*
 * Builds a tray icon as a GtkStatusIcon with a popup GtkMenu taken from the settings, and routes
 * GTK signals into Tray's methods. Those methods call the settings' callbacks with the backend's
 * app. Each menu item's handler gets a heap ItemData holding the tray and the item id, freed
 * together with the closure. The icon's handlers receive the Tray itself and are disconnected in
 * the destructor. Pointer releases and the keyboard's menu key both lead to on_popup, which shows
 * the menu at the pointer.
 */
#include "desktop/gtk/tray_gtk.hpp"

#include <gtk/gtk.h>

#include "desktop/accelerator.hpp"
#include "desktop/gtk/gtk_backend.hpp"
#include "desktop/gtk/pixbuf.hpp"

namespace lv::desktop::gtk {
namespace {

guint keyval_of(const std::string& key) {
  // A single character maps through its lowercase code point, so "K" shows as k. Longer keys such
  // as "F5" are looked up as GDK key names.
  if (key.size() == 1) return gdk_unicode_to_keyval(static_cast<guint32>(std::tolower(key[0])));
  return gdk_keyval_from_name(key.c_str());
}

GdkModifierType modifiers_of(unsigned m) {
  unsigned out = 0;
  if (m & Accelerator::ctrl) out |= GDK_CONTROL_MASK;
  // GDK reports Alt as MOD1.
  if (m & Accelerator::alt) out |= GDK_MOD1_MASK;
  if (m & Accelerator::shift) out |= GDK_SHIFT_MASK;
  if (m & Accelerator::super) out |= GDK_SUPER_MASK;
  return static_cast<GdkModifierType>(out);
}

// One per menu item, owned by that item's activate closure.
struct ItemData {
  Tray* tray;
  std::string id;
};

}  // namespace

Result<std::unique_ptr<Tray>> Tray::create(GtkBackend& backend, TraySettings settings) {
  std::unique_ptr<Tray> tray(new Tray(backend, std::move(settings)));
  tray->menu_ = gtk_menu_new();
  // Sinking the floating reference keeps the menu alive until the destructor, which destroys it
  // and then releases this reference.
  g_object_ref_sink(tray->menu_);
  for (const auto& entry : tray->settings_.menu.entries) {
    GtkWidget* item = nullptr;
    if (const auto* mi = std::get_if<MenuItem>(&entry)) {
      item = gtk_menu_item_new_with_label(mi->label.c_str());
      gtk_widget_set_sensitive(item, mi->enabled);
      if (mi->accelerator) {
        auto acc = parse_accelerator(*mi->accelerator);
        // A bad accelerator aborts creation. The unique_ptr then deletes the tray, whose
        // destructor tears down the partly built menu while icon_ is still null.
        if (!acc) return acc.error();
        // Shown beside the label; the keys themselves are the global shortcut's.
        GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
        if (GTK_IS_ACCEL_LABEL(label))
          gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), keyval_of(acc->key), modifiers_of(acc->modifiers));
      }
      auto* data = new ItemData{tray.get(), mi->id};
      // The destroy notify below frees the ItemData when the handler goes, whether by
      // disconnection or by the item being finalized.
      g_signal_connect_data(item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer d) {
                              auto* item_data = static_cast<ItemData*>(d);
                              item_data->tray->on_item(item_data->id);
                            }),
                            data, +[](gpointer d, GClosure*) { delete static_cast<ItemData*>(d); },
                            GConnectFlags(0));
    } else {
      item = gtk_separator_menu_item_new();
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(tray->menu_), item);
  }
  gtk_widget_show_all(tray->menu_);

  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GdkPixbuf* pixbuf = tray->settings_.icon ? pixbuf_of(*tray->settings_.icon) : nullptr;
  // With no icon, or one pixbuf_of cannot convert, a themed icon name is used instead.
  tray->icon_ = pixbuf ? gtk_status_icon_new_from_pixbuf(pixbuf) : gtk_status_icon_new_from_icon_name("dialog-password");
  // The status icon holds its own reference to the pixbuf, so this one is released.
  if (pixbuf) g_object_unref(pixbuf);
  if (!tray->icon_) return make_error("the tray icon could not be created");
  gtk_status_icon_set_name(tray->icon_, tray->settings_.id.c_str());
  g_signal_connect(tray->icon_, "button-press-event",
                   G_CALLBACK(+[](GtkStatusIcon*, GdkEventButton* e, gpointer self) -> gboolean {
                     // A double click arrives as a GDK_2BUTTON_PRESS event. The coordinates are
                     // root-window positions.
                     static_cast<Tray*>(self)->on_button(static_cast<int>(e->button), true,
                                                         e->type == GDK_2BUTTON_PRESS, e->x_root, e->y_root);
                     // Returning FALSE lets other handlers still see the event.
                     return FALSE;
                   }),
                   tray.get());
  g_signal_connect(tray->icon_, "button-release-event",
                   G_CALLBACK(+[](GtkStatusIcon*, GdkEventButton* e, gpointer self) -> gboolean {
                     static_cast<Tray*>(self)->on_button(static_cast<int>(e->button), false, false, e->x_root,
                                                         e->y_root);
                     return FALSE;
                   }),
                   tray.get());
  // The pointer's buttons are handled above; this is the keyboard's menu key.
  g_signal_connect(tray->icon_, "popup-menu", G_CALLBACK(+[](GtkStatusIcon*, guint button, guint time, gpointer self) {
                     // Pointer popups come from the release handler above. Acting only on button 0
                     // keeps a click from opening the menu twice.
                     if (button == 0) static_cast<Tray*>(self)->on_popup(button, time);
                   }),
                   tray.get());
  gtk_status_icon_set_visible(tray->icon_, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  return tray;
}

Tray::~Tray() {
  if (icon_) {
    // Disconnecting every handler whose data is this tray keeps a late signal from reaching a
    // destroyed Tray.
    g_signal_handlers_disconnect_by_data(icon_, this);
    g_object_unref(icon_);
  }
  if (menu_) {
    // Destroying the menu disposes of its items and, with them, their ItemData.
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
  }
}

void Tray::on_button(int button, bool pressed, bool double_click, double x, double y) {
  // Button 1 is left and 3 is right; any other number is treated as middle, for example 2 or 8.
  MouseButton b = button == 1 ? MouseButton::left : button == 3 ? MouseButton::right : MouseButton::middle;
  if (settings_.on_tray_icon_event) {
    TrayIconEvent e;
    e.kind = double_click ? TrayIconEvent::Kind::double_click : TrayIconEvent::Kind::click;
    e.button = b;
    // Presses and releases are reported separately, and the second press of a double click is
    // reported as a double_click.
    e.state = pressed ? ButtonState::pressed : ButtonState::released;
    e.position = {x, y};
    settings_.on_tray_icon_event(backend_.app(), e);
  }
  // The menu opens when the button is let go: the right one always, the left
  // one when asked to.
  if (!pressed && (b == MouseButton::right || (b == MouseButton::left && settings_.menu_on_left_click)))
    on_popup(static_cast<unsigned>(button), gtk_get_current_event_time());
}

void Tray::on_popup(unsigned button, unsigned time) {
  static_cast<void>(button);
  static_cast<void>(time);
  // With no entries there is no menu to show.
  if (settings_.menu.entries.empty()) return;
  GdkEvent* event = gtk_get_current_event();
  gtk_menu_popup_at_pointer(GTK_MENU(menu_), event);
  if (event) gdk_event_free(event);
}

void Tray::on_item(const std::string& id) {
  if (settings_.on_menu_event) settings_.on_menu_event(backend_.app(), MenuEvent{id});
}

}  // namespace lv::desktop::gtk
