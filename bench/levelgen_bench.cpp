// The level generator: levels made per second by word count (aim: 50 or more a second on one
// core for six-word levels), with what the search costs and how many attempts are rejected;
// the solver on one grid; the whole shipped content of one game type.
#include <benchmark/benchmark.h>

#include "content.h"
#include "engine/random.h"
#include "game/obj_map.h"
#include "replay.h"
#include "support/harness.h"

namespace {

namespace om = game::obj_map;

const std::vector<std::string>& pool() {
  static const std::vector<std::string> words = [] {
    auto list = levelgen::read_lines("/usr/share/dict/american-english");
    auto blocked = levelgen::read_lines(harness::source_dir() + "/tools/levelgen/blocked.txt");
    std::vector<std::string> out;
    for (const auto& w : levelgen::usable_words(list ? *list : std::vector<std::string>{},
                                                blocked ? *blocked : std::vector<std::string>{}))
      if (w.size() <= 6) out.push_back(w);
    return out;
  }();
  return words;
}

std::vector<std::string> pick(engine::Random& r, int n) {
  std::vector<std::string> out;
  while (static_cast<int>(out.size()) < n) {
    const std::string& w = pool()[r.range(0, static_cast<int64_t>(pool().size()) - 1)];
    const std::string rw(w.rbegin(), w.rend());
    bool clash = false;
    for (const auto& o : out)
      clash |= o.find(w) != std::string::npos || w.find(o) != std::string::npos ||
               o.find(rw) != std::string::npos || rw.find(o) != std::string::npos;
    if (!clash) out.push_back(w);
  }
  return out;
}

// One level a round: words picked, then seeds tried until the generator, the solver and the
// board replay all accept a grid.
void BM_GenerateLevel(benchmark::State& state) {
  if (pool().empty()) {
    state.SkipWithError("no word list");
    return;
  }
  const int n = static_cast<int>(state.range(0));
  engine::Random r(12345);
  int64_t attempts = 0, rejected = 0, steps = 0, levels = 0;
  for (auto _ : state) {
    auto items = *om::make_word_items(pick(r, n));
    for (uint64_t seed = r.next_u32(), tries = 0;; ++seed, ++tries) {
      // Some word sets never give a level (the tool then picks others); so does this loop.
      if (tries == 400) {
        items = *om::make_word_items(pick(r, n));
        tries = 0;
      }
      ++attempts;
      auto m = om::ObjMap::create(items, seed);
      if (!m) {
        ++rejected;
        continue;
      }
      steps += m->steps();
      auto ans = m->getAns("");
      if (!ans || !levelgen::replay_record(om::make_record(*m, *ans)).empty()) {
        ++rejected;
        continue;
      }
      ++levels;
      break;
    }
  }
  state.counters["levels/s"] = benchmark::Counter(static_cast<double>(levels), benchmark::Counter::kIsRate);
  state.counters["attempts/level"] = static_cast<double>(attempts) / static_cast<double>(levels);
  state.counters["rejected"] = static_cast<double>(rejected) / static_cast<double>(attempts);
  state.counters["steps/attempt"] = static_cast<double>(steps) / static_cast<double>(attempts);
}
// 3 to 8 words as the content uses them; 10 and 12 show the growth past the tool's budget.
BENCHMARK(BM_GenerateLevel)->DenseRange(3, 8)->Arg(10)->Arg(12)->Unit(benchmark::kMillisecond);

// The solver on one packed six-word grid (solving packs in place, which a packed grid keeps).
void BM_SolveGrid(benchmark::State& state) {
  if (pool().empty()) {
    state.SkipWithError("no word list");
    return;
  }
  engine::Random r(777);
  std::unique_ptr<om::ObjMap> m;
  while (!m) {
    auto items = *om::make_word_items(pick(r, 6));
    for (uint64_t seed = 1; seed < 200 && !m; ++seed) {
      auto g = om::ObjMap::create(items, seed);
      if (g && g->getAns("")) m = std::move(g);
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(m->getAns("ass,tit,sex"));
}
BENCHMARK(BM_SolveGrid)->Unit(benchmark::kMicrosecond);

// All 1001 records of a stonebloom content (100 levels, 10 variants, the first-run level).
void BM_WholeContentOfOneGameType(benchmark::State& state) {
  auto list = levelgen::read_lines("/usr/share/dict/american-english");
  auto blocked = levelgen::read_lines(harness::source_dir() + "/tools/levelgen/blocked.txt");
  if (!list || !blocked) {
    state.SkipWithError("no word list");
    return;
  }
  auto words = levelgen::usable_words(*list, *blocked);
  for (auto _ : state) {
    auto plan = *levelgen::plan_for("stonebloom");
    plan.seed = 1001;
    levelgen::Content content(plan, words, *blocked);
    std::string error;
    for (int level = 1; level <= content.level_count(); ++level)
      benchmark::DoNotOptimize(content.make_level(level, level == 1, &error));
    state.counters["records"] = static_cast<double>(content.stats().records);
    state.counters["rejected"] =
        1.0 - static_cast<double>(content.stats().records) / static_cast<double>(content.stats().attempts);
  }
}
BENCHMARK(BM_WholeContentOfOneGameType)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
