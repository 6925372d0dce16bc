// copy_secret from the command to its answer, in the real shell on GTK with the
// real X clipboard: the task posts to the main thread, the clipboard is
// written there, the reply comes back and the clear is scheduled. Next to it,
// in the same run, the bare main-thread round trip the command cannot avoid.
// Needs an X display:
//   xvfb-run -a build/linux-release/bench/native/copy_secret_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands/copy_secret.hpp"
#include "config/context.hpp"
#include "config/pages.hpp"
#include "desktop/app_builder.hpp"
#include "app/app_context.hpp"

namespace {

using lv::desktop::AppHandle;
using Clock = std::chrono::steady_clock;

std::optional<AppHandle> the_app;

// Per-iteration times, reported as p50 and p99 in microseconds.
class Samples {
 public:
  void add(Clock::duration d) { micros_.push_back(std::chrono::duration<double, std::micro>(d).count()); }
  void report(benchmark::State& state) {
    if (micros_.empty()) return;
    std::sort(micros_.begin(), micros_.end());
    state.counters["p50_us"] = micros_[micros_.size() / 2];
    state.counters["p99_us"] = micros_[micros_.size() * 99 / 100];
  }

 private:
  std::vector<double> micros_;
};

void copy_secret_to_answer(benchmark::State& state) {
  const AppHandle app = *the_app;
  Samples samples;
  for (auto _ : state) {
    std::promise<lv::Result<lv::desktop::Json>> answered;
    auto answer = answered.get_future();
    const auto start = Clock::now();
    // 600 s: no clear runs while the benchmark does.
    app.spawn([](AppHandle a, std::promise<lv::Result<lv::desktop::Json>>& out) -> lv::desktop::Task<void> {
      out.set_value(co_await lv::commands::copy_secret(a, "correct horse battery staple", 600));
    }(app, answered));
    lv::Result<lv::desktop::Json> result = answer.get();
    const auto elapsed = Clock::now() - start;
    if (!result.ok()) {
      state.SkipWithError(result.error().message.c_str());
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    samples.add(elapsed);
  }
  samples.report(state);
}

void main_thread_round_trip(benchmark::State& state) {
  const AppHandle app = *the_app;
  Samples samples;
  for (auto _ : state) {
    std::promise<void> ran;
    auto done = ran.get_future();
    const auto start = Clock::now();
    app.spawn([](AppHandle a, std::promise<void>& out) -> lv::desktop::Task<void> {
      auto [reply, replied] = lv::desktop::oneshot::channel<int>();
      (void)a.run_on_main_thread([reply = std::move(reply)]() mutable { (void)reply.send(1); });
      (void)co_await replied.recv();
      out.set_value();
    }(app, ran));
    done.get();
    const auto elapsed = Clock::now() - start;
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    samples.add(elapsed);
  }
  samples.report(state);
}

BENCHMARK(main_thread_round_trip)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(copy_secret_to_answer)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  auto context = lv::build_app_context(lv::BUILT_IN_PAGES);
  if (!context) return 101;
  context->settings.identifier = "bench.copy-secret.larkvault";

  lv::desktop::AppBuilder builder;
  builder.setup([](const AppHandle& app) -> lv::Status {
    the_app = app;
    // The benchmark waits for answers; the main thread must stay free to give them.
    std::thread([app] {
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      app.exit(0);
    }).detach();
    return {};
  });
  auto app = std::move(builder).build(lv::app::shell_context(std::move(*context)));
  if (!app) return 101;
  return app->run_return([](const AppHandle&, const lv::desktop::RunEvent&) {});
}
