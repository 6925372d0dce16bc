#include <array>

#include "config/constants.hpp"
#include "desktop/local_origin.hpp"
#include "windows/url_class.hpp"

namespace lv::windows {
namespace {

// The host of an origin "scheme://host[:port]".
constexpr std::string_view origin_host_of(std::string_view origin) {
  const auto start = origin.find("://") + 3;
  const auto rest = origin.substr(start);
  return rest.substr(0, rest.find(':'));
}

// The two payment providers whose checkout pages may open inside the app.
constexpr std::array<std::string_view, 2> PAYMENT_HOSTS{"mercadopago.com.ar", "stripe.com"};
constexpr std::string_view ORIGIN_HOST = origin_host_of(ORIGIN);

}  // namespace

const Sites& app_sites() {
  static const Sites sites{ORIGIN, ORIGIN_HOST, PAYMENT_HOSTS, desktop::kLocalPageScheme, desktop::kLocalPageHost};
  return sites;
}

}  // namespace lv::windows
