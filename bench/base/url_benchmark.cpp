// Parsing speed of the URL parser. One iteration parses one URL, so the time
// column reads as nanoseconds per URL.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/url.hpp"
#include "base/url_pattern.hpp"
#include "support/testdata.hpp"

namespace {

struct Input {
  std::string text;
  std::optional<lv::Url> base;
};

// Every input of the URL Standard's test suite, with its base.
const std::vector<Input>& wpt_inputs() {
  static const std::vector<Input> inputs = [] {
    std::vector<Input> out;
    for (const auto& c : lv::test::read_testdata_json("wpt/url/urltestdata.json")) {
      if (c.is_string()) continue;
      Input in{c.at("input").get<std::string>(), std::nullopt};
      if (!c.at("base").is_null()) {
        auto base = lv::parse_url(c.at("base").get<std::string>());
        if (base.ok()) in.base = *base;
      }
      out.push_back(std::move(in));
    }
    return out;
  }();
  return inputs;
}

const std::vector<std::string> kTypical = {
    "https://larkvault.com.ar/app/vault",
    "https://larkvault.com.ar/api/auth/desktop/start?provider=google&challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM",
    "http://localhost:3000/app/quick",
    "https://checkout.payments.example.com/pay/cs_live_a1B2c3?locale=es#fid",
    "https://www.example.com/path/to/page.html?q=search+terms&lang=en",
    "larkvault://auth?code=4f2a9c",
    "mailto:support@larkvault.com.ar",
    "https://larkvault.com.ar/",
};

void BM_ParseWptInputs(benchmark::State& state) {
  const auto& inputs = wpt_inputs();
  std::size_t i = 0;
  for (auto _ : state) {
    const Input& in = inputs[i];
    auto url = lv::parse_url(in.text, in.base ? &*in.base : nullptr);
    benchmark::DoNotOptimize(url);
    if (++i == inputs.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseWptInputs);

void BM_ParseTypicalUrls(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    auto url = lv::parse_url(kTypical[i]);
    benchmark::DoNotOptimize(url);
    if (++i == kTypical.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseTypicalUrls);

// A sign-in URL whose query is as long as a provider's state and code
// challenge can make it: the cost per byte of the bulk scans.
void BM_ParseLongQueryUrl(benchmark::State& state) {
  std::string url = "https://larkvault.com.ar/api/auth/desktop/start?provider=google&state=";
  while (url.size() < static_cast<std::size_t>(state.range(0))) url += "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";
  for (auto _ : state) {
    auto parsed = lv::parse_url(url);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * url.size()));
}
BENCHMARK(BM_ParseLongQueryUrl)->Arg(1024)->Arg(16384);

void BM_TestUrlPattern(benchmark::State& state) {
  auto pattern = lv::UrlPattern::compile("https://larkvault.com.ar/*");
  auto url = lv::parse_url("https://larkvault.com.ar/app/quick?x=1");
  for (auto _ : state) benchmark::DoNotOptimize(pattern->test(*url));
}
BENCHMARK(BM_TestUrlPattern);

}  // namespace
