// Global shortcuts: XGrabKey on the root window, with the Caps Lock and Num
// Lock variants, so the keys reach us whatever has the focus. A key held down
// is one press and one release, however long the server repeats it.
#include "desktop/gtk/x11_headers.hpp"
#include <gtk/gtk.h>

#include <mutex>
#include <optional>
#include <vector>

#include "desktop/accelerator.hpp"
#include "desktop/gtk/facilities_gtk.hpp"
#include "desktop/gtk/gtk_backend.hpp"
#include "desktop/gtk/key_repeat.hpp"

namespace lv::desktop::gtk {
namespace {

// Lock keys must not stop a shortcut: every combination of them is grabbed.
constexpr unsigned kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

bool g_grab_failed = false;
int on_grab_error(Display*, XErrorEvent* e) {
  if (e->error_code == BadAccess) g_grab_failed = true;
  return 0;
}

unsigned x_modifiers(unsigned m) {
  unsigned out = 0;
  if (m & Accelerator::ctrl) out |= ControlMask;
  if (m & Accelerator::alt) out |= Mod1Mask;
  if (m & Accelerator::shift) out |= ShiftMask;
  if (m & Accelerator::super) out |= Mod4Mask;
  return out;
}

KeySym keysym_of(const std::string& key) {
  if (key.size() == 1) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    return XStringToKeysym(std::string(1, c).c_str());
  }
  static const std::pair<const char*, const char*> kNames[] = {
      {"Enter", "Return"}, {"Escape", "Escape"}, {"Space", "space"},   {"Backspace", "BackSpace"},
      {"PageUp", "Prior"}, {"PageDown", "Next"}, {"Insert", "Insert"}, {"Delete", "Delete"},
  };
  for (const auto& [ours, x] : kNames)
    if (key == ours) return XStringToKeysym(x);
  return XStringToKeysym(key.c_str());  // F1..F24, Tab, Home, End, Up, Down, Left, Right
}

// The event the server has already sent behind the current one, if any: a
// held key's repeat comes as a release and a press sent together.
std::optional<KeyEvent> queued_behind(Display* display) {
  if (XEventsQueued(display, QueuedAfterReading) == 0) return std::nullopt;
  XEvent next;
  XPeekEvent(display, &next);
  if (next.type != KeyPress && next.type != KeyRelease) return std::nullopt;
  return KeyEvent{next.type == KeyPress, next.xkey.keycode, next.xkey.time};
}

struct Grab {
  std::string text;
  unsigned keycode;
  unsigned modifiers;
  std::uint32_t id;
  bool down = false;
};

class X11Shortcuts final : public GlobalShortcut {
 public:
  X11Shortcuts(GtkBackend& backend, ShortcutHandler handler) : backend_(backend), handler_(std::move(handler)) {
    GdkWindow* root = gdk_get_default_root_window();
    gdk_window_add_filter(root, &X11Shortcuts::filter, this);
    // A held key then repeats as presses only, which the filter recognises.
    XkbSetDetectableAutoRepeat(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), True, nullptr);
  }
  ~X11Shortcuts() override { gdk_window_remove_filter(gdk_get_default_root_window(), &X11Shortcuts::filter, this); }

  Status register_shortcut(const std::string& text) override {
    auto acc = parse_accelerator(text);
    if (!acc) return acc.error();
    return backend_.main_thread().call<Status>([&]() -> Status { return grab(text, *acc); },
                                         make_error(kMainThreadGone));
  }

 private:
  Status grab(const std::string& text, const Accelerator& acc) {
    GdkDisplay* gdk = gdk_display_get_default();
    if (!gdk || !GDK_IS_X11_DISPLAY(gdk)) return make_error("global shortcuts need an X11 display");
    Display* dpy = GDK_DISPLAY_XDISPLAY(gdk);
    KeySym sym = keysym_of(acc.key);
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
    if (code == 0) return make_error("the key " + acc.key + " is not on this keyboard");
    unsigned mods = x_modifiers(acc.modifiers);
    ::Window root = DefaultRootWindow(dpy);
    XSync(dpy, False);
    g_grab_failed = false;
    auto previous = XSetErrorHandler(on_grab_error);
    for (unsigned lock : kLockVariants) XGrabKey(dpy, code, mods | lock, root, False, GrabModeAsync, GrabModeAsync);
    XSync(dpy, False);
    bool failed = g_grab_failed;
    if (failed) {
      for (unsigned lock : kLockVariants) XUngrabKey(dpy, code, mods | lock, root);
      XSync(dpy, False);
    }
    XSetErrorHandler(previous);
    if (failed) return make_error("the keys are already taken by another program");
    std::lock_guard lock(mutex_);
    grabs_.push_back({text, code, mods, static_cast<std::uint32_t>(grabs_.size() + 1)});
    return {};
  }

  static GdkFilterReturn filter(GdkXEvent* raw, GdkEvent*, gpointer data) {
    auto* self = static_cast<X11Shortcuts*>(data);
    auto* xe = static_cast<XEvent*>(raw);
    if (xe->type != KeyPress && xe->type != KeyRelease) return GDK_FILTER_CONTINUE;
    unsigned state = xe->xkey.state & (ControlMask | Mod1Mask | ShiftMask | Mod4Mask);
    const KeyEvent event{xe->type == KeyPress, xe->xkey.keycode, xe->xkey.time};
    const auto next = event.press ? std::nullopt : queued_behind(xe->xkey.display);
    std::optional<Grab> hit;
    KeyChange change = KeyChange::repeat;
    {
      std::lock_guard lock(self->mutex_);
      for (auto& g : self->grabs_) {
        if (g.keycode != event.keycode) continue;
        // The modifiers may be let go before the key: a release belongs to
        // the shortcut whose press came before it.
        if (event.press ? state == g.modifiers : g.down) {
          change = key_change(event, g.down, next);
          if (change != KeyChange::repeat) g.down = change == KeyChange::pressed;
          hit = g;
        }
      }
    }
    if (!hit) return GDK_FILTER_CONTINUE;
    if (self->handler_ && change != KeyChange::repeat) {
      ShortcutEvent e{hit->id, change == KeyChange::pressed ? ShortcutState::pressed : ShortcutState::released};
      self->handler_(self->backend_.app(), hit->text, e);
    }
    return GDK_FILTER_REMOVE;
  }

  GtkBackend& backend_;
  ShortcutHandler handler_;
  std::mutex mutex_;
  std::vector<Grab> grabs_;
};

}  // namespace

Result<std::shared_ptr<GlobalShortcut>> make_global_shortcut(GtkBackend& backend, ShortcutHandler handler) {
  if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) return make_error("global shortcuts need an X11 display");
  return std::shared_ptr<GlobalShortcut>(std::make_shared<X11Shortcuts>(backend, std::move(handler)));
}

}  // namespace lv::desktop::gtk
