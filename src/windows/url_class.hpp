// Which URLs the windows may show. A URL is shown inside the window (Allow),
// handed to the system's handler for it (External), or refused (Block).
// Pure functions of a parsed URL and the sites below.
#pragma once

#include <span>
#include <string_view>

#include "base/url.hpp"

namespace lv::windows {

enum class UrlClass { Allow, External, Block };

// The sites the policy knows, all as the URL parser writes them (lower case).
struct Sites {
  std::string_view origin;       // the maker's web origin, e.g. "https://larkvault.com.ar"
  std::string_view origin_host;  // its host
  std::span<const std::string_view> payment_hosts;  // registrable domains, in order
  std::string_view local_page_scheme;  // the shell's scheme for built-in pages
  std::string_view local_page_host;    // the host built-in pages are served under over http(s)
};

// The program's own sites (the built-in origin, payment providers and the
// shell's local scheme and host).
const Sites& app_sites();

// By scheme alone: every http and https URL may start to load.
UrlClass classify_url_scheme(const Url& url, const Sites& sites = app_sites());
// By scheme and host.
UrlClass classify_url(const Url& url, const Sites& sites = app_sites());
// The URL is on the maker's origin exactly, or https on its host (any port) or a subdomain.
bool is_app_origin(const Url& url, const Sites& sites = app_sites());
// The URL is https on a payment host or one of its subdomains.
bool is_payment_host(const Url& url, const Sites& sites = app_sites());

}  // namespace lv::windows
