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
#include "engine/stage.h"
#include "game/gameengine.h"
#include "support/board_helpers.h"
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

}  // namespace
