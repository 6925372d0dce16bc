/*
 * Classifies URLs against the app's Sites: classify_url_scheme looks only at the scheme,
 * classify_url also weighs the local host, the app origin and the payment domains, and both return
 * Block for any scheme they do not name.
 */
#include "windows/url_class.hpp"

namespace lv::windows {
namespace {

bool is_web(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

// `host` is `domain` or a subdomain of it ("a.b.example" under "b.example",
// not "xb.example").
bool within_domain(std::string_view host, std::string_view domain) {
  // An empty domain matches nothing; otherwise any host ending in a dot would count as under it.
  if (domain.empty()) return false;
  if (host == domain) return true;
  return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

}  // namespace

UrlClass classify_url_scheme(const Url& url, const Sites& sites) {
  const auto scheme = url.scheme();
  if (is_web(scheme) || scheme == "blob" || scheme == "data" || scheme == "about" ||
      (!scheme.empty() && scheme == sites.local_page_scheme)) {
    return UrlClass::Allow;
  }
  if (scheme == "tel" || scheme == "mailto") return UrlClass::External;
  return UrlClass::Block;
}

UrlClass classify_url(const Url& url, const Sites& sites) {
  const auto scheme = url.scheme();
  if (scheme.empty()) return UrlClass::Block;
  if (scheme == sites.local_page_scheme) return UrlClass::Allow;
  // Checked before the tel, mailto and origin rules, so the local host over http or https is
  // always allowed.
  if (is_web(scheme) && url.has_host() && url.host() == sites.local_page_host) return UrlClass::Allow;
  if (scheme == "tel" || scheme == "mailto") return UrlClass::External;
  if (scheme == "blob" || scheme == "data" || scheme == "about") return UrlClass::Allow;
  if (is_web(scheme)) {
    return (is_app_origin(url, sites) || is_payment_host(url, sites)) ? UrlClass::Allow : UrlClass::External;
  }
  return UrlClass::Block;
}

bool is_app_origin(const Url& url, const Sites& sites) {
  // An exact origin match admits its own scheme and port; subdomains count only over https.
  if (url.origin() == sites.origin) return true;
  return url.scheme() == "https" && url.has_host() && within_domain(url.host(), sites.origin_host);
}

bool is_payment_host(const Url& url, const Sites& sites) {
  if (url.scheme() != "https" || !url.has_host()) return false;
  for (const auto domain : sites.payment_hosts) {
    if (within_domain(url.host(), domain)) return true;
  }
  return false;
}

}  // namespace lv::windows
