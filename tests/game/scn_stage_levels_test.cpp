// The stage level pages: the swipe rule on the processor clock, the page dots, and the screen
// through the real start-up of rainglass with injected touches (pages filled and marked,
// swipes and springs back, taps that start a level, the ways back to the menu, the refresh
// handed in by the pack list).
#include "main/scn_stage_levels.h"

#include <gtest/gtest.h>

#include "engine/display_group.h"
#include "engine/display_text.h"
#include "engine/image.h"
#include "engine/scene.h"
#include "engine/touch.h"
#include "game/info_game.h"
#include "support/game_scene_helpers.h"
#include "support/harness.h"
#include "support/screenshot_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/handover.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

namespace sl = game::scn_stage_levels;
namespace lv = tiltmoss::mgr_level;
namespace tui = tiltmoss::mgr_tui;
using engine::json;

// A release turns the page when the drag is longer than half the width, or when it is quick and
// past a much smaller distance (40 px is enough, 20 px is not). Otherwise, or with no page on that
// side, the strip goes back. The slide time is 500 ms scaled by the part of the width not yet
// dragged over: 40 px of 640 leaves 600, so 500 * 600 / 640 = 468.75 ms.
TEST(StageLevelsRules, ReleaseDecidesTheSlideByDistanceAndProcessorTime) {
  struct Case {
    double dx, elapsed;
    int page, count;
    sl::SwipeOutcome::Kind kind;
    double duration;
  };
  using K = sl::SwipeOutcome;
  // Exactly half the width does not count as more than half: a slow drag of 321 px turns a 640 px
  // page, one of 320 px does not. Going back is timed by the same formula as turning, so the 320
  // px row takes 500 * 320 / 640 = 250 ms.
  const Case cases[] = {
      {-40, 100, 1, 2, K::ToNext, 500.0 * 600 / 640},   // quick: 30 px is enough
      {-40, 300, 1, 2, K::Restore, 500.0 * 600 / 640},  // 300 ms is no longer quick
      {-20, 100, 1, 2, K::Restore, 500.0 * 620 / 640},
      {40, 100, 1, 2, K::Restore, 500.0 * 600 / 640},  // nothing before the first page
      {40, 100, 2, 2, K::ToPrevious, 500.0 * 600 / 640},
      {-40, 100, 2, 2, K::Restore, 500.0 * 600 / 640},  // nothing after the last page
      {-321, 1000, 1, 3, K::ToNext, 500.0 * 319 / 640},
      {-320, 1000, 1, 3, K::Restore, 250},
      {-700, 1000, 1, 3, K::ToNext, 0},  // longer than the page: no negative time
      {700, 1000, 3, 3, K::ToPrevious, 0},
  };
  for (const Case& c : cases) {
    // The rows share the same two checks, so this trace is what tells which drag failed.
    SCOPED_TRACE(testing::Message() << "dx " << c.dx << " after " << c.elapsed << " ms on page " << c.page);
    const auto out = sl::decide_swipe(c.dx, c.elapsed, 640, c.page, c.count);
    EXPECT_EQ(out.kind, c.kind);
    EXPECT_DOUBLE_EQ(out.duration_ms, c.duration);
  }
}

// Inside the slop of 5 px there is no offset at all. From 6 px on, the offset is the whole
// distance from the touch's start, not just the part past the slop. A drag towards a missing page
// gives 0, and a longer drag than the page stops at its width, so 900 px becomes 640.
TEST(StageLevelsRules, TheStripFollowsTheFingerPastTheSlopWithinOnePage) {
  EXPECT_FALSE(sl::drag_offset(5, 640, 1, 2));
  EXPECT_FALSE(sl::drag_offset(-5, 640, 1, 2));
  EXPECT_EQ(sl::drag_offset(-6, 640, 1, 2), -6);
  EXPECT_EQ(sl::drag_offset(50, 640, 1, 2), 0);   // right on the first page
  EXPECT_EQ(sl::drag_offset(-50, 640, 2, 2), 0);  // left on the last page
  EXPECT_EQ(sl::drag_offset(-900, 640, 1, 3), -640);
  EXPECT_EQ(sl::drag_offset(900, 640, 3, 3), 640);
}

