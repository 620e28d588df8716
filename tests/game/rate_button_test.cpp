// The level-end rate button through the real start-up, game scene and level-clear and
// stage-clear popups: whether it shows by its mode, the rate record, the rating state and the
// task wall's list; a press sending the player to the store (or opening the task wall), the
// popup's own callback, and the press guard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display_group.h"
#include "engine/system_browser.h"
#include "support/harness.h"
#include "support/level_end_helpers.h"
#include "support/screenshot_helpers.h"
#include "tiltmoss/ads/mod_ad_task.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/online/gta_uploader.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

namespace hl = harness::level_end;
using engine::json;

constexpr const char* kLevelClear = "pop_game_level_clear";
constexpr const char* kStageClear = "pop_game_stage_clear";

// The adid of 7 comes back in the store link as "ad=7", which is how the press test knows that
// this record was used.
json rate_record() {
  return {{"adid", 7},
          {"aid", "901"},
          {"ad_method", "rate"},
          {"priority", 1},
          {"loc", "*"},
          {"msg", {{"type", "msgbox"}, {"name", "rate"}, {"title", "Rate"}, {"content", "Rate us"}}}};
}

json task_record() {
  return {{"adid", 31}, {"aid", "931"}, {"ad_method", "tvg"}, {"priority", 1}, {"loc", "*"}};
}

// A started map game with the tour done, the rate button's mode and the advert lists.
struct RateGame {
  // Start-up runs while h is built, so the mode and the lists go in after it and before a level is
  // opened; a popup that opens later finds them in place.
  RateGame(double mode, json lists, const char* app = "shellcove") : h(options(app)), rec(h) {
    tiltmoss::set_app_value("_tour_finish", 1);
    tiltmoss::mod_data::set("appparams", "ar_levelend_button", mode);
    tiltmoss::mod_ads::set_ads_data(lists);
  }
  static harness::Options options(const char* app) {
    harness::Options o;
    o.app = app;
    o.start_game = true;
    return o;
  }
  // Looked up afresh on each call, so it follows whichever popup is open at that moment; shown()
  // treats a missing button as a hidden one.
  engine::DisplayObjectPtr button(const char* popup = kLevelClear) {
    return hl::popup_node(popup, "btn_rate");
  }
  bool shown(const char* popup = kLevelClear) {
    auto b = button(popup);
    return b && b->isVisible();
  }
  // Counts over the whole log and not since the last call, so a test that wants the effect of one
  // step takes the count before it and compares.
  size_t tracked(const std::string& name) {
    size_t n = 0;
    for (const auto& r : tiltmoss::gta_uploader::log_list())
      if (engine::field(r, "e") == name) ++n;
    return n;
  }
  const std::vector<std::string>& opened() { return h.rt().service<engine::SystemBrowser>().opened(); }

  // rec is built from h, so h has to be declared first.
  harness::Harness h;
  hl::Recorder rec;
};

