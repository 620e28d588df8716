// The screen utilities on the harness: header slides and their images, the node above the
// banner area, key-sized sheets and their cache, the 640-wide image pick.
#include "game/mod_game_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/display.h"
#include "engine/display_shapes.h"
#include "engine/png_fixture.h"
#include "engine/stage.h"
#include "game/roundwork.h"
#include "support/harness.h"
#include "tiltmoss/core/syscfg.h"
#include "tiltmoss/ui/mgr_res.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

namespace gu = game::mod_game_utils;

class GameUtils : public ::testing::Test {
 protected:
  GameUtils() : h(opts()) {
    // At 640 x 1136 the header, 640 x 80 with its centre at (320, 40), fills the top of the
    // screen. The slides take their distance from tui_content_height, set by hand here as no
    // layout supplies it.
    h.rt().service<engine::Stage>().set_content_size(640, 1136);
    header = engine::display::newRect(nullptr, 320, 40, 640, 80);
    header->fields["tui_content_height"] = 80;
  }
  harness::Options opts() {
    // Runs while h is being built, so the pictures are in place before the harness gets its
    // resource folder. It writes through res, which therefore has to be declared before h.
    std::filesystem::create_directories(res.path() + "/res/images");
    put("keys.png", 680, 204);
    put("key_1.png", 68, 68);
    harness::Options o;
    o.resource_dir = res.path();
    return o;
  }
  void put(const std::string& name, int w, int hgt) {
    // The stream is a temporary: the file is flushed and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(res.path() + "/res/images/" + name, std::ios::binary)
        << fixture::make_png(w, hgt, [](int, int) { return 0xFFFFFFFFu; });
  }
  int stage_children() { return engine::display::getCurrentStage().root()->numChildren(); }

  harness::TempDir res;
  harness::Harness h;
  engine::RectPtr header;
};

TEST_F(GameUtils, HeaderOutSlidesItsImageUpAndRemovesItBeforeCallingBack) {
  const int before = stage_children();
  int called = 0;
  gu::hide_scene_banner({.obj = header, .time = 500, .callback = [&] { ++called; }});
  EXPECT_FALSE(header->isVisible());
  EXPECT_EQ(header->alpha(), 0);
  ASSERT_EQ(stage_children(), before + 1);
  // Children count from 0, so the old count is the index of the image just added.
  auto image = engine::display::getCurrentStage().root()->child(before);
  h.advance_ms(400);
  EXPECT_EQ(called, 0);
  // A steady slide from 40 to -120 would be at -88 after 400 of the 500 ms, so the image has to
  // move faster at first.
  EXPECT_LT(image->y(), -100);
  h.advance_ms(100);
  EXPECT_DOUBLE_EQ(image->y(), -120);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(stage_children(), before);
}

TEST_F(GameUtils, OverlappingHeaderSlidesEachRemoveTheirOwnImage) {
  const int before = stage_children();
  gu::hide_scene_banner(header);
  h.advance_ms(200);
  // The second slide starts 200 ms into the first. If both kept their image in one shared place,
  // the first image would be left on the stage and the count would be one too high.
  gu::hide_scene_banner(header);
  h.advance_ms(1000);
  EXPECT_EQ(stage_children(), before);
}

TEST_F(GameUtils, HeaderInSlidesAHiddenHeaderAndOnlyResetsAVisibleOne) {
  int called = 0;
  header->set_y(33);
  header->set_alpha(0.5);
  // A visible header does not slide: y, alpha and the callback are all done within the call, with
  // no time advanced. Once hidden, it starts one height up, at -80, and needs time to reach 0.
  gu::show_scene_banner({.obj = header, .callback = [&] { ++called; }});
  EXPECT_EQ(header->y(), 0);
  EXPECT_EQ(header->alpha(), 1);
  EXPECT_EQ(called, 1);

  gu::hide_scene_banner_on_create(header);
  gu::show_scene_banner({.obj = header, .callback = [&] { ++called; }});
  EXPECT_TRUE(header->isVisible());
  EXPECT_DOUBLE_EQ(header->y(), -80);
  h.advance_ms(600);
  EXPECT_DOUBLE_EQ(header->y(), 0);
  EXPECT_EQ(called, 2);
}

TEST_F(GameUtils, CallbacksRunWithoutAHeaderAndFailuresAreContained) {
  int called = 0;
  // With no header there is nothing to wait for, and the callback runs within the call, so a
  // caller that continues from it is not left hanging.
  gu::hide_scene_banner({.obj = nullptr, .callback = [&] { ++called; }});
  gu::show_scene_banner({.obj = nullptr, .callback = [&] { ++called; }});
  EXPECT_EQ(called, 2);
  // The exception is raised while advance_ms runs the end of the slide; if it got out, it would
  // fail this test.
  gu::hide_scene_banner({.obj = header, .time = 100, .callback = [] { throw std::runtime_error("boom"); }});
  h.advance_ms(200);
}

