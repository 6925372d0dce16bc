#include "windows/url_class.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace lv::windows {
namespace {

constexpr std::array<std::string_view, 2> kPaymentHosts{"payments.example", "checkout-provider.example"};
const Sites kSites{"https://larkvault.com.ar", "larkvault.com.ar", kPaymentHosts, "lvpage", "lvpage.localhost"};

Url url(const std::string& text) {
  auto parsed = parse_url(text);
  if (!parsed) throw std::runtime_error("test URL does not parse: " + text);
  return *parsed;
}

struct Case {
  const char* url;
  UrlClass by_scheme;
  UrlClass full;
};

constexpr auto A = UrlClass::Allow;
constexpr auto E = UrlClass::External;
constexpr auto B = UrlClass::Block;

TEST(UrlClass, SchemeAndFullClassifiers) {
  const Case cases[] = {
      // the maker's origin and its subdomains
      {"https://larkvault.com.ar/app", A, A},
      {"https://larkvault.com.ar:443/app", A, A},
      {"https://app.larkvault.com.ar/x?y#z", A, A},
      {"https://a.b.larkvault.com.ar/", A, A},
      {"https://larkvault.com.ar:8443/", A, A},  // any port over https
      {"http://larkvault.com.ar/", A, E},        // not over http
      {"http://app.larkvault.com.ar/", A, E},
      {"HTTPS://LarkVault.COM.AR/App", A, A},    // scheme and host compared in lower case
      {"https://larkvault.com.ar./", A, E},      // a trailing dot is another host
      // look-alikes
      {"https://larkvault.com.ar.evil.example/", A, E},
      {"https://evillarkvault.com.ar/", A, E},
      {"https://larkvault.com.ar@evil.example/", A, E},
      {"https://evil.example/larkvault.com.ar", A, E},
      {"https://evil.example/?https://larkvault.com.ar", A, E},
      {"https://user:pass@larkvault.com.ar/", A, A},  // user info does not change the host
      {"https://larkvault.com.ar%2eevil.example/", A, E},
      {"https://xn--larkvult-4za.com.ar/", A, E},   // an IDN look-alike
      {"https://larkváult.com.ar/", A, E},
      // payment providers
      {"https://payments.example/checkout", A, A},
      {"https://www.payments.example/checkout", A, A},
      {"https://secure.checkout-provider.example/pay", A, A},
      {"http://payments.example/checkout", A, E},
      {"http://www.payments.example/", A, E},
      {"https://notpayments.example/", A, E},
      {"https://payments.example.evil.example/", A, E},
      // built-in pages
      {"lvpage://lvpage.localhost/index.html", A, A},
      {"lvpage://anything/offline.html", A, A},
      {"http://lvpage.localhost/index.html", A, A},
      {"https://lvpage.localhost/index.html", A, A},
      {"https://x.lvpage.localhost/", A, E},
      // other kinds of URL
      {"blob:https://larkvault.com.ar/5c1e8f1a-8f0b-4a7e-9d2a-1a2b3c4d5e6f", A, A},
      {"data:text/html,<p>x", A, A},
      {"about:blank", A, A},
      {"about:srcdoc", A, A},
      {"mailto:help@larkvault.com.ar", E, E},
      {"tel:+5491100000000", E, E},
      {"MAILTO:help@larkvault.com.ar", E, E},
      {"https://example.org/", A, E},
      {"http://127.0.0.1:3000/", A, E},
      {"javascript:alert(1)", B, B},
      {"file:///etc/passwd", B, B},
      {"ftp://larkvault.com.ar/", B, B},
      {"ws://larkvault.com.ar/", B, B},
      {"larkvault://auth?code=1", B, B},
      {"chrome://settings", B, B},
  };
  for (const auto& c : cases) {
    const auto u = url(c.url);
    EXPECT_EQ(classify_url_scheme(u, kSites), c.by_scheme) << c.url;
    EXPECT_EQ(classify_url(u, kSites), c.full) << c.url;
  }
}

TEST(UrlClass, OriginWithAPortMatchesExactlyOrAsHttpsHost) {
  const Sites loopback{"http://127.0.0.1:8471", "127.0.0.1", kPaymentHosts, "lvpage", "lvpage.localhost"};
  const struct {
    const char* url;
    bool app;
  } cases[] = {
      {"http://127.0.0.1:8471/app", true},
      {"http://127.0.0.1:8472/app", false},  // the port is part of the origin
      {"http://127.0.0.1/app", false},
      {"https://127.0.0.1:9/app", true},     // https on the host, any port
      {"http://localhost:8471/app", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_app_origin(url(c.url), loopback), c.app) << c.url;
    EXPECT_EQ(classify_url(url(c.url), loopback), c.app ? A : E) << c.url;
  }
}

TEST(UrlClass, PaymentHostsOnlyOverHttpsWithAHost) {
  for (const char* u : {"https://payments.example", "https://a.b.checkout-provider.example:444/x"}) {
    EXPECT_TRUE(is_payment_host(url(u), kSites)) << u;
    EXPECT_FALSE(is_app_origin(url(u), kSites)) << u;
  }
  for (const char* u : {"http://payments.example", "https://xpayments.example", "blob:https://payments.example/1",
                        "data:,payments.example", "https://payments.example.com"}) {
    EXPECT_FALSE(is_payment_host(url(u), kSites)) << u;
  }
}

TEST(UrlClass, TheProgramsOwnSitesAreConsistent) {
  const auto& sites = app_sites();
  const auto origin = url(std::string(sites.origin));
  EXPECT_EQ(origin.origin(), sites.origin);
  EXPECT_EQ(origin.host(), sites.origin_host);
  EXPECT_EQ(sites.payment_hosts.size(), 2u);
  EXPECT_EQ(classify_url(origin), UrlClass::Allow);
}

}  // namespace
}  // namespace lv::windows
