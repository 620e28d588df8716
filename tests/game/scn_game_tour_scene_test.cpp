// The first-level tour in the game scene through the real start-up: steps after the load and
// after each cleared word, tracing confined to the spotlight, buttons silent until the last
// step, the back key's way out, and which apps keep the tour once the first level was cleared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/scene.h"
#include "game/roundwork.h"
#include "game/scn_game_scene.h"
#include "support/board_helpers.h"
#include "support/game_scene_helpers.h"
#include "support/harness.h"
#include "support/touch_helpers.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

namespace hb = harness::board;
using engine::json;

struct Game {
  explicit Game(const char* app) : h(options(app)) {
    scene = harness::open_game_scene(h);
    load_started = h.now_ms();
    harness::record_scene_changes(h, asked);
  }
  static harness::Options options(const char* app) {
    harness::Options o;
    o.app = app;
    o.profile = "android";  // the back key is Android's
    o.start_game = true;
    return o;
  }
  void until_after_load(double ms) { h.advance_ms(ms - (h.now_ms() - load_started)); }
  void reload() {
    game::roundwork::load_level();
    load_started = h.now_ms();
  }
  void press(const char* id) {
    h.advance_ms(600);  // clear of the shared press guard
    harness::tap_object(h.rt(), *scene->node(id));
  }
  // Traces the spotlit word; true when it cleared.
  bool trace_spotlit() {
    auto& b = *scene->board();
    auto rec = b.getHint();
    std::vector<game::Cell> path;
    for (const auto& blk : rec.blocks) path.push_back(blk->pos());
    const size_t before = b.clearedWords.size();
    hb::trace(b, path);
    return b.clearedWords.size() == before + 1;
  }
  bool visible(const char* id) { return scene->node(id)->isVisible(); }

  harness::Harness h;
  std::shared_ptr<game::ScnGame> scene;
  double load_started = 0;
  std::vector<std::string> asked;
};

TEST(GameTour, LeadsThreeWordsWithButtonsSilentUntilTheLastStep) {
  Game g("rainglass");
  ASSERT_TRUE(g.scene && g.scene->board());
  g.until_after_load(900);
  EXPECT_FALSE(g.scene->tour_shown());
  g.until_after_load(1050);
  ASSERT_TRUE(g.scene->tour_shown());
  EXPECT_EQ(g.scene->tour_steps(), 1);
  g.until_after_load(2100);
  EXPECT_FALSE(g.scene->masked());
  EXPECT_FALSE(g.visible("btn_hint_unlimit"));
  EXPECT_FALSE(g.visible("btn_hint"));

  // A trace outside the spotlight selects nothing.
  auto& board = *g.scene->board();
  auto rec = board.getHint();
  ASSERT_EQ(rec.ret, 1);
  const auto& fr = *board.focusRect;
  for (int x = 1; x <= 8; ++x)
    for (int y = 1; y <= 11; ++y) {
      engine::Point p = hb::cell_point(board, {x, y});
      if (!board.getBlock(x, y) || (p.x > fr.left && p.x < fr.right && p.y > fr.top && p.y < fr.bottom))
        continue;
      hb::touch_at("began", p);
      EXPECT_TRUE(board.selected.empty()) << x << "," << y;
      hb::touch_at("ended", p);
    }

  g.press("btn_game_pause");  // silent during the steps
  EXPECT_FALSE(g.scene->masked());

  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(g.scene->tour_shown());
    EXPECT_EQ(g.scene->tour_steps(), step);
    if (step == 3) break;
    ASSERT_TRUE(g.trace_spotlit());
    EXPECT_FALSE(g.scene->tour_shown());
    EXPECT_TRUE(g.scene->masked());  // until the next step has faded in
    g.h.advance_ms(500);
    EXPECT_FALSE(g.scene->tour_shown());
    g.h.advance_ms(300);
  }
  EXPECT_FALSE(g.scene->masked());
  EXPECT_FALSE(g.visible("btn_hint_unlimit"));  // rainglass shows no hint on its tour level at all
  g.press("btn_game_pause");
  EXPECT_TRUE(g.scene->masked());  // paused
}

TEST(GameTour, AStepWithNothingToPointAtEndsTheTourWithoutLeavingInputMasked) {
  Game g("rainglass");
  g.until_after_load(2100);
  ASSERT_TRUE(g.scene->tour_shown());
  // The cleared words leave the answer tree: the board has no hint to spotlight.
  g.scene->board()->clearedWords.push_back("zzz");
  g.scene->hide_tour();
  EXPECT_TRUE(g.scene->masked());
  EXPECT_FALSE(g.scene->show_tour());
  EXPECT_FALSE(g.scene->masked());
  EXPECT_FALSE(g.scene->on_tour_steps());
  g.press("btn_game_pause");  // the buttons work again
  EXPECT_TRUE(g.scene->masked());
}

