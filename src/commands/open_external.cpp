#include "commands/open_external.hpp"

#include <string>

#include "base/url.hpp"
#include "desktop/app.hpp"
#include "desktop/facilities.hpp"

namespace lv::commands {

Status open_external(const desktop::AppHandle& app, std::string_view url) {
  auto parsed = parse_url(url);
  if (!parsed) return parsed.error();
  const std::string_view scheme = parsed->scheme();
  if (scheme != "http" && scheme != "https" && scheme != "mailto") return make_error("unsupported scheme");
  // The parser's serialisation, not the page's text: what is checked is what
  // the handler gets.
  return app.state<desktop::Opener>().open_url(std::string(parsed->href()));
}

}  // namespace lv::commands
