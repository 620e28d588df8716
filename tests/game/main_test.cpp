// The game's start-up on the harness: the first scene per game type, older saves of both
// formats carried into the current records through the framework's start-up, and the
// game's system-event listener.
#include "app/main.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/display.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "game/mod_game_utils.h"
#include "game/roundwork.h"
#include "support/game_type_fixture.h"
#include "support/harness.h"
#include "tiltmoss/core/mod_bag.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"

namespace {

namespace lv = tiltmoss::mgr_level;
using engine::json;

// Lays the documents of an older install, then starts the game on them.
struct Install {
  // Declared before game, so it is destroyed after it.
  std::unique_ptr<harness::Harness> seed;
  std::unique_ptr<harness::Harness> game;
  // Works in two runs over one data directory: the first harness just writes the document called
  // name, the second starts the game and finds it there as an older install would have left it.
  Install(const std::string& app, const std::string& name, const json& content) {
    harness::Options o;
    o.app = app;
    seed = std::make_unique<harness::Harness>(o);
    seed->write_document(name, content.dump());
    // The directory has to outlast the first harness, because the second one reads from it.
    seed->keep_data();
    seed->stop();
    // The same options are reused, so both runs have the same app; start_game is switched on for
    // the second run alone.
    o.reuse_data_dir = seed->data_dir();
    o.start_game = true;
    game = std::make_unique<harness::Harness>(o);
  }
};

std::string current_scene() {
  return engine::scene::getSceneName("current");
}

TEST(GameStart, FirstSceneDependsOnTheGameTypeAndTheFinishedTour) {
  struct Case {
    std::string app;
    bool tour_finished;
    std::string scene;
  };
  // The two rainglass rows differ in the tour flag alone, which shows that the flag decides; the
  // other two types get the main menu even with the tour unfinished.
  for (const Case& c : {Case{"rainglass", false, "game.scn_game"}, Case{"rainglass", true, "scn_mainmenu"},
                        Case{"stonebloom", false, "scn_mainmenu"}, Case{"bellpath", false, "scn_mainmenu"}}) {
    harness::Options o;
    o.app = c.app;
    o.start_game = true;
    harness::Harness h(o);
    if (c.tour_finished) tiltmoss::set_app_value("_tour_finish", 1);
    EXPECT_EQ(game::main::first_scene(), c.scene) << c.app;
    // With the tour finished, just the answer of first_scene() is checked: the flag was set after
    // the harness had been built, so the scene on display is left out.
    if (!c.tour_finished) {
      h.advance_ms(1000);
      // The game scene may not be registered in this build; then start-up falls back.
      const std::string want = engine::scene::manager().has_module(c.scene) ? c.scene : "scn_mainmenu";
      EXPECT_EQ(current_scene(), want) << c.app;
      if (c.scene == "game.scn_game") {
        EXPECT_EQ(lv::get_current_levelid(), 1);
      }
    }
  }
}

// sagelight, like rainglass, opens a new player's first run on the game scene at level 1.
TEST(GameStart, SagelightStartsANewPlayerOnTheGameScene) {
  for (bool tour_finished : {false, true}) {
    SCOPED_TRACE(tour_finished ? "tour finished" : "first run");
    // Declared before the harness, so the directory still exists while the harness is being
    // destroyed.
    harness::TempDir dir;
    harness::Harness h(harness::typed_game("sagelight", "rainglass", dir.path()));
    if (tour_finished) tiltmoss::set_app_value("_tour_finish", 1);
    EXPECT_EQ(game::main::first_scene(), tour_finished ? "scn_mainmenu" : "game.scn_game");
    if (tour_finished) continue;
    h.advance_ms(1000);
    EXPECT_EQ(current_scene(), "game.scn_game");
    EXPECT_EQ(lv::get_current_levelid(), 1);
    // The shared background stands behind the game scene, as the menu would have put it.
    auto bg = game::mod_game_utils::game_bg();
    ASSERT_TRUE(bg);
    // Compares object identity: the background must hang directly on the stage's root, not inside
    // the game scene's own view.
    EXPECT_EQ(bg->parent(), engine::display::getCurrentStage().root().get());
  }
}

// A player who left the tour unfinished on another level starts again on its level 1.
TEST(GameStart, AnUnfinishedTourStartsAgainOnLevelOneWhicheverLevelWasCurrent) {
  for (const char* type : {"rainglass", "sagelight"}) {
    SCOPED_TRACE(type);
    // Two directories with separate jobs: overlay holds the made-up game type's files, documents
    // holds the saved data that both runs share.
    harness::TempDir overlay, documents;
    harness::Options o = harness::typed_game(type, "rainglass", overlay.path());
    o.reuse_data_dir = documents.path();
    {
      // The inner scope ends the first run before the second opens the same documents.
      harness::Harness first(o);
      lv::set_current_levelid(3);
      ASSERT_EQ(lv::get_current_levelid(), 3);
      // Together with the level check above, this proves the starting point: level 3 is current
      // and the tour is still unfinished.
      ASSERT_TRUE(engine::is_absent(tiltmoss::get_app_value("_tour_finish")));
    }
    harness::Harness h(o);
    h.advance_ms(1000);
    EXPECT_EQ(current_scene(), "game.scn_game");
    EXPECT_EQ(lv::get_current_levelid(), 1);
    // The shared background stands behind the game scene, as the menu would have put it.
    auto bg = game::mod_game_utils::game_bg();
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->parent(), engine::display::getCurrentStage().root().get());
  }
}

