// The game's console commands, typed into the debug console opened on the main menu's hidden
// object, and the redeem action "restore_level", on the real start-up of each app.
#include "app/game_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main.h"
#include "engine/alert.h"
#include "engine/scene.h"
#include "engine/text_field.h"
#include "game/info_game.h"
#include "game/roundwork.h"
#include "support/harness.h"
#include "support/touch_helpers.h"
#include "tiltmoss/mod_backdoor.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mod_input_prompt.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace {

using engine::json;
namespace lv = tiltmoss::mgr_level;

// The reuse argument names the data folder of an earlier run, so a second start can read what the
// first one saved.
harness::Options started(const std::string& app, const std::string& profile = "android",
                         const std::string& reuse = "") {
  harness::Options o;
  o.profile = profile;
  o.app = app;
  o.reuse_data_dir = reuse;
  o.start_game = true;
  return o;
}

// Brings an app up to its main menu, since the console can only be opened from there, and keeps
// the harness that the other helpers drive.
struct Game {
  explicit Game(const std::string& app, const std::string& profile = "android") : h(started(app, profile)) {
    h.advance_ms(1000);
    auto& sm = engine::scene::manager();
    // Start-up may end on another scene; the helper then goes to the menu itself and gives it a
    // second of frames to settle.
    if (sm.getSceneName("current") != game::main::kMainMenu) {
      sm.gotoScene(game::main::kMainMenu, json());
      h.advance_ms(1000);
    }
  }
  engine::Alerts& alerts() { return h.rt().service<engine::Alerts>(); }
  engine::ScenePtr menu() { return engine::scene::manager().currentScene(); }

  // Opens the console with the menu's hidden corner, types text, and answers what alerts come;
  // their "title|message" in order.
  std::vector<std::string> console(const std::string& text) {
    // The tap count is asked of the backdoor module, so this helper keeps working if the number of
    // taps changes.
    const int n = tiltmoss::mod_backdoor::total_should_nums();
    for (int i = 0; i < n; ++i) harness::tap_at(h.rt(), 40, 40);
    // This check does not stop the helper: with no prompt the failure is recorded, and the OK
    // button below is tapped only if it is found.
    EXPECT_TRUE(tiltmoss::mgr_popup::getScene(tiltmoss::mod_input_prompt::kName)) << "prompt not open";
    h.frames(2);
    h.rt().service<engine::TextInput>().type(text);
    h.frames(1);
    if (auto ok = tiltmoss::mod_input_prompt::button("btn_ok")) harness::tap_object(h.rt(), *ok);
    h.advance_ms(100);
    std::vector<std::string> seen;
    // Up to four alerts are read, each given 100 ms to appear, and the first gap ends the loop. A
    // command that shows nothing therefore returns an empty list, and an alert that comes later
    // than that goes unseen.
    for (int i = 0; i < 4; ++i) {
      h.advance_ms(100);
      if (!alerts().top()) break;
      seen.push_back(alerts().top()->title + "|" + alerts().top()->message);
      alerts().press(1);
    }
    return seen;
  }

  // Sends the redeem event straight to the scenes and popups, in the form the listeners read; for
  // restore_level the reward name carries the stage and level pair.
  void redeem(const std::string& action, const std::string& name) {
    tiltmoss::mod_utils::dispatch_event_to_all_scene_and_popup(json{{"name", "tiltmossEvent"},
                                                                    {"phase", "redeem"},
                                                                    {"action", action},
                                                                    {"reward_name", name},
                                                                    {"reward_count", 1}});
  }

  // Ids are walked upward from 1, so the result can be compared directly with range().
  std::vector<int> unlocked_levels() {
    std::vector<int> out;
    for (int id = 1; id <= lv::get_total_level_count(); ++id)
      if (!lv::get_level_locked(id)) out.push_back(id);
    return out;
  }
  std::vector<int> unlocked_stages() {
    std::vector<int> out;
    for (int id : lv::get_stage_ids())
      if (!lv::get_stage_locked(id)) out.push_back(id);
    return out;
  }

  harness::Harness h;
};

// Both ends are included: range(11, 14) gives 11, 12, 13, 14, and an end below the start gives an
// empty list.
std::vector<int> range(int a, int b) {
  std::vector<int> v;
  for (int i = a; i <= b; ++i) v.push_back(i);
  return v;
}

