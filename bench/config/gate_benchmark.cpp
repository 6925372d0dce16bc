// What the command gate costs a page call, and what making the context costs
// start-up.
#include <benchmark/benchmark.h>

#include <string>

#include "config/constants.hpp"
#include "config/context.hpp"
#include "config/gate.hpp"

namespace {

// Builds the whole app context from the built-in pages once per process and keeps only its
// permission data, so the gate benchmarks time the check alone and never the build.
const lv::PermissionData& permissions() {
  static const lv::PermissionData data = std::move(build_app_context(lv::BUILT_IN_PAGES)->permissions);
  return data;
}

// The origin is made once, before the loop, so only the check is timed; the window label fills
// both the second and third fields of the call.
void run_gate(benchmark::State& state, std::string_view command, std::string_view window, lv::QueryOrigin origin) {
  const auto& data = permissions();
  for (auto _ : state) {
    auto decision = lv::check_command(data, {command, window, window, origin});
    benchmark::DoNotOptimize(decision);
  }
}

// A page of the local origin.
void GateLocalPage(benchmark::State& state) { run_gate(state, "show_main", "main", lv::QueryOrigin::local()); }
void GateOriginPage(benchmark::State& state) {
  // A page served from ORIGIN under /app/quick, asking from the "quick" window.
  run_gate(state, "copy_secret", "quick", lv::QueryOrigin::remote(std::string(lv::ORIGIN) + "/app/quick"));
}
void GateLoopbackPage(benchmark::State& state) {
  // A loopback page on port 3000 asking for a plugin event command.
  run_gate(state, "plugin:event|listen", "main", lv::QueryOrigin::remote("http://localhost:3000/app"));
}
void GateRefusedForeignPage(benchmark::State& state) {
  // A page whose origin is neither ORIGIN nor loopback, so the time is that of the check's
  // refusing path.
  run_gate(state, "copy_secret", "main", lv::QueryOrigin::remote("https://elsewhere.example/"));
}
// The shell hands the gate the page's URL as text: parsing it is part of a call.
void GateOriginPageFromText(benchmark::State& state) {
  const auto& data = permissions();
  // The URL text is built once; only its use per call is timed.
  const std::string url = std::string(lv::ORIGIN) + "/app/quick";
  for (auto _ : state) {
    // Unlike GateOriginPage, the origin is made from the text on every iteration, so whatever
    // QueryOrigin::remote does with it counts in the time.
    auto decision = lv::check_command(data, {"copy_secret", "quick", "quick", lv::QueryOrigin::remote(url)});
    benchmark::DoNotOptimize(decision);
  }
}
void BuildAppContext(benchmark::State& state) {
  for (auto _ : state) {
    auto context = lv::build_app_context(lv::BUILT_IN_PAGES);
    benchmark::DoNotOptimize(context);
  }
}

BENCHMARK(GateLocalPage);
BENCHMARK(GateOriginPage);
BENCHMARK(GateLoopbackPage);
BENCHMARK(GateRefusedForeignPage);
BENCHMARK(GateOriginPageFromText);
// Reported in microseconds, where the gate checks keep the default unit.
BENCHMARK(BuildAppContext)->Unit(benchmark::kMicrosecond);

}  // namespace