TEST(GameStart, StartUpHidesTheStatusBarFirst) {
  // The baseline: without the game's start-up the bar is showing, so the later result must come
  // from start-up.
  harness::Harness plain;
  EXPECT_FALSE(plain.rt().service<engine::Stage>().statusBarHidden());
  plain.stop();
  harness::Options o;
  o.start_game = true;
  harness::Harness h(o);
  // No time is advanced first, so the bar must be hidden by the time the harness is built.
  EXPECT_TRUE(h.rt().service<engine::Stage>().statusBarHidden());
}

TEST(GameStart, FirstFormatCarriesProgressCountersAndSound) {
  // The first format is flat, with dotted keys. Values come in mixed types: the unlocked level is
  // the string "3", the current level the number 2.
  Install in("stonebloom", "settings.jsn",
             {{"hint", -4},
              {"opentimes", 9},
              {"Settings.Sound", 0},
              {"LevelStar", {{"5", 3}}},
              {"Map.UnlockLevel", "3"},
              {"Map.CurrentLevel", 2}});
  // A negative count is raised to zero: -4 is carried as 0.
  EXPECT_EQ(tiltmoss::bag_get_var("hint"), 0);
  EXPECT_EQ(tiltmoss::bag_get_var("open_times"), 9);
  EXPECT_EQ(tiltmoss::get_app_value("Settings.Sound"), 0);
  EXPECT_TRUE(lv::get_level_clear(5));
  EXPECT_EQ(lv::get_level_star_count(5), 3);
  // Nothing in the document names level 6, and the unlock value reaches just 3; it is open because
  // level 5 was carried as cleared.
  EXPECT_FALSE(lv::get_level_locked(6));
  EXPECT_FALSE(lv::get_level_locked(3));
  EXPECT_EQ(lv::get_current_levelid(), 2);
  EXPECT_EQ(tiltmoss::get_app_value("_tour_finish"), 1);
  EXPECT_TRUE(tiltmoss::get_app_value("backdoorclear").is_null());
}

TEST(GameStart, FirstFormatUnlockBeyondTheLevelCountStopsAtTheLast) {
  Install in("stonebloom", "settings.jsn", {{"Map.UnlockLevel", 100000}});
  const int total = lv::get_total_level_count();
  // Without any levels, the check of the last one would mean nothing.
  ASSERT_GT(total, 0);
  EXPECT_FALSE(lv::get_level_locked(total));
  // An unlock value alone does not mark the tour as finished, unlike the fuller document in the
  // test before.
  EXPECT_TRUE(tiltmoss::get_app_value("_tour_finish").is_null());
}

TEST(GameStart, SecondFormatCarriesLevelsStagesAndTheCurrentLevelOnce) {
  // Level 3 is cleared and level 4 merely unlocked, so the checks can tell the two states apart.
  const json config = {{"_level", 4},
                       {"stages", json::array({{{"stageid", 2}, {"unlocked", 1}}})},
                       {"levels", json::array({{{"id", 3}, {"star", 1}, {"unlocked", 1}, {"clear", 1}},
                                               {{"id", 4}, {"star", 0}, {"unlocked", 1}, {"clear", 0}}})}};
  Install in("rainglass", "app.jsn", {{"level_config", config}});
  EXPECT_TRUE(lv::get_level_clear(3));
  EXPECT_FALSE(lv::get_level_locked(4));
  EXPECT_FALSE(lv::get_level_clear(4));
  EXPECT_FALSE(lv::get_stage_locked(2));
  EXPECT_EQ(lv::get_current_levelid(), 4);
  EXPECT_EQ(tiltmoss::get_app_value("_tour_finish"), 1);
  // The old record is gone and a system flag notes the transfer, so the same data is not there to
  // be carried again.
  EXPECT_TRUE(tiltmoss::get_app_value("level_config").is_null());
  EXPECT_EQ(tiltmoss::get_sys_value("old_setting_transfered"), true);
  // The tour counts as done, so a later start opens the main menu.
  EXPECT_EQ(game::main::first_scene(), "scn_mainmenu");
}

