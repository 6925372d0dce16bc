// The secret clipboard on the X11 CLIPBOARD selection, through GTK (main
// thread only). X has no clipboard sequence number: ours counts the changes
// of the selection's owner that we see — each write of ours, and each loss of
// the selection to another program. The content is offered as text and with
// the "x-kde-passwordManagerHint" target answering "secret", which clipboard
// managers and history tools take as "do not keep".
#include "native/clipboard.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <climits>
#include <string>

namespace lv::native {
namespace {

constexpr guint kTextTarget = 1;
constexpr guint kHintTarget = 2;
constexpr const char* kPasswordManagerHint = "x-kde-passwordManagerHint";
constexpr const char* kSecret = "secret";

std::uint32_t sequence_number = 0;

// The text offered while we own the selection. GTK hands it back to
// `release_offer` when the selection goes to another owner or is cleared.
struct Offer {
  std::string text;
};

void answer_request(GtkClipboard*, GtkSelectionData* data, guint target, gpointer offer_pointer) {
  const auto* offer = static_cast<const Offer*>(offer_pointer);
  if (target == kHintTarget) {
    gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8, reinterpret_cast<const guchar*>(kSecret),
                           static_cast<gint>(std::char_traits<char>::length(kSecret)));
  } else {
    gtk_selection_data_set_text(data, offer->text.data(), static_cast<gint>(offer->text.size()));
  }
}

void release_offer(GtkClipboard*, gpointer offer_pointer) {
  delete static_cast<Offer*>(offer_pointer);
  ++sequence_number;  // the selection changed owner
}

// A request for the selection that the X server passed to us while it was
// ours, but that our event loop reads only after we gave the selection up
// (the clear, or another program's copy), finds GTK no longer owning it, and
// GTK then leaves it unanswered: the requesting program waits for an answer
// forever. Whoever is the owner now, we refuse such a request, as an owner
// that cannot convert its selection does.
GdkFilterReturn refuse_requests_we_no_longer_own(GdkXEvent* raw, GdkEvent*, gpointer) {
  const auto* event = static_cast<const XEvent*>(raw);
  if (event->type != SelectionRequest) return GDK_FILTER_CONTINUE;
  const XSelectionRequestEvent& request = event->xselectionrequest;
  GdkDisplay* display = gdk_x11_lookup_xdisplay(request.display);
  if (display == nullptr ||
      request.selection != gdk_x11_atom_to_xatom_for_display(display, GDK_SELECTION_CLIPBOARD) ||
      XGetSelectionOwner(request.display, request.selection) == request.owner) {
    return GDK_FILTER_CONTINUE;  // GTK answers it
  }
  XEvent refusal{};
  refusal.xselection.type = SelectionNotify;
  refusal.xselection.display = request.display;
  refusal.xselection.requestor = request.requestor;
  refusal.xselection.selection = request.selection;
  refusal.xselection.target = request.target;
  refusal.xselection.property = None;
  refusal.xselection.time = request.time;
  // The requestor's window may be gone by now.
  gdk_x11_display_error_trap_push(display);
  XSendEvent(request.display, request.requestor, False, NoEventMask, &refusal);
  XFlush(request.display);
  gdk_x11_display_error_trap_pop_ignored(display);
  return GDK_FILTER_REMOVE;
}

void refuse_stale_requests_from_now_on() {
  static bool installed = false;
  if (installed || !GDK_IS_X11_DISPLAY(gdk_display_get_default())) return;
  gdk_window_add_filter(nullptr, refuse_requests_we_no_longer_own, nullptr);
  installed = true;
}

}  // namespace

lv::Result<std::uint32_t> write_clipboard_secret(std::string_view text) {
  // The selection transfer counts in int; a longer text would arrive cut.
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return lv::make_error("text too long for the clipboard");
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  refuse_stale_requests_from_now_on();

  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(list, kTextTarget);
  gtk_target_list_add(list, gdk_atom_intern_static_string(kPasswordManagerHint), 0, kHintTarget);
  gint count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  gtk_target_list_unref(list);

  auto* offer = new Offer{std::string(text)};
  // Never made storable: a clipboard manager must not keep the secret after we exit.
  const gboolean owned = gtk_clipboard_set_with_data(clipboard, targets, static_cast<guint>(count), answer_request,
                                                     release_offer, offer);
  gtk_target_table_free(targets, count);
  if (!owned) {
    delete offer;
    return lv::make_error("clipboard busy");
  }
  return ++sequence_number;
}

void clear_clipboard_if_unchanged(std::uint32_t recorded) {
  if (sequence_number != recorded) return;
  // Another program may have taken the selection a moment ago, before its
  // notice reached our event loop: ask the X server who owns it now. GDK
  // also knows other programs' windows it has heard of, as foreign ones.
  GdkWindow* owner = gdk_selection_owner_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD);
  if (owner == nullptr || gdk_window_get_window_type(owner) == GDK_WINDOW_FOREIGN) return;
  gtk_clipboard_clear(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
}

}  // namespace lv::native
