// A tour step on a real board: the spotlight over the next word, tracing confined to it, the
// fade-in that ends the input mask, the looping hand, and a step with no hint left.
#include "game/scn_game_tour.h"

#include <gtest/gtest.h>

#include "engine/display.h"
#include "engine/stage.h"
#include "support/board_helpers.h"
#include "support/harness.h"
#include "tiltmoss/progress_sections.h"

namespace {

namespace hb = harness::board;
namespace sg = game::scn_game;

class TourStepTest : public ::testing::Test {
 protected:
  TourStepTest() {
    progress_test::add_sections();
    h.rt().service<engine::Stage>().set_content_size(640, 1136);
    view = engine::display::newGroup();
    layer = engine::display::newGroup(view);
    layer->set_x(287);
    layer->set_y(1061);
    board = game::gameengine::create(
        hb::record({"CAT", "DOG"}, "CAT,DOG", {hb::node("1,1,1,1,2", {hb::node("2,1,1,1,1")})}));
    layer->insert(board);
    board->init(layer->x(), layer->y());
  }
  harness::Harness h;
  engine::GroupPtr view, layer;
  std::shared_ptr<game::gameengine> board;
  const std::string hand = "images/hand.png";
};

TEST_F(TourStepTest, SpotlightsTheNextWordAndConfinesTracingToIt) {
  ASSERT_TRUE(hb::settle(h, *board));
  bool faded_in = false;
  auto step = sg::show_tour_step(view, layer, *board, hand, [&] { faded_in = true; });
  ASSERT_TRUE(step);
  EXPECT_EQ(view->indexOf(step->frame.get()), view->numChildren() - 2);  // frame, then the hand on top
  EXPECT_EQ(view->indexOf(step->hand.get()), view->numChildren() - 1);
  ASSERT_TRUE(board->focusRect);
  EXPECT_DOUBLE_EQ(step->frame->alpha(), 0.01);

  // The hole covers the word's column: CAT is column 1, rows 1 to 3.
  for (int row = 1; row <= 3; ++row) {
    engine::Point p = hb::cell_point(*board, {1, row});
    EXPECT_GT(p.x, board->focusRect->left);
    EXPECT_LT(p.x, board->focusRect->right);
    EXPECT_GT(p.y, board->focusRect->top);
    EXPECT_LT(p.y, board->focusRect->bottom);
  }
  engine::Point other = hb::cell_point(*board, {2, 1});
  EXPECT_GT(other.x, board->focusRect->right);

  h.advance_ms(150);
  EXPECT_TRUE(faded_in);
  EXPECT_NEAR(step->frame->alpha(), 0.51, 1e-9);

  // Tracing the other word does nothing; the spotlit word clears.
  hb::trace(*board, {{2, 1}, {2, 3}});
  h.frames(2);
  EXPECT_TRUE(board->clearedWords.empty());
  hb::trace(*board, {{1, 1}, {1, 3}});
  h.frames(2);
  ASSERT_EQ(board->clearedWords.size(), 1u);
  EXPECT_EQ(board->clearedWords[0], "CAT");

  // The hand keeps moving between the ends of the word.
  const double y0 = step->hand->y();
  h.advance_ms(1000);
  EXPECT_NE(step->hand->y(), y0);

  sg::hide_tour_step(*step, board.get());
  EXPECT_FALSE(board->focusRect);
  EXPECT_FALSE(step->frame);
  EXPECT_EQ(view->numChildren(), 1);  // the layer alone
}

TEST_F(TourStepTest, NoHintLeftDrawsNothing) {
  ASSERT_TRUE(hb::settle(h, *board));
  board->clearedWords.push_back("DOG");  // off the answer tree: no hint blocks
  bool faded_in = false;
  EXPECT_FALSE(sg::show_tour_step(view, layer, *board, hand, [&] { faded_in = true; }));
  EXPECT_EQ(view->numChildren(), 1);
  EXPECT_FALSE(board->focusRect);
  h.advance_ms(200);
  EXPECT_FALSE(faded_in);
}

TEST_F(TourStepTest, EndingAStepAfterTheBoardWentAwayOnlyRemovesItsPictures) {
  ASSERT_TRUE(hb::settle(h, *board));
  auto step = sg::show_tour_step(view, layer, *board, hand, nullptr);
  ASSERT_TRUE(step);
  board->uninit();
  board->removeSelf();
  sg::hide_tour_step(*step, nullptr);
  h.advance_ms(3000);
  EXPECT_EQ(view->numChildren(), 1);
}

}  // namespace
