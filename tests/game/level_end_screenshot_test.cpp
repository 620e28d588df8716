// The level-end popups as drawn over the game scene, on a phone (640 x 1136) and a tablet
// (768 x 1024) screen, kept as build/<dir>/artefacts/level_end_<popup>_<app>_<profile>.png; each
// picture is checked for the popup's card and title ribbon where the layout puts them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/display.h"
#include "game/roundwork.h"
#include "support/harness.h"
#include "support/level_end_helpers.h"
#include "support/screenshot_helpers.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

namespace hl = harness::level_end;

// The strings go unchanged into the harness options, the picture's file name and the test's name.
// The level is in neither name, so two entries with the same app and profile would collide.
struct Shot {
  const char* app;
  const char* profile;
  int level;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Shot. It
// makes a failing case print as "stonebloom android 5" instead of raw bytes.
void PrintTo(const Shot& s, std::ostream* os) {
  *os << s.app << " " << s.profile << " " << s.level;
}

class LevelClearShot : public testing::TestWithParam<Shot> {};

TEST_P(LevelClearShot, CardTitleStarsAndButtonsShowOverTheGame) {
  const Shot& s = GetParam();
  harness::Options o;
  o.app = s.app;
  o.profile = s.profile;
  o.start_game = true;
  harness::Harness h(o);
  // Marks the first-run tour as done before the level opens; while it is unset, a type such as
  // rainglass gets the game scene as its first scene.
  tiltmoss::set_app_value("_tour_finish", 1);
  hl::Recorder rec(h);
  ASSERT_TRUE(hl::open_level(h, s.level));
  ASSERT_TRUE(hl::clear_level(h, s.level));
  h.advance_ms(1600);  // titles, stars and the stage picture have grown in
  for (const char* id : {"lbl_title", "btn_next", "btn_map", "btn_restart", "grp_star_item1"}) {
    auto node = hl::popup_node("pop_game_level_clear", id);
    // Fatal, because the node is dereferenced on the next line.
    ASSERT_TRUE(node) << id;
    const engine::Bounds b = node->contentBounds();
    // Every part is on screen, inside the card's margins.
    EXPECT_GE(b.xMin, 20) << id;
    // The far limits follow the content size: a 640 x 1136 area allows x from 20 to 620 and y from
    // 60 to 1076, a 768 x 1024 one x up to 748 and y up to 964.
    EXPECT_LE(b.xMax, engine::display::contentWidth() - 20) << id;
    EXPECT_GE(b.yMin, 60) << id;
    EXPECT_LE(b.yMax, engine::display::contentHeight() - 60) << id;
  }
  const std::string name = std::string("level_end_level_clear_") + s.app + "_" + s.profile + ".png";
  auto bmp = harness::keep_screenshot(h.rt(), name);
  ASSERT_TRUE(bmp);
  const double w = engine::display::contentWidth(), ht = engine::display::contentHeight();
  // The card's face at its left margin, the ribbon's accent in the middle of the title band.
  EXPECT_TRUE(harness::near_colour(harness::pixel_at(*bmp, 50, ht / 2, w, ht), {0xFF, 0xF8, 0xEC}, 12));
  // This x is counted from the centre, 120 on a width of 640 and 184 on 768, while the card's
  // point above stays 50 from the left edge.
  EXPECT_TRUE(harness::near_colour(harness::pixel_at(*bmp, w / 2 - 200, 110, w, ht), {0x11, 0x8A, 0xB2}, 12));
}

INSTANTIATE_TEST_SUITE_P(Apps, LevelClearShot,
                         testing::Values(Shot{"stonebloom", "android", 5}, Shot{"shellcove", "android", 12},
                                         Shot{"rainglass", "android", 5}, Shot{"bellpath", "tablet", 5},
                                         Shot{"rainglass", "tablet", 5}),
                         [](const testing::TestParamInfo<Shot>& info) {
                           // Test names must be unique and hold just letters, digits and
                           // underscores. The profile is needed because rainglass runs on both:
                           // rainglass_android and rainglass_tablet.
                           return std::string(info.param.app) + "_" + info.param.profile;
                         });

// The popups after the level clear, each opened the way the game opens it.
struct PopupShot {
  // Full scene name of the popup. It must begin with the nine characters "pop_game_", which the
  // test name cuts off.
  const char* popup;
  const char* app;
  const char* profile;
  int level;
  // A value other than "failed" and "next" is handled as "map".
  const char* opened_by;  // "next", "map" or "failed"
  // Set in the rows for the popups that end the whole game, so that clearing this row's level
  // comes on top of the rest.
  bool others_cleared;
  std::vector<const char*> parts;  // ids that must show inside the card
};

void PrintTo(const PopupShot& s, std::ostream* os) {
  *os << s.popup << " " << s.app << " " << s.profile;
}

class AfterClearShot : public testing::TestWithParam<PopupShot> {};

TEST_P(AfterClearShot, EachPopupShowsWholeInsideItsCard) {
  const PopupShot& s = GetParam();
  harness::Options o;
  o.app = s.app;
  o.profile = s.profile;
  o.start_game = true;
  harness::Harness h(o);
  tiltmoss::set_app_value("_tour_finish", 1);
  // Has to come before the level is opened and cleared, since that clear decides which popup
  // follows.
  if (s.others_cleared) hl::clear_all_but(s.level);
  hl::Recorder rec(h);
  ASSERT_TRUE(hl::open_level(h, s.level));
  // A std::string, so that the comparisons below look at the text and not at pointers.
  const std::string by = s.opened_by;
  if (by == "failed") {
    // A failed level has no level-clear popup to tap through, so this branch goes straight to the
    // game's own call; the other one clears the level and leaves by a button.
    game::roundwork::level_failed();
  } else {
    ASSERT_TRUE(hl::clear_level(h, s.level));
    ASSERT_TRUE(hl::tap_popup_button(h, "pop_game_level_clear", by == "next" ? "btn_next" : "btn_map"));
  }
  h.advance_ms(2500);
  // Stops here if the wrong popup or none came up, before any part is looked for in it.
  ASSERT_TRUE(tiltmoss::mgr_popup::getScene(s.popup));
  for (const char* id : s.parts) {
    auto node = hl::popup_node(s.popup, id);
    ASSERT_TRUE(node) << id;
    EXPECT_TRUE(node->isVisible()) << id;
    const engine::Bounds b = node->contentBounds();
    EXPECT_GE(b.xMin, 20) << id;
    EXPECT_LE(b.xMax, engine::display::contentWidth() - 20) << id;
    EXPECT_GE(b.yMin, 60) << id;
    EXPECT_LE(b.yMax, engine::display::contentHeight() - 60) << id;
  }
  // The popup keeps its prefix here, as in level_end_pop_game_stage_clear_shellcove_android.png.
  const std::string name = std::string("level_end_") + s.popup + "_" + s.app + "_" + s.profile + ".png";
  ASSERT_TRUE(harness::keep_screenshot(h.rt(), name));
}

// Both stage clear rows finish level 10, but the rainglass row does not ask for btn_continue.
INSTANTIATE_TEST_SUITE_P(
    Popups, AfterClearShot,
    testing::Values(
        PopupShot{"pop_game_stage_clear",
                  "shellcove",
                  "android",
                  10,
                  "next",
                  false,
                  {"lbl_title", "lbl_subtitle", "spr_hint", "lbl_plus_title", "btn_home2", "btn_continue"}},
        PopupShot{"pop_game_stage_clear",
                  "rainglass",
                  "tablet",
                  10,
                  "next",
                  false,
                  {"lbl_title", "lbl_subtitle", "spr_hint", "lbl_plus_title", "btn_home2"}},
        PopupShot{
            "pop_game_all_clear", "stonebloom", "android", 57, "next", true, {"lbl_title", "btn_close"}},
        PopupShot{"pop_game_all_clear", "bellpath", "tablet", 57, "map", true, {"lbl_title", "btn_close"}},
        PopupShot{
            "pop_game_congratulations", "shellcove", "android", 57, "map", true, {"lbl_title", "btn_close"}},
        PopupShot{"pop_game_level_failed",
                  "stonebloom",
                  "android",
                  14,
                  "failed",
                  false,
                  {"lbl_title", "lbl_subtitle", "btn_restart", "btn_map"}}),
    [](const testing::TestParamInfo<PopupShot>& info) {
      // Drops "pop_game_", so pop_game_stage_clear on shellcove becomes
      // stage_clear_shellcove_android. A name shorter than nine characters would make substr
      // throw.
      return std::string(info.param.popup).substr(9) + "_" + info.param.app + "_" + info.param.profile;
    });

}  // namespace
