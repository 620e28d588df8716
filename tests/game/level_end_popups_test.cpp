// The popups after the level clear, end to end through the real start-up and game scene: the
// stage clear (its hint reward once per stage, its routes by the action it was opened with and
// by family), the all-clear and congratulations popups closing into a new round from level 1,
// and the level-failed popup that nothing in the game opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/events.h"
#include "game/roundwork.h"
#include "screens/level_end.h"
#include "support/harness.h"
#include "support/level_end_helpers.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

namespace hl = harness::level_end;
namespace lv = tiltmoss::mgr_level;
namespace pm = tiltmoss::mgr_popup;
using engine::json;

// These names serve both as the keys for looking a popup up in the popup manager and as the names
// the recorder stores, so one constant covers the open check and the search for its options.
constexpr const char* kLevelClear = "pop_game_level_clear";
constexpr const char* kStageClear = "pop_game_stage_clear";
constexpr const char* kAllClear = "pop_game_all_clear";
constexpr const char* kCongrats = "pop_game_congratulations";

// A started game of one app with the tour done, stand-ins for the screens the popups lead to,
// and a count of the level loads asked for.
class Game {
 public:
  // The harness starts the game first, and the tour value and the earlier clears are written into
  // that running game. A nonzero others_cleared_but clears every level except that one, so
  // clearing it completes the game; zero leaves the progress alone. The listener captures this, so
  // a Game has to stay where it was built.
  explicit Game(const char* app, unsigned others_cleared_but = 0) : h(options(app)), rec(h) {
    tiltmoss::set_app_value("_tour_finish", 1);
    if (others_cleared_but) hl::clear_all_but(static_cast<int>(others_cleared_but));
    h.rt().service<engine::Events>().add_listener(game::roundwork::event_type, [this](const json& e) {
      const json& phase = engine::field(e, "phase");
      // Both phases count because a route may bring the level back either way; the tests compare
      // the difference around one tap, not the total.
      if (phase == "load_level" || phase == "restart") ++loads;
    });
  }
  static harness::Options options(const char* app) {
    harness::Options o;
    o.app = app;
    o.start_game = true;
    return o;
  }
  // The level cleared and its level-clear popup in.
  void clear(int level) {
    // The scene is kept for the later view and level checks. A failed ASSERT returns from this
    // helper only, so the calling test still runs on to its next line.
    scene = hl::open_level(h, level);
    ASSERT_TRUE(scene);
    ASSERT_TRUE(hl::clear_level(h, level));
  }
  // The wait after the tap lets the closing popup and whatever it opens run their course, so the
  // checks that follow see the settled state. Tests that need to look in the middle of a close
  // pass a shorter time.
  void tap(const char* popup, const char* id, double then_ms = 1200) {
    ASSERT_TRUE(hl::tap_popup_button(h, popup, id)) << popup << " " << id;
    h.advance_ms(then_ms);
  }
  // A missing counter reads as -1, which cannot be mistaken for an empty one at 0.
  double hints() const { return tiltmoss::bag_get_var("hint").value_or(-1); }
  std::string current_scene() { return h.rt().service<engine::SceneManager>().getSceneName("current"); }
  const hl::Opened* last(const std::string& name) const {
    // The search runs from the newest entry, so a name opened several times gives its latest
    // options. The result is null when the name was never opened, and otherwise points into the
    // recorder's own list.
    for (auto it = rec.opened.rbegin(); it != rec.opened.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }

  // The recorder is built from the harness, so h has to be declared before rec; members are built
  // in this order and destroyed in reverse.
  harness::Harness h;
  hl::Recorder rec;
  // Null until clear() or the test itself opens a level.
  std::shared_ptr<game::ScnGame> scene;
  int loads = 0;  // level loads and restarts asked of the game scene
};

// Level 10 is the last of stage 1, so Next meets the stage end before anything else. The second
// half replays the same level in the same game, which is what shows that the reward is tied to the
// stored stage flag.
TEST(StageClear, MapTypeNextOpensItOnTopWithTheRewardThenContinuePlaysTheNextStage) {
  Game g("shellcove");
  const double before = g.hints();
  g.clear(10);
  g.tap(kLevelClear, "btn_next");
  ASSERT_TRUE(pm::getScene(kStageClear));
  EXPECT_FALSE(pm::getScene(kLevelClear)) << "the stage clear hides the popup it replaced";
  // The reward, once per stage: the unlimited hint control reads 1, so the counter is 1 + 3.
  EXPECT_DOUBLE_EQ(g.hints(), 1 + 3) << "before: " << before;
  // The key carries the stage number, so each stage has a reward flag of its own: level 10 sets
  // stage1, level 20 sets stage2.
  EXPECT_EQ(tiltmoss::get_app_value("complete_showed_stage1"), json(true));
  EXPECT_EQ(hl::popup_text(kStageClear, "lbl_plus_title"), "+3");
  EXPECT_TRUE(hl::popup_node(kStageClear, "spr_hint")->isVisible());
  // The hint label and the reward pair, icon and "+3", exclude each other: with a reward the pair
  // shows, without one the label does, as the replay below checks.
  EXPECT_FALSE(hl::popup_node(kStageClear, "lbl_hint_title")->isVisible());
  EXPECT_EQ(hl::popup_text(kStageClear, "lbl_subtitle"), "You finished Sprout");
  // The rate button is not offered: only the home button that stands alone shows.
  EXPECT_FALSE(hl::popup_node(kStageClear, "btn_home")->isVisible());
  EXPECT_TRUE(hl::popup_node(kStageClear, "btn_home2")->isVisible());

  // Taken after the stage clear is open, so the difference holds just the load that Continue asks
  // for.
  const int loads = g.loads;
  g.tap(kStageClear, "btn_continue");
  EXPECT_FALSE(pm::getScene(kStageClear));
  EXPECT_EQ(g.current_scene(), g.scene->name());
  EXPECT_EQ(g.loads, loads + 1);
  EXPECT_EQ(lv::get_current_levelid(), 11);
  EXPECT_EQ(g.scene->gamelevel(), 11);
  EXPECT_DOUBLE_EQ(g.scene->view()->x(), 0);

  // The same stage cleared again: nothing more is granted.
  g.clear(10);
  g.tap(kLevelClear, "btn_next");
  ASSERT_TRUE(pm::getScene(kStageClear));
  // Still 1 + 3 from the first clear; a second grant would have made it 7.
  EXPECT_DOUBLE_EQ(g.hints(), 4);
  EXPECT_TRUE(hl::popup_node(kStageClear, "lbl_hint_title")->isVisible());
  EXPECT_FALSE(hl::popup_node(kStageClear, "spr_hint")->isVisible());
  EXPECT_FALSE(hl::popup_node(kStageClear, "lbl_plus_title")->isVisible());
}

TEST(StageClear, TheRewardComesFromTheAppParameterWhenItIsANumber) {
  // A number is used as it is, a numeric string is converted, and text that is no number falls
  // back to the default of 3. Each value gets a new Game, so the stage 2 reward is still unclaimed
  // every time.
  for (const auto& [value, want] : std::vector<std::pair<json, double>>{{5, 5}, {"7", 7}, {"lots", 3}}) {
    SCOPED_TRACE(value.dump());
    Game g("shellcove");
    // The parameter has to be in place before the stage clear opens, because the reward has
    // already been granted by the time the popup is checked.
    tiltmoss::mod_data::set("appparams", "levelup_reward", value, true);
    g.clear(20);
    g.tap(kLevelClear, "btn_next");
    ASSERT_TRUE(pm::getScene(kStageClear));
    EXPECT_DOUBLE_EQ(g.hints(), 1 + want);
    EXPECT_EQ(hl::popup_text(kStageClear, "lbl_plus_title"), "+" + game::level_end::number_text(want));
    EXPECT_EQ(tiltmoss::get_app_value("complete_showed_stage2"), json(true));
  }
}

TEST(StageClear, MapTypeByMapContinuesToTheMapAndHomeGoesThereToo) {
  for (const char* button : {"btn_continue", "btn_home2"}) {
    SCOPED_TRACE(button);
    Game g("shellcove");
    g.clear(30);
    g.tap(kLevelClear, "btn_map");
    ASSERT_TRUE(pm::getScene(kStageClear));
    // The stage clear remembers the button that led to it in cb_name, and Continue follows that:
    // "map" goes to the map here, while "next" played on in the first test.
    EXPECT_EQ(engine::field(engine::field(g.last(kStageClear)->options, "params"), "cb_name"), "map");
    g.tap(kStageClear, button);
    const hl::Opened* map = g.last("map.scn_map");
    ASSERT_TRUE(map);
    // The map opens at the stage just finished, stage 3 for level 30, although the current level
    // has already moved to 31 in stage 4.
    EXPECT_EQ(engine::field(map->options, "params"),
              (json{{"bPopup", true}, {"bNoDelay", true}, {"stage", 3}}));
    EXPECT_EQ(g.current_scene(), "map.scn_map");
    EXPECT_EQ(lv::get_current_levelid(), 31);
  }
}

TEST(StageClear, MapTypeFirstFullClearThroughTheStageClearToTheAllClearAndLevelOne) {
  // Level 100 ends both its stage and the game, so two popups are due. The stage clear comes
  // first, and the all-clear waits until it is left with Continue.
  Game g("shellcove", 100);
  g.clear(100);
  g.tap(kLevelClear, "btn_next");
  ASSERT_TRUE(pm::getScene(kStageClear));
  g.tap(kStageClear, "btn_continue");
  ASSERT_TRUE(pm::getScene(kAllClear));
  EXPECT_EQ(engine::field(g.last(kAllClear)->options, "params"), json::object())
      << "the stage clear goes with it";
  EXPECT_FALSE(pm::getScene(kStageClear));
  // The stored value marks the full clear as celebrated, so a later clear of the last level is
  // treated as an ordinary one.
  EXPECT_EQ(tiltmoss::get_app_value("congratulation_show"), json(1));
  EXPECT_EQ(lv::get_current_levelid(), 1);
  // No completion list: every promoted-app row is hidden.
  for (const char* row : {"app1", "app2"}) EXPECT_FALSE(hl::popup_node(kAllClear, row)->isVisible()) << row;

  g.tap(kAllClear, "btn_close", 1500);
  EXPECT_FALSE(pm::getScene(kAllClear));
  EXPECT_EQ(g.current_scene(), g.scene->name());
  EXPECT_EQ(g.scene->gamelevel(), 1);
  EXPECT_TRUE(g.scene->view()->isVisible());
  EXPECT_DOUBLE_EQ(g.scene->view()->alpha(), 1);
  EXPECT_DOUBLE_EQ(g.scene->view()->x(), 0);
}

TEST(StageClear, MapTypeFirstFullClearByHomeGoesToTheMapWithoutParams) {
  Game g("shellcove", 100);
  g.clear(100);
  g.tap(kLevelClear, "btn_map");
  g.tap(kStageClear, "btn_home2");
  const hl::Opened* map = g.last("map.scn_map");
  ASSERT_TRUE(map);
  // Unlike an ordinary stage end, which passes bPopup, bNoDelay and the stage, the first full
  // clear opens the map with an empty object. Home also skips the all-clear popup, even though the
  // round has gone back to level 1.
  EXPECT_EQ(engine::field(map->options, "params"), json::object());
  EXPECT_EQ(lv::get_current_levelid(), 1);
  EXPECT_FALSE(pm::getScene(kAllClear));
}

TEST(StageClear, PackTypeFollowsTheLevelClearAndItsHomeAndBackKeyLeadToTheMainMenu) {
  for (bool by_back : {false, true}) {
    SCOPED_TRACE(by_back ? "back key" : "home");
    Game g("rainglass");
    g.clear(10);
    g.tap(kLevelClear, "btn_next");
    ASSERT_TRUE(pm::getScene(kStageClear));
    // The pack type's params have no cb_name: this popup has no Continue, so there is no earlier
    // action to follow.
    EXPECT_EQ(engine::field(g.last(kStageClear)->options, "params"), (json{{"level", 10}, {"stage", 1}}));
    EXPECT_FALSE(hl::popup_node(kStageClear, "btn_continue")) << "the pack layout has no Continue";
    EXPECT_DOUBLE_EQ(g.hints(), 4);
    if (by_back) {
      // The back key bypasses tap(), so the same 1200 ms is advanced by hand to keep both passes
      // comparable.
      g.h.back_key();
      g.h.advance_ms(1200);
    } else {
      g.tap(kStageClear, "btn_home2");
    }
    const hl::Opened* menu = g.last("scn_mainmenu");
    ASSERT_TRUE(menu);
    EXPECT_EQ(engine::field(menu->options, "params"), (json{{"openstage", 1}}));
    EXPECT_EQ(g.current_scene(), "scn_mainmenu");
    EXPECT_EQ(lv::get_current_levelid(), 10) << "a pack's end does not move the current level on";
    EXPECT_TRUE(lv::get_level_clear(10));
    // The next level is unlocked by the recorded clear even though the current level stays at 10.
    EXPECT_FALSE(lv::get_level_locked(11));
  }
}

TEST(StageClear, PackTypeFirstFullClearByHomeOpensTheAllClearWhichClosesToTheMainMenu) {
  Game g("rainglass", 100);
  g.clear(100);
  g.tap(kLevelClear, "btn_next");
  ASSERT_TRUE(pm::getScene(kStageClear));
  g.tap(kStageClear, "btn_home2");
  ASSERT_TRUE(pm::getScene(kAllClear));
  EXPECT_EQ(lv::get_current_levelid(), 1);
  g.tap(kAllClear, "btn_close", 1500);
  const hl::Opened* menu = g.last("scn_mainmenu");
  ASSERT_TRUE(menu);
  EXPECT_EQ(engine::field(menu->options, "params"), (json{{"openstage", 1}}));
  EXPECT_EQ(g.current_scene(), "scn_mainmenu");
}

TEST(AllClear, MapTypeClosesIntoLevelOneInPlace) {
  for (const char* button : {"btn_next", "btn_map"}) {
    SCOPED_TRACE(button);
    // Level 57 lies inside stage 6, so no stage clear comes between and both buttons reach the
    // all-clear directly from the level clear.
    Game g("stonebloom", 57);
    g.clear(57);
    g.tap(kLevelClear, button);
    ASSERT_TRUE(pm::getScene(kAllClear));
    EXPECT_EQ(lv::get_current_levelid(), 1);
    const int loads = g.loads;
    g.h.back_key();
    g.h.advance_ms(1500);
    EXPECT_FALSE(pm::getScene(kAllClear));
    EXPECT_EQ(g.loads, loads + 1);
    EXPECT_EQ(g.scene->gamelevel(), 1);
    EXPECT_DOUBLE_EQ(g.scene->view()->alpha(), 1);
    EXPECT_TRUE(g.scene->view()->isVisible());
  }
}

TEST(Congratulations, ClosesOnceIntoLevelOneWithTheGameSceneWhole) {
  Game g("shellcove", 57);
  g.clear(57);
  g.tap(kLevelClear, "btn_map");
  ASSERT_TRUE(pm::getScene(kCongrats));
  EXPECT_EQ(lv::get_current_levelid(), 1);
  // The fade has to be undone by the close: the last check wants alpha 1 again, or level 1 would
  // be loaded into a scene nobody can see.
  EXPECT_DOUBLE_EQ(g.scene->view()->alpha(), 0.01) << "the game scene faded for the map";
  for (const char* row : {"app1", "app2"}) EXPECT_FALSE(hl::popup_node(kCongrats, row)->isVisible()) << row;

  const int loads = g.loads;
  // Only 100 ms pass here, so the load is shown to start with the close and not after the exit,
  // and the first back key lands inside the 500 ms window. The second one comes 450 ms later, at
  // about 550 ms.
  g.tap(kCongrats, "btn_close", 100);
  EXPECT_EQ(g.loads, loads + 1);
  // Neither a second close within 500 ms nor one after it, while the 500 ms exit runs, loads
  // the level again.
  g.h.back_key();
  g.h.advance_ms(450);
  g.h.back_key();
  g.h.advance_ms(1000);
  EXPECT_EQ(g.loads, loads + 1);
  EXPECT_FALSE(pm::getScene(kCongrats));
  EXPECT_EQ(g.scene->gamelevel(), 1);
  EXPECT_TRUE(g.scene->view()->isVisible());
  EXPECT_DOUBLE_EQ(g.scene->view()->alpha(), 1);
}

TEST(LevelFailed, NothingOpensItButItsButtonsWorkWhenOpened) {
  Game g("stonebloom");
  g.scene = hl::open_level(g.h, 14);
  ASSERT_TRUE(g.scene);
  // Clearing a level never shows it.
  ASSERT_TRUE(hl::clear_level(g.h, 14));
  EXPECT_FALSE(pm::getScene("pop_game_level_failed"));
  g.tap(kLevelClear, "btn_restart", 3000);

  game::roundwork::level_failed();
  ASSERT_TRUE(pm::getScene("pop_game_level_failed"));
  // With ten levels to a stage, level 14 is the fourth of stage 2, hence 2-4.
  EXPECT_EQ(hl::popup_text("pop_game_level_failed", "lbl_subtitle"), "Level 2-4");
  // The buttons act before the popup is in, whatever the input guard says.
  const int loads = g.loads;
  // No time is advanced between opening and tapping, which is what puts the tap before the popup
  // has come in.
  ASSERT_TRUE(hl::tap_popup_button(g.h, "pop_game_level_failed", "btn_restart"));
  g.h.advance_ms(1000);
  EXPECT_FALSE(pm::getScene("pop_game_level_failed"));
  EXPECT_EQ(g.loads, loads + 1);
  EXPECT_EQ(g.scene->gamelevel(), 14);

  game::roundwork::level_failed();
  // The back key, unlike the button above, is pressed only after the popup has had 600 ms to come
  // in.
  g.h.advance_ms(600);
  g.h.back_key();
  g.h.advance_ms(1000);
  const hl::Opened* map = g.last("map.scn_map");
  ASSERT_TRUE(map);
  EXPECT_EQ(engine::field(map->options, "params"),
            (json{{"bPopup", true}, {"bNoDelay", true}, {"stage", 2}}));
}

}  // namespace

