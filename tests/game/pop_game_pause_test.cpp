// The pause popup over the real game scene, driven by taps on its buttons and by the back key:
// resume, restart and the map routes per game type, the switches and their saved values, and
// the board's state and mask across a pause.
#include "screens/pop_game_pause.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/display_image.h"
#include "engine/events.h"
#include "engine/scene.h"
#include "game/roundwork.h"
#include "support/game_scene_helpers.h"
#include "support/harness.h"
#include "support/screenshot_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

using game::screens::PopGamePause;

class PausePopup {
 public:
  explicit PausePopup(const std::string& app, const std::string& profile = "android")
      : h(options(app, profile)) {
    scene = harness::open_game_scene(h);
    if (app == "rainglass") {
      // Past the tour, on which the header's buttons wait for the tour steps.
      tiltmoss::set_app_value("_tour_finish", 1);
      tiltmoss::mgr_level::set_current_levelid(2);
      game::roundwork::load_level();
    }
    h.advance_ms(2100);  // the level's load mask is gone
  }
  static harness::Options options(const std::string& app, const std::string& profile) {
    harness::Options o;
    o.app = app;
    o.profile = profile;
    o.start_game = true;
    return o;
  }
  std::shared_ptr<PopGamePause> popup() {
    return std::dynamic_pointer_cast<PopGamePause>(tiltmoss::mgr_popup::getScene(PopGamePause::kName));
  }
  // Presses the game scene's pause button and waits for the popup's entrance.
  std::shared_ptr<PopGamePause> open() {
    h.advance_ms(600);
    auto button = scene->node("btn_game_pause");
    if (!button) return nullptr;
    harness::tap_object(h.rt(), *button);
    h.advance_ms(600);
    return popup();
  }
  // A tap on the popup's node, clear of the shared press guard.
  bool press(const std::string& id) {
    h.advance_ms(600);
    auto p = popup();
    auto n = p ? p->node(id) : nullptr;
    if (!n || !n->isVisible()) return false;
    harness::tap_object(h.rt(), *n);
    return true;
  }
  // The sound ids heard since the last call.
  std::vector<std::string> sounds() {
    std::vector<std::string> ids;
    const auto& plays = h.rt().service<engine::Audio>().plays();
    for (; seen < plays.size(); ++seen) {
      if (plays[seen].stream) continue;
      std::string f = std::filesystem::path(plays[seen].path).stem().string();
      ids.push_back(f.substr(f.find('_') + 1));
    }
    return ids;
  }
  std::string current_scene() { return h.rt().service<engine::SceneManager>().getSceneName("current"); }

  harness::Harness h;
  std::shared_ptr<game::ScnGame> scene;
  size_t seen = 0;
};

TEST(PausePopup, ResumeKeepsTheBoardAndLiftsTheMaskAtOnce) {
  for (const char* app : {"stonebloom", "bellpath", "rainglass", "shellcove"}) {
    SCOPED_TRACE(app);
    PausePopup t(app);
    ASSERT_TRUE(t.scene && t.scene->board());
    auto board = t.scene->board();
    auto p = t.open();
    ASSERT_TRUE(p);
    EXPECT_TRUE(t.scene->masked());
    EXPECT_FALSE(p->b_click_disable);
    t.sounds();
    ASSERT_TRUE(t.press("btn_resume"));
    EXPECT_EQ(t.sounds(), (std::vector<std::string>{"click"}));
    // The board is playable while the popup is still leaving.
    EXPECT_FALSE(t.scene->masked());
    EXPECT_TRUE(p->b_click_disable);
    t.h.advance_ms(700);
    EXPECT_FALSE(t.popup());
    EXPECT_EQ(t.scene->board(), board);
    EXPECT_FALSE(t.scene->loading());
    // A second pause opens a fresh popup.
    auto again = t.open();
    ASSERT_TRUE(again);
    EXPECT_NE(again, p);
  }
}

TEST(PausePopup, ScreenshotsOnAPhoneAndATablet) {
  for (const char* profile : {"android", "tablet"}) {
    SCOPED_TRACE(profile);
    PausePopup t("stonebloom", profile);
    auto p = t.open();
    ASSERT_TRUE(p);
    auto shot = harness::keep_screenshot(t.h.rt(), std::string("pop_game_pause_") + profile + ".png");
    ASSERT_TRUE(shot);
    // Every button stands inside the card, clear of the banner area below it.
    const auto card = p->node("spr_card")->contentBounds();
    for (const char* id :
         {"btn_resume", "btn_restart", "btn_map", "btnSoundOn", "btnMusicOn", "btn_howtoplay"}) {
      SCOPED_TRACE(id);
      const auto b = p->node(id)->contentBounds();
      EXPECT_GE(b.yMin, card.yMin);
      EXPECT_LE(b.yMax, card.yMax);
      EXPECT_GE(b.xMin, card.xMin);
      EXPECT_LE(b.xMax, card.xMax);
    }
    const auto window = p->node("lay_stage_bg")->contentBounds();
    EXPECT_LT(p->node("btnSoundOn")->contentBounds().yMax, window.yMin);
    EXPECT_LT(window.yMax, p->node("btn_resume")->contentBounds().yMin);
  }
}

