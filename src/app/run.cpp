#include "app/run.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "app/app_context.hpp"
#include "app/sized_thread.hpp"
#include "config/context.hpp"
#include "config/pages.hpp"
#include "i18n/localized_text.hpp"

namespace lv::app {
namespace {

[[noreturn]] void fail_start(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(101);
}

}  // namespace

void run() {
  auto builder = app_builder();
  const auto& pages = BUILT_IN_PAGES;

  std::optional<Result<ApplicationContext>> context;
  const auto started = run_joined_thread(kConfigThreadStack, [&] {
    // Nothing may escape the thread: a failure comes back as a value.
    try {
      context.emplace(build_app_context(pages));
    } catch (const std::exception& e) {
      context.emplace(make_error(e.what()));
    }
  });
  if (!started) fail_start("unable to create thread with 8MiB stack: " + started.error().message);
  if (!context || !*context) {
    fail_start((context ? (*context).error().message : std::string("no result")) +
               "\nthe application configuration failed during its creation");
  }

  auto shell = shell_context(*std::move(*context));
  // The built-in pages take their language from the webview: give it the
  // one the tray speaks.
  shell.page_languages = i18n::page_languages();
  auto app = std::move(builder).build(std::move(shell));
  if (!app) fail_start("error while building Larkvault: " + app.error().message);
  app->run([](const desktop::AppHandle&, const desktop::RunEvent&) {});
}

void app_main() { run(); }

}  // namespace lv::app
