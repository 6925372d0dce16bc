// The deep-link facility's argument-list handling.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/facilities.hpp"

namespace lv::desktop::detail {

class AppCore;

class DeepLinkFacility final : public DeepLink {
 public:
  DeepLinkFacility(std::weak_ptr<AppCore> app, std::vector<std::string> schemes);
  void handle_cli_arguments(const std::vector<std::string>& args) override;
  std::optional<std::vector<std::string>> current() const override;
  EventId on_open_url(std::function<void(const Json& urls)> handler) override;

 private:
  std::weak_ptr<AppCore> app_;
  std::vector<std::string> schemes_;
  mutable std::mutex mutex_;
  std::optional<std::vector<std::string>> current_;
};

// The configured schemes: facility_config["deep-link"]["desktop"]["schemes"].
std::vector<std::string> deep_link_schemes(const Json& facility_config);

// The link's serialisation when `text` is a URL of one of `schemes`.
std::optional<std::string> match_deep_link(const std::string& text, const std::vector<std::string>& schemes);

}  // namespace lv::desktop::detail
