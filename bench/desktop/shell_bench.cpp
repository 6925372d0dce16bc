// The real side of the desktop round-trip benchmark (shell_bench.py): the
// shell with the program's configuration and gate, its dispatcher answering
// the real command "start_oauth" (a text argument, read and refused as an
// unknown provider; raw bytes refused by the argument rule), from a built-in
// page. Batches are asked for on standard input ("run <kind> <size> <count>");
// each prints "samples …" (bench_page.hpp). Prints "ready" once the page loaded.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "app/app_context.hpp"
#include "app/dispatch_page_command.hpp"
#include "bench_page.hpp"
#include "config/context.hpp"
#include "config/pages.hpp"
#include "desktop/app_builder.hpp"
#include "desktop/window_builder.hpp"
#include "oauth/oauth_state.hpp"

using namespace lv::desktop;

int main() {
  auto context = lv::build_app_context(lv::BUILT_IN_PAGES);
  if (!context) return 101;
  // A page of the local origin: the real gate grants it "start_oauth".
  std::string page = lv::bench::bench_page("(p) => window.__LARKVAULT_BRIDGE__.invoke('start_oauth', p)");
  const lv::BuiltInPage pages[] = {{"/index.html", page}};
  context->pages = lv::PageTable(pages);
  context->settings.identifier = "bench.shell.bench.desktop";

  AppBuilder builder;
  builder.facility(OpenerConfig{});
  builder.manage<lv::oauth::OAuthState>();
  auto trips = std::make_shared<lv::bench::RoundTrips>();
  builder.on_page_command([trips](PageCall& call) {
    trips->arrived();
    return lv::app::dispatch_page_command(call);
  });
  builder.setup([trips](const AppHandle& app) -> lv::Status {
    auto w = WindowBuilder(app, "main", WebviewUrl::app("index.html"))
                 .title("bench")
                 .inner_size(800, 600)
                 .on_page_load([app, trips](const Window&, const std::string&, PageLoadPhase phase) {
                   static bool started = false;
                   if (phase != PageLoadPhase::finished || started) return;
                   started = true;
                   std::printf("ready\n");
                   std::fflush(stdout);
                   std::thread([app, trips] {
                     std::string line;
                     while (std::getline(std::cin, line)) {
                       static_cast<void>(app.run_on_main_thread([app, trips, line] {
                         std::string script = lv::bench::batch_script(line, *trips);
                         if (auto main = app.get_window("main"); main && !script.empty())
                           static_cast<void>(main->eval(script));
                       }));
                     }
                     app.exit(0);
                   }).detach();
                 })
                 .build();
    if (!w) return w.error();
    return {};
  });
  auto app = std::move(builder).build(lv::app::shell_context(std::move(*context)));
  if (!app) return 101;
  return app->run_return([](const AppHandle&, const RunEvent&) {});
}
