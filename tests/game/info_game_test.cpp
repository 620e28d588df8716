/*
 * Checks the per-type side of ig: scene change options, configuration values and the banner
 * height. The app name in the harness options selects the game type, and the fixture folder
 * supplies that type's data. A test builds the harness, adds the progress sections and, where it
 * needs the option sets or the effects of loading, calls ig::init before asking. The type
 * sagelight has no configuration here and shows what callers get in that case.
 */
#include "game/info_game.h"

#include <gtest/gtest.h>

#include "engine/scene.h"
#include "engine/stage.h"
#include "support/harness.h"
#include "tiltmoss/progress_sections.h"

namespace {

namespace ig = game::info_game;

harness::Options type_options(const std::string& type) {
  harness::Options o;
  o.resource_dir = harness::source_dir() + "/tests/game/fixtures/types";
  o.app = type;
  return o;
}

TEST(InfoGameOptions, NamedSetsPerGameType) {
  struct Row {
    const char* type;
    const char* name;
    engine::json expected;
  };
  // The fallback set, returned both for an unknown name and for a type without any sets. Its
  // params is an empty object rather than null, as in the named sets when the caller passes none.
  const engine::json modal = {{"isModal", true}, {"bgalpha", 0.8}, {"params", engine::json::object()}};
  for (const Row& r : std::vector<Row>{
           {"stonebloom",
            "scn_game",
            {{"effect", "fade"}, {"time", 100}, {"params", engine::json::object()}}},
           {"bellpath", "scn_game", {{"effect", "fade"}, {"time", 100}, {"params", engine::json::object()}}},
           {"shellcove",
            "scn_game",
            {{"effect", "slideLeft"}, {"time", 500}, {"params", engine::json::object()}}},
           {"rainglass", "scn_map__1", {{"effect", "fade"}, {"time", 0}, {"params", engine::json::object()}}},
           {"shellcove",
            "scn_map__1",
            {{"effect", "slideRight"}, {"time", 500}, {"params", engine::json::object()}}},
           {"shellcove",
            "hide__pop_game_level_clear",
            {{"effect", "slideLeft"}, {"time", 500}, {"params", engine::json::object()}}},
           {"rainglass",
            "pop_howtoplay",
            {{"isModal", false},
             {"bgalpha", 0.8},
             {"time", 500},
             {"effect", "slideLeft"},
             {"is_noads", 1},
             {"params", engine::json::object()}}},
           {"stonebloom",
            "pop_game_all_clear",
            {{"isModal", true},
             {"bgalpha", 0.8},
             {"time", 500},
             {"effect", "slideLeft"},
             {"transition", "outQuad"},
             {"is_noads", 1},
             {"params", engine::json::object()}}},
           {"stonebloom", "no_such_set", modal},
           {"sagelight", "scn_game", modal},
       }) {
    SCOPED_TRACE(std::string(r.type) + " " + r.name);
    harness::Harness h(type_options(r.type));
    progress_test::add_sections();
    // Has to run after the harness is built with this row's type, because each row loads a
    // different type's sets.
    ig::init();
    EXPECT_EQ(ig::game_type(), r.type);
    EXPECT_EQ(ig::get_scene_change_options(r.name), r.expected);
  }
}

TEST(InfoGameOptions, EveryCallGivesAFreshDeepCopy) {
  harness::Harness h(type_options("stonebloom"));
  progress_test::add_sections();
  ig::init();
  // The nested "stage" object matters: a copy of the top level alone would still share it between
  // a and b.
  engine::json params = {{"level", 3}, {"stage", {{"id", 1}}}};
  engine::json a = ig::get_scene_change_options("pop_game_level_clear", params);
  engine::json b = ig::get_scene_change_options("pop_game_level_clear", params);
  EXPECT_EQ(a["params"], params);
  // Changes one result at the top level and deep inside; neither b nor a later call may notice.
  a["time"] = 1;
  a["params"]["stage"]["id"] = 9;
  EXPECT_EQ(b["time"], 500);
  EXPECT_EQ(b["params"]["stage"]["id"], 1);
  EXPECT_EQ(ig::get_scene_change_options("pop_game_level_clear")["time"], 500);
  // The caller's params go into the returned copy only, so the stored set must still have no such
  // key.
  EXPECT_EQ(ig::scene_params()["pop_game_level_clear"].count("params"), 0u);
  // The fallback set needs the same protection, as a shared one would carry the changed bgalpha
  // into every later unknown name.
  engine::json d1 = ig::get_scene_change_options("unknown");
  d1["bgalpha"] = 0;
  EXPECT_EQ(ig::get_scene_change_options("unknown")["bgalpha"], 0.8);
}

TEST(InfoGameConfig, LoadingSwitchesScenePurgingOff) {
  harness::Harness h(type_options("stonebloom"));
  progress_test::add_sections();
  auto& scenes = h.rt().service<engine::SceneManager>();
  // Switched on first, so that the false below must come from ig::init.
  scenes.purgeOnSceneChange = true;
  ig::init();
  EXPECT_FALSE(scenes.purgeOnSceneChange);
}

TEST(InfoGameConfig, PerTypeConfiguration) {
  {
    harness::Harness h(type_options("stonebloom"));
    progress_test::add_sections();
    // No ig::init call comes before this, yet the configuration can already be read.
    EXPECT_EQ(ig::config()["info__level_jsn"], (engine::json{{"tail", 10}, {"index", 10}}));
    EXPECT_EQ(ig::config()["map__stage_title__alpha"], 0.8);
    // Colour channels are fractions of 1, so 136 of 255 is about 0.533.
    EXPECT_DOUBLE_EQ(ig::config()["map__stage_name_locked__color"][0].get<double>(), 136.0 / 255);
    EXPECT_EQ(ig::get_level_stars(), 1);
    EXPECT_EQ(ig::get_level_steps(), 0);
  }
  {
    harness::Harness h(type_options("rainglass"));
    progress_test::add_sections();
    EXPECT_EQ(ig::config()["info__level_jsn"], (engine::json{{"tail", 2}, {"index", 50}}));
    // A key that the type does not set is absent, not filled in with a default.
    EXPECT_FALSE(ig::config().contains("map__stage_title__alpha"));
  }
  {
    harness::Harness h(type_options("sagelight"));
    progress_test::add_sections();
    EXPECT_TRUE(ig::config().empty());
    // Loading a type without configuration must be harmless and leaves the option sets null, the
    // state in which get_scene_change_options answers with its fallback.
    ig::init();
    EXPECT_TRUE(ig::scene_params().is_null());
  }
}

TEST(InfoGameBanner, HeightFollowsTheContentRatio) {
  struct Row {
    double w, h, expected;
  };
  // The height depends on h / w, not on h: 768 by 1024 is taller than 640 by 960, but its ratio of
  // 1.33 against 1.5 gives 101 instead of 116. The ratios 1.775 and about 2.19 both give 140, and
  // a square gives 100.
  for (const Row& r : std::vector<Row>{
           {640, 960, 116}, {640, 1136, 140}, {768, 1024, 101}, {640, 640, 100}, {640, 1400, 140}}) {
    SCOPED_TRACE(r.h);
    harness::Harness h(type_options("stonebloom"));
    progress_test::add_sections();
    // The size is set after the harness is built, and the banner height must follow this new size.
    h.rt().service<engine::Stage>().set_content_size(r.w, r.h);
    EXPECT_EQ(ig::get_smartbanner_height(), r.expected);
  }
}

}  // namespace