TEST_F(GameUtils, NodeSitsJustAboveTheBannerArea) {
  auto node = engine::display::newRect(nullptr, 0, 0, 600, 50);
  node->fields["tui_content_height"] = 90;
  // The node's y becomes 1136 - (100 + 10) - 90 = 936. The 90 is its tui_content_height, not the
  // 50 it draws, and the gap of 10 may be left out of the call.
  gu::set_smartbanner_height(node, 100, 10);
  EXPECT_DOUBLE_EQ(node->y(), 1136 - 110 - 90);
  gu::set_smartbanner_height(nullptr, 100);
}

TEST_F(GameUtils, SheetOfKeySizedFramesIsCutOnceAndCached) {
  auto sheet = gu::load_imgesheet("images/keys.png", "images/key_1.png");
  ASSERT_TRUE(sheet);
  // The key picture of 68 x 68 sets the frame size: 680 / 68 = 10 columns by 204 / 68 = 3 rows.
  EXPECT_EQ(sheet->count, 30);
  EXPECT_EQ(sheet->width, 680);
  EXPECT_EQ(sheet->sheet->frame_count(), 30);
  // The key picture named here does not exist, so this call can only succeed from the cache, which
  // goes by the sheet's name. A failed load, as of missing.png below, leaves no entry there.
  auto again = gu::load_imgesheet("images/keys.png", "images/no_such_key.png");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->sheet, sheet->sheet);
  EXPECT_FALSE(gu::load_imgesheet("images/missing.png", "images/key_1.png"));
  EXPECT_EQ(tiltmoss::mgr_res::storedResource().count("images/missing.png"), 0u);
}

TEST_F(GameUtils, ThePickOfTwoImagesFollowsTheContentWidth) {
  auto a = engine::display::newRect(nullptr, 0, 0, 10, 10);
  auto b = engine::display::newRect(nullptr, 0, 0, 10, 10);
  gu::set_smarty_640_768(a, b);
  EXPECT_TRUE(a->isVisible());
  EXPECT_FALSE(b->isVisible());
  h.rt().service<engine::Stage>().set_content_size(768, 1024);
  gu::set_smarty_640_768(a, b);
  EXPECT_FALSE(a->isVisible());
  EXPECT_TRUE(b->isVisible());
  gu::set_smarty_640_768(a, nullptr);
  EXPECT_TRUE(b->isVisible());
}

TEST_F(GameUtils, AHeaderFromALayoutSlidesByItsLaidOutHeight) {
  // Its box is 80 high, what it shows only 60.
  auto laid_out = engine::display::newRect(nullptr, 320, 30, 640, 60);
  // The end at -120 is one and a half times the laid-out 80; from the 60 on show it would be -90.
  tiltmoss::mgr_tui::attach_node(laid_out, "group").tui_content_height = 80;
  const int before = stage_children();
  gu::hide_scene_banner(laid_out);
  auto image = engine::display::getCurrentStage().root()->child(before);
  h.advance_ms(600);
  EXPECT_DOUBLE_EQ(image->y(), -120);
}

TEST_F(GameUtils, ListenersModulesAndTheMapScrollViewName) {
  auto pad = engine::display::newRect(nullptr, 0, 0, 10, 10);
  pad->add_touch_listener([](const engine::TouchEvent&) { return true; });
  pad->add_tap_listener([](const engine::TapEvent&) { return true; });
  gu::removeAllListeners(pad);
  EXPECT_FALSE(pad->has_touch_listeners());
  EXPECT_FALSE(pad->has_tap_listeners());
  gu::removeAllListeners(nullptr);

  EXPECT_FALSE(gu::load_custom_game_module());  // no game ships one
  int loads = 0;
  // Registered under another path as a decoy: had it run, loads would be 100 higher. The second
  // load below returns true without running the loader again, so the count stays at 1.
  gu::register_game_module("elsewhere.mod_game_custom", [&] { loads += 100; });
  gu::register_game_module(game::roundwork::game_path() + ".mod_game_custom", [&] { ++loads; });
  EXPECT_TRUE(gu::load_custom_game_module());
  EXPECT_TRUE(gu::load_custom_game_module());
  EXPECT_EQ(loads, 1);

  gu::load_custom_map_module();
  EXPECT_EQ(tiltmoss::mgr_tui::alt_scroll_widget(),
            tiltmoss::syscfg::graphic2() ? "widget_scrollview_map_g2" : "widget_scrollview_map");
}

