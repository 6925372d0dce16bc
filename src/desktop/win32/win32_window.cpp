/*
 * Creates and drives one Win32 top-level window whose page is shown by a page host made by the
 * backend's factory. create constructs the object, and build makes the window at no size, sizes it
 * from the inner size scaled by the window's DPI, sets its icons, and makes the page host. That
 * host gets hooks that send navigation, new-window, load and page-call events back into this
 * window; it is then fitted to the client area, the window is shown if asked, and the first URL is
 * loaded. The static window_proc finds the object through GWLP_USERDATA, which is set at
 * WM_NCCREATE and cleared at WM_DESTROY and in the destructor, so messages after teardown reach
 * only DefWindowProcW. Most public operations hand a lambda to command or query. capture_state and
 * restore_state convert between a saved inner size in physical pixels and an outer rectangle in
 * screen coordinates.
 */
#include "desktop/win32/win32_window.hpp"

#include <cmath>

#include "base/url.hpp"
#include "base/win/text.hpp"
#include "desktop/local_origin.hpp"
#include "desktop/page_bridge.hpp"
#include "desktop/win32/icons.hpp"
#include "desktop/win32/tray_focus.hpp"
#include "desktop/win32/win32_backend.hpp"
#include "desktop/win32/window_placement.hpp"