// Two places are enough for any of these page counts. The current mark stands 21 px left of the
// centre on the first page (320 - 21 = 299) and 21 px right of it on the last (320 + 21 = 341),
// with a plain dot in the other place. A single page shows neither dot nor mark.
TEST(StageLevelsRules, PageDots) {
  auto one = sl::page_dots(1, 1, 640, 640);
  EXPECT_FALSE(one.dot1 || one.dot2 || one.curr);
  auto first = sl::page_dots(1, 3, 640, 640);
  EXPECT_TRUE(first.dot2 && first.curr && !first.dot1);
  EXPECT_EQ(first.curr_x, 299);
  auto later = sl::page_dots(3, 3, 640, 640);
  EXPECT_TRUE(later.dot1 && later.curr && !later.dot2);
  EXPECT_EQ(later.curr_x, 341);
}

// The screen on a started rainglass, opened on a stage as the pack list opens it.
struct Pages {
  // The order matters: the game runs its first frames, the tour is marked finished, and recording
  // starts last, so the scene changes of start-up do not land in asked.
  explicit Pages(const char* profile = "android") : h(options(profile)) {
    h.frames(2);
    tiltmoss::set_app_value("_tour_finish", 1);
    harness::record_scene_changes(h, asked);
  }
  static harness::Options options(const char* profile) {
    harness::Options o;
    o.app = "rainglass";
    o.profile = profile;
    o.start_game = true;
    return o;
  }
  // Goes to the screen with the stage and an optional handover, and waits longer than the 500 ms
  // given as the transition time. Returns null when another screen is current afterwards, so
  // callers assert on the result.
  std::shared_ptr<sl::ScnStageLevels> open(int stage, tiltmoss::Handover handover = {}) {
    json params = {{"gamestage", stage}, {"time", 500}};
    tiltmoss::gotoScene(sl::kName, game::info_game::get_scene_change_options("scn_stage_levels__1", params),
                        handover);
    h.advance_ms(1200);
    // Drops the change that opened this screen, so asked holds only what the test itself causes.
    asked.clear();
    screen = std::dynamic_pointer_cast<sl::ScnStageLevels>(engine::scene::manager().currentScene());
    return screen;
  }
  // Page, row and column count from 1, with three items to a row and six to a page. The 8th level
  // has index 7: 7 / 6 puts it on page 2, and the remainder 1 means row 1, column 2. The 10th
  // leaves remainder 3, which is row 2, column 1.
  engine::DisplayObjectPtr item(int page, int row, int col) {
    auto p = screen->node("level_page_" + std::to_string(page));
    auto r = tui::tui_all(tui::tui_all(p, "grp_item"), "grp_item" + std::to_string(row));
    return tui::tui_all(r, "item" + std::to_string(col));
  }
  engine::DisplayObjectPtr part(int page, int row, int col, const char* id) {
    return tui::tui_all(item(page, row, col), id);
  }
  // A missing node and a node without text both read as "", so callers can compare without a null
  // check.
  std::string text(const engine::DisplayObjectPtr& label) {
    auto* n = tui::node(label);
    return n && n->getText ? n->getText() : "";
  }
  // The middle of the object's bounds on screen, in the coordinates that injected touches use.
  engine::Point centre(const engine::DisplayObjectPtr& obj) {
    auto b = obj->contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
  }
  // A horizontal drag from (x, y) by dx, released after process_ms of processor time.
  void swipe(double x, double y, double dx, double process_ms) {
    auto& t = h.rt().service<engine::Touch>();
    t.inject("began", x, y);
    h.frames(1);
    // Processor time moves apart from frame time. The release is judged by the processor clock, so
    // a drag can be made slow here without running more frames.
    h.advance_process_ms(process_ms);
    t.inject("moved", x + dx / 2, y);
    h.frames(1);
    t.inject("moved", x + dx, y);
    h.frames(1);
    // No frame runs after the release, so the caller can look at the slide just as it starts.
    t.inject("ended", x + dx, y);
  }
  // 0 on the first page and one page width further left for each later one: -640 on page 2.
  double strip_x() { return screen->node("grp_page")->x(); }

