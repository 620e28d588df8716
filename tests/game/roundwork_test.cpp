// The level-flow hub on a started game: the events it sends to the current scene, the
// popups it asks for with their option sets, the hint counter and the clear hand-over timer.
#include "game/roundwork.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analytics_plugin.h"
#include "engine/events.h"
#include "engine/scene.h"
#include "support/harness.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

namespace rw = game::roundwork;

// Stands in for the game's scene: every override only appends a tag to the test's log. The popup
// replacement and the global listener write to the same vector, so one comparison checks both what
// happened and in which order.
class Recorder : public rw::GameScene {
 public:
  using rw::GameScene::GameScene;
  // The overrides use this pointer without a check, so the scene factory has to set it before it
  // hands the scene over.
  std::vector<std::string>* log = nullptr;
  void load_level() override { log->push_back("load_level"); }
  void set_paused(bool p) override { log->push_back(p ? "paused" : "unpaused"); }
  void restart() override { log->push_back("restart"); }
  void show_hint(bool can) override { log->push_back(can ? "show_hint:1" : "show_hint:0"); }
  void update_hint() override { log->push_back("update_hint"); }
};

class RoundworkTest : public ::testing::Test {
 protected:
  // The hub acts on the current scene, so the game is started first and the recorder is then
  // entered, with 100 ms for the change to finish. The global listener is added last, so events
  // sent during this set-up leave no entry.
  RoundworkTest()
      : h([] {
          harness::Options o;
          o.start_game = true;
          o.app = "rainglass";
          return o;
        }()) {
    auto& sm = engine::scene::manager();
    sm.register_scene("test.flow", [this](const std::string& name) {
      auto s = rw::new_game_scene<Recorder>(name);
      s->log = &log;
      return s;
    });
    sm.gotoScene("test.flow", {{"time", 0}});
    h.advance_ms(100);
    // Requests are stored with their options instead of opening anything, so the tests can check
    // the name and parameters the hub passed.
    tiltmoss::mgr_popup::replace_show([this](const std::string& name, const engine::json& options) {
      popups.push_back({name, options});
      log.push_back("popup:" + name);
    });
    h.rt().service<engine::Events>().add_listener(rw::event_type, [this](const engine::json& e) {
      log.push_back("global:" + engine::field(e, "phase").get<std::string>());
    });
  }
  struct Shown {
    std::string name;
    engine::json options;
  };
  harness::Harness h;
  std::vector<std::string> log;
  std::vector<Shown> popups;
};

TEST_F(RoundworkTest, PhasesReachTheSceneFirstThenGlobalListeners) {
  rw::clicked_restart_button();
  rw::clicked_resume_button();
  rw::dispatch_event_to_all_scene_and_popup({{"phase", "no_such_phase"}});
  // Resuming travels as the phase "pause" too: the scene gets set_paused(false), the listener sees
  // "global:pause". An unknown phase adds no scene entry but still reaches the listener.
  EXPECT_EQ(log, (std::vector<std::string>{"restart", "global:restart", "unpaused", "global:pause",
                                           "global:no_such_phase"}));
}

TEST_F(RoundworkTest, HintPressShowsThenRefreshesTheHintControl) {
  rw::clicked_hint_button();
  EXPECT_EQ(log, (std::vector<std::string>{"show_hint:1", "update_hint", "global:show_hint"}));
}

// The press itself is logged with the item alone; the level counters log it again with the
// play time and the highest level.
TEST_F(RoundworkTest, HintPressLogsTheUseOfAHint) {
  const auto& logged = h.rt().service<engine::AnalyticsPlugin>().logged();
  // Start-up may already have logged events, so only entries from this index on belong to the
  // press.
  const size_t before = logged.size();
  rw::clicked_hint_button();
  std::vector<engine::json> uses;
  for (size_t i = before; i < logged.size(); ++i)
    if (logged[i].name == "Use") uses.push_back(logged[i].params);
  ASSERT_EQ(uses.size(), 2u);
  // Compared as a whole object, so one extra parameter here would fail; the second entry is only
  // checked for the keys named.
  EXPECT_EQ(uses[0], (engine::json{{"itemname", "hint"}}));
  EXPECT_EQ(uses[1]["itemname"], "hint");
  EXPECT_TRUE(uses[1].contains("playsecond"));
}

