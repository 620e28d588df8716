// Laying out a 1 KB text in the shipped bitmap font (aim: under 100 us).
#include <benchmark/benchmark.h>

#include "engine/files.h"
#include "support/harness.h"
#include "tiltmoss/ui/bmfont.h"

namespace {

// The font is read and parsed once before the loop, so a round times the layout alone. Handing the
// glyph data to DoNotOptimize keeps that work from being dropped.
void BM_BMFontLayout1KB(benchmark::State& state) {
  auto text = engine::Files::read(harness::resource_dir() + "/res/fonts/bmf_title.fnt");
  if (!text) {
    state.SkipWithError("no shipped font");
    return;
  }
  auto font = tiltmoss::parse_bmfont(*text);
  std::string sample;
  const std::string line = "The quick brown fox jumps over the lazy dog. AVATAR Wave, caf\xC3\xA9!\n";
  while (sample.size() < 1024) sample += line;
  // Sixteen 65-byte lines make 1040 bytes. The cut to 1024 falls inside the last AVATAR, so no
  // two-byte character is split, and the length matches the 1024 bytes reported for each round.
  sample.resize(1024);
  for (auto _ : state) {
    auto layout = tiltmoss::layout_bmfont(*font, sample);
    benchmark::DoNotOptimize(layout.glyphs.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_BMFontLayout1KB);

}  // namespace
