/*
 * Checks a table of stacked rows: how they are rendered and indexed, and how touches on them
 * become row events or scrolling. SetUp fills the table with ten rows of 130, three of which fit
 * in its window, and its handlers record what was rendered and touched. Tests aim at a row by
 * screen position: the table's top at 100, plus the heights of the rows above, plus any scrolling.
 */
#include "engine/widget_tableview.h"

#include <gtest/gtest.h>

#include "engine/display.h"
#include "engine/touch.h"
#include "support/harness.h"

namespace {

using namespace engine;

struct TableFixture : ::testing::Test {
  harness::Harness h;
  // Taps are left out of this list and counted in taps, so a plain tap leaves just "press" and
  // "release" here.
  std::vector<std::pair<std::string, int>> touches;  // phase, row index
  std::vector<int> rendered;
  int taps = 0;
  widget::TableViewPtr table;
  // Lets a test act from inside the row handler; it starts empty, so the handler tests it before
  // calling.
  std::function<void(const widget::RowTouchEvent&)> also;

  void SetUp() override {
    widget::TableViewOptions o;
    o.left = 0;
    o.top = 100;
    o.width = 400;
    o.height = 390;  // three rows of 130
    o.noLines = true;
    o.onRowRender = [this](const widget::RowRenderEvent& e) {
      rendered.push_back(e.row->index());
      EXPECT_DOUBLE_EQ(e.row->rowWidth(), 400);
    };
    o.onRowTouch = [this](const widget::RowTouchEvent& e) {
      if (e.phase != "tap") touches.emplace_back(e.phase, e.row->index());
      if (e.phase == "tap") ++taps;
      if (also) also(e);
      return true;
    };
    table = widget::TableView::create(o);
    display::getCurrentStage().root()->insert(table);
    // The parameter n counts from 0 while row indexes count from 1, so row 3 carries n = 2.
    for (int i = 0; i < 10; ++i) table->insertRow({130, {0.9, 0.9, 0.9, 1}, json{{"n", i}}});
  }
  Touch& touch() { return h.rt().service<Touch>(); }
  void tap(double x, double y) {
    touch().inject("began", x, y);
    h.frames(1);
    touch().inject("ended", x, y);
    h.frames(1);
  }
};

TEST_F(TableFixture, RowsAreRenderedInOrderAndStackedByHeight) {
  // No frame runs after the inserts, so rows are rendered as they go in, including those below the
  // window.
  EXPECT_EQ(rendered, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(table->getNumRows(), 10);
  EXPECT_EQ(table->getRowAtIndex(3)->params()["n"], 2);
  EXPECT_EQ(table->getRowAtIndex(0), nullptr);
  EXPECT_EQ(table->getRowAtIndex(11), nullptr);
  EXPECT_DOUBLE_EQ(table->scrollView()->scrollHeight(), 1300);
  // The second row's top-left corner lies 130 below the table's top.
  auto p = table->getRowAtIndex(2)->localToContent(0, 0);
  EXPECT_DOUBLE_EQ(p.x, 0);
  EXPECT_DOUBLE_EQ(p.y, 230);
}

TEST_F(TableFixture, PressThenReleaseOnTheRowUnder) {
  tap(200, 100 + 130 + 60);  // second row
  EXPECT_EQ(touches[0], (std::pair<std::string, int>{"press", 2}));
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[1], (std::pair<std::string, int>{"release", 2}));
  EXPECT_EQ(taps, 1);
}

TEST_F(TableFixture, ADragScrollsTheListAndCancelsTheRow) {
  touch().inject("began", 200, 400);  // third row
  for (int i = 1; i <= 5; ++i) {
    h.frames(1);
    touch().inject("moved", 200, 400 - 40 * i);
  }
  touch().inject("ended", 200, 200);
  h.frames(60);
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].first, "press");
  EXPECT_EQ(touches[1].first, "cancelled");
  EXPECT_LT(table->scrollView()->getContentPosition().y, -100);
  // After scrolling, the same screen point falls on a later row.
  touches.clear();
  tap(200, 150);
  ASSERT_FALSE(touches.empty());
  // Unscrolled, y 150 is 50 into the first row. With the content more than 100 higher it is over
  // 150 into the list, past the first row's 130.
  EXPECT_GT(touches[0].second, 1);
}

TEST_F(TableFixture, LiftingOutsideTheRowIsNoRelease) {
  touch().inject("began", 200, 150);
  touch().inject("moved", 200, 155);
  touch().inject("ended", 200, 155 + 0);  // still on the row: a release
  touch().inject("began", 200, 150);
  touch().inject("ended", 600, 150);  // lifted off to the side without a move event
  ASSERT_EQ(touches.size(), 4u);
  EXPECT_EQ(touches[1].first, "release");
  EXPECT_EQ(touches[3].first, "cancelled");
}

TEST_F(TableFixture, DeleteAllRowsFromARowHandlerLeavesAnEmptyTable) {
  also = [this](const widget::RowTouchEvent& e) {
    // The rows go away while one of them is still handling its touch.
    if (e.phase == "release") table->deleteAllRows();
  };
  tap(200, 150);
  EXPECT_EQ(table->getNumRows(), 0);
  EXPECT_EQ(table->scrollView()->content()->numChildren(), 0);
  // With no rows left, the scroll height is the table's own height, not 0.
  EXPECT_DOUBLE_EQ(table->scrollView()->scrollHeight(), 390);
  touches.clear();
  tap(200, 150);
  EXPECT_TRUE(touches.empty());
  table->insertRow({50, {}, nullptr});
  EXPECT_EQ(table->getRowAtIndex(1)->index(), 1);
}

}  // namespace
