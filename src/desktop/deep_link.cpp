#include "desktop/deep_link.hpp"

#include <algorithm>
#include <cctype>

#include "desktop/core.hpp"

namespace lv::desktop::detail {

DeepLinkFacility::DeepLinkFacility(std::weak_ptr<AppCore> app, std::vector<std::string> schemes)
    : app_(std::move(app)), schemes_(std::move(schemes)) {}

void DeepLinkFacility::handle_cli_arguments(const std::vector<std::string>& args) {
  if (args.size() != 2) return;
  auto link = match_deep_link(args[1], schemes_);
  if (!link) return;
  {
    std::lock_guard lock(mutex_);
    current_ = std::vector<std::string>{*link};
  }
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

namespace {
// The URL parser's view of the start of a URL: leading and trailing C0
// controls and spaces are cut, tabs and newlines dropped, and the scheme
// (a letter, then letters, digits, '+', '-', '.') lower-cased.
std::optional<std::string> normalise_url_text(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20) --e;
  std::string s;
  for (std::size_t i = b; i < e; ++i)
    if (text[i] != '\t' && text[i] != '\n' && text[i] != '\r') s.push_back(text[i]);
  auto colon = s.find(':');
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(s[0]))) return std::nullopt;
  for (std::size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    s[i] = static_cast<char>(std::tolower(c));
  }
  return s;
}
}  // namespace

std::optional<std::string> match_deep_link(const std::string& text, const std::vector<std::string>& schemes) {
  auto url = normalise_url_text(text);
  if (!url) return std::nullopt;
  std::string scheme = url->substr(0, url->find(':'));
  if (std::find(schemes.begin(), schemes.end(), scheme) == schemes.end()) return std::nullopt;
  return url;
}

}  // namespace lv::desktop::detail
