// The page hooks as the windows carry them; the URL classes themselves are
// tested in url_class_test.cpp.
#include "windows/navigation_policy.hpp"

#include <gtest/gtest.h>

#include "config/constants.hpp"
#include "desktop/fake/fake_shell.hpp"
#include "support/two_windows.hpp"
#include "windows/url_class.hpp"
#include "windows/window_operations.hpp"

namespace lv::windows {
namespace {

const std::string kOrigin(ORIGIN);

class NavigationPolicy : public test::ProgramWindowsTest {
 protected:
  std::string payment_page() const { return "https://www." + std::string(app_sites().payment_hosts[0]) + "/pay"; }
};

TEST_F(NavigationPolicy, NavigationsByScheme) {
  const struct {
    std::string url;
    bool proceeds;
    bool opened;
  } cases[] = {
      {kOrigin + "/app", true, false},
      {"https://foreign.example/page", true, false},  // starts; leaves at load start
      {"http://foreign.example/", true, false},
      {"about:blank", true, false},
      {"data:text/html,x", true, false},
      {"mailto:help@larkvault.com.ar", false, true},
      {"tel:+541100000000", false, true},
      {"javascript:alert(1)", false, false},
      {"file:///etc/passwd", false, false},
      {"ftp://foreign.example/", false, false},
      {"not a url", false, false},
  };
  for (const auto& c : cases) {
    for (const char* window : {kMainWindow, kQuickWindow}) {
      const auto before = shell_.opened_urls().size();
      EXPECT_EQ(shell_.navigation(window, c.url), c.proceeds) << window << " " << c.url;
      const auto opened = shell_.opened_urls();
      EXPECT_EQ(opened.size(), before + (c.opened ? 1 : 0)) << window << " " << c.url;
      if (c.opened) {
        EXPECT_EQ(opened.back(), c.url);
      }
    }
  }
}

TEST_F(NavigationPolicy, NewWindowsOfTheMainWindow) {
  const struct {
    std::string url;
    desktop::NewWindowResponse answer;
    std::optional<std::string> opened;
  } cases[] = {
      {payment_page(), desktop::NewWindowResponse::allow, std::nullopt},
      {kOrigin + "/app", desktop::NewWindowResponse::deny, kOrigin + "/app"},
      {"about:blank", desktop::NewWindowResponse::deny, "about:blank"},
      {"https://foreign.example/x", desktop::NewWindowResponse::deny, "https://foreign.example/x"},
      {"mailto:a@b.example", desktop::NewWindowResponse::deny, "mailto:a@b.example"},
      {"javascript:alert(1)", desktop::NewWindowResponse::deny, std::nullopt},
      {"not a url", desktop::NewWindowResponse::deny, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto before = shell_.opened_urls();
    EXPECT_EQ(shell_.new_window(kMainWindow, c.url), c.answer) << c.url;
    auto expected = before;
    if (c.opened) expected.push_back(*c.opened);
    EXPECT_EQ(shell_.opened_urls(), expected) << c.url;
  }
}

TEST_F(NavigationPolicy, ForeignPagesLeaveAtLoadStartAndTheWindowGoesBack) {
  const struct {
    std::string url;
    bool leaves;
  } cases[] = {
      {"https://foreign.example/page", true},
      {"http://" + std::string(app_sites().origin_host) + "/app", kOrigin.starts_with("https:")},
      {kOrigin + "/app", false},
      {payment_page(), false},
      {"javascript:alert(1)", false},  // refused before it loads, not here
      {"about:blank", false},
  };
  for (const auto& c : cases) {
    for (const char* window : {kMainWindow, kQuickWindow}) {
      shell_.clear_ops();
      const auto before = shell_.opened_urls().size();
      shell_.page_load(window, c.url, desktop::PageLoadPhase::finished);
      EXPECT_TRUE(shell_.ops().empty());
      shell_.page_load(window, c.url, desktop::PageLoadPhase::started);
      if (c.leaves) {
        EXPECT_EQ(shell_.opened_urls().size(), before + 1) << c.url;
        EXPECT_EQ(shell_.opened_urls().back(), c.url);
        EXPECT_EQ(shell_.ops_of(window), (std::vector<desktop::fake::WindowOp>{{window, "eval", "history.back()", {}}}));
      } else {
        EXPECT_EQ(shell_.opened_urls().size(), before) << c.url;
        EXPECT_TRUE(shell_.ops().empty()) << c.url;
      }
    }
  }
}

TEST_F(NavigationPolicy, AFailingOpenerChangesNoDecision) {
  shell_.set_opener_result(make_error("no handler"));
  EXPECT_EQ(shell_.navigation(kMainWindow, "mailto:a@b.example"), false);
  EXPECT_EQ(shell_.new_window(kMainWindow, "https://foreign.example/"), desktop::NewWindowResponse::deny);
  shell_.clear_ops();
  shell_.page_load(kMainWindow, "https://foreign.example/", desktop::PageLoadPhase::started);
  EXPECT_EQ(shell_.ops_of(kMainWindow).size(), 1u);  // still goes back
}

}  // namespace
}  // namespace lv::windows
