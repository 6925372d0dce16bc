#include "desktop/win32/win32_backend.hpp"

#include <shlobj.h>

#include "base/win/text.hpp"
#include "desktop/win32/facilities_win32.hpp"
#include "desktop/win32/hot_keys.hpp"
#include "desktop/win32/main_thread_apartment.hpp"
#include "desktop/win32/tray_win32.hpp"
#include "desktop/win32/win32_window.hpp"

namespace lv::desktop::win32 {
namespace {

constexpr const wchar_t* kShellWindowClass = L"LarkvaultShell";

Status last_error(const std::string& what) { return make_error(what + ": " + error_message(GetLastError())); }

}  // namespace

Win32Backend::Win32Backend(PageHostFactory page_hosts)
    : PlatformBackend(detail::MainThreadQueue::Wake::when_empty,
                      [this] { return PostMessageW(message_window_, kRunQueuedMessage, 0, 0) != FALSE; }),
      page_hosts_(std::move(page_hosts)) {}

Result<std::unique_ptr<Win32Backend>> Win32Backend::create(PageHostFactory page_hosts) {
  // The manifest asks for this already; a process started without it asks
  // here. Refusal is no failure: Windows then scales the windows itself.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);

  std::unique_ptr<Win32Backend> backend(new Win32Backend(std::move(page_hosts)));
  HINSTANCE module = GetModuleHandleW(nullptr);
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = &Win32Backend::window_proc;
  window_class.hInstance = module;
  window_class.lpszClassName = kShellWindowClass;
  if (RegisterClassW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return last_error("the shell's window class").error();
  // A hidden top-level window rather than a message-only one: the taskbar's
  // restart is announced by a broadcast, which message-only windows miss.
  backend->message_window_ = CreateWindowExW(0, kShellWindowClass, L"", 0, 0, 0, 0, 0, nullptr, nullptr, module,
                                             backend.get());
  if (!backend->message_window_) return last_error("the shell's window").error();
  backend->tray_focus_.emplace(backend->message_window_);
  backend->taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  return backend;
}

Win32Backend::~Win32Backend() {
  tray_.reset();
  if (message_window_) {
    SetWindowLongPtrW(message_window_, GWLP_USERDATA, 0);
    DestroyWindow(message_window_);
  }
}

LRESULT CALLBACK Win32Backend::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case kRunQueuedMessage:
      self->main_thread().drain();
      return 0;
    case kTrayMessage:
      if (self->tray_) self->tray_->on_message(wparam, lparam);
      return 0;
    case WM_HOTKEY:
      if (self->hot_keys_) self->hot_keys_->on_hot_key(static_cast<int>(wparam));
      return 0;
    case WM_TIMER:
      if (self->hot_keys_) self->hot_keys_->on_timer(wparam);
      return 0;
    default:
      break;
  }
  if (message == self->taskbar_created_ && self->taskbar_created_ != 0) {
    // Explorer restarted: its icons are gone, ours included.
    if (self->tray_) self->tray_->add_again();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

Result<std::shared_ptr<detail::WindowBackend>> Win32Backend::create_window(const WindowSettings& settings,
                                                                           const Window& window) {
  return main_thread_only("windows are", [&] { return Win32Window::create(*this, settings, window); });
}

Status Win32Backend::create_tray(TraySettings settings) {
  return build_tray(tray_, *this, std::move(settings));
}

Status Win32Backend::setup_facility(const FacilityConfig& config) {
  auto& states = core_->states();
  const auto& ctx = core_->context();
  if (const auto* si = std::get_if<SingleInstanceConfig>(&config)) {
    return setup_single_instance(*this, ctx.identifier, si->callback);
  }
  if (std::holds_alternative<OpenerConfig>(config)) {
    states.put<Opener>(make_opener());
    return {};
  }
  if (std::holds_alternative<DialogConfig>(config)) {
    states.put<Dialogs>(make_dialogs());
    return {};
  }
  if (const auto* a = std::get_if<AutostartConfig>(&config)) {
    states.put<Autostart>(make_autostart(*a, ctx.product_name));
    return {};
  }
  if (const auto* gs = std::get_if<GlobalShortcutConfig>(&config)) {
    auto keys = std::make_shared<HotKeys>(*this, gs->handler);
    hot_keys_ = keys.get();
    states.put<GlobalShortcut>(keys);
    return {};
  }
  return {};
}

int Win32Backend::run_loop() {
  // Joined and left on this thread, around everything the loop runs.
  const MainThreadApartment apartment;
  // The setup hook runs first, before any message: a second launch's hand-over
  // or another task posted while the shell was built finds the windows and
  // listeners the hook makes, as on GTK, whose hook is the loop's first source.
  core().loop_started();
  if (!exit_requested_) {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // The icon goes with the loop: the process may end without destroying the
  // backend, and Windows keeps a dead process's icon until the pointer
  // passes over it.
  tray_.reset();
  main_thread_.end();
  return core_->exit_code();
}

void Win32Backend::quit_loop() {
  exit_requested_ = true;
  if (on_main_thread()) {
    PostQuitMessage(0);
    return;
  }
  static_cast<void>(post([] { PostQuitMessage(0); }));
}

std::string Win32Backend::config_dir() { return roaming_app_data() + "\\" + core_->context().identifier; }

}  // namespace lv::desktop::win32