namespace lv::desktop::win32 {
namespace {

constexpr const wchar_t* kWindowClass = L"LarkvaultWindow";

// The function-local static registers the class once per process, on the first call, and remembers
// the outcome. A failed registration is reported on every later call without a retry, and the proc
// given on later calls is not used.
Status register_window_class(WNDPROC proc) {
  static const bool registered = [proc] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // COLOR_WINDOW + 1 is the Win32 way of passing a system colour as a class brush, so the
    // background is painted in the window colour.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = kWindowClass;
    return RegisterClassExW(&window_class) != 0;
  }();
  if (!registered) return make_error("the window class could not be registered");
  return {};
}

// A decorated window gets the full overlapped frame and an undecorated one a bare popup. A
// fixed-size window also loses its sizing border and maximise box. WS_CLIPCHILDREN keeps the
// window from painting over its child windows.
DWORD style_of(const WindowSettings& s) {
  DWORD style = s.decorations ? WS_OVERLAPPEDWINDOW : WS_POPUP;
  if (!s.resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
  return style | WS_CLIPCHILDREN;
}

DWORD ex_style_of(const WindowSettings& s) {
  DWORD ex = 0;
  if (s.always_on_top) ex |= WS_EX_TOPMOST;
  // A tool window has no taskbar button (and no Alt+Tab entry).
  ex |= s.skip_taskbar ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW;
  return ex;
}

// An app URL becomes a path under the local origin with its leading slashes dropped, so
// "/index.html" and "index.html" both give kLocalOrigin + "/index.html", and an empty value gives
// kLocalOrigin + "/". Any other URL must parse; it is returned in the form href() gives, and a
// parse failure becomes an error naming the URL.
Result<std::string> first_url_of(const WebviewUrl& url) {
  if (url.kind == WebviewUrl::Kind::app) {
    std::string path = url.value;
    while (!path.empty() && path.front() == '/') path.erase(path.begin());
    return std::string(kLocalOrigin) + "/" + path;
  }
  auto parsed = parse_url(url.value);
  if (!parsed) return make_error("invalid window URL " + url.value + ": " + parsed.error().message);
  return std::string(parsed->href());
}

// What a monitor lookup found: none, or the monitor, or an error when Windows
// named a monitor it then could not describe.
Result<std::optional<Monitor>> found_monitor(HMONITOR handle) {
  // A null handle, which MONITOR_DEFAULTTONULL gives for a point or window on no monitor, is no
  // error: the result is an empty optional.
  if (!handle) return std::optional<Monitor>();
  if (auto monitor = read_monitor(handle)) return std::optional<Monitor>(*monitor);
  return make_error("the monitor could not be read: " + error_message(GetLastError()));
}

// std::lround rounds halves away from zero, so 100.5 gives 101 and -0.5 gives -1.
LONG rounded(double v) { return static_cast<LONG>(std::lround(v)); }

}  // namespace

Win32Window::Win32Window(Win32Backend& backend, WindowSettings settings, const Window& window)
    : PlatformWindow(backend.main_thread(), std::move(settings), window), backend_(backend) {}

// The page host goes before the window it was given. The user data is cleared before
// DestroyWindow, so the WM_DESTROY that follows finds no object and reaches DefWindowProcW rather
// than handle, which would call destroyed() on an object being torn down. The icons are destroyed
// only after the window that showed them is gone.
Win32Window::~Win32Window() {
  page_.reset();
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (big_icon_) DestroyIcon(big_icon_);
  if (small_icon_) DestroyIcon(small_icon_);
}

// A failed build returns its error, and the only shared pointer then destroys the object along
// with whatever build had already made.
Result<std::shared_ptr<detail::WindowBackend>> Win32Window::create(Win32Backend& backend,
                                                                   const WindowSettings& settings,
                                                                   const Window& window) {
  std::shared_ptr<Win32Window> w(new Win32Window(backend, settings, window));
  if (auto s = w->build(); !s) return s.error();
  return std::shared_ptr<detail::WindowBackend>(w);
}

// The URL is checked before anything native is made, so a bad URL leaves no window behind. The
// page host is made after the window is sized, fitted to the client rectangle, and loaded only
// after the optional show.
Status Win32Window::build() {
  auto first_url = first_url_of(settings_.url);
  if (!first_url) return first_url.error();
  if (auto s = register_window_class(&Win32Window::window_proc); !s) return s;
  const DWORD style = style_of(settings_);
  const DWORD ex_style = ex_style_of(settings_);
  // Created at no size: the size in physical pixels depends on the DPI of
  // the monitor the window lands on, known only once it exists.
  window_ = CreateWindowExW(ex_style, kWindowClass, to_utf16(settings_.title).c_str(), style, CW_USEDEFAULT,
                            CW_USEDEFAULT, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!window_) return make_error("the window \"" + label_ + "\": " + error_message(GetLastError()));
  // Example: an 800 by 600 inner size on a 144 DPI monitor gives scale 1.5 and a 1200 by 900
  // client area, to which outer_size adds the frame for the window's styles at that DPI.
  const double s = scale();
  const SIZE outer =
      outer_size(rounded(settings_.inner_size.width * s), rounded(settings_.inner_size.height * s));
  SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  // Each icon is loaded at the system's large or small icon width, with the context's default icon
  // as the fallback. A null result leaves that icon unset.
  const auto& fallback = backend_.core().context().default_window_icon;
  big_icon_ = load_app_icon(GetSystemMetrics(SM_CXICON), fallback);
  small_icon_ = load_app_icon(GetSystemMetrics(SM_CXSMICON), fallback);
  if (big_icon_) SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon_));
  if (small_icon_) SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_));

  page_ = backend_.page_hosts()(PageHostSettings{window_, label_, settings_.initialization_scripts, page_hooks()});
  if (!page_) return make_error("the window \"" + label_ + "\" has no page host");
  RECT client{};
  GetClientRect(window_, &client);
  page_->fit(client);
  if (settings_.visible) ShowWindow(window_, SW_SHOWNORMAL);
  page_->load(*first_url);
  return {};
}

// Every hook captures this, so none may outlive the window object. page_, which holds them, is
// reset first in the destructor and on WM_DESTROY. At the start of a page load, new_document runs
// before the general page_load notice.
PageHostHooks Win32Window::page_hooks() {
  PageHostHooks hooks;
  hooks.navigation = [this](const std::string& url) { return navigation_allowed(url); };
  hooks.new_window = [this](const std::string& url, const NewWindowFeatures& features) {
    return new_window_requested(url, features);
  };
  hooks.page_load = [this](const std::string& url, PageLoadPhase phase) {
    if (phase == PageLoadPhase::started) new_document();
    page_load(url, phase);
  };
  hooks.page_call = [this](const std::string& top_url, std::string_view message, Responder responder) {
    // If the window core is already gone, the call is answered at once with the closed-window
    // error and is not passed on.
    auto core = core_.lock();
    if (!core) return responder(false, detail::kWindowClosed);
    // The page host answers on the main thread, whoever answers the call.
    Responder on_main = [main_thread = &main_thread_, responder = std::move(responder)](bool ok, Json value) {
      static_cast<void>(main_thread->run([responder, ok, value = std::move(value)] { responder(ok, value); }));
    };
    const Window window(core);
    detail::receive_page_call({window, label_, top_url}, message, std::move(on_main));
  };
  return hooks;
}

