// What the round-trip programs share: the page that calls, and the clock.
//
// The native side starts a batch with `__bench.run(kind, size, count)`: the
// page makes one payload (a text of `size` ASCII characters under the key
// "provider", or `size` raw bytes) and calls back to back count + 1 times,
// each call waiting for the previous answer. The native side stamps each
// call's arrival, so the time between two arrivals is one whole round trip
// (page -> native -> page -> next call), measured on the native side's fine
// clock; a batch gives `count` of them.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace lv::bench {

// `call` is a JavaScript expression: a function of the payload giving a
// promise per round trip (a rejection counts as an answer).
inline std::string bench_page(const std::string& call) {
  return R"(<!doctype html><html><head><meta charset="utf-8"><title>bench</title></head><body><p>bench</p><script>
window.__bench = { run(kind, size, count) {
  const call = )" + call + R"(;
  let payload;
  if (kind === 'bytes') {
    payload = new Uint8Array(size);
    for (let i = 0; i < size; i++) payload[i] = (i * 31) & 255;
  } else {
    const alphabet = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_';
    let unit = '';
    for (let i = 0; i < 4096; i++) unit += alphabet[(i * 7) & 63];
    payload = { provider: unit.repeat(Math.ceil(size / 4096)).slice(0, size) };
  }
  (async () => {
    for (let i = 0; i <= count; i++) await call(payload).catch(() => {});
  })();
} };
</script></body></html>)";
}

// Stamps arrivals; prints "samples <µs> <µs> …" once a batch is complete.
class RoundTrips {
 public:
  void begin(int count) {
    expected_ = count + 1;
    stamps_.clear();
  }
  void arrived() {
    if (expected_ == 0) return;
    stamps_.push_back(std::chrono::steady_clock::now());
    if (static_cast<int>(stamps_.size()) < expected_) return;
    std::string line = "samples";
    for (std::size_t i = 1; i < stamps_.size(); ++i)
      line += " " + std::to_string(std::chrono::duration<double, std::micro>(stamps_[i] - stamps_[i - 1]).count());
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    expected_ = 0;
  }

 private:
  int expected_ = 0;
  std::vector<std::chrono::steady_clock::time_point> stamps_;
};

// "run <kind> <size> <count>" -> the script that starts the batch; empty for any other line.
inline std::string batch_script(const std::string& line, RoundTrips& trips) {
  char kind[16] = {};
  long size = 0;
  int count = 0;
  if (std::sscanf(line.c_str(), "run %15s %ld %d", kind, &size, &count) != 3) return {};
  trips.begin(count);
  return "__bench.run('" + std::string(kind) + "', " + std::to_string(size) + ", " + std::to_string(count) + ");";
}

}  // namespace lv::bench