  harness::Harness h;
  std::vector<std::string> asked;
  std::shared_ptr<sl::ScnStageLevels> screen;
};

TEST(StageLevelsScreen, FillsTwoPagesOfSixAndOpensOnThePageOfTheCurrentLevel) {
  Pages p;
  const auto& ids = lv::get_stage_levelids(2);
  // Ten levels make one full page of six and a second page of four; the page count and the item
  // positions below rest on this number.
  ASSERT_EQ(ids.size(), 10u);
  lv::set_stage_unlock(2);
  // Opens levels 1 to 8 and leaves 9 and 10 locked, so the second page shows the open, current and
  // locked looks together.
  for (int k = 0; k < 8; ++k) lv::set_level_unlock(ids[k]);
  lv::set_current_levelid(ids[7]);  // the 8th level: page 2, row 1, column 2
  ASSERT_TRUE(p.open(2));
  EXPECT_EQ(p.screen->page_count(), 2);
  EXPECT_EQ(p.screen->curr_pageid(), 2);
  EXPECT_DOUBLE_EQ(p.strip_x(), -640);
  EXPECT_EQ(p.text(p.screen->node("lbl_poptitle")), lv::get_stage_name(2));
  // Numbers run within the stage; open, current and locked looks.
  EXPECT_EQ(p.text(p.part(1, 1, 1, "lbl_unlock_level")), "1");
  EXPECT_TRUE(p.part(1, 1, 1, "btn_unlock")->isVisible());
  EXPECT_FALSE(p.part(1, 1, 1, "spr_locked")->isVisible());
  EXPECT_TRUE(p.part(2, 1, 2, "btn_selected")->isVisible());
  EXPECT_TRUE(p.part(2, 1, 2, "spr_level_selected")->isVisible());
  EXPECT_FALSE(p.part(1, 1, 1, "btn_selected")->isVisible());
  // The label counts within the stage, so the last of its ten levels reads 10 whatever its level
  // id is.
  EXPECT_EQ(p.text(p.part(2, 2, 1, "lbl_locked_level")), "10");
  EXPECT_TRUE(p.part(2, 2, 1, "spr_locked")->isVisible());
  EXPECT_FALSE(p.part(2, 2, 1, "btn_unlock")->isVisible());
  // Items after the last level keep their laid-out look.
  EXPECT_FALSE(p.part(2, 2, 2, "spr_locked")->isVisible());
  EXPECT_FALSE(p.part(2, 2, 2, "btn_unlock")->isVisible());
  EXPECT_EQ(p.text(p.part(2, 2, 2, "lbl_locked_level")), "");
  // Both pages show while on screen; the current-page mark sits on the second dot.
  EXPECT_TRUE(p.screen->node("level_page_1")->isVisible());
  // The layout has a third page that a stage of ten levels does not need, so it must stay hidden.
  EXPECT_FALSE(p.screen->node("level_page_3")->isVisible());
  EXPECT_TRUE(p.screen->node("spr_page_curr")->isVisible());
  EXPECT_TRUE(p.screen->node("spr_page_1")->isVisible());
  EXPECT_FALSE(p.screen->node("spr_page_2")->isVisible());
  EXPECT_DOUBLE_EQ(p.screen->node("spr_page_curr")->x(), p.screen->node("spr_page_2")->x());
}

