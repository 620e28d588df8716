// Every shipped level is played through on the board's rules, its words are real words, and the
// content is what the committed seeds make.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "content.h"
#include "engine/files.h"
#include "game/info_game.h"
#include "replay.h"
#include "support/harness.h"
#include "tiltmoss/progress_sections.h"

namespace {

namespace fs = std::filesystem;
namespace ig = game::info_game;

// One line of seeds.txt. A stage is ten levels, so stages * 10 is the level count used below.
struct Seeded {
  std::string app;
  uint64_t seed;
  int stages;
};

// The other tests loop over this list, so with an unreadable seeds file they have nothing to loop
// over; EveryGameTypeHasItsSeed is the one that then fails.
std::vector<Seeded> seeds() {
  std::vector<Seeded> out;
  auto lines = levelgen::read_lines(harness::source_dir() + "/tools/levelgen/seeds.txt");
  if (!lines) return out;
  for (const auto& l : *lines) {
    std::istringstream in(l);
    Seeded s;
    in >> s.app >> s.seed >> s.stages;
    // The three fields are split at white space. Blank lines and lines starting with '#' are
    // already dropped by read_lines.
    out.push_back(s);
  }
  return out;
}

std::string app_dir(const std::string& app) {
  return harness::resource_dir() + "/apps/" + app;
}

// Gives null both for a file that cannot be read and for text that does not parse, so callers test
// is_object or is_array before they look inside.
engine::json read_json(const std::string& path) {
  auto text = engine::Files::read(path);
  if (!text) return nullptr;
  auto j = engine::parse_json(*text);
  return j ? *j : nullptr;
}

TEST(ShippedLevels, EveryGameTypeHasItsSeed) {
  std::set<std::string> apps;
  for (const auto& s : seeds()) apps.insert(s.app);
  // Comparing whole sets fails on a missing game type and on an unexpected one alike.
  EXPECT_EQ(apps, (std::set<std::string>{"stonebloom", "bellpath", "rainglass", "shellcove"}));
}

TEST(ShippedLevels, CatalogueCoversEveryLevelOnce) {
  for (const auto& s : seeds()) {
    SCOPED_TRACE(s.app);
    engine::json stages = read_json(app_dir(s.app) + "/tiltmoss_app/level/stages.jsn");
    engine::json levels = read_json(app_dir(s.app) + "/tiltmoss_app/level/levels.jsn");
    ASSERT_TRUE(stages.is_object());
    ASSERT_TRUE(levels.is_object());
    EXPECT_TRUE(read_json(app_dir(s.app) + "/tiltmoss_app/level/params.jsn").is_array());
    ASSERT_GE(stages.size(), 10u);
    // The first level the next stage has to start at: 1 for stage 1, which must list "1-10", then
    // 11 for stage 2.
    int next = 1;
    for (size_t i = 1; i <= stages.size(); ++i) {
      const auto& st = stages[std::to_string(i)];
      EXPECT_EQ(st["stageid"], static_cast<int>(i));
      EXPECT_EQ(st["unlocked"], i == 1 ? 1 : 0);
      EXPECT_FALSE(st["title"].get<std::string>().empty());
      // Levels run in play order across stages, without gaps.
      EXPECT_EQ(st["levels"], std::to_string(next) + "-" + std::to_string(next + 9));
      next += 10;
    }
    // next now stands one past the last level. Ten stages leave it at 101, so 100 entries are
    // expected.
    EXPECT_EQ(levels.size(), static_cast<size_t>(next - 1));
    for (int l = 1; l < next; ++l) EXPECT_EQ(levels[std::to_string(l)]["unlocked"], l == 1 ? 1 : 0) << l;
  }
}

// The validator: every path of every record's answer tree, on the board's rules.
TEST(ShippedLevels, EveryRecordPlaysToAnEmptyBoardWithRealWords) {
  for (const auto& s : seeds()) {
    SCOPED_TRACE(s.app);
    auto plan = levelgen::plan_for(s.app);
    ASSERT_TRUE(plan);
    const int level_count = s.stages * 10;
    std::set<std::string> words;
    // Replays a record and gathers its words on the way; the dictionary lookup waits until the
    // records of this app are done.
    auto check = [&](const engine::json& record, const std::string& where) {
      EXPECT_EQ(levelgen::replay_record(record), "") << where;
      for (const auto& w : levelgen::record_words(record)) words.insert(w);
    };
    // Rounds up, so a last file that is only partly filled still counts: 100 levels at 50 a file
    // give 149 / 50 = 2.
    const int files = (level_count + plan->levels_per_file - 1) / plan->levels_per_file;
    for (int n = 1; n <= files; ++n) {
      engine::json file = read_json(app_dir(s.app) + "/res/level/levels-" + std::to_string(n) + ".jsn");
      ASSERT_TRUE(file.is_object()) << "file " << n;
      // Counts the keys that belong in this file. File 2 at 50 levels a file and 2 variants runs
      // from 51-1 to 100-2, which makes 100 keys, and the size check below then rejects a file
      // with extra ones.
      size_t expected = 0;
      for (int l = (n - 1) * plan->levels_per_file + 1; l <= std::min(n * plan->levels_per_file, level_count);
           ++l)
        for (int v = 1; v <= plan->variants; ++v) {
          std::string key = std::to_string(l) + "-" + std::to_string(v);
          ++expected;
          // Has to come before file[key], which would add a null entry for a missing key and so
          // spoil the size check.
          ASSERT_TRUE(file.contains(key)) << key;
          check(file[key], key);
        }
      EXPECT_EQ(file.size(), expected) << "file " << n;
    }
    // A level file past the last one, such as one left from a run with more stages, fails here.
    EXPECT_FALSE(fs::exists(app_dir(s.app) + "/res/level/levels-" + std::to_string(files + 1) + ".jsn"));
    check(read_json(app_dir(s.app) + "/res/level/level_1.jsn"), "level_1.jsn");

    // The game's own lookup knows every word.
    harness::Options o;
    o.app = s.app;
    harness::Harness h(o);
    // The set holds a word once however many records share it, so each word costs one lookup.
    for (const auto& w : words) EXPECT_TRUE(ig::find_word(w)) << w;
  }
}

TEST(ShippedLevels, TheGameLoadsShippedRecords) {
  for (const auto& s : seeds()) {
    SCOPED_TRACE(s.app);
    // The shipped level files under a resource folder whose app info names the game type.
    harness::TempDir res;
    fs::create_directories(res.path() + "/apps/" + s.app + "/tiltmoss_app/dat");
    // The parent folder must exist by now; creating the dat folder above has made it. The link
    // lets the game read the shipped files without a copy.
    fs::create_directory_symlink(app_dir(s.app) + "/res", res.path() + "/apps/" + s.app + "/res");
    std::ofstream(res.path() + "/apps/" + s.app + "/tiltmoss_app/dat/appcfg_google.jsn")
        << "{\"gametype\": \"" << s.app << "\"}";
    harness::Options o;
    o.app = s.app;
    o.resource_dir = res.path();
    harness::Harness h(o);
    progress_test::add_sections();  // app info names the game type through its section
    // 10 and 11 lie on either side of a stage boundary, 51 opens the second file where a file
    // holds 50 levels, and the last entry is the final level.
    for (int level : {1, 2, 10, 11, 51, s.stages * 10}) {
      auto [record, variant] = ig::get_level_data(level);
      ASSERT_TRUE(record.is_object()) << level;
      EXPECT_EQ(levelgen::replay_record(record), "") << level << " variant " << variant;
    }
  }
}

// The tour leads through the tour level one word a step: every variant of it, and the
// first-run record, has at least as many words as the tour has steps.
TEST(ShippedLevels, TourLevelHasAWordForEveryStep) {
  for (const auto& s : seeds()) {
    SCOPED_TRACE(s.app);
    auto plan = levelgen::plan_for(s.app);
    int tour_level = plan->tour_level, steps = plan->tour_steps;
    // The shipped app parameters, where they name the tour, win over the tool's defaults.
    for (const char* store : {"google", "apple", "amazon"}) {
      engine::json params = read_json(app_dir(s.app) + "/tiltmoss_app/dat/appparams_" + store + ".jsn");
      // An app without a parameter file of its own for this store takes the one at the resource
      // root.
      if (!params.is_object())
        params = read_json(harness::resource_dir() + "/tiltmoss_app/dat/appparams_" + store + ".jsn");
      // A parameter that gives no number leaves the value as it was. The values carry over from
      // store to store, so the last store that names one decides.
      if (auto l = engine::to_number(engine::field(params, "tourLevel"))) tour_level = static_cast<int>(*l);
      if (auto n = engine::to_number(engine::field(params, "tourStep"))) steps = static_cast<int>(*n);
    }
    ASSERT_GE(tour_level, 1);
    ASSERT_LE(tour_level, plan->levels_per_file * 100);
    // Levels count from 1, hence the shift: at 50 levels a file, level 50 is in file 1 and level
    // 51 in file 2.
    int n = (tour_level - 1) / plan->levels_per_file + 1;
    engine::json file = read_json(app_dir(s.app) + "/res/level/levels-" + std::to_string(n) + ".jsn");
    std::vector<engine::json> records;
    for (int v = 1; v <= plan->variants; ++v)
      records.push_back(file[std::to_string(tour_level) + "-" + std::to_string(v)]);
    // The first-run record stands in for level 1 only, so it has to meet the tour's length only
    // when the tour is on that level.
    if (tour_level == 1) records.push_back(read_json(app_dir(s.app) + "/res/level/level_1.jsn"));
    for (const auto& r : records) EXPECT_GE(static_cast<int>(levelgen::record_words(r).size()), steps);
  }
}

// Regenerating from the committed seeds gives the committed bytes: one level file per game
// type (each level is made from its own seeds, so one file can be made alone) and the catalogue.
TEST(ShippedLevels, CommittedSeedsRegenerateTheFilesByteForByte) {
  const std::string tool = std::string(TILTMOSS_BUILD_DIR) + "/tools/levelgen/levelgen";
  ASSERT_TRUE(fs::exists(tool));
  // Words are picked by their position in the filtered list, so a different word list gives
  // different levels from the same seed.
  const std::string words = "/usr/share/dict/american-english";
  const std::string blocked = harness::source_dir() + "/tools/levelgen/blocked.txt";
  const std::string starter = harness::source_dir() + "/tools/levelgen/starter.txt";
  for (const auto& s : seeds()) {
    SCOPED_TRACE(s.app);
    harness::TempDir out;
    // Between them the four apps check a first and a second file for both file sizes, 10 and 50
    // levels.
    const int file = s.app == "rainglass" || s.app == "bellpath" ? 2 : 1;
    std::string cmd = tool + " --app " + s.app + " --words " + words + " --blocked " + blocked +
                      " --starter " + starter + " --seed " + std::to_string(s.seed) + " --stages " +
                      std::to_string(s.stages) + " --only-file " + std::to_string(file) + " --out " +
                      out.path() + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<std::string> names = {"levels-" + std::to_string(file) + ".jsn"};
    // The tool writes level_1.jsn together with the file that holds level 1, so a run for file 2
    // does not make it.
    if (file == 1) names.push_back("level_1.jsn");
    for (const auto& name : names) {
      auto made = engine::Files::read(out.path() + "/res/level/" + name);
      auto shipped = engine::Files::read(app_dir(s.app) + "/res/level/" + name);
      ASSERT_TRUE(made && shipped) << name;
      // Compared inside EXPECT_TRUE so that a mismatch prints the name and not two whole level
      // files.
      EXPECT_TRUE(*made == *shipped) << name << " differs from what the seed makes";
    }
    auto plan = levelgen::plan_for(s.app);
    plan->seed = s.seed;
    plan->stages = s.stages;
    // The catalogue texts depend on the plan alone, so empty word lists are enough here. An
    // unreadable shipped file yields an empty optional, which never equals the text.
    levelgen::Content content(*plan, {}, {});
    EXPECT_EQ(content.stages_text(), engine::Files::read(app_dir(s.app) + "/tiltmoss_app/level/stages.jsn"));
    EXPECT_EQ(content.levels_text(), engine::Files::read(app_dir(s.app) + "/tiltmoss_app/level/levels.jsn"));
  }
}

}  // namespace
