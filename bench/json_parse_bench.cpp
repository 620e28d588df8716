// Parsing a level file of about 1 MB: nlohmann's parser as it is, against the project's parser
// with its nesting limit (engine::parse_json), which every outside text goes through.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/files.h"
#include "engine/json.h"
#include "support/harness.h"

namespace {

// The shipped level file's records, repeated under fresh keys up to about 1 MB.
const std::string& level_file_1mb() {
  static const std::string text = [] {
    auto shipped = engine::Files::read(harness::resource_dir() + "/apps/rainglass/res/level/levels-2.jsn");
    engine::json levels = engine::json::parse(shipped.value_or("{}"));
    engine::json big = engine::json::object();
    std::string out;
    for (int round = 0; out.size() < (1u << 20); ++round) {
      for (auto it = levels.begin(); it != levels.end(); ++it)
        big[std::to_string(round) + "-" + it.key()] = *it;
      out = big.dump();
    }
    return out;
  }();
  return text;
}

void BM_ParseLevelFile_Nlohmann(benchmark::State& state) {
  const std::string& text = level_file_1mb();
  for (auto _ : state) {
    engine::json v = engine::json::parse(text, nullptr, false);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLevelFile_Nlohmann)->Unit(benchmark::kMillisecond);

void BM_ParseLevelFile_DepthLimited(benchmark::State& state) {
  const std::string& text = level_file_1mb();
  for (auto _ : state) {
    auto v = engine::parse_json(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLevelFile_DepthLimited)->Unit(benchmark::kMillisecond);

}  // namespace