TEST(GameConsole, FlagsAndOffsetsSetByCommands) {
  Game g("stonebloom");
  EXPECT_EQ(g.console("map"), std::vector<std::string>{"map|map test!"});
  EXPECT_EQ(game::roundwork::flags().test_map, 1);
  // Typed in mixed case on purpose: the command is still found, and its alert carries the
  // lower-case name.
  EXPECT_EQ(g.console("ShowCon"),
            std::vector<std::string>{"showcon|show congratulations when finish one level"});
  EXPECT_TRUE(game::roundwork::flags().show_congratulation);
  EXPECT_EQ(g.console("onekey"), std::vector<std::string>{"onekey|tap level-title to pass level!"});
  EXPECT_TRUE(game::info_game::onekey());
  EXPECT_EQ(g.console("exh12"), std::vector<std::string>{"exh|Set exheight in stage clear"});
  EXPECT_EQ(game::info_game::exh(), 12);
  // The text starts with exh but no number follows, so the command still runs and the 12 set above
  // falls to 0.
  EXPECT_EQ(g.console("exhaust"), std::vector<std::string>{"exh|Set exheight in stage clear"});
  EXPECT_EQ(game::info_game::exh(), 0);
  EXPECT_EQ(g.console("art7"), std::vector<std::string>{"art|ar_levelend_times before:nil afetr:7"});
  EXPECT_EQ(tiltmoss::get_sys_value("ar_levelend_times"), 7);
  // Unlike exh, art without a number keeps the old value, so before and after are both 7.
  EXPECT_EQ(g.console("artx"), std::vector<std::string>{"art|ar_levelend_times before:7 afetr:7"});
  // Commands of other game types, and texts no command knows, do nothing and show nothing.
  for (const char* text : {"showlv", "showdbg", "nosuchcommand"})
    EXPECT_TRUE(g.console(text).empty()) << text;
  EXPECT_FALSE(game::roundwork::flags().show_whitch_level);
  EXPECT_FALSE(game::roundwork::flags().show_dbg);
  // No prompt is left open after the whole series of commands.
  EXPECT_EQ(tiltmoss::mgr_popup::popupCount(), 0);
}

TEST(GameConsole, AllClearUnlocksEverything) {
  Game g("stonebloom");
  EXPECT_EQ(g.console("allclear"), std::vector<std::string>{"all stages clear!|allclear"});
  EXPECT_EQ(g.unlocked_levels(), range(1, lv::get_total_level_count()));
  EXPECT_EQ(g.unlocked_stages().size(), lv::get_stage_ids().size());
  // Unlocking is not clearing: the levels are open but still count as unplayed.
  EXPECT_FALSE(lv::get_level_clear(1));
}

TEST(GameConsole, AllClearOnRainglassRebuildsTheMenuList) {
  Game g("rainglass");
  int rebuilt = 0;
  // Assigning here takes the place of the menu's own handler, so the test counts the event without
  // the list really being rebuilt.
  g.menu()->handlers["remove_puzzle_list"] = [&](const json&) {
    ++rebuilt;
    EXPECT_FALSE(lv::get_stage_locked(lv::get_stage_ids().back()));  // after the unlock
  };
  EXPECT_EQ(g.console("allclear"), std::vector<std::string>{"all stages clear!|allclear"});
  EXPECT_EQ(rebuilt, 1);
}

TEST(GameConsole, LastLevelClearsAllButTheLastOnStonebloomOnly) {
  Game g("stonebloom");
  const int count = lv::get_total_level_count();
  EXPECT_EQ(g.console("lastlevel"), std::vector<std::string>{"lastlevel|Lastlevel need clear!"});
  // The loop stops short of the last level, which must stay open but not cleared so that it can
  // still be played.
  for (int id = 1; id < count; ++id) {
    ASSERT_TRUE(lv::get_level_clear(id)) << id;
    ASSERT_EQ(lv::get_level_star_count(id), 1) << id;
  }
  EXPECT_FALSE(lv::get_level_clear(count));
  EXPECT_FALSE(lv::get_level_locked(count));
  EXPECT_TRUE(engine::is_absent(tiltmoss::get_app_value("backdoorclear")));
  // Written to the saved record: a second start of the same install sees it.
  g.h.keep_data();
  const std::string dir = g.h.data_dir();
  // The folder's path is copied and its data kept before the stop, because the second start runs
  // on that same folder.
  g.h.stop();
  harness::Harness again(started("stonebloom", "android", dir));
  again.frames(2);
  EXPECT_TRUE(lv::get_level_clear(count - 1));
  EXPECT_FALSE(lv::get_level_clear(count));

  // On another app the same command shows no alert and leaves level 1 uncleared.
  Game other("bellpath");
  EXPECT_TRUE(other.console("lastlevel").empty());
  EXPECT_FALSE(lv::get_level_clear(1));
}

