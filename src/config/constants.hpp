// The application's fixed configuration. Nothing at run time (no file,
// variable or argument) changes these; the build-time ones come from the
// LARKVAULT_* CMake cache options.
#pragma once

#include <string_view>

#include "config/build_values.hpp"

namespace lv {

inline constexpr std::string_view PRODUCT_NAME = "Larkvault";
// Also the version resource's; a semantic version (checked when building).
inline constexpr std::string_view APP_VERSION = build::APP_VERSION;
// Four lower-case labels ending in ".desktop"; names the single-instance lock.
inline constexpr std::string_view APP_IDENTIFIER = build::APP_IDENTIFIER;
inline constexpr std::string_view DEEP_LINK_SCHEME = "larkvault";
// The maker's web origin, "https://" and a host, joined to paths as texts.
inline constexpr std::string_view ORIGIN = build::ORIGIN;
// Pages of a development server that may call the page commands.
inline constexpr std::string_view LOOPBACK_ORIGIN_PATTERN = build::LOOPBACK_ORIGIN_PATTERN;
// The update manifest's URL on the update server.
inline constexpr std::string_view UPDATE_ENDPOINT = build::UPDATE_ENDPOINT;
// The updater's minisign public key: the standard base64 of the two-line
// public-key file. Its secret key is kept outside the repository.
inline constexpr std::string_view UPDATER_PUBKEY = build::UPDATER_PUBKEY;
inline constexpr std::string_view PACKAGE_NAME = "larkvault-desktop";
// Where the built-in pages come from, relative to the configuration.
inline constexpr std::string_view FRONTEND_DIST = "../shell";

}  // namespace lv
