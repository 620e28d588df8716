// levelgen: makes the level content of one game type from a word list and a seed.
//
//   levelgen --app NAME --words WORD_LIST --blocked BLOCK_LIST --seed N --out DIR
//            [--starter WORDS] [--stages N] [--only-file N]
//
// Writes DIR/res/level/levels-<n>.jsn, DIR/res/level/level_1.jsn and the catalogue
// DIR/tiltmoss_app/level/{stages,levels,params}.jsn. --only-file makes level file N alone
// (with level_1.jsn when it holds level 1), byte for byte as the whole run would. --starter
// names everyday words (spaces or lines) that stage 1 draws from.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include "content.h"

int main(int argc, char** argv) {
  std::string app, words_path, blocked_path, starter_path, out;
  uint64_t seed = 0;
  int stages = 10, only_file = 0;
  bool seeded = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "levelgen: " << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    try {
      if (a == "--app")
        app = value();
      else if (a == "--words")
        words_path = value();
      else if (a == "--blocked")
        blocked_path = value();
      else if (a == "--starter")
        starter_path = value();
      else if (a == "--out")
        out = value();
      else if (a == "--seed")
        seed = std::stoull(value()), seeded = true;
      else if (a == "--stages")
        stages = std::stoi(value());
      else if (a == "--only-file")
        only_file = std::stoi(value());
      else {
        std::cerr << "levelgen: unknown option " << a << "\n";
        return 2;
      }
    } catch (const std::exception&) {
      std::cerr << "levelgen: bad value for " << a << "\n";
      return 2;
    }
  }
  if (app.empty() || words_path.empty() || blocked_path.empty() || out.empty() || !seeded || stages < 1) {
    std::cerr << "usage: levelgen --app NAME --words WORD_LIST --blocked BLOCK_LIST --seed N --out DIR "
                 "[--starter WORDS] [--stages N] [--only-file N]\n";
    return 2;
  }
  auto plan = levelgen::plan_for(app);
  if (!plan) {
    std::cerr << "levelgen: no level layout for game type " << app << "\n";
    return 2;
  }
  plan->seed = seed;
  plan->stages = stages;
  auto list = levelgen::read_lines(words_path);
  auto blocked = levelgen::read_lines(blocked_path);
  if (!list || !blocked) {
    std::cerr << "levelgen: cannot read " << (!list ? words_path : blocked_path) << "\n";
    return 1;
  }
  levelgen::Content content(*plan, levelgen::usable_words(*list, *blocked), *blocked);
  if (!starter_path.empty()) {
    auto starter = levelgen::read_words(starter_path);
    if (!starter) {
      std::cerr << "levelgen: cannot read " << starter_path << "\n";
      return 1;
    }
    content.set_starter_words(*starter);
  }
  auto start = std::chrono::steady_clock::now();
  std::string error;
  bool ok;
  try {
    ok = only_file > 0 ? content.write_level_file(only_file, out, &error) : content.write_all(out, &error);
  } catch (const std::exception& e) {
    ok = false;
    error = e.what();
  }
  if (!ok) {
    std::cerr << "levelgen: " << app << ": " << error << "\n";
    return 1;
  }
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto& st = content.stats();
  std::cout << "levelgen: " << app << ": " << st.records << " records from " << st.attempts << " attempts ("
            << st.search_steps << " search steps) in " << s << " s\n";
  for (const auto& [why, n] : st.failures) std::cout << "  rejected, " << why << ": " << n << "\n";
  return 0;
}