TEST(GameConsole, FbconnConnectsTwoSecondsLater) {
  Game g("stonebloom", "simulator");  // debug mode: the result reaches the debug log
  // Reads the log afresh on each call; a log that does not exist yet counts as not connected.
  auto logged = [&] {
    return g.h.read_document("debug.log").value_or("").find("fbconn: connected") != std::string::npos;
  };
  EXPECT_TRUE(g.console("fbconn").empty());
  // The console helper has already run some 200 ms of frames here, well short of the two seconds.
  EXPECT_FALSE(logged());
  g.h.advance_ms(2000);
  EXPECT_TRUE(logged());
}

TEST(RedeemRestore, OpensStagesAndLevelsUpToThePair) {
  Game g("stonebloom");
  // Level 1 gets three stars beforehand, to show that the restore opens levels without overwriting
  // earlier results.
  lv::set_level_clear(1, 3);
  g.redeem("restore_level", "3_5");
  EXPECT_EQ(g.unlocked_stages(), range(1, 3));
  // Stages hold ten levels here, so 3_5 opens two whole stages and five levels of the third: 10 +
  // 10 + 5 = 25.
  EXPECT_EQ(g.unlocked_levels(), range(1, 25));
  EXPECT_EQ(lv::get_level_star_count(1), 3);
  EXPECT_FALSE(lv::get_level_clear(2));
  EXPECT_TRUE(engine::is_absent(tiltmoss::get_app_value("backdoorclear")));

  // A pair beyond the stage's levels opens the whole stage; unknown or malformed pairs and
  // other actions change nothing.
  g.redeem("restore_level", "4_99");
  // Stage 4 ends at level 40, so asking for its 99th level does not spill over into stage 5.
  EXPECT_EQ(g.unlocked_levels(), range(1, 40));
  for (const char* bad : {"99_3", "5_x", "5", "", "5_3_1"}) g.redeem("restore_level", bad);
  // The pair itself is well formed; only the action differs, so nothing may open.
  g.redeem("gold", "8_8");
  EXPECT_EQ(g.unlocked_levels(), range(1, 40));
  EXPECT_EQ(g.unlocked_stages(), range(1, 4));
}

TEST(RedeemRestore, RainglassOpensEachStageWithItsFirstLevelsAndMovesItOnTheMenu) {
  Game g("rainglass");
  std::vector<json> reloads;
  g.menu()->handlers["reload_puzzle_list"] = [&](const json& e) {
    reloads.push_back({{"locked_stageid", e["locked_stageid"]}, {"unlock_stageid", e["unlock_stageid"]}});
  };
  g.redeem("restore_level", "2_4|5_10");
  // Each pair sends one event, in the order given, with its own stage in both fields.
  EXPECT_EQ(reloads, (std::vector<json>{{{"locked_stageid", 2}, {"unlock_stageid", 2}},
                                        {{"locked_stageid", 5}, {"unlock_stageid", 5}}}));
  std::vector<int> want = {1};  // the first level is open from the start
  // Stage 2 starts at level 11, so 2_4 opens 11 to 14; stage 5 starts at 41, so 5_10 opens 41 to
  // 50.
  for (int id : range(11, 14)) want.push_back(id);
  for (int id : range(41, 50)) want.push_back(id);
  EXPECT_EQ(g.unlocked_levels(), want);
  // Stages 3 and 4 stay locked, whereas on stonebloom a pair opens the stages before it as well.
  EXPECT_EQ(g.unlocked_stages(), (std::vector<int>{1, 2, 5}));
}

}  // namespace