// Resuming slides the popup out upward over 500 ms, while the board is playable at once.
TEST_F(RoundworkTest, ResumeHidesThePopupFromTheTopOverHalfASecond) {
  tiltmoss::mgr_popup::register_popup("test.resume",
                                      [](const std::string&) { return tiltmoss::mgr_popup::newDlgScene(); });
  tiltmoss::mgr_popup::show_popup("test.resume", {{"time", 0}});
  h.advance_ms(100);
  auto popup = tiltmoss::mgr_popup::getScene("test.resume");
  ASSERT_TRUE(popup && popup->view);
  const double y0 = popup->view->y();
  // Drops whatever was logged while the popup opened, so the front entry comes from the resume.
  log.clear();
  rw::clicked_resume_button(popup);
  EXPECT_EQ(log.front(), "unpaused");
  // The checks fall at 250, 450 and 550 ms after the press: on its way up (a smaller y is higher),
  // still counted as open, then gone once the 500 ms are over.
  h.advance_ms(250);
  EXPECT_LT(popup->view->y(), y0);
  h.advance_ms(200);  // the default exit would have ended by now
  EXPECT_EQ(tiltmoss::mgr_popup::popupCount(), 1);
  h.advance_ms(100);
  EXPECT_EQ(tiltmoss::mgr_popup::popupCount(), 0);
}

TEST_F(RoundworkTest, PauseSendsTheEventThenOpensThePausePopupWithTheLevel) {
  rw::clicked_paused_button();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(log.front(), "paused");
  EXPECT_EQ(popups[0].name, "pop_game_pause");
  EXPECT_EQ(popups[0].options["params"]["level"], tiltmoss::mgr_level::get_current_levelid());
}

TEST_F(RoundworkTest, LevelClearWaitsFiftyMsThenSendsTheEventBeforeThePopup) {
  rw::level_clear({.stars = 1, .level = 7, .try_num = 4});
  // 30 ms is short of the 50 ms wait, so neither event nor popup may exist yet; the next 40 ms
  // bring the total to 70 and past it.
  h.advance_ms(30);  // one frame
  EXPECT_TRUE(popups.empty());
  EXPECT_TRUE(log.empty());
  h.advance_ms(40);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].name, "pop_game_level_clear");
  EXPECT_EQ(popups[0].options["params"], (engine::json{{"stars", 1}, {"level", 7}, {"try_num", 4}}));
  EXPECT_EQ(log, (std::vector<std::string>{"global:level_clear", "popup:pop_game_level_clear"}));
}

TEST_F(RoundworkTest, LoadLevelCountsTheStartButRestartDoesNot) {
  // Reads the stored counter afresh on each call, taking a missing or non-numeric value as 0. The
  // test compares against the value before the load, so earlier starts don't matter.
  const auto begins = [] {
    return engine::to_number(tiltmoss::mod_data::get("sys", "level_begins")).value_or(0);
  };
  const double before = begins();
  rw::load_level();
  EXPECT_EQ(begins(), before + 1);
  rw::clicked_restart_button();
  EXPECT_EQ(begins(), before + 1);
  EXPECT_EQ(log[0], "load_level");
}

TEST_F(RoundworkTest, HintCounterIsNeverNegativeAndNeverLimitsHints) {
  // A negative count is stored as 0 and 12 is stored unchanged, yet get_hint() answers 1 with 12
  // in the bag: it does not report the stored count.
  rw::set_hint(-3);
  EXPECT_EQ(tiltmoss::bag_get_var("hint"), 0);
  rw::set_hint(12);
  EXPECT_EQ(tiltmoss::bag_get_var("hint"), 12);
  EXPECT_EQ(rw::get_hint(), 1);
}

TEST_F(RoundworkTest, ScenesNotMadeByTheHubIgnoreTheEvent) {
  auto& sm = engine::scene::manager();
  sm.register_scene("test.plain",
                    [](const std::string& name) { return std::make_shared<engine::Scene>(name); });
  // The plain scene replaces the recorder as the current one, so a restart leaves only the global
  // entry and no "restart" from a scene.
  sm.gotoScene("test.plain", {{"time", 0}});
  h.advance_ms(100);
  rw::clicked_restart_button();
  EXPECT_EQ(log, (std::vector<std::string>{"global:restart"}));
}

}  // namespace
