// What the page-command dispatcher adds to one immediate command: the name
// lookup, reading the arguments and answering, measured around calls handed
// straight to it (no bridge, no gate). "call only" is the cost of making and
// answering a page call at all; the bridge's own round trip (~0.35 ms p50 on
// these machines) dwarfs both.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>

#include "app/dispatch_page_command.hpp"
#include "desktop/app_builder.hpp"
#include "desktop/fake/fake_shell.hpp"
#include "desktop/window_builder.hpp"
#include "oauth/oauth_state.hpp"

namespace {

using lv::desktop::Json;
using lv::desktop::PageCall;

struct BenchApp {
  lv::desktop::fake::Shell shell;
  std::optional<lv::desktop::Window> main;

  BenchApp() {
    lv::desktop::AppBuilder builder;
    builder.facility(lv::desktop::OpenerConfig{});
    builder.manage<lv::oauth::OAuthState>();
    builder.on_page_command(lv::app::dispatch_page_command);
    builder.setup([](const lv::desktop::AppHandle& app) -> lv::Status {
      for (const char* label : {"main", "quick"}) {
        auto window =
            lv::desktop::WindowBuilder(app, label, lv::desktop::WebviewUrl::app("index.html")).visible(false).build();
        if (!window) return window.error();
      }
      return {};
    });
    if (!shell.build(std::move(builder), shell.context()).ok()) std::abort();
    shell.start();
    main = shell.app().get_window("main");
  }
};

BenchApp& bench_app() {
  static BenchApp app;
  return app;
}

void run_calls(benchmark::State& state, const char* command, const Json& payload, bool dispatch) {
  auto& app = bench_app();
  std::size_t answered = 0;
  std::size_t made = 0;
  for (auto _ : state) {
    PageCall call(command, payload, *app.main, [&](bool, Json) { ++answered; });
    if (dispatch) {
      benchmark::DoNotOptimize(lv::app::dispatch_page_command(call));
    } else {
      call.resolve(nullptr);
    }
    // The fake records every window operation; keep that record small.
    if (++made % 16384 == 0) {
      state.PauseTiming();
      app.shell.clear_ops();
      state.ResumeTiming();
    }
  }
  if (answered != static_cast<std::size_t>(state.iterations())) state.SkipWithError("a call was not answered");
}

void BM_CallOnly(benchmark::State& state) { run_calls(state, "take_oauth_verifier", Json::object(), false); }
void BM_TakeOAuthVerifier(benchmark::State& state) {
  run_calls(state, "take_oauth_verifier", Json::object(), true);
}
void BM_HideQuickWhileHidden(benchmark::State& state) { run_calls(state, "hide_quick", Json::object(), true); }
void BM_ShowMainWithPath(benchmark::State& state) {
  run_calls(state, "show_main", Json{{"path", "/app/vault"}}, true);
}
void BM_ArgumentError(benchmark::State& state) {
  run_calls(state, "open_external", Json{{"url", 7}}, true);
}

BENCHMARK(BM_CallOnly);
BENCHMARK(BM_TakeOAuthVerifier);
BENCHMARK(BM_HideQuickWhileHidden);
BENCHMARK(BM_ShowMainWithPath);
BENCHMARK(BM_ArgumentError);

// A name the dispatcher does not know is answered by the shell, not here.
void BM_UnknownName(benchmark::State& state) {
  auto& app = bench_app();
  for (auto _ : state) {
    PageCall call("not_a_command", Json::object(), *app.main, [](bool, Json) {});
    benchmark::DoNotOptimize(lv::app::dispatch_page_command(call));
    call.reject("Command not_a_command not found");
  }
}
BENCHMARK(BM_UnknownName);

}  // namespace

BENCHMARK_MAIN();
