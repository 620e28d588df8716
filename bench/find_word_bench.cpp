// The dictionary lookup of a traced run, against the shipped word database.
#include <benchmark/benchmark.h>

#include <array>

#include "game/info_game.h"
#include "support/harness.h"

namespace {

// One known word is looked up before timing, so a database that cannot answer gives an error and
// not a quick run of misses.
void BM_FindWord(benchmark::State& state) {
  harness::Harness h;
  if (!game::info_game::find_word("stone")) {
    state.SkipWithError("the word database res/dat/dict.sqlite is missing or lacks common words");
    return;
  }
  const std::array<const char*, 8> texts = {"stone", "Bloom ",  "qzxvk", "garden",
                                            "tsone", "  river", "ab",    "lantern"};
  // The remainder by 8 takes the texts in turn: round 9 looks up "stone" again, and the figure
  // averages over all eight.
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(game::info_game::find_word(texts[i++ % texts.size()]));
  }
}
BENCHMARK(BM_FindWord);

}  // namespace