TEST(StageLevelsScreen, SwipesTurnOrSpringBackByDistanceAndProcessorTime) {
  struct Case {
    const char* what;
    double dx, process_ms;
    int page_after;
  };
  const Case cases[] = {
      {"a quick 40 px flick turns", -40, 100, 2},
      {"the same drag held longer springs back", -40, 400, 1},
      {"20 px springs back even when quick", -20, 100, 1},
      {"half the width and more turns when slow", -400, 900, 2},
      {"further than the page turns at once", -800, 900, 2},
      {"rightward on the first page springs back", 40, 100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts a new game, so no page or level carries over from the drag before.
    Pages p;
    lv::set_current_levelid(1);
    ASSERT_TRUE(p.open(1));
    ASSERT_EQ(p.screen->curr_pageid(), 1);
    const double base = p.strip_x();
    p.swipe(320, 700, c.dx, c.process_ms);
    // This holds for drags that spring back too, and for the 800 px one whose slide takes 0 ms:
    // the blocker is still up right after the release.
    EXPECT_TRUE(p.screen->sliding()) << "the touch blocker is up while the strip slides";
    // Longer than the longest slide, which is under 500 ms.
    p.h.advance_ms(600);
    EXPECT_FALSE(p.screen->sliding());
    EXPECT_EQ(p.screen->curr_pageid(), c.page_after);
    // Turning from page 1 to page 2 moves the strip by one width, base - 640; springing back must
    // land exactly on base.
    EXPECT_DOUBLE_EQ(p.strip_x(), base - (c.page_after - 1) * 640.0);
    EXPECT_TRUE(p.asked.empty()) << "a swipe starts no level";
  }
}

TEST(StageLevelsScreen, DraggingRightOnTheFirstPageDoesNotMoveTheStrip) {
  Pages p;
  lv::set_current_levelid(1);
  ASSERT_TRUE(p.open(1));
  auto& t = p.h.rt().service<engine::Touch>();
  t.inject("began", 320, 700);
  t.inject("moved", 420, 700);
  EXPECT_DOUBLE_EQ(p.strip_x(), 0);
  t.inject("moved", 200, 700);
  // The offset is measured from where the touch began, not from the last move: 200 - 320 = -120,
  // although the finger has just come 220 px back from 420.
  EXPECT_DOUBLE_EQ(p.strip_x(), -120);
  p.h.advance_process_ms(500);  // a slow drag: 120 px is less than half the width
  t.inject("ended", 200, 700);
  p.h.advance_ms(600);
  EXPECT_EQ(p.screen->curr_pageid(), 1);
}

TEST(StageLevelsScreen, ATapWithinFivePixelsStartsTheLevelAndSixIsASwipe) {
  for (double move : {5.0, 6.0}) {
    SCOPED_TRACE(move);
    Pages p;
    lv::set_current_levelid(1);
    lv::set_level_unlock(3);
    ASSERT_TRUE(p.open(1));
    // Level 3 is the third item of the first row. It was unlocked above because a locked level
    // would not start on a tap either, and the two moves could not be told apart.
    auto c = p.centre(p.part(1, 1, 3, "btn_unlock"));
    auto& t = p.h.rt().service<engine::Touch>();
    t.inject("began", c.x, c.y);
    t.inject("moved", c.x - move, c.y);
    t.inject("ended", c.x - move, c.y);
    p.h.frames(2);
    if (move <= 5) p.h.back_key();  // while the title bar slides out: nothing more
    p.h.advance_ms(700);
    if (move <= 5) {
      EXPECT_EQ(lv::get_current_levelid(), 3);
      // One entry shows that the back key pressed during the way out added no second scene change.
      EXPECT_EQ(p.asked, std::vector<std::string>{"game.scn_game"});
    } else {
      // Six pixels are already a swipe, but too short to turn the page, so neither the current
      // level nor the scene changes.
      EXPECT_EQ(lv::get_current_levelid(), 1);
      EXPECT_TRUE(p.asked.empty());
    }
  }
}

TEST(StageLevelsScreen, LockedLevelsCannotBeStarted) {
  Pages p;
  lv::set_current_levelid(1);
  ASSERT_TRUE(p.open(1));
  // Checks the starting state first; with level 4 open, the tap below would prove nothing about
  // locks.
  ASSERT_TRUE(lv::get_level_locked(4));
  auto lock = p.part(1, 2, 1, "spr_locked");
  ASSERT_TRUE(lock->isVisible());
  EXPECT_FALSE(p.part(1, 2, 1, "btn_unlock")->isVisible());
  // The tap goes to the lock picture because the tile's button is hidden.
  harness::tap_object(p.h.rt(), *lock);
  p.h.advance_ms(700);
  EXPECT_TRUE(p.asked.empty());
  EXPECT_EQ(lv::get_current_levelid(), 1);
}

TEST(StageLevelsScreen, CloseAndBackKeyReturnToTheMenuOnceWithTheStage) {
  for (bool by_key : {false, true}) {
    SCOPED_TRACE(by_key ? "back key" : "close button");
    Pages p;
    ASSERT_TRUE(p.open(3));
    std::vector<json> options;
    auto& sm = p.h.rt().service<engine::SceneManager>();
    // Keeps the real function so that the wrapper can note the options and then pass the call on.
    // Without that the screen would never be left.
    auto kept = sm.gotoScene;
    sm.gotoScene = [&options, kept](const std::string& n, const json& o) {
      options.push_back(o);
      kept(n, o);
    };
    if (by_key) {
      EXPECT_TRUE(p.h.back_key());
    } else {
      p.h.advance_ms(600);
      harness::tap_object(p.h.rt(), *p.screen->node("btn_close"));
    }
    p.h.frames(3);
    p.h.back_key();  // a second way out while the title bar slides does nothing
    p.h.advance_ms(700);
    // Comparing the whole list also catches a second change caused by the extra back key.
    ASSERT_EQ(p.asked, std::vector<std::string>{"scn_mainmenu"});
    // The menu is told which stage was open, so the value must be the 3 passed to open.
    EXPECT_EQ(options.at(0)["params"]["openstage"], 3);
  }
}

TEST(StageLevelsScreen, TheHandedRefreshRunsOnEnterOnceAndNotAfterItsOwnerIsGone) {
  Pages p;
  int runs = 0;
  auto owner = std::make_shared<int>(0);
  tiltmoss::Handover live;
  // The guard ties the call to owner: it runs only while owner is alive.
  live.set_call("callopen", tiltmoss::guarded(owner, [&](const json&) { ++runs; }));
  ASSERT_TRUE(p.open(1, live));
  EXPECT_EQ(runs, 1);
  // The handover is used on entering, so the screen has to be left before it can be opened again.
  auto leave = [&] {
    engine::scene::gotoScene("scn_mainmenu");
    p.h.advance_ms(800);
  };
  leave();
  ASSERT_TRUE(p.open(1));  // an entry that hands nothing on runs nothing
  EXPECT_EQ(runs, 1);
  auto gone = std::make_shared<int>(0);
  tiltmoss::Handover dead;
  dead.set_call("callopen", tiltmoss::guarded(gone, [&](const json&) { ++runs; }));
  // The owner goes after the guard was made and before the screen opens. If the guard kept its
  // owner alive, the refresh would still run and the count would reach 2.
  gone.reset();
  leave();
  ASSERT_TRUE(p.open(1, dead));
  EXPECT_EQ(runs, 1) << "the refresh of a destroyed owner does nothing";
}

TEST(StageLevelsScreen, ScreenshotsOfAStagesPages) {
  for (const char* profile : {"simulator", "tablet"}) {
    SCOPED_TRACE(profile);
    Pages p(profile);
    const auto& ids = lv::get_stage_levelids(1);
    // With four levels opened and the third made current, the picture shows both of those looks
    // next to the levels still locked.
    for (int k = 0; k < 4; ++k) lv::set_level_unlock(ids[k]);
    lv::set_current_levelid(ids[2]);
    ASSERT_TRUE(p.open(1));
    p.h.advance_ms(1000);
    auto shot = harness::keep_screenshot(p.h.rt(), std::string("stage_levels_") + profile + ".png");
    ASSERT_TRUE(shot);
  }
}

// The text object of a label node (the node itself or one inside it).
std::shared_ptr<engine::Text> text_in(const engine::DisplayObjectPtr& obj) {
  if (auto t = std::dynamic_pointer_cast<engine::Text>(obj)) return t;
  // Searches depth first and returns the first text found, or null when the group holds none.
  if (auto g = std::dynamic_pointer_cast<engine::Group>(obj))
    for (const auto& c : g->children())
      if (auto t = text_in(c)) return t;
  return nullptr;
}

// The lock drawn in a locked tile's picture: the box of its dark, opaque pixels, as fractions
// of the picture's width and height.
engine::Bounds lock_in_locked_tile() {
  auto bmp = engine::image::load(harness::resource_dir() + "/res/images/stage_levels/level_locked.png");
  // Starts inside out, so the first matching pixel sets all four sides. If the picture does not
  // load or has no such pixel, xMin stays above xMax, which the test checks before using the box.
  engine::Bounds b{1e9, 1e9, -1e9, -1e9};
  if (!bmp) return b;
  for (int y = 0; y < bmp->height; ++y)
    for (int x = 0; x < bmp->width; ++x) {
      const uint8_t* q = &bmp->rgba[(static_cast<size_t>(y) * bmp->width + x) * 4];
      // Brightness is the plain mean of the three colours: 100, 120, 140 gives 120 and counts as
      // dark, while 150, 120, 140 gives 136 and does not. The alpha limit leaves out faint edges.
      if (q[3] > 150 && (q[0] + q[1] + q[2]) / 3 < 128) {
        b.xMin = std::min(b.xMin, double(x) / bmp->width);
        b.yMin = std::min(b.yMin, double(y) / bmp->height);
        // The far sides use x + 1 and y + 1 to take in the pixel's own width: a lone pixel at x =
        // 9 in a picture 100 wide spans 0.09 to 0.10.
        b.xMax = std::max(b.xMax, double(x + 1) / bmp->width);
        b.yMax = std::max(b.yMax, double(y + 1) / bmp->height);
      }
    }
  return b;
}

// The tile of a locked two-digit level: the lock in the picture's corner stands clear of the
// number's glyphs.
TEST(StageLevelsScreen, TheLockOfALockedTileLeavesItsTwoDigitNumberClear) {
  const engine::Bounds lock = lock_in_locked_tile();
  ASSERT_LT(lock.xMin, lock.xMax) << "the picture shows a lock";
  for (const char* profile : {"simulator", "tablet"}) {
    SCOPED_TRACE(profile);
    Pages p(profile);
    const auto& ids = lv::get_stage_levelids(2);
    lv::set_stage_unlock(2);
    for (int k = 0; k < 8; ++k) lv::set_level_unlock(ids[k]);
    lv::set_current_levelid(ids[7]);
    ASSERT_TRUE(p.open(2));
    auto tile = p.part(2, 2, 1, "spr_locked");
    auto label = text_in(p.part(2, 2, 1, "lbl_locked_level"));
    ASSERT_TRUE(tile && label);
    ASSERT_EQ(label->text(), "10");
    ASSERT_TRUE(tile->isVisible());
    const engine::Bounds t = tile->contentBounds(), l = label->contentBounds();
    // Scales the fractions to the tile as drawn. For a tile from x = 100 that is 80 wide, 0.75
    // becomes 100 + 0.75 * 80 = 160.
    const engine::Bounds on_screen{t.xMin + lock.xMin * t.width(), t.yMin + lock.yMin * t.height(),
                                   t.xMin + lock.xMax * t.width(), t.yMin + lock.yMax * t.height()};
    // The number's line, centred in the label's box, at the label's scale on screen.
    const double scale = l.width() / label->width();
    const double glyphs_w = label->layout().line_widths.at(0) * scale;
    const double glyphs_h = label->layout().line_height * scale;
    const double cx = (l.xMin + l.xMax) / 2, cy = (l.yMin + l.yMax) / 2;
    const engine::Bounds number{cx - glyphs_w / 2, cy - glyphs_h / 2, cx + glyphs_w / 2, cy + glyphs_h / 2};
    // Two boxes are clear of each other once they are apart on one axis, and edges that just touch
    // count as apart.
    const bool apart = on_screen.xMin >= number.xMax || on_screen.xMax <= number.xMin ||
                       on_screen.yMin >= number.yMax || on_screen.yMax <= number.yMin;
    EXPECT_TRUE(apart) << "lock x " << on_screen.xMin << ".." << on_screen.xMax << " y " << on_screen.yMin
                       << ".." << on_screen.yMax << "; number x " << number.xMin << ".." << number.xMax
                       << " y " << number.yMin << ".." << number.yMax;
    // The check above does not end the test when it fails, so the picture is kept for a failing
    // layout too.
    ASSERT_TRUE(harness::keep_screenshot(p.h.rt(), std::string("stage_levels_page2_") + profile + ".png"));
  }
}

}  // namespace
