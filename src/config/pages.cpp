/*
 * Builds the built-in page list from the embedded arrays, gives each holder of a PageTable its own
 * path-keyed copy, and picks the media type a path is served with.
 */
#include "config/pages.hpp"

#include "config/built_in_pages.inc"

namespace lv {

namespace {
constexpr std::string_view bytes_of(const char* data, std::size_t size_with_nul) {
  // Drops the trailing NUL that sizeof counts, so the bytes end at the text's last character.
  return {data, size_with_nul - 1};
}
}  // namespace

const std::array<BuiltInPage, 3> BUILT_IN_PAGES = {{
    {"/index.html", bytes_of(embedded::INDEX_HTML, sizeof embedded::INDEX_HTML)},
    {"/offline.html", bytes_of(embedded::OFFLINE_HTML, sizeof embedded::OFFLINE_HTML)},
    {"/icon.svg", bytes_of(embedded::ICON_SVG, sizeof embedded::ICON_SVG)},
}};

PageTable::PageTable(std::span<const BuiltInPage> pages) {
  // Bytes are copied into the map; a repeated path keeps its first bytes.
  for (const auto& page : pages) pages_.emplace(std::string(page.path), std::string(page.bytes));
}

std::optional<std::string_view> PageTable::find(std::string_view path) const {
  auto it = pages_.find(path);
  if (it == pages_.end()) return std::nullopt;
  // The view points into the table's own string and holds only while the table lives unchanged.
  return std::string_view(it->second);
}

std::string_view page_media_type(std::string_view path) {
  // Matching is case-sensitive: "/a.HTML" is served as application/octet-stream.
  if (path.ends_with(".html")) return "text/html";
  if (path.ends_with(".svg")) return "image/svg+xml";
  return "application/octet-stream";
}

}  // namespace lv