TEST(GameStart, SecondFormatReadsListsAndKeyedObjectsAlike) {
  const json level3 = {{"id", 3}, {"star", 2}, {"unlocked", 1}, {"clear", 1}};
  const json level6 = {{"id", 6}, {"star", 0}, {"unlocked", 1}, {"clear", 0}};
  const json stage2 = {{"stageid", 2}, {"unlocked", 1}};
  struct Case {
    const char* form;
    json levels, stages;
  };
  // Nested key and value pairs build an object, so the lists need json::array. In the third form
  // the ids come from the keys alone, and level 6 also lacks "star" and "clear", which must read
  // as not cleared.
  const Case cases[] = {
      {"lists", json::array({level3, level6}), json::array({stage2})},
      {"keyed objects", {{"3", level3}, {"6", level6}}, {{"2", stage2}}},
      {"keyed objects whose entries name no id",
       {{"3", {{"star", 2}, {"unlocked", 1}, {"clear", 1}}}, {"6", {{"unlocked", 1}}}},
       {{"2", {{"unlocked", 1}}}}},
      {"a list of levels beside keyed stages", json::array({level3, level6}), {{"2", stage2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    harness::Options o;
    o.start_game = true;
    harness::Harness h(o);
    // Level 6 and stage 2 start out locked, so finding them open afterwards is the work of
    // migrate(). Each form gets a new harness for the same reason.
    ASSERT_TRUE(lv::get_level_locked(6));
    ASSERT_TRUE(lv::get_stage_locked(2));
    // The app's own version, so that the data does not count as newer and is carried.
    const json ver = tiltmoss::get_app_info("ver");
    game::main::migrate(ver,
                        json{{"level_config", {{"_level", 6}, {"levels", c.levels}, {"stages", c.stages}}}});
    EXPECT_TRUE(lv::get_level_clear(3));
    EXPECT_EQ(lv::get_level_star_count(3), 2);
    EXPECT_FALSE(lv::get_level_locked(6));
    EXPECT_FALSE(lv::get_level_clear(6));
    EXPECT_FALSE(lv::get_stage_locked(2));
    EXPECT_EQ(lv::get_current_levelid(), 6);
    EXPECT_EQ(tiltmoss::get_app_value("_tour_finish"), 1);
  }
}

TEST(GameStart, DataOfANewerVersionOnlyRecordsTheLastVersion) {
  harness::Options o;
  o.start_game = true;
  harness::Harness h(o);
  tiltmoss::set_sys_value("rated", 1);
  const double ver = engine::to_number(tiltmoss::get_app_info("ver")).value_or(0);
  // Five above the app's version: last_ver takes the new number, but the level data is ignored and
  // "rated" survives.
  game::main::migrate(ver + 5,
                      json{{"level_config", {{"levels", json::array({{{"id", 2}, {"clear", 1}}})}}}});
  EXPECT_EQ(tiltmoss::get_app_value("last_ver"), ver + 5);
  EXPECT_FALSE(lv::get_level_clear(2));
  EXPECT_EQ(tiltmoss::get_sys_value("rated"), 1);
  // The counterpart: with the app's own version, even empty data makes migrate() drop "rated", so
  // it was the newer version that kept it above.
  game::main::migrate(ver, json::object());
  EXPECT_TRUE(tiltmoss::get_sys_value("rated").is_null());
}

class SuspendScene : public game::roundwork::GameScene {
 public:
  using GameScene::GameScene;
  // Must be set before the scene can get a suspend, as sys_suspend() dereferences it unchecked;
  // the factory below sets it before handing the scene over.
  int* suspends = nullptr;
  // Counts in place of the base class's handling, which is not called.
  void sys_suspend() override { ++*suspends; }
};

TEST(GameStart, SuspendReachesOnlyTheGameScene) {
  harness::Options o;
  o.start_game = true;
  harness::Harness h(o);
  int suspends = 0;
  auto& sm = engine::scene::manager();
  const std::string name = game::roundwork::game_path() + ".scn_game";
  // Registered under a name of its own, beside the real game scene instead of replacing it.
  sm.register_scene(name + "_test", [&](const std::string& n) {
    auto s = game::roundwork::new_game_scene<SuspendScene>(n);
    s->suspends = &suspends;
    return s;
  });
  h.advance_ms(600);
  h.system_event("applicationSuspend");
  EXPECT_EQ(suspends, 0);  // the main menu is current
  sm.gotoScene(name + "_test", {{"time", 0}});
  h.advance_ms(600);
  h.system_event("applicationSuspend");
  // Exactly one: the event sent on the main menu was not held back for later, and this one arrived
  // once.
  EXPECT_EQ(suspends, 1);
}

}  // namespace