TEST(GameTour, BackKeyDuringAStepRemovesItAndTheMaskAndLeavesForTheMainMenu) {
  Game g("rainglass");
  g.until_after_load(2100);
  ASSERT_TRUE(g.scene->tour_shown());
  auto frame = g.scene->tour().frame;
  ASSERT_TRUE(frame);
  EXPECT_GT(g.scene->tour().hand->width(), 0);  // "images/hand.png" was found
  EXPECT_TRUE(g.h.back_key());
  EXPECT_FALSE(g.scene->tour_shown());
  EXPECT_FALSE(frame->parent());
  EXPECT_FALSE(g.scene->masked());
  EXPECT_FALSE(g.scene->board()->focusRect);
  g.h.frames(2);
  EXPECT_EQ(g.asked, std::vector<std::string>{"scn_mainmenu"});
  // No step follows a word cleared meanwhile.
  g.h.advance_ms(1000);
  EXPECT_FALSE(g.scene->tour_shown());
}

TEST(GameTour, TourLevelTraitsPerAppBeforeAndAfterTheFirstClear) {
  struct Case {
    const char* app;
    bool tour_finished;
    bool tour;
    const char* title;  // nullptr: the level's name
  };
  const Case cases[] = {
      {"rainglass", false, true, "Tutorial"},
      {"rainglass", true, false, nullptr},
      // Only rainglass ships a tour level.
      {"stonebloom", false, false, nullptr},
      {"shellcove", false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.app) + (c.tour_finished ? " after the first clear" : " first run"));
    Game g(c.app);
    if (c.tour_finished) {
      tiltmoss::set_app_value("_tour_finish", 1);
      g.reload();
    }
    g.until_after_load(2100);
    EXPECT_EQ(g.scene->on_tour_level(), c.tour);
    EXPECT_EQ(g.scene->tour_shown(), c.tour);
    EXPECT_EQ(g.visible("btn_home"), !c.tour);
    EXPECT_EQ(g.scene->fields["tk_banner"], !c.tour);
    const std::string title = tiltmoss::mgr_tui::node(g.scene->node("lblTitle"))->getText();
    EXPECT_EQ(title, c.title ? c.title : tiltmoss::mgr_level::get_level_name(1));
  }
}

// The hand loops over the spotlit word: 100 ms back to its start, then 2000 ms to its end. Each
// leg's length is read off the hand's steady speed along it, one frame pair inside the leg.
struct HandPath {
  std::vector<std::pair<double, double>> at;  // (time, distance from the start) per frame
  double length = 0;
  size_t peak = 0;  // the first frame at the end of the word
};

HandPath record_hand(Game& g, int frames) {
  HandPath p;
  auto hand = g.scene->tour().hand;
  const double x0 = hand->x(), y0 = hand->y();
  for (int i = 0; i < frames; ++i) {
    g.h.frames(1);
    p.at.push_back({g.h.now_ms(), std::hypot(hand->x() - x0, hand->y() - y0)});
  }
  for (size_t i = 0; i < p.at.size(); ++i)
    if (p.at[i].second > p.length) p.length = p.at[i].second, p.peak = i;
  return p;
}

double leg_time(const HandPath& p, size_t i) {
  const double speed = std::abs(p.at[i + 1].second - p.at[i].second) / (p.at[i + 1].first - p.at[i].first);
  return p.length / speed;
}

TEST(GameTour, TheHandTakesTwoSecondsAlongTheWord) {
  Game g("rainglass");
  ASSERT_TRUE(g.scene && g.scene->board());
  g.until_after_load(1050);
  ASSERT_TRUE(g.scene->tour_shown());
  ASSERT_TRUE(g.scene->tour().hand);
  const HandPath p = record_hand(g, 90);
  ASSERT_GT(p.length, 60);  // the word spans at least two cells
  // Two frames well inside the leg, where the hand moves at its steady speed.
  size_t i = 0;
  while (i + 1 < p.at.size() && p.at[i].second < 0.3 * p.length) ++i;
  ASSERT_LT(p.at[i + 1].second, p.length);
  EXPECT_NEAR(leg_time(p, i), 2000, 1);
}

TEST(GameTour, TheHandGoesBackToTheWordsStartInATenthOfASecond) {
  Game g("rainglass");
  ASSERT_TRUE(g.scene && g.scene->board());
  g.until_after_load(1050);
  ASSERT_TRUE(g.scene->tour_shown());
  ASSERT_TRUE(g.scene->tour().hand);
  const HandPath p = record_hand(g, 90);  // a whole loop and the start of the next
  ASSERT_GT(p.length, 60);
  // The first frame pair on the way back, both between the word's end and its start.
  size_t i = p.peak + 1;
  ASSERT_LT(i + 1, p.at.size());
  ASSERT_GT(p.at[i + 1].second, 0) << "the way back took a frame or less";
  EXPECT_NEAR(leg_time(p, i), 100, 1);
  // Back at the start, the next leg begins again.
  size_t back = i;
  while (back < p.at.size() && p.at[back].second > 0) ++back;
  ASSERT_LT(back, p.at.size());
}

}  // namespace
