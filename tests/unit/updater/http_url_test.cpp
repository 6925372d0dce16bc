/*
 * Checks how update URLs are accepted: a request may only use http or https. A redirect's Location
 * is resolved against the current URL, so an absolute path replaces the path, a relative name
 * replaces the last segment, and "//host" takes the current scheme. A redirect from https to plain
 * http is refused whatever the scheme's case, and so is any non-http scheme. Each refusal carries
 * a message naming the cause.
 */
#include "updater/http_url.hpp"

#include <gtest/gtest.h>

namespace lv::updater {
namespace {

TEST(UpdateRequestUrl, OnlyHttpAndHttpsAreFetched) {
  EXPECT_TRUE(request_url("https://updates.example/desktop/windows/latest.json").ok());
  EXPECT_TRUE(request_url("http://127.0.0.1:8080/latest.json").ok());
  for (const char* bad : {"ftp://updates.example/x", "file:///C:/x.exe", "javascript:alert(1)", "not a url"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(request_url(bad).ok());
  }
  // The message quotes the refused scheme and names the two schemes that are allowed.
  EXPECT_EQ(request_url("ftp://u/x").error().message, "unsupported URL scheme \"ftp\": only http and https are fetched");
}

TEST(UpdateRedirect, NeverFromHttpsToPlainHttp) {
  // `to` is the resolved href, or nullptr when the redirect must be refused.
  struct Case {
    const char* from;
    const char* location;
    const char* to;  // nullptr: refused
  } cases[] = {
      {"https://a.example/x/latest.json", "/y/latest.json", "https://a.example/y/latest.json"},
      {"https://a.example/x/latest.json", "other.json", "https://a.example/x/other.json"},
      {"https://a.example/x", "https://cdn.example/setup.zip", "https://cdn.example/setup.zip"},
      {"http://a.example/x", "https://cdn.example/setup.zip", "https://cdn.example/setup.zip"},
      {"http://a.example/x", "http://b.example/y", "http://b.example/y"},
      {"https://a.example/x", "http://cdn.example/setup.zip", nullptr},
      {"https://a.example/x", "HTTP://cdn.example/setup.zip", nullptr},
      {"https://a.example/x", "//cdn.example/setup.zip", "https://cdn.example/setup.zip"},
      {"https://a.example/x", "ftp://cdn.example/setup.zip", nullptr},
      {"https://a.example/x", "file:///C:/setup.exe", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.location);
    // The `from` URLs are fixed and well formed, so `parse_url` is dereferenced without a check.
    const auto to = redirect_target(*parse_url(c.from), c.location);
    ASSERT_EQ(to.ok(), c.to != nullptr) << (to.ok() ? std::string(to->href()) : to.error().message);
    if (to) {
      EXPECT_EQ(to->href(), c.to);
    }
  }
  // The refusal message ends with the refused target as written.
  EXPECT_EQ(redirect_target(*parse_url("https://a/x"), "http://b/y").error().message,
            "refused a redirect from https to plain http: http://b/y");
}

}  // namespace
}  // namespace lv::updater
