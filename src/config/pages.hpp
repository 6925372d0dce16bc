// The built-in pages: the start page, the offline page and the application
// icon, built into the program from shell/ and served by the shell from its
// local origin.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lv {

struct BuiltInPage {
  std::string_view path;   // with a leading "/", e.g. "/index.html"
  std::string_view bytes;  // UTF-8 text
};

// "/index.html", "/offline.html" and "/icon.svg". The start page carries the
// build's ORIGIN as its own copy of the origin.
extern const std::array<BuiltInPage, 3> BUILT_IN_PAGES;

// The application context's own copy of the pages, looked up by path.
class PageTable {
 public:
  PageTable() = default;
  explicit PageTable(std::span<const BuiltInPage> pages);

  // The bytes of the page at `path` ("/index.html"); none for any other path.
  std::optional<std::string_view> find(std::string_view path) const;
  std::size_t size() const { return pages_.size(); }
  const std::map<std::string, std::string, std::less<>>& entries() const { return pages_; }

 private:
  std::map<std::string, std::string, std::less<>> pages_;
};

// The media type a page is served with, by the extension of its path.
std::string_view page_media_type(std::string_view path);

}  // namespace lv
