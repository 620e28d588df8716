/*
 * Checks ig::get_level_data, which returns a level's record together with the number of the
 * variant chosen for it. The variant comes from one hex digit of the MD5 of the device id, unless
 * the first-run tour or the levelswitch setting decides it. Fixture records carry their own
 * "level-variant" key, so comparing that key proves both that the right file was read and that the
 * right record was taken. The harness and the progress sections must exist before the first call,
 * and settings are changed on that running harness.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/digest.h"
#include "game/info_game.h"
#include "support/harness.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/progress_sections.h"

namespace {

namespace ig = game::info_game;
namespace fs = std::filesystem;

std::string fixture() {
  return harness::source_dir() + "/tests/game/fixtures/levels";
}

harness::Options level_options(const std::string& type, const std::string& resources = fixture()) {
  harness::Options o;
  o.resource_dir = resources;
  o.app = type;
  return o;
}

// Expects one lowercase hex digit and does not check it; "c" gives 12.
int hex_value(char c) {
  return c <= '9' ? c - '0' : c - 'a' + 10;
}

// The level files mark every record with its own key, so a record names where it came from.
std::string key_of(const engine::json& record) {
  // A null record becomes "-", which no level key equals, so a missing record fails the comparison
  // instead of breaking the test.
  return record.is_object() ? record.value("words", "") : "-";
}

TEST(InfoGameLevelData, FileKeyAndVariantPerGameTypeAndDevice) {
  struct Row {
    const char* type;
    int level;
    int digit_position;  // 1-based place in the device id's digest
    int tail;
  };
  for (const char* profile : {"android", "ios", "amazon", "android_tablet"}) {
    // The digit's place is level % 31 + 1, so level 30 uses place 31, level 31 wraps to place 1
    // and level 40 uses place 10. Levels 10 and 11 lie on either side of a stonebloom file border.
    for (const Row& r : std::vector<Row>{{"stonebloom", 10, 11, 10},
                                         {"stonebloom", 11, 12, 10},
                                         {"stonebloom", 30, 31, 10},
                                         {"stonebloom", 31, 1, 10},
                                         {"stonebloom", 40, 10, 10},
                                         {"rainglass", 30, 31, 2},
                                         {"rainglass", 31, 1, 2},
                                         {"rainglass", 50, 20, 2},
                                         {"rainglass", 51, 21, 2}}) {
      SCOPED_TRACE(std::string(profile) + " " + r.type + " level " + std::to_string(r.level));
      harness::Options o = level_options(r.type);
      o.profile = profile;
      harness::Harness h(o);
      progress_test::add_sections();
      // Read only after the harness is up, since the device id depends on the profile chosen
      // above.
      std::string md5 = engine::digest::md5_hex(tiltmoss::mod_utils::get_device_id());
      // The remainder keeps the variant within 1 to tail. With a tail of 10 the digits a to f wrap
      // round to 1 to 6.
      int variant = hex_value(md5[r.digit_position - 1]) % r.tail + 1;
      auto [record, v] = ig::get_level_data(r.level);
      EXPECT_EQ(v, variant);
      EXPECT_EQ(key_of(record), std::to_string(r.level) + "-" + std::to_string(variant));
      // The same device always plays the same variant.
      EXPECT_EQ(ig::get_level_data(r.level).second, v);
    }
  }
}

TEST(InfoGameLevelData, DigitTwelveGivesVariantThreeOrOne) {
  for (auto [type, expected] :
       std::vector<std::pair<const char*, int>>{{"stonebloom", 3}, {"rainglass", 1}}) {
    SCOPED_TRACE(type);
    harness::Harness h(level_options(type));
    progress_test::add_sections();
    h.rt().mutable_profile().device_id = "tester-1";  // digest cdf0d3fa...: "c" comes first
    // Level 31 reads the first digit, "c", which is 12: 12 % 10 + 1 gives 3 for stonebloom and 12
    // % 2 + 1 gives 1 for rainglass.
    auto [record, v] = ig::get_level_data(31);
    EXPECT_EQ(v, expected);
    EXPECT_EQ(key_of(record), "31-" + std::to_string(expected));
  }
}

TEST(InfoGameLevelData, FirstRunLevelUntilTheTourIsFinished) {
  {
    harness::Harness h(level_options("stonebloom"));
    progress_test::add_sections();
    // Variant 0 lies outside the ordinary range, which starts at 1, and so marks the first-run
    // record.
    EXPECT_EQ(
        ig::get_level_data(1),
        (std::pair<engine::json, int>{{{"words", "tour"}, {"map", ""}, {"ans", engine::json::array()}}, 0}));
    EXPECT_NE(key_of(ig::get_level_data(10).first), "tour");
    // Set on the same harness after level 1 was already fetched, so the flag has to be looked at
    // again on the next call.
    tiltmoss::mod_data::set("app", "_tour_finish", 1);
    auto [record, v] = ig::get_level_data(1);
    EXPECT_EQ(key_of(record), "1-" + std::to_string(v));
    EXPECT_GE(v, 1);
  }
  {
    // No first-run file: level 1 comes from the ordinary file from the start.
    harness::Harness h(level_options("rainglass"));
    // The tour flag stays unset here, so it cannot be the reason for getting the ordinary record.
    progress_test::add_sections();
    auto [record, v] = ig::get_level_data(1);
    EXPECT_EQ(key_of(record), "1-" + std::to_string(v));
  }
}

TEST(InfoGameLevelData, LevelSwitchPicksTheVariant) {
  harness::Harness h(level_options("stonebloom"));
  progress_test::add_sections();
  // Taken before the switch is set, to compare with once it is cleared.
  int own = ig::get_level_data(31).second;
  // The setting is a string, yet it selects variant 3 for levels that would otherwise use digits
  // 11, 1 and 10.
  tiltmoss::mod_data::set("sys", "levelswitch", "3");
  for (int level : {10, 31, 40}) {
    auto [record, v] = ig::get_level_data(level);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(key_of(record), std::to_string(level) + "-3");
  }
  // Null clears the setting, and the device's own variant must come back.
  tiltmoss::mod_data::set("sys", "levelswitch", nullptr);
  EXPECT_EQ(ig::get_level_data(31).second, own);
}

TEST(InfoGameLevelData, LevelFilesAreParsedOnce) {
  // The test deletes level files, so it works on a copy and leaves the shared fixture alone.
  harness::TempDir copy;
  fs::copy(fixture(), copy.path(), fs::copy_options::recursive);
  harness::Harness h(level_options("stonebloom", copy.path()));
  progress_test::add_sections();
  auto first = ig::get_level_data(11);
  // Without this, two null records would compare equal below and prove nothing.
  ASSERT_TRUE(first.first.is_object());
  // Files hold ten levels, so level 11 is in levels-2.jsn. With that file gone, an equal answer
  // can only come from memory.
  fs::remove(copy.path() + "/apps/stonebloom/res/level/levels-2.jsn");
  EXPECT_EQ(ig::get_level_data(11), first);
  // A file that could not be read is not tried again either.
  EXPECT_TRUE(ig::get_level_data(25).first.is_null());
  fs::copy(copy.path() + "/apps/stonebloom/res/level/levels-1.jsn",
           copy.path() + "/apps/stonebloom/res/level/levels-3.jsn", fs::copy_options::overwrite_existing);
  EXPECT_TRUE(ig::get_level_data(25).first.is_null());
}

TEST(InfoGameLevelData, MissingFilesKeysAndTypesGiveNoRecord) {
  {
    harness::Harness h(level_options("stonebloom"));
    progress_test::add_sections();
    EXPECT_TRUE(ig::get_level_data(55).first.is_null());  // no such file
    EXPECT_TRUE(ig::get_level_data(12).first.is_null());  // the file lacks the key
    // Numbers below the first level give null like any other missing record; they neither throw
    // nor fall back to level 1.
    EXPECT_TRUE(ig::get_level_data(0).first.is_null());
    EXPECT_TRUE(ig::get_level_data(-4).first.is_null());
  }
  {
    harness::Harness h(level_options("sagelight"));
    progress_test::add_sections();
    // Comparing the whole pair also pins the variant to 0 for this type, though stonebloom has a
    // record for level 10.
    EXPECT_EQ(ig::get_level_data(10), (std::pair<engine::json, int>{nullptr, 0}));
  }
}

}  // namespace
