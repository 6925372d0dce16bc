// The page both benchmark programs load, and the round-trip clock they share.
// The page calls back to back; the native side stamps each call's arrival,
// so the time between two arrivals is one whole round trip (page -> native
// -> page -> next call), measured on the native side's fine clock.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace lv::bench {

// `call` is a JavaScript expression: a function giving a promise per round trip.
inline std::string bench_page(const std::string& call, bool loop) {
  return R"(<!doctype html><html><head><meta charset="utf-8"><title>bench</title></head><body><p>bench</p><script>
if ()" + std::string(loop ? "true" : "false") + R"() window.addEventListener('load', () => setTimeout(async () => {
  const call = )" + call + R"(;
  for (;;) await call();
}, 0));
</script></body></html>)";
}

class RoundTrips {
 public:
  RoundTrips(int warm_up, int rounds) : warm_up_(warm_up), rounds_(rounds) {}
  // Stamps one arrival; true once enough were seen (the figures are printed).
  bool arrived() {
    stamps_.push_back(std::chrono::steady_clock::now());
    if (static_cast<int>(stamps_.size()) < warm_up_ + rounds_ + 1) return false;
    std::vector<double> ms;
    for (std::size_t i = static_cast<std::size_t>(warm_up_) + 1; i < stamps_.size(); ++i)
      ms.push_back(std::chrono::duration<double, std::milli>(stamps_[i] - stamps_[i - 1]).count());
    std::sort(ms.begin(), ms.end());
    std::printf("roundtrip %.4f %.4f\n", ms[ms.size() / 2], ms[ms.size() * 99 / 100]);
    std::fflush(stdout);
    return true;
  }

 private:
  int warm_up_, rounds_;
  std::vector<std::chrono::steady_clock::time_point> stamps_;
};

}  // namespace lv::bench