// WM_NCCREATE is the first message that carries lpCreateParams. window_ is set there so that
// handle can use it for the messages CreateWindowExW sends before it returns. Messages that arrive
// before WM_NCCREATE, such as WM_GETMINMAXINFO, find no user data and go to DefWindowProcW.
LRESULT CALLBACK Win32Window::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  return self->handle(message, wparam, lparam);
}

// Cases that break do their own work and then fall through to DefWindowProcW. Cases that return 0
// consume the message.
LRESULT Win32Window::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // close_requested returns true when a hook prevented the close. Otherwise DestroyWindow
      // runs, and it sends WM_DESTROY.
      if (close_requested()) return 0;  // kept open
      DestroyWindow(window_);
      return 0;
    // window_ is cleared first, so is_open reports the window closed and the destructor does not
    // destroy the handle again. The user data is cleared so no later message reaches this object.
    // The tray's focus tracking then drops the handle, and the page host is released before
    // destroyed() notifies the core.
    case WM_DESTROY: {
      HWND gone = window_;
      window_ = nullptr;
      SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
      backend_.tray_focus().forget(gone);
      page_.reset();
      destroyed();
      return 0;
    }
    case WM_ACTIVATE:
      // The tray may hold a loss of focus for a while (tray_focus.hpp).
      if (LOWORD(wparam) == WA_INACTIVE) {
        // When the tray's focus tracking holds a lost activation, no focus change is reported now
        // and the message goes on to DefWindowProcW. A held loss is reported only if
        // kHeldFocusLostMessage arrives.
        if (backend_.tray_focus().hold(window_, reinterpret_cast<HWND>(lparam))) break;
      } else {
        backend_.tray_focus().activated(window_);
      }
      focus_changed(LOWORD(wparam) != WA_INACTIVE);
      break;
    case kHeldFocusLostMessage:
      focus_changed(false);
      return 0;
    case WM_TIMER:
      // Only the foreground poll timer is handled here; any other timer id goes to DefWindowProcW.
      if (wparam != kForegroundPollTimer) break;
      backend_.tray_focus().poll();
      return 0;
    // The page host is refitted to the new client area before listeners hear of the resize. page_
    // is null during build's first SetWindowPos, before the host exists, and again after
    // WM_DESTROY.
    case WM_SIZE: {
      RECT client{};
      GetClientRect(window_, &client);
      if (page_) page_->fit(client);
      WindowEvent e;
      e.kind = WindowEventKind::resized;
      dispatch(e);
      break;
    }
    case WM_MOVE: {
      WindowEvent e;
      e.kind = WindowEventKind::moved;
      dispatch(e);
      break;
    }
    // Only the minimum is set. The logical minimum is scaled by the current DPI and grown by the
    // frame: 400 by 300 at scale 1.25 gives a 500 by 375 client minimum. outer_size needs window_,
    // which is null for messages sent before WM_NCCREATE.
    case WM_GETMINMAXINFO:
      if (settings_.min_inner_size && window_) {
        const double s = scale();
        const SIZE min = outer_size(rounded(settings_.min_inner_size->width * s),
                                    rounded(settings_.min_inner_size->height * s));
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        info->ptMinTrackSize = {min.cx, min.cy};
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
      // A page host's native text sits on the window's own background.
      SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    // The scale_factor_changed event is sent after the move and resize to the suggested rectangle.
    case WM_DPICHANGED: {
      // Windows suggests the same logical size on the new monitor.
      const auto* r = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      WindowEvent e;
      e.kind = WindowEventKind::scale_factor_changed;
      dispatch(e);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

// GetDpiForWindow gives 0 for an invalid handle. With no window or no DPI the value is 96 and the
// scale is 1; 120 DPI gives 1.25 and 144 gives 1.5.
double Win32Window::scale() const {
  const UINT dpi = window_ ? GetDpiForWindow(window_) : 0;
  return static_cast<double>(dpi == 0 ? kDefaultDpi : dpi) / kDefaultDpi;
}

// The frame comes from the window's current styles and DPI, so the same inner size gives a larger
// outer size on a higher-DPI monitor. outer_size(0, 0) is the frame alone, which capture_state
// subtracts.
SIZE Win32Window::outer_size(LONG inner_width, LONG inner_height) const {
  RECT r{0, 0, inner_width, inner_height};
  const UINT dpi = window_ ? GetDpiForWindow(window_) : 0;
  AdjustWindowRectExForDpi(&r, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)), dpi == 0 ? kDefaultDpi : dpi);
  return {r.right - r.left, r.bottom - r.top};
}

