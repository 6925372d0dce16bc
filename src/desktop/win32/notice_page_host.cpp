/*
 * Fills each window with a centred static label holding the localized notice that no web engine is
 * present, in the system message font at the window's DPI, and lays it out again whenever the
 * client area changes.
 */
#include "desktop/win32/notice_page_host.hpp"

#include "base/win/text.hpp"
#include "i18n/no_web_view_notice.hpp"

namespace lv::desktop::win32 {
namespace {

constexpr int kMarginDip = 24;

class NoticePageHost final : public PageHost {
 public:
  explicit NoticePageHost(HWND parent) : parent_(parent) {
    const std::wstring text = to_utf16(i18n::no_web_view_notice());
    // Created with zero size; fit gives the label its place.
    label_ = CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 0, 0, 0, 0,
                             parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    const UINT dpi = GetDpiForWindow(parent);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    // A DPI of 0 is taken as 96.
    if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi ? dpi : 96))
      font_ = CreateFontIndirectW(&metrics.lfMessageFont);
    if (label_ && font_) SendMessageW(label_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }
  ~NoticePageHost() override {
    // The label is a child of the parent and may already be gone along with it.
    if (label_ && IsWindow(label_)) DestroyWindow(label_);
    if (font_) DeleteObject(font_);
  }

  void load(const std::string&) override {}
  void eval(const std::string&) override {}
  void deliver_event(const std::string&, const std::vector<EventId>&, const Json&) override {}

  void fit(const RECT& client) override {
    if (!label_) return;
    const UINT dpi = GetDpiForWindow(parent_);
    // At 144 DPI the margin is 24 * 144 / 96 = 36 pixels; an 800 by 600 client then gives a label
    // 728 wide and 200 high, placed at y 200.
    const int margin = MulDiv(kMarginDip, dpi ? static_cast<int>(dpi) : 96, 96);
    const int width = client.right - client.left - 2 * margin;
    const int height = client.bottom - client.top;
    // Near the top third, where a page's heading would be.
    MoveWindow(label_, client.left + margin, client.top + height / 3, width > 0 ? width : 0, height / 3, TRUE);
  }

 private:
  HWND parent_;
  HWND label_ = nullptr;
  HFONT font_ = nullptr;
};

}  // namespace

std::unique_ptr<PageHost> make_notice_page_host(PageHostSettings settings) {
  return std::make_unique<NoticePageHost>(settings.parent);
}

}  // namespace lv::desktop::win32