// The first-run level's clear offers no rating: its rate button, which the layout shows and
// which stands just above Next, stays hidden (a map game's level 1, a pack game's tour level).
TEST(LevelClear, TheFirstRunLevelsClearKeepsTheRateButtonHidden) {
  struct Case {
    const char* app;
    bool tour_done;
  };
  for (const Case& c : {Case{"stonebloom", true}, Case{"bellpath", true}, Case{"rainglass", false},
                        Case{"shellcove", false}}) {
    SCOPED_TRACE(c.app);
    harness::Options o;
    o.app = c.app;
    o.start_game = true;
    harness::Harness h(o);
    // The cases with an unfinished tour leave the value as start-up left it, which makes level 1
    // their tour level.
    if (c.tour_done) tiltmoss::set_app_value("_tour_finish", 1);
    ASSERT_TRUE(hl::open_level(h, 1));
    ASSERT_TRUE(hl::clear_level(h, 1));
    h.advance_ms(600);
    auto next = hl::popup_node(kLevelClear, "btn_next");
    // Next is checked first, so that a popup that never came up cannot pass as one with its rate
    // button hidden.
    ASSERT_TRUE(next && next->isVisible());
    auto rate = hl::popup_node(kLevelClear, "btn_rate");
    // A layout without the button passes as well as one that hides it.
    EXPECT_TRUE(!rate || !rate->isVisible());
  }
}