TEST(RateButton, ShowsByItsModeTheRecordTheRatingAndTheTaskList) {
  struct Case {
    const char* what;
    double mode;
    json lists;
    bool rated;
    bool shown;
  };
  const json with_rate = {{"rate", {rate_record()}}};
  // Modes 1 and 2 want a filled rate list, and mode 2 also a player who has not rated. Mode 4
  // looks at the task list instead and ignores the rating, and mode 0 hides the button even with a
  // record at hand.
  const std::vector<Case> cases = {
      {"mode 2, a rate record", 2, with_rate, false, true},
      {"mode 1, a rate record", 1, with_rate, false, true},
      {"mode 2 after rating", 2, with_rate, true, false},
      {"mode 0", 0, with_rate, false, false},
      {"no rate list", 2, json::object(), false, false},
      {"an empty rate list", 2, {{"rate", json::array()}}, false, false},
      {"mode 4, no task list", 4, with_rate, false, false},
      {"mode 4, an empty task list", 4, {{"rate", {rate_record()}}, {"task", json::array()}}, false, false},
      {"mode 4, a task offered", 4, {{"rate", {rate_record()}}, {"task", {task_record()}}}, false, true},
      {"mode 4 after rating, a task offered",
       4,
       {{"rate", {rate_record()}}, {"task", {task_record()}}},
       true,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RateGame g(c.mode, c.lists);
    // Set before the level is cleared, so the rating is already known when the popup opens and
    // decides about the button.
    if (c.rated) tiltmoss::mod_data::set("sys", "rated", 1);
    ASSERT_TRUE(hl::open_level(g.h, 2));
    ASSERT_TRUE(hl::clear_level(g.h, 2));
    EXPECT_EQ(g.shown(), c.shown);
    EXPECT_EQ(g.tracked("rate_view"), c.shown ? 1u : 0u);  // the popup's view, once when it shows
  }
}

TEST(RateButton, APressSendsThePlayerToTheStoreOnceAfterItsDelay) {
  RateGame g(2, {{"rate", {rate_record()}}});
  ASSERT_TRUE(hl::open_level(g.h, 2));
  ASSERT_TRUE(hl::clear_level(g.h, 2));
  ASSERT_TRUE(g.shown());
  // The baseline for the click reports: one accepted press must add exactly two, whatever was
  // logged before.
  const size_t clicks = g.tracked("rate_click");
  ASSERT_TRUE(hl::tap_popup_button(g.h, kLevelClear, "btn_rate"));
  g.h.frames(1);
  EXPECT_TRUE(g.shown());  // the press acts 200 ms later
  EXPECT_TRUE(g.opened().empty());
  // A second press inside the guard (300 + 200 ms) is dropped.
  ASSERT_TRUE(hl::tap_popup_button(g.h, kLevelClear, "btn_rate"));
  // With the frame before it, this passes the first press's 200 ms delay. Had the second press
  // counted as well, there would be two opened links and more than two new reports.
  g.h.advance_ms(400);
  EXPECT_FALSE(g.shown());
  ASSERT_EQ(g.opened().size(), 1u);
  EXPECT_NE(g.opened()[0].find("/l/"), std::string::npos);
  EXPECT_NE(g.opened()[0].find("ad=7"), std::string::npos);
  // This is the same value that hides the button in the "mode 2 after rating" case, so a press
  // also keeps it from showing on later clears in that mode.
  EXPECT_EQ(tiltmoss::mod_data::get("sys", "rated"), 1);
  // The button's own report and the popup's callback each send one.
  EXPECT_EQ(g.tracked("rate_click"), clicks + 2);
  EXPECT_TRUE(tiltmoss::mgr_popup::getScene(kLevelClear));  // the popup stays; its routes go on
}

TEST(RateButton, TheTaskVariantOpensTheTaskWall) {
  RateGame g(4, {{"rate", {rate_record()}}, {"task", {task_record()}}});
  ASSERT_TRUE(hl::open_level(g.h, 2));
  ASSERT_TRUE(hl::clear_level(g.h, 2));
  ASSERT_TRUE(g.shown());
  ASSERT_TRUE(hl::tap_popup_button(g.h, kLevelClear, "btn_rate"));
  // Well past the delay of the press, with time left for the task wall to open over the level
  // clear popup.
  g.h.advance_ms(800);
  EXPECT_FALSE(g.shown());
  EXPECT_TRUE(tiltmoss::mgr_popup::getScene(tiltmoss::mod_ad_task::kListPopup));
  // Opening the task wall does not count as rating and sends nothing to the browser, which fits
  // the table above, where mode 4 shows the button whether or not the player has rated.
  EXPECT_TRUE(tiltmoss::mod_data::get("sys", "rated").is_null());
  EXPECT_TRUE(g.opened().empty());
}

TEST(RateButton, OnTheStageClearTheHomeButtonBesideItGivesWayToTheLoneOneAfterThePress) {
  RateGame g(2, {{"rate", {rate_record()}}});
  // Level 10 closes a stage, so Next on its level clear popup leads to the stage clear popup
  // instead of another level.
  ASSERT_TRUE(hl::open_level(g.h, 10));
  ASSERT_TRUE(hl::clear_level(g.h, 10));
  ASSERT_TRUE(hl::tap_popup_button(g.h, kLevelClear, "btn_next"));
  g.h.advance_ms(1200);
  ASSERT_TRUE(tiltmoss::mgr_popup::getScene(kStageClear));
  ASSERT_TRUE(g.shown(kStageClear));
  // There are two home buttons and one shows at a time: btn_home shares its place with the rate
  // button, and btn_home2 takes over once that is gone.
  EXPECT_TRUE(hl::popup_node(kStageClear, "btn_home")->isVisible());
  EXPECT_FALSE(hl::popup_node(kStageClear, "btn_home2")->isVisible());
  ASSERT_TRUE(hl::tap_popup_button(g.h, kStageClear, "btn_rate"));
  g.h.advance_ms(600);
  EXPECT_FALSE(g.shown(kStageClear));
  EXPECT_FALSE(hl::popup_node(kStageClear, "btn_home")->isVisible());
  EXPECT_TRUE(hl::popup_node(kStageClear, "btn_home2")->isVisible());
  EXPECT_EQ(tiltmoss::mod_data::get("sys", "rated"), 1);
  EXPECT_EQ(g.opened().size(), 1u);
}

}  // namespace
namespace {

// Boxes overlap only if they cross on both axes. The comparisons are strict, so touching edges do
// not count: x ranges 0 to 10 and 10 to 20 fail at 10 < 10.
bool overlap(const engine::Bounds& a, const engine::Bounds& b) {
  return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

// The rate button above the row of buttons, covering none of them, on both popups.
TEST(RateButtonScreens, StandsClearOfTheOtherButtons) {
  struct Shot {
    const char* file;
    const char* popup;
    std::vector<const char*> others;
  };
  // On the stage clear popup btn_home2 is left out, because it is hidden for as long as the rate
  // button shows.
  for (const Shot& s :
       {Shot{"rate_button_level_clear.png", kLevelClear, {"btn_map", "btn_next", "btn_restart"}},
        Shot{"rate_button_stage_clear.png", kStageClear, {"btn_home", "btn_continue"}}}) {
    SCOPED_TRACE(s.file);
    RateGame g(2, {{"rate", {rate_record()}}});
    const bool stage = std::string(s.popup) == kStageClear;
    ASSERT_TRUE(hl::open_level(g.h, stage ? 10 : 2));
    ASSERT_TRUE(hl::clear_level(g.h, stage ? 10 : 2));
    if (stage) {
      ASSERT_TRUE(hl::tap_popup_button(g.h, kLevelClear, "btn_next"));
      g.h.advance_ms(1200);
    }
    // The popup gets time to come to rest, so the bounds compared and the picture kept are those
    // of its final layout.
    g.h.advance_ms(1600);
    ASSERT_TRUE(g.shown(s.popup));
    const engine::Bounds rate = g.button(s.popup)->contentBounds();
    for (const char* id : s.others) {
      auto other = hl::popup_node(s.popup, id);
      // A button that cannot be found fails the test here, before its bounds are read.
      ASSERT_TRUE(other) << id;
      EXPECT_FALSE(overlap(rate, other->contentBounds())) << id;
    }
    ASSERT_TRUE(harness::keep_screenshot(g.h.rt(), s.file));
  }
}

// The level-clear popup's rate button stands clear of the stage picture above it on every
// game type and screen shape.
TEST(RateButtonScreens, StandsClearOfTheStagePicture) {
  for (const char* app : {"shellcove", "stonebloom", "bellpath", "rainglass"}) {
    for (const char* profile : {"android", "simulator", "tablet"}) {
      SCOPED_TRACE(testing::Message() << app << " on " << profile);
      // RateGame takes an app but no profile, so its options are reused with the profile added,
      // and the steps of its constructor are repeated below.
      harness::Options o = RateGame::options(app);
      o.profile = profile;
      harness::Harness h(o);
      hl::Recorder rec(h);
      tiltmoss::set_app_value("_tour_finish", 1);
      tiltmoss::mod_data::set("appparams", "ar_levelend_button", 2);
      tiltmoss::mod_ads::set_ads_data({{"rate", {rate_record()}}});
      ASSERT_TRUE(hl::open_level(h, 2));
      ASSERT_TRUE(hl::clear_level(h, 2));
      h.advance_ms(1600);
      auto rate = hl::popup_node(kLevelClear, "btn_rate");
      ASSERT_TRUE(rate && rate->isVisible());
      auto icons = std::dynamic_pointer_cast<engine::Group>(hl::popup_node(kLevelClear, "grp_showicon"));
      ASSERT_TRUE(icons);
      // Hidden children of the group are skipped, so the visible ones are counted: without the
      // check for exactly one, a popup with no picture would pass with nothing compared.
      int pictures = 0;
      for (const auto& picture : icons->children()) {
        if (!picture->isVisible()) continue;
        ++pictures;
        EXPECT_FALSE(overlap(rate->contentBounds(), picture->contentBounds()))
            << "rate y " << rate->contentBounds().yMin << ", picture foot " << picture->contentBounds().yMax;
      }
      EXPECT_EQ(pictures, 1);
      // App and profile are both in the name, as in rate_button_level_clear_bellpath_tablet.png,
      // so the twelve runs do not overwrite each other's picture.
      ASSERT_TRUE(harness::keep_screenshot(
          h.rt(), std::string("rate_button_level_clear_") + app + "_" + profile + ".png"));
    }
  }
}

}  // namespace
