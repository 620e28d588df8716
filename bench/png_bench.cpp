// Reading pictures: the shipped background (640 x 1136, the largest picture the first frame
// shows) decoded from its file each time, as the first frame decodes it.
#include <benchmark/benchmark.h>

#include "engine/image.h"
#include "support/harness.h"

namespace {

void BM_DecodeShippedBackgroundPng(benchmark::State& state) {
  const std::string path = harness::resource_dir() + "/res/images/bg.png";
  for (auto _ : state) {
    engine::image::forget(path);
    benchmark::DoNotOptimize(engine::image::load(path));
  }
}
BENCHMARK(BM_DecodeShippedBackgroundPng)->Unit(benchmark::kMillisecond);

}  // namespace
