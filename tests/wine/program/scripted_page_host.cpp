/*
 * Implements a test PageHost that stands in for a web view. Instead of rendering, it reports every
 * load, eval, event delivery and popup request as one JSON line on standard output, and takes JSON
 * orders line by line from standard input. A detached reader thread posts each order as a heap
 * string to the first host's view window. Orders are therefore parsed and carried out on the main
 * thread, where the window procedure runs, and the host map and sink window are touched only
 * there. Loads are queued and run from a posted message, so the navigation and page-load hooks
 * fire after load returns.
 */
#include "scripted_page_host.hpp"

#include <cstdio>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "base/win/text.hpp"
#include "native/biometric_prompt_active.hpp"

namespace lv::test {
namespace {

using desktop::Json;
using desktop::PageLoadPhase;
using desktop::win32::PageHost;
using desktop::win32::PageHostSettings;

constexpr const wchar_t* kPageClass = L"LarkvaultScriptedPage";
constexpr UINT kRunPending = WM_APP + 1;
// The receiving window takes ownership of the string and deletes it once it has obeyed the order.
constexpr UINT kOrder = WM_APP + 2;  // lparam: a std::string* of one order

// Serializes writes so each report stays one whole line even when reports come from more than one
// thread.
std::mutex g_out_mutex;

void report(const Json& line) {
  std::lock_guard lock(g_out_mutex);
  // One line per report, with no indentation. Invalid UTF-8 is replaced rather than throwing.
  std::fputs((line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n").c_str(), stdout);
  std::fflush(stdout);
}

class ScriptedPageHost;
// Main thread only.
std::map<std::string, ScriptedPageHost*> g_hosts;
// The first host's view window, which receives every order regardless of which window the order
// names.
HWND g_order_sink = nullptr;

// Runs until standard input ends, skipping blank lines. If posting fails, the string is deleted
// here; otherwise ownership passes with the message.
void read_orders() {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    auto* order = new std::string(std::move(line));
    if (!PostMessageW(g_order_sink, kOrder, 0, reinterpret_cast<LPARAM>(order))) delete order;
  }
}

// The item texts of this thread's open popup menus (a separator is null).
// An order reaches us while a menu is open: the menu's loop dispatches it.
Json open_menus() {
  // "#32768" is the system popup-menu class. Each visible menu window is asked for its HMENU, and
  // the text of each item is read into a 256-character buffer.
  Json menus = Json::array();
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM out) -> BOOL {
        wchar_t window_class[16] = {};
        GetClassNameW(window, window_class, 16);
        if (std::wstring_view(window_class) != L"#32768" || !IsWindowVisible(window)) return TRUE;  // not a menu
        const auto menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
        if (!menu) return TRUE;
        Json items = Json::array();
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
          wchar_t label[256] = {};
          MENUITEMINFOW info{};
          info.cbSize = sizeof info;
          info.fMask = MIIM_FTYPE | MIIM_STRING;
          info.dwTypeData = label;
          info.cch = 256;
          GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
          items.push_back((info.fType & MFT_SEPARATOR) ? Json() : Json(to_utf8(label)));
        }
        reinterpret_cast<Json*>(out)->push_back(std::move(items));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&menus));
  return menus;
}

class ScriptedPageHost final : public PageHost {
 public:
  // Passes `this` as the creation parameter, so view_proc can store it before any other message
  // arrives. A second host with the same label replaces the first in g_hosts. Only the first host
  // starts the reader thread.
  explicit ScriptedPageHost(PageHostSettings settings) : settings_(std::move(settings)) {
    view_ = CreateWindowExW(0, kPageClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, settings_.parent,
                            nullptr, GetModuleHandleW(nullptr), this);
    g_hosts[settings_.label] = this;
    if (!g_order_sink) {
      g_order_sink = view_;
      std::thread(read_orders).detach();
    }
    report({{"kind", "host"}, {"window", settings_.label}, {"init_scripts", settings_.initialization_scripts.size()}});
  }
  ~ScriptedPageHost() override {
    g_hosts.erase(settings_.label);
    if (view_ && IsWindow(view_)) DestroyWindow(view_);
  }

