// The shell's side of the desktop benchmark (bench/desktop/shell_bench.py):
//   shell_bench start          first page loaded: prints "loaded", exits
//   shell_bench roundtrip N    page -> gate -> handler -> page, N times: prints "roundtrip P50 P99" (ms)
//   shell_bench pss            both windows loaded: prints "ready", waits for standard input to end
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "bench_page.hpp"
#include "config/context.hpp"
#include "config/pages.hpp"
#include "desktop/app_builder.hpp"
#include "app/app_context.hpp"
#include "desktop/window_builder.hpp"

using namespace lv::desktop;

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "start";
  int rounds = mode == "roundtrip" && argc > 2 ? std::stoi(argv[2]) : 0;

  auto context = lv::build_app_context(lv::BUILT_IN_PAGES);
  if (!context) return 101;
  // Through the real gate: "show_main" from the main window's local page is granted.
  std::string page =
      lv::bench::bench_page("() => window.__LARKVAULT_BRIDGE__.invoke('show_main', {})", rounds > 0);
  const lv::BuiltInPage pages[] = {{"/index.html", page}};
  context->pages = lv::PageTable(pages);
  context->settings.identifier = "bench.shell.bench.desktop";

  AppBuilder builder;
  auto trips = std::make_shared<lv::bench::RoundTrips>(100, rounds);
  builder.on_page_command([trips](PageCall& call) {
    if (trips->arrived()) call.app().exit(0);
    call.resolve(nullptr);
    return true;
  });
  builder.setup([mode](const AppHandle& app) -> lv::Status {
    auto loaded = std::make_shared<int>(0);
    int windows = mode == "pss" ? 2 : 1;
    for (int i = 0; i < windows; ++i) {
      auto w = WindowBuilder(app, i == 0 ? "main" : "quick", WebviewUrl::app("index.html"))
                   .title("bench")
                   .inner_size(800, 600)
                   .on_page_load([app, mode, loaded, windows](const Window&, const std::string&, PageLoadPhase phase) {
                     if (phase != PageLoadPhase::finished || ++*loaded != windows) return;
                     if (mode == "start") {
                       std::printf("loaded\n");
                       std::fflush(stdout);
                       app.exit(0);
                     } else if (mode == "pss") {
                       std::printf("ready\n");
                       std::fflush(stdout);
                       std::thread([app] {
                         std::string line;
                         while (std::getline(std::cin, line)) {
                         }
                         app.exit(0);
                       }).detach();
                     }
                   })
                   .build();
      if (!w) return w.error();
    }
    return {};
  });
  auto app = std::move(builder).build(lv::shell_context(std::move(*context)));
  if (!app) return 101;
  return app->run_return([](const AppHandle&, const RunEvent&) {});
}