TEST_F(GameUtils, TheHeaderIsLaidOutForABannerHeight) {
  std::filesystem::create_directories(res.path() + "/res/ccb");
  // The items start at different heights, so their common middle at 100 / 2 = 50 has to come from
  // set_smarty_banner. btn_back lies left of the screen's middle and goes to the left edge;
  // btn_next and btn_hint lie right of it and go to the right edge.
  std::ofstream(res.path() + "/res/ccb/header.tui") << R"({"ver": 3, "type": "group", "id": "root",
    "boxsize": [640, 1136, 0], "pos": [0, 0, 1], "anchor": [0, 1], "children": [
    {"type": "group", "id": "grp_banner", "boxsize": [640, 120, 0], "pos": [0, 0, 1], "anchor": [0, 1], "children": [
      {"type": "rect", "id": "spr_banner", "color": [1, 1, 1], "boxsize": [640, 90, 0], "pos": [320, 10, 1]},
      {"type": "rect", "id": "lbl_title", "color": [1, 1, 1], "boxsize": [200, 40, 0], "pos": [320, 80, 1]},
      {"type": "rect", "id": "btn_back", "color": [1, 1, 1], "boxsize": [60, 60, 0], "pos": [60, 70, 1]},
      {"type": "rect", "id": "btn_next", "color": [1, 1, 1], "boxsize": [60, 60, 0], "pos": [560, 20, 1]},
      {"type": "group", "id": "btn_hint", "boxsize": [100, 60, 0], "pos": [400, 30, 1], "anchor": [0, 1], "children": [
        {"type": "rect", "id": "bg", "color": [1, 1, 1], "boxsize": [100, 60, 0], "pos": [0, 0, 1], "anchor": [0, 1]},
        {"type": "rect", "id": "lbl_count", "color": [1, 1, 1], "boxsize": [30, 20, 0], "pos": [0, 0, 1]}]},
      {"type": "group", "id": "grp_morecorner", "boxsize": [80, 80, 0], "pos": [500, 40, 1], "anchor": [0, 1],
       "children": [
        {"type": "rect", "id": "grp_morecorner_test1", "color": [1, 1, 1], "boxsize": [80, 80, 0], "pos": [0, 80, 1]},
        {"type": "rect", "id": "grp_morecorner_icon", "color": [1, 1, 1], "boxsize": [80, 80, 0], "pos": [0, 80, 1]}]}
    ]}]})";
  auto opts = std::make_shared<tiltmoss::mgr_tui::LoadOptions>();
  opts->root_no_pos = true;
  auto root = tiltmoss::mgr_tui::loadtui("ccb/header.tui", nullptr, opts);
  ASSERT_TRUE(root);
  engine::display::getCurrentStage().root()->insert(root);
  gu::set_smarty_banner(root, 100);
  auto bounds = [&](const char* id) { return tiltmoss::mgr_tui::tui_all(root, id)->contentBounds(); };
  auto mid_y = [&](const char* id) { return (bounds(id).yMin + bounds(id).yMax) / 2; };
  for (const char* id : {"spr_banner", "lbl_title", "btn_back", "btn_next", "btn_hint"})
    EXPECT_NEAR(mid_y(id), 50, 1e-9) << id;
  EXPECT_NEAR(bounds("btn_back").xMin, 5, 1e-9);
  EXPECT_NEAR(bounds("btn_next").xMax, 635, 1e-9);
  EXPECT_NEAR(bounds("btn_hint").xMax, 635, 1e-9);  // right of the middle: 5 px from the right edge
  EXPECT_NEAR(bounds("grp_morecorner").xMax, 640, 1e-9);
  EXPECT_NEAR(bounds("grp_morecorner").yMin, 0, 1e-9);
  // The hint button's count: 18 px right of centre, centred vertically, by the file's sizes.
  engine::Bounds hint = bounds("bg"), count = bounds("lbl_count");
  // That is 50 - 15 + 18 = 53 from the button's left side; the line below gives 30 - 10 = 20 from
  // its top.
  EXPECT_NEAR(count.xMin - hint.xMin, 100 / 2 - 30 / 2 + 18, 1e-9);
  EXPECT_NEAR(count.yMin - hint.yMin, 60 / 2 - 20 / 2, 1e-9);
  EXPECT_FALSE(tiltmoss::mgr_tui::tui_all(root, "grp_morecorner_test1")->isVisible());
  EXPECT_TRUE(tiltmoss::mgr_tui::tui_all(root, "grp_morecorner_icon")->isVisible());
  gu::set_smarty_banner(nullptr, 100);  // nothing to lay out
}

TEST_F(GameUtils, FooterImagesSitOnTheBottomEdgeAndTheContentWidthPicksOne) {
  auto foot = engine::display::newRect(nullptr, 384, 500, 768, 80);
  auto foot_640 = engine::display::newRect(nullptr, 320, 200, 640, 90);
  gu::set_smarty_footbanner(foot, foot_640);
  // Bottom edges are compared because the heights differ, 80 and 90. Both images are placed, the
  // hidden one too, and the second call puts foot on the new edge at 1024.
  EXPECT_NEAR(foot->contentBounds().yMax, 1136, 1e-9);
  EXPECT_NEAR(foot_640->contentBounds().yMax, 1136, 1e-9);
  EXPECT_TRUE(foot_640->isVisible());
  EXPECT_FALSE(foot->isVisible());
  h.rt().service<engine::Stage>().set_content_size(768, 1024);
  gu::set_smarty_footbanner(foot, foot_640);
  EXPECT_NEAR(foot->contentBounds().yMax, 1024, 1e-9);
  EXPECT_FALSE(foot_640->isVisible());
  EXPECT_TRUE(foot->isVisible());
}

}  // namespace