  void load(const std::string& url) override {
    // A web view loads later, never inside the call that asks for it.
    pending_.push_back(url);
    PostMessageW(view_, kRunPending, 0, 0);
  }
  void eval(const std::string& script) override {
    report({{"kind", "eval"}, {"window", settings_.label}, {"script", script}});
  }
  void deliver_event(const std::string& event, const std::vector<desktop::EventId>& ids,
                     const Json& payload) override {
    report({{"kind", "event"}, {"window", settings_.label}, {"event", event}, {"ids", ids}, {"payload", payload}});
  }
  void fit(const RECT& client) override {
    MoveWindow(view_, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
  }

  static LRESULT CALLBACK view_proc(HWND view, UINT message, WPARAM wparam, LPARAM lparam) {
    // WM_NCCREATE comes before the other creation messages, so `self` is set for every later
    // message.
    if (message == WM_NCCREATE)
      SetWindowLongPtrW(view, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
    auto* self = reinterpret_cast<ScriptedPageHost*>(GetWindowLongPtrW(view, GWLP_USERDATA));
    if (self && message == kRunPending) {
      self->run_pending();
      return 0;
    }
    // Orders are handled without `self` because obey finds its target in g_hosts. The unique_ptr
    // frees the posted string.
    if (message == kOrder) {
      std::unique_ptr<std::string> order(reinterpret_cast<std::string*>(lparam));
      obey(*order);
      return 0;
    }
    if (self && message == WM_PAINT) {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(view, &paint);
      RECT r;
      GetClientRect(view, &r);
      // COLOR_WINDOW + 1 used as a brush is the Win32 convention for a system-colour brush.
      FillRect(dc, &r, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
      const std::wstring text = L"scripted page: " + to_utf16(self->url_);
      DrawTextW(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      EndPaint(view, &paint);
      return 0;
    }
    return DefWindowProcW(view, message, wparam, lparam);
  }

 private:
  // Drains every queued URL. A missing navigation hook means allowed. A refused URL is reported
  // but leaves url_ and the page unchanged. An allowed one reports and passes on started, then
  // finished.
  void run_pending() {
    while (!pending_.empty()) {
      std::string url = std::move(pending_.front());
      pending_.pop_front();
      const bool allowed = !settings_.hooks.navigation || settings_.hooks.navigation(url);
      report({{"kind", "navigation"}, {"window", settings_.label}, {"url", url}, {"allowed", allowed}});
      if (!allowed) continue;
      url_ = url;
      InvalidateRect(view_, nullptr, TRUE);
      for (auto phase : {PageLoadPhase::started, PageLoadPhase::finished}) {
        report({{"kind", "load"},
                {"window", settings_.label},
                {"url", url},
                {"phase", phase == PageLoadPhase::started ? "started" : "finished"}});
        if (settings_.hooks.page_load) settings_.hooks.page_load(url, phase);
      }
    }
  }

  // A web view opens its popup only when the hook allows it; the scripted
  // host opens none either way and reports the answer.
  void open_window(const std::string& url) {
    // Without a new_window hook the answer is deny.
    const bool allowed = settings_.hooks.new_window &&
                         settings_.hooks.new_window(url, desktop::NewWindowFeatures{}) == desktop::NewWindowResponse::allow;
    report({{"kind", "new-window"}, {"window", settings_.label}, {"url", url}, {"answer", allowed ? "allow" : "deny"}});
  }

  // Forwards only command, args and bytes, with the current url_ as the page. The order's id, or
  // null, is echoed in the answer report.
  void call(const Json& order) {
    Json message{{"command", order.value("command", "")}};
    if (order.contains("args")) message["args"] = order["args"];
    if (order.contains("bytes")) message["bytes"] = order["bytes"];
    const Json id = order.value("id", Json());
    settings_.hooks.page_call(url_, message.dump(), [id](bool ok, Json value) {
      report({{"kind", "answer"}, {"id", id}, {"ok", ok}, {"value", value}});
    });
  }

  // Reports the parent window's visibility, whether it is foreground, its screen rectangle and the
  // current page.
  void report_window() {
    HWND w = settings_.parent;
    RECT r{};
    GetWindowRect(w, &r);
    report({{"kind", "window"},
            {"window", settings_.label},
            {"visible", IsWindowVisible(w) != FALSE},
            {"focused", GetForegroundWindow() == w},
            {"rect", {r.left, r.top, r.right, r.bottom}},
            {"url", url_}});
  }

  static void obey(const std::string& text) {
    // Parsing without exceptions turns bad JSON into a non-object, which is reported as an error.
    Json order = Json::parse(text, nullptr, false);
    if (!order.is_object()) return report({{"kind", "error"}, {"order", text}});
    const std::string op = order.value("op", "");
    // The windows, menus and biometric-prompt orders need no window. Every other op must name a
    // host label.
    if (op == "windows") {
      for (auto& [label, host] : g_hosts) host->report_window();
      return report({{"kind", "windows-done"}});
    }
    if (op == "menus") return report({{"kind", "menus"}, {"menus", open_menus()}});
    if (op == "biometric-prompt") {
      // What a running verification does to the flag, without a prompt.
      native::biometric_prompt_active.store(order.value("active", false));
      return report({{"kind", "biometric-prompt"}, {"active", native::biometric_prompt_active.load()}});
    }
    auto it = g_hosts.find(order.value("window", ""));
    if (it == g_hosts.end()) return report({{"kind", "error"}, {"order", text}, {"error", "no such window"}});
    if (op == "call") return it->second->call(order);
    if (op == "go") return it->second->load(order.value("url", ""));
    if (op == "open") return it->second->open_window(order.value("url", ""));
    report({{"kind", "error"}, {"order", text}, {"error", "unknown op"}});
  }

  PageHostSettings settings_;
  HWND view_ = nullptr;
  std::string url_;
  std::deque<std::string> pending_;
};

bool register_page_class() {
  WNDCLASSW page_class{};
  page_class.lpfnWndProc = &ScriptedPageHost::view_proc;
  page_class.hInstance = GetModuleHandleW(nullptr);
  page_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  page_class.lpszClassName = kPageClass;
  return RegisterClassW(&page_class) != 0;
}

}  // namespace

std::unique_ptr<PageHost> make_scripted_page_host(PageHostSettings settings) {
  // The function-local static registers the window class once, on the first call.
  static const bool registered = register_page_class();
  static_cast<void>(registered);
  return std::make_unique<ScriptedPageHost>(std::move(settings));
}

}  // namespace lv::test