TEST(PausePopup, StagePictureFillsTheFramedWindowUnderTheFrame) {
  for (const char* profile : {"android", "tablet"}) {
    SCOPED_TRACE(profile);
    PausePopup t("stonebloom", profile);
    auto p = t.open();
    ASSERT_TRUE(p && p->spr_showicon);
    auto shot = harness::keep_screenshot(t.h.rt(), std::string("pop_game_pause_picture_") + profile + ".png");
    ASSERT_TRUE(shot);
    // The picture covers the window whole, so no part of the background shows around it, and
    // stays inside the frame's outer edge.
    const auto pic = p->spr_showicon->contentBounds();
    const auto window = p->node("lay_stage_bg")->contentBounds();
    const auto frame = p->node("spr_frame")->contentBounds();
    EXPECT_NEAR(pic.xMin, window.xMin, 1);
    EXPECT_NEAR(pic.xMax, window.xMax, 1);
    EXPECT_NEAR(pic.yMin, window.yMin, 1);
    EXPECT_NEAR(pic.yMax, window.yMax, 1);
    EXPECT_GT(pic.xMin, frame.xMin);
    EXPECT_LT(pic.xMax, frame.xMax);
    EXPECT_GT(pic.yMin, frame.yMin);
    EXPECT_LT(pic.yMax, frame.yMax);
    // The frame is drawn over the picture's edges.
    auto frame_node = p->node("spr_frame");
    auto holder = p->node("grp_showicon");
    ASSERT_TRUE(frame_node->parent() && frame_node->parent() == holder->parent());
    const auto& siblings = frame_node->parent()->children();
    const auto at = [&](const engine::DisplayObjectPtr& o) {
      return std::find(siblings.begin(), siblings.end(), o);
    };
    EXPECT_LT(at(holder), at(frame_node));
  }
}

TEST(PausePopup, BackKeyResumesOnceAndIsIgnoredWhileThePopupLeaves) {
  PausePopup t("stonebloom");
  ASSERT_TRUE(t.open());
  int unpaused = 0;
  t.h.rt().service<engine::Events>().add_listener("roundworkEvent", [&](const engine::json& e) {
    if (e["phase"] == "pause" && e["paused"] == false) ++unpaused;
  });
  t.sounds();
  EXPECT_TRUE(t.h.back_key());
  EXPECT_TRUE(t.h.back_key());
  EXPECT_EQ(unpaused, 1);
  EXPECT_TRUE(t.sounds().empty());  // the back key plays no click
  EXPECT_FALSE(t.scene->masked());
  t.h.advance_ms(700);
  EXPECT_FALSE(t.popup());
}

TEST(PausePopup, RestartReloadsTheLevelBehindItsMask) {
  PausePopup t("shellcove");
  auto board = t.scene->board();
  ASSERT_TRUE(t.open());
  const int level = t.scene->gamelevel();
  ASSERT_TRUE(t.press("btn_restart"));
  EXPECT_NE(t.scene->board(), board);
  EXPECT_EQ(t.scene->gamelevel(), level);
  EXPECT_TRUE(t.scene->loading());
  t.h.advance_ms(2100);
  EXPECT_FALSE(t.popup());
  EXPECT_FALSE(t.scene->masked());
  EXPECT_FALSE(t.scene->loading());
}

