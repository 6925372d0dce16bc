#include "desktop/win32/tray_win32.hpp"

#include <shellapi.h>
#include <windowsx.h>

#include "base/win/text.hpp"
#include "desktop/accelerator.hpp"
#include "desktop/win32/icons.hpp"
#include "desktop/win32/win32_backend.hpp"

namespace lv::desktop::win32 {
namespace {

constexpr UINT kIconId = 1;

// The menu's own rendering of a shortcut: shown right-aligned after a tab.
std::string accelerator_text(const Accelerator& acc) {
  std::string out;
  if (acc.modifiers & Accelerator::ctrl) out += "Ctrl+";
  if (acc.modifiers & Accelerator::alt) out += "Alt+";
  if (acc.modifiers & Accelerator::shift) out += "Shift+";
  if (acc.modifiers & Accelerator::super) out += "Win+";
  return out + acc.key;
}

NOTIFYICONDATAW icon_data(HWND owner) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner;
  data.uID = kIconId;
  return data;
}

// A refused menu call's error. Wine refuses some calls without a last error:
// the code is cleared before each call, so none is read as a stale one.
Error refused(const std::string& what) {
  const DWORD code = GetLastError();
  return make_error(what + ": " + (code != 0 ? error_message(code) : "refused"));
}

}  // namespace

Status append_menu_entries(HMENU popup, const Menu& menu, std::vector<std::string>& item_ids) {
  for (const auto& entry : menu.entries) {
    const auto* item = std::get_if<MenuItem>(&entry);
    if (!item) {
      SetLastError(0);
      if (!AppendMenuW(popup, MF_SEPARATOR, 0, nullptr)) return refused("the tray menu's separator");
      continue;
    }
    std::string label = item->label;
    if (item->accelerator) {
      auto acc = parse_accelerator(*item->accelerator);
      if (!acc) return acc.error();
      label += "\t" + accelerator_text(*acc);
    }
    const UINT flags = MF_STRING | (item->enabled ? MF_ENABLED : MF_GRAYED);
    const std::wstring text = to_utf16(label);
    SetLastError(0);
    if (!AppendMenuW(popup, flags, item_ids.size() + 1, text.c_str()))
      return refused("the tray menu's item \"" + item->id + "\"");
    item_ids.push_back(item->id);
  }
  return {};
}

Result<std::unique_ptr<Tray>> Tray::create(Win32Backend& backend, TraySettings settings) {
  std::unique_ptr<Tray> tray(new Tray(backend, std::move(settings)));
  tray->menu_ = CreatePopupMenu();
  if (!tray->menu_) return make_error("the tray menu: " + error_message(GetLastError()));
  if (auto s = append_menu_entries(tray->menu_, tray->settings_.menu, tray->item_ids_); !s) return s.error();
  tray->icon_ = load_app_icon(GetSystemMetrics(SM_CXSMICON), tray->settings_.icon);
  if (!tray->add()) return make_error("the tray icon could not be added: " + error_message(GetLastError()));
  return tray;
}

Tray::~Tray() {
  NOTIFYICONDATAW data = icon_data(backend_.message_window());
  Shell_NotifyIconW(NIM_DELETE, &data);
  if (menu_) DestroyMenu(menu_);
  if (icon_) DestroyIcon(icon_);
}

bool Tray::add() {
  NOTIFYICONDATAW data = icon_data(backend_.message_window());
  // No tooltip: the icon carries no text of its own.
  data.uFlags = NIF_MESSAGE | NIF_ICON;
  data.uCallbackMessage = kTrayMessage;
  data.hIcon = icon_ ? icon_ : LoadIconW(nullptr, IDI_APPLICATION);
  if (!Shell_NotifyIconW(NIM_ADD, &data)) return false;
  // Version 4: the pointer position comes with each message, and a context
  // menu request (mouse or keyboard) arrives as one WM_CONTEXTMENU.
  data.uVersion = NOTIFYICON_VERSION_4;
  Shell_NotifyIconW(NIM_SETVERSION, &data);
  return true;
}

void Tray::add_again() { static_cast<void>(add()); }

void Tray::on_message(WPARAM wparam, LPARAM lparam) {
  const POINT at{GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)};
  switch (LOWORD(lparam)) {
    case WM_LBUTTONDOWN:
      click(TrayIconEvent::Kind::click, MouseButton::left, ButtonState::pressed, at);
      break;
    case WM_LBUTTONUP:
      click(TrayIconEvent::Kind::click, MouseButton::left, ButtonState::released, at);
      if (settings_.menu_on_left_click) show_menu(at);
      break;
    case WM_LBUTTONDBLCLK:
      click(TrayIconEvent::Kind::double_click, MouseButton::left, ButtonState::released, at);
      break;
    case WM_RBUTTONDOWN:
      click(TrayIconEvent::Kind::click, MouseButton::right, ButtonState::pressed, at);
      break;
    case WM_RBUTTONUP:
      click(TrayIconEvent::Kind::click, MouseButton::right, ButtonState::released, at);
      break;
    case WM_CONTEXTMENU:
      show_menu(at);
      break;
    default:
      break;
  }
}

void Tray::click(TrayIconEvent::Kind kind, MouseButton button, ButtonState state, POINT at) {
  if (!settings_.on_tray_icon_event) return;
  TrayIconEvent e;
  e.kind = kind;
  e.button = button;
  e.state = state;
  e.position = {static_cast<double>(at.x), static_cast<double>(at.y)};
  settings_.on_tray_icon_event(backend_.app(), e);
}

void Tray::show_menu(POINT at) {
  if (item_ids_.empty()) return;
  HWND owner = backend_.message_window();
  // Without the foreground the menu would not close when the user clicks
  // elsewhere. A window of ours losing it now has its loss held.
  SetForegroundWindow(owner);
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu_, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, owner, nullptr));
  PostMessageW(owner, WM_NULL, 0, 0);
  if (chosen != 0 && chosen <= item_ids_.size() && settings_.on_menu_event)
    settings_.on_menu_event(backend_.app(), MenuEvent{item_ids_[chosen - 1]});
  // Only now: the item saw the windows as the user left them.
  backend_.tray_focus().menu_closed();
}

}  // namespace lv::desktop::win32
