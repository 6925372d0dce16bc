/*
 * Turns a launch argument list into a deep link. handle_cli_arguments only acts on a program path
 * plus one argument, and match_deep_link keeps that argument when it parses as a URL with a
 * configured scheme. The URL's href is stored under the mutex as the current link, then emitted as
 * a one-element JSON list. deep_link_schemes reads the scheme list from the facility configuration
 * and skips entries that are not strings.
 */
#include "desktop/deep_link.hpp"

#include <algorithm>

#include "base/url.hpp"
#include "desktop/core.hpp"

namespace lv::desktop::detail {

DeepLinkFacility::DeepLinkFacility(std::weak_ptr<AppCore> app, std::vector<std::string> schemes)
    : app_(std::move(app)), schemes_(std::move(schemes)) {}

void DeepLinkFacility::handle_cli_arguments(const std::vector<std::string>& args) {
  if (args.size() != 2) return;
  auto link = match_deep_link(args[1], schemes_);
  if (!link) return;
  {
    // The lock is scoped to the store, so listeners that run synchronously during the emit can
    // call current() without blocking on this mutex.
    std::lock_guard lock(mutex_);
    current_ = std::vector<std::string>{*link};
  }
  // If the application is gone, the link stays recorded but nothing is emitted; the emit's result
  // is discarded.
  if (auto app = app_.lock()) static_cast<void>(app->emit(kDeepLinkEvent, Json::array({*link}), nullptr));
}

std::optional<std::vector<std::string>> DeepLinkFacility::current() const {
  std::lock_guard lock(mutex_);
  return current_;
}

EventId DeepLinkFacility::on_open_url(std::function<void(const Json& urls)> handler) {
  auto app = app_.lock();
  if (!app) return 0;
  auto id = app->listen(kDeepLinkEvent, [h = std::move(handler)](const Event& e) { h(e.payload); });
  return id ? *id : 0;
}

std::vector<std::string> deep_link_schemes(const Json& facility_config) {
  std::vector<std::string> out;
  auto it = facility_config.find("deep-link");
  if (it == facility_config.end() || !it->is_object()) return out;
  auto desktop = it->find("desktop");
  if (desktop == it->end() || !desktop->is_object()) return out;
  auto schemes = desktop->find("schemes");
  if (schemes == desktop->end() || !schemes->is_array()) return out;
  for (const auto& s : *schemes)
    if (s.is_string()) out.push_back(s.get<std::string>());
  return out;
}

std::optional<std::string> match_deep_link(const std::string& text, const std::vector<std::string>& schemes) {
  auto url = parse_url(text);
  if (!url) return std::nullopt;
  // Exact comparison of the parsed scheme against each configured entry; an empty list matches
  // nothing.
  if (std::find(schemes.begin(), schemes.end(), url->scheme()) == schemes.end()) return std::nullopt;
  return std::string(url->href());
}

}  // namespace lv::desktop::detail