Result<bool> Win32Window::is_visible() {
  return query<bool>([](Win32Window& w) -> Result<bool> { return IsWindowVisible(w.window_) != FALSE; });
}

// A minimised window is restored rather than only shown, so show brings it back at its normal
// size.
Status Win32Window::show() {
  return command([](Win32Window& w) { ShowWindow(w.window_, IsIconic(w.window_) ? SW_RESTORE : SW_SHOW); });
}

Status Win32Window::hide() {
  return command([](Win32Window& w) { ShowWindow(w.window_, SW_HIDE); });
}

Status Win32Window::unminimize() {
  return command([](Win32Window& w) {
    if (IsIconic(w.window_)) ShowWindow(w.window_, SW_RESTORE);
  });
}

Status Win32Window::set_focus() {
  return command([](Win32Window& w) {
    SetForegroundWindow(w.window_);
    SetFocus(w.window_);
  });
}

// The logical position is scaled by this window's current DPI, not by the DPI of the monitor at
// the target: (100, 50) at scale 1.5 becomes (150, 75) in screen pixels.
Status Win32Window::set_position(LogicalPosition p) {
  return command([p](Win32Window& w) {
    const double s = w.scale();
    SetWindowPos(w.window_, nullptr, rounded(p.x * s), rounded(p.y * s), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  });
}

Status Win32Window::navigate(const std::string& url) {
  return command([url](Win32Window& w) { w.page_->load(url); });
}

Status Win32Window::eval(const std::string& script) {
  return command([script](Win32Window& w) { w.page_->eval(script); });
}

// This is not wrapped in query: the cursor is read on the calling thread, in physical screen
// pixels.
Result<PhysicalPoint> Win32Window::cursor_position() {
  POINT p{};
  if (!GetCursorPos(&p)) return make_error(error_message(GetLastError()));
  return PhysicalPoint{static_cast<double>(p.x), static_cast<double>(p.y)};
}

// Coordinates are floored before rounding, so 10.9 gives 10 and -0.5 gives -1, the pixel that
// contains the point.
Result<std::optional<Monitor>> Win32Window::monitor_from_point(double x, double y) {
  return found_monitor(MonitorFromPoint(POINT{rounded(std::floor(x)), rounded(std::floor(y))}, MONITOR_DEFAULTTONULL));
}

Result<std::optional<Monitor>> Win32Window::current_monitor() {
  return query<std::optional<Monitor>>([](Win32Window& w) -> Result<std::optional<Monitor>> {
    return found_monitor(MonitorFromWindow(w.window_, MONITOR_DEFAULTTONULL));
  });
}

Result<NativeHandle> Win32Window::native_handle() {
  return query<NativeHandle>([](Win32Window& w) -> Result<NativeHandle> {
    return NativeHandle{NativeHandle::Kind::win32, reinterpret_cast<std::uintptr_t>(w.window_)};
  });
}

Status Win32Window::start_dragging() {
  return command([](Win32Window& w) {
    // The caption's own move loop, as if the title bar had been pressed.
    ReleaseCapture();
    // Posting rather than sending lets the lambda return before the move loop starts.
    PostMessageW(w.window_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
  });
}

// The Status from command is dropped, so a delivery that could not be queued goes unreported.
void Win32Window::deliver_event(const std::string& event, const std::vector<EventId>& ids, const Json& payload) {
  static_cast<void>(command([event, ids, payload](Win32Window& w) { w.page_->deliver_event(event, ids, payload); }));
}

// The window is read directly, not through query. The size is the outer rectangle minus the frame
// at the current DPI and styles, clamped at 0: a 1216 by 939 outer rectangle with a 16 by 39 frame
// saves 1200 by 900.
Result<detail::SavedWindowState> Win32Window::capture_state() {
  if (!window_) return make_error(detail::kWindowClosed);
  RECT outer{};
  // A maximised or minimised window is saved with its normal place.
  if (IsZoomed(window_) || IsIconic(window_)) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(window_, &placement);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
    const bool tool_window = (GetWindowLongPtrW(window_, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
    outer = normal_place_on_screen(placement, tool_window, monitor);
  } else {
    GetWindowRect(window_, &outer);
  }
  const SIZE frame = outer_size(0, 0);
  detail::SavedWindowState st;
  st.size = {static_cast<std::uint32_t>(std::max<LONG>(outer.right - outer.left - frame.cx, 0)),
             static_cast<std::uint32_t>(std::max<LONG>(outer.bottom - outer.top - frame.cy, 0))};
  st.position = {outer.left, outer.top};
  st.maximized = IsZoomed(window_) != FALSE;
  st.visible = IsWindowVisible(window_) != FALSE;
  // A window counts as decorated only when both bits of WS_CAPTION are set.
  st.decorated = (GetWindowLongPtrW(window_, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
  // This backend has no fullscreen state, so it is saved as false.
  st.fullscreen = false;
  return st;
}

// Each part applies only when its flag is set. Decorations go first because they change the frame,
// and the size below is computed from that frame.
void Win32Window::restore_state(const detail::SavedWindowState& st, unsigned flags) {
  if (!window_) return;
  if (flags & state_decorations) {
    WindowSettings as_saved = settings_;
    as_saved.decorations = st.decorated;
    // The style is rebuilt from the settings with the saved decoration, and only the current
    // WS_VISIBLE bit is kept. SWP_FRAMECHANGED makes Windows recompute the frame for the new
    // style.
    SetWindowLongPtrW(window_, GWL_STYLE, static_cast<LONG_PTR>(style_of(as_saved) | (GetWindowLongPtrW(window_, GWL_STYLE) & WS_VISIBLE)));
    SetWindowPos(window_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  RECT r{};
  GetWindowRect(window_, &r);
  // A saved width or height of zero keeps the current size. The saved inner size in physical
  // pixels is grown by the frame at the current DPI.
  if ((flags & state_size) && st.size.width > 0 && st.size.height > 0) {
    const SIZE outer = outer_size(static_cast<LONG>(st.size.width), static_cast<LONG>(st.size.height));
    r.right = r.left + outer.cx;
    r.bottom = r.top + outer.cy;
  }
  // The saved place is in screen coordinates, as SetWindowPos takes it.
  if (flags & state_position) {
    // The moved rectangle keeps the size chosen above.
    RECT moved{st.position.x, st.position.y, st.position.x + (r.right - r.left), st.position.y + (r.bottom - r.top)};
    // A place on a monitor that is gone would leave the window out of reach.
    if (MonitorFromRect(&moved, MONITOR_DEFAULTTONULL)) r = moved;
  }
  SetWindowPos(window_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // Shows a window saved visible; never hides one.
  const bool show = (flags & state_visible) && st.visible;
  // The window is maximised only when it is to be shown or is already visible, because SW_MAXIMIZE
  // would also show a hidden window.
  if ((flags & state_maximized) && st.maximized && (show || IsWindowVisible(window_))) {
    ShowWindow(window_, SW_MAXIMIZE);
  } else if (show) {
    ShowWindow(window_, SW_SHOW);
  }
  if (show) SetForegroundWindow(window_);
}

}  // namespace lv::desktop::win32