TEST(PausePopup, SwitchesSaveAtOnceAndTheClickPlaysBeforeTheChange) {
  PausePopup t("stonebloom");
  auto p = t.open();
  ASSERT_TRUE(p);
  // Music plays while its switch is on.
  EXPECT_EQ(tiltmoss::mgr_audio::music_id(), "game");
  t.sounds();
  const auto saved_before = t.h.read_document("app.jsn");

  ASSERT_TRUE(t.press("btnSoundOn"));
  EXPECT_NE(t.h.read_document("app.jsn"), saved_before);  // written at once
  EXPECT_EQ(tiltmoss::get_app_value("Settings.Sound"), 0);
  EXPECT_EQ(t.sounds(), (std::vector<std::string>{"click"}));  // heard as sound goes off
  EXPECT_FALSE(p->node("btnSoundOn")->isVisible());
  ASSERT_TRUE(t.press("btnSoundOff"));
  EXPECT_EQ(tiltmoss::get_app_value("Settings.Sound"), 1);
  EXPECT_TRUE(t.sounds().empty());  // silent as sound comes on
  EXPECT_TRUE(p->node("btnSoundOn")->isVisible());

  ASSERT_TRUE(t.press("btnMusicOn"));
  EXPECT_EQ(tiltmoss::get_app_value("Settings.Music"), 0);
  EXPECT_EQ(tiltmoss::mgr_audio::music_channel(), -1);
  EXPECT_TRUE(p->node("btnMusicOff")->isVisible());
  ASSERT_TRUE(t.press("btnMusicOff"));
  EXPECT_EQ(tiltmoss::get_app_value("Settings.Music"), 1);
  EXPECT_EQ(tiltmoss::mgr_audio::music_id(), "game");
  EXPECT_NE(tiltmoss::mgr_audio::music_channel(), -1);

  // The switches leave the popup open and the game paused.
  EXPECT_FALSE(p->b_click_disable);
  EXPECT_TRUE(t.scene->masked());
}

TEST(PausePopup, MapLeavesForTheMapOrTheStageLevels) {
  struct Case {
    const char* app;
    const char* scene;
    engine::json params;
  };
  const Case cases[] = {
      {"stonebloom", "map.scn_map", {{"bPopup", true}, {"bNoDelay", true}, {"stage", 1}}},
      {"shellcove", "map.scn_map", {{"bPopup", true}, {"bNoDelay", true}, {"stage", 1}}},
      {"rainglass", "main.scn_stage_levels", {{"openstage", 1}, {"gamestage", 1}, {"time", 500}}},  // level 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.app);
    PausePopup t(c.app);
    ASSERT_TRUE(t.open());
    std::vector<std::string> names;
    engine::json options;
    auto& sm = t.h.rt().service<engine::SceneManager>();
    sm.gotoScene = [&](const std::string& n, const engine::json& o) {
      names.push_back(n);
      options = o;
    };
    ASSERT_TRUE(t.press("btn_map"));
    EXPECT_EQ(names, (std::vector<std::string>{c.scene}));
    EXPECT_EQ(options["params"], c.params);
    ASSERT_TRUE(t.popup());
    EXPECT_TRUE(t.popup()->b_click_disable);
    EXPECT_FALSE(t.press("btn_map") && names.size() > 1);
    t.h.advance_ms(400);
    EXPECT_FALSE(t.popup());
    EXPECT_EQ(names.size(), 1u);
  }
}

TEST(PausePopup, StagePictureIsTheClearedFormOnceTheLevelIsCleared) {
  PausePopup t("stonebloom");
  auto path = [&] {
    auto p = t.open();
    auto img = p ? std::dynamic_pointer_cast<engine::Image>(p->spr_showicon) : nullptr;
    std::string out = img ? img->path() : std::string();
    if (p) {
      t.press("btn_resume");
      t.h.advance_ms(700);
    }
    return out;
  };
  EXPECT_NE(path().find("images/map/play/stage_1.png"), std::string::npos);
  tiltmoss::mgr_level::set_level_clear(t.scene->gamelevel(), 1);
  EXPECT_NE(path().find("images/map/levelclear/stage_1.png"), std::string::npos);
}

TEST(PausePopup, BannerHeightPlacesTheButtonsAboveIt) {
  PausePopup t("stonebloom");
  auto p = t.open();
  ASSERT_TRUE(p);
  auto group = p->node("grp_btn");
  ASSERT_TRUE(group);
  const double before = group->y();
  tiltmoss::mgr_popup::dispatchEventtoAllPopup(
      {{"name", "tiltmossEvent"}, {"phase", "tad"}, {"type", "banner_show"}, {"height", 160}});
  EXPECT_DOUBLE_EQ(group->y(), before - (160 - tiltmoss::mod_utils::get_smartbanner_height()));
  // A zero height leaves the group where it is.
  tiltmoss::mgr_popup::dispatchEventtoAllPopup(
      {{"name", "tiltmossEvent"}, {"phase", "tad"}, {"type", "banner_show"}, {"height", 0}});
  EXPECT_DOUBLE_EQ(group->y(), before - (160 - tiltmoss::mod_utils::get_smartbanner_height()));
}

}  // namespace
