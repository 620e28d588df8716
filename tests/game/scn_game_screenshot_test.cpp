// The game screen's art on a phone-shaped screen mid-level: background, header with its
// buttons, the word bar behind a traced word and the board with a held run, drawn by the
// software renderer and kept as build/dev/artefacts/game_screen.png.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <iostream>

#include "engine/backend.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "game/gameengine.h"
#include "support/board_helpers.h"
#include "support/game_scene_helpers.h"
#include "support/harness.h"
#include "support/screenshot_helpers.h"
#include "tiltmoss/progress_sections.h"
#include "tiltmoss/ui/mgr_res.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

namespace hb = harness::board;

TEST(GameScreenArt, MidLevelScreenshotShowsTheHeldRunOnTheBoard) {
  harness::Harness h;
  progress_test::add_sections();
  h.rt().service<engine::Stage>().set_content_size(640, 1136);
  auto image = [&](const std::string& name) {
    return h.rt()
        .files()
        .path_for(tiltmoss::mgr_res::getFileName(name), engine::Folder::Resource)
        .value_or("");
  };
  auto root = tiltmoss::mgr_tui::loadtui("ccb/scn_game.tui");
  ASSERT_TRUE(root);
  engine::display::getCurrentStage().root()->insert(std::static_pointer_cast<engine::Group>(root));
  tiltmoss::mgr_tui::set_child_text(root, "lblTitle", "Level 3");
  tiltmoss::mgr_tui::set_child_text(root, "lblHint", "CAT");
  // The word bar behind a three-letter word: caps touching a body 75 px wide.
  auto bar = std::static_pointer_cast<engine::Group>(tiltmoss::mgr_tui::tui_all(root, "layerHint"));
  auto body = engine::display::newImage(bar, image("images/green0.png"), 0, 0);
  body->set_xScale(75);
  engine::display::newImage(bar, image("images/green_left.png"), -37.5 - 12, 0);
  engine::display::newImage(bar, image("images/green_right.png"), 37.5 + 12, 0);
  tiltmoss::mgr_tui::tui_all(root, "lblHint")->toFront();

  auto layer = std::static_pointer_cast<engine::Group>(tiltmoss::mgr_tui::tui_all(root, "layer_game"));
  layer->set_y(layer->y() + 25);
  auto board = game::gameengine::create(
      hb::record({"TACS", "OGDU", "NUSE", "EEBL", "LWOT", "RAIN", "PEAK", "MOSS"}, "CAT,DOG,SUN,BEE,OWL"));
  ASSERT_TRUE(board);
  layer->insert(board);
  board->init(layer->x(), layer->y());
  ASSERT_TRUE(hb::settle(h, *board));
  hb::trace(*board, {{1, 1}, {1, 3}}, false);
  h.frames(2);
  ASSERT_EQ(board->selected.size(), 3u);

  auto bmp = harness::keep_screenshot(h.rt(), "game_screen.png");
  ASSERT_TRUE(bmp);
  auto px = [&](double x, double y) { return harness::pixel_at(*bmp, x, y, 640, 1136); };
  auto near = [](const harness::Rgb& c, int r, int g, int b) {
    return harness::near_colour(c, {r, g, b}, 12);
  };
  // A held key shows the selected face, a key outside the run the plain face; a corner of
  // the face, away from the letter.
  engine::Point held = hb::cell_point(*board, {1, 2}), plain = hb::cell_point(*board, {2, 2});
  EXPECT_TRUE(near(px(held.x - 22, held.y - 22), 0xFF, 0xD1, 0x66));
  EXPECT_TRUE(near(px(plain.x - 22, plain.y - 22), 0xFF, 0xF8, 0xEC));
  EXPECT_TRUE(near(px(320 - 30, 168 - 18), 0x2A, 0x9D, 0x8F));  // the green bar
}

// The scene's background, the stage picture of the map game types or the layout's wash of the
// others, covers the whole screen on every shape: centred, grown evenly where the screen is wider
// or taller than the 640 x 1136 art (a tablet's 768 x 1024, the Amazon tablet's 710 x 1136), and
// at its own size on a phone. The header's bar spans the screen as well.
TEST(GameScreenArt, TheBackgroundAndTheHeaderCoverTheScreenOnEveryShape) {
  struct Case {
    const char* app;
    const char* profile;
    double scale;
  };
  for (const Case& c : {Case{"stonebloom", "android", 1}, Case{"stonebloom", "tablet", 1.2},
                        Case{"bellpath", "amazon", 710.0 / 640}, Case{"rainglass", "tablet", 1.2},
                        Case{"shellcove", "ios", 1}}) {
    SCOPED_TRACE(std::string(c.app) + " " + c.profile);
    harness::Options o;
    o.app = c.app;
    o.profile = c.profile;
    o.start_game = true;
    harness::Harness h(o);
    auto scene = harness::open_game_scene(h);
    ASSERT_TRUE(scene);
    h.advance_ms(2100);
    const double w = engine::display::contentWidth(), hgt = engine::display::contentHeight();
    const bool stage_picture = std::string(c.app) == "stonebloom" || std::string(c.app) == "bellpath";
    engine::DisplayObjectPtr picture = stage_picture ? scene->stage_background() : scene->node("bg");
    ASSERT_TRUE(picture);
    EXPECT_DOUBLE_EQ(picture->xScale(), c.scale);
    EXPECT_DOUBLE_EQ(picture->yScale(), c.scale);
    const engine::Bounds b = picture->contentBounds();
    EXPECT_LE(b.xMin, 0);
    EXPECT_GE(b.xMax, w);
    EXPECT_LE(b.yMin, 0);
    EXPECT_GE(b.yMax, hgt);
    EXPECT_NEAR((b.xMin + b.xMax) / 2, w / 2, 1e-9);
    const engine::Bounds header = scene->node("spr_header")->contentBounds();
    EXPECT_DOUBLE_EQ(header.xMin, 0);
    EXPECT_DOUBLE_EQ(header.xMax, w);
    if (std::string(c.profile) == "tablet")
      harness::keep_screenshot(h.rt(), std::string("game_screen_") + c.app + "_tablet.png");
  }
}

}  // namespace
