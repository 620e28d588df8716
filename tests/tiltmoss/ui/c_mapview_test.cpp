// The grid map view on small grid layouts (tests/tiltmoss/fixtures/mapview: grids of 400 x 300
// with three level icons each): grid numbering, what creation loads, background loading and its
// order and completion, loading what the view covers (edges included), scrolling to a level and
// its clamping, one-column maps, taps on icons, releasing and reloading, animations.
#include "tiltmoss/ui/c_mapview.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/display.h"
#include "support/harness.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

namespace mv = tiltmoss::c_mapview;
using engine::json;

harness::Options fixture_options() {
  harness::Options o;
  o.overlays = {harness::source_dir() + "/tests/tiltmoss/fixtures/mapview"};
  return o;
}

// A map of cols x rows grids of 400 x 300, levels 1.. three to a grid, in a view of w x h.
mv::Params map_params(int cols, int rows, double w = 300, double h = 200) {
  mv::Params p;
  p.width = w;
  p.height = h;
  p.grid_cols = cols;
  p.grid_rows = rows;
  p.grid_width = 400;
  p.grid_height = 300;
  p.grid_file = "ccb/mapview/grid_%d.tui";
  for (int n = 1; n <= cols * rows; ++n)
    p.grids_data["grid_" + std::to_string(n)] = {{"begin", 3 * n - 2}, {"count", 3}};
  p.start_level = 1;
  p.level_update_func = [](int, const engine::DisplayObjectPtr&) {};
  return p;
}

struct Map {
  explicit Map(mv::Params p) : h(fixture_options()) {
    auto update = p.level_update_func;
    p.level_update_func = [this, update](int level, const engine::DisplayObjectPtr& icon) {
      if ((level - 1) % 3 == 0) loaded.push_back((level + 2) / 3);  // the grid's first icon
      update(level, icon);
    };
    p.callback_when_load_finished = [this] { ++finished; };
    view = mv::MapView::create(p);
  }
  ~Map() {
    if (view) view->removeSelf();
  }
  std::set<int> grids() const {
    std::set<int> out;
    for (const auto& [n, g] : view->grid_views) out.insert(n);
    return out;
  }
  harness::Harness h;
  mv::MapViewPtr view;
  std::vector<int> loaded;  // grid numbers in load order
  int finished = 0;
};

TEST(MapViewNumbering, DirectionsChooseWhichGridGoesWhere) {
  struct Case {
    int hdir, vdir, x, y, n;
  };
  const Case cases[] = {
      {1, 1, 1, 1, 1},  {1, 1, 3, 1, 3},  {1, 1, 1, 2, 4},  {1, 1, 3, 2, 6},
      {-1, 1, 1, 1, 3}, {-1, 1, 3, 1, 1}, {-1, 1, 3, 2, 4},  // from the right
      {1, -1, 1, 2, 1}, {1, -1, 2, 1, 5},                    // from the bottom
  };
  harness::Harness h(fixture_options());
  for (const Case& c : cases) {
    auto p = map_params(3, 2);
    p.grid_hdir = c.hdir;
    p.grid_vdir = c.vdir;
    auto v = mv::MapView::create(p);
    EXPECT_EQ(v->xy2index(c.x, c.y), c.n) << c.hdir << "," << c.vdir << " (" << c.x << "," << c.y << ")";
    v->removeSelf();
  }
}

TEST(MapView, CreationLoadsWhatTheViewCoversThenOneGridPerPauseColumnByColumn) {
  Map m(map_params(2, 2));
  EXPECT_EQ(m.grids(), std::set<int>{1});
  m.h.frames(1);  // the scroll to the start level completes
  EXPECT_EQ(m.finished, 0);
  m.h.advance_ms(310);
  EXPECT_EQ(m.loaded, (std::vector<int>{1, 3}));  // (1, 2) is grid 3
  m.h.advance_ms(300);
  m.h.advance_ms(300);
  EXPECT_EQ(m.loaded, (std::vector<int>{1, 3, 2, 4}));
  EXPECT_FALSE(m.view->all_loaded);
  m.h.advance_ms(300);
  EXPECT_TRUE(m.view->all_loaded);
  EXPECT_EQ(m.finished, 1);
  m.h.advance_ms(2000);
  EXPECT_EQ(m.finished, 1);
  EXPECT_EQ(m.view->grp_levels->numChildren(), 4);
}

TEST(MapView, LoadAllLoadsEverythingAtOnceWithoutTheBackgroundCompletion) {
  auto p = map_params(2, 2);
  p.load_all = true;
  Map m(p);
  EXPECT_EQ(m.grids(), (std::set<int>{1, 2, 3, 4}));
  EXPECT_TRUE(m.view->all_loaded);
  m.h.advance_ms(2000);
  EXPECT_EQ(m.finished, 0);
  int done = 0;
  m.view->load_grids(true, [&] { ++done; });
  EXPECT_EQ(done, 1);
}

TEST(MapView, AScrollEventDuringBackgroundLoadingDropsThePendingCompletion) {
  Map m(map_params(2, 2));
  m.h.frames(1);
  m.h.advance_ms(310);
  m.view->scrollview_listener({});
  m.h.advance_ms(3000);
  EXPECT_TRUE(m.view->all_loaded);
  EXPECT_EQ(m.finished, 0);
}

TEST(MapView, AGridThatOnlyTouchesTheViewIsLoaded) {
  // A view exactly one grid wide: the grid to the right touches its edge.
  Map m(map_params(3, 1, 400, 300));
  EXPECT_EQ(m.grids(), (std::set<int>{1, 2}));
}

TEST(MapView, ScrollingToALevelCentresItUnlessTheEdgeStopsIt) {
  auto p = map_params(3, 3);
  Map m(p);
  m.h.frames(1);
  // Level 14 is the middle icon of grid 5 (the centre grid): map point (400 + 180, 300 + 150).
  auto at = m.view->get_level_xy(14);
  ASSERT_TRUE(at);
  EXPECT_DOUBLE_EQ(at->x, 580);
  EXPECT_DOUBLE_EQ(at->y, 450);
  m.view->scroll_to_level(14, 0);
  m.h.frames(2);
  auto c = m.view->scrollview->getContentPosition();
  EXPECT_DOUBLE_EQ(c.x, -(580 - 150));
  EXPECT_DOUBLE_EQ(c.y, -(450 - 200.0 / 3));
  // The last icon of the last grid, (1100, 750), lies near the right edge: the target's x is
  // clamped to the map's width less the view's, so the level is not centred.
  m.view->scroll_to_level(27, 0);
  m.h.frames(2);
  c = m.view->scrollview->getContentPosition();
  EXPECT_DOUBLE_EQ(c.x, -(1200 - 300));
  EXPECT_DOUBLE_EQ(c.y, -(750 - 200.0 / 3));
  m.view->scroll_to_xy(5000, 5000, 0);
  m.h.frames(2);
  c = m.view->scrollview->getContentPosition();
  EXPECT_DOUBLE_EQ(c.y, -(900 - 200));
  EXPECT_TRUE(m.view->grid_views.count(9));
}

TEST(MapView, AOneColumnMapNeverMovesSideways) {
  Map m(map_params(1, 3, 300, 200));
  m.h.frames(1);
  int done = 0;
  m.view->scroll_to_xy(250, 500, 0, [&] { ++done; });
  m.h.frames(2);
  auto c = m.view->scrollview->getContentPosition();
  EXPECT_DOUBLE_EQ(c.x, 0);
  EXPECT_DOUBLE_EQ(c.y, -500);
  EXPECT_EQ(done, 1);
}

TEST(MapView, ALevelNoGridHoldsScrollsNowhereAndStillCompletes) {
  Map m(map_params(2, 2));
  EXPECT_FALSE(m.view->get_level_xy(99));
  EXPECT_FALSE(m.view->get_itm_level(99));
  EXPECT_FALSE(m.view->get_itm_level(12)) << "grid 4 is not loaded yet";
  int done = 0;
  m.view->scroll_to_level(99, 0, [&] { ++done; });
  EXPECT_EQ(done, 1);
}

TEST(MapView, TappingAnIconReportsItsLevel) {
  auto p = map_params(2, 2);
  std::vector<int> tapped;
  p.level_tapped_func = [&](int level, const engine::DisplayObjectPtr&) { tapped.push_back(level); };
  Map m(p);
  engine::display::getCurrentStage().root()->insert(m.view->view);
  m.h.frames(1);
  auto icon = m.view->get_itm_level(2);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->fields["level_id"], 2);
  harness::tap_object(m.h.rt(), *icon);
  EXPECT_EQ(tapped, std::vector<int>{2});
}

TEST(MapView, ReleasingRemovesTheLevelGroupsSoAReloadMakesNoSecond) {
  auto p = map_params(2, 2);
  p.load_all = true;
  Map m(p);
  ASSERT_EQ(m.view->grp_levels->numChildren(), 4);
  m.view->release_grids();
  EXPECT_TRUE(m.view->grid_views.empty());
  EXPECT_TRUE(m.view->grid_level_grp.empty());
  EXPECT_EQ(m.view->grp_levels->numChildren(), 0);
  EXPECT_EQ(m.view->grp_grids->numChildren(), 0);
  EXPECT_FALSE(m.view->all_loaded);
  m.view->load_grids(true);
  EXPECT_EQ(m.view->grp_levels->numChildren(), 4);
  EXPECT_EQ(m.view->get_itm_levels(1)->parent(), m.view->grp_levels->child(0).get());
}

TEST(MapView, AnAnimationOnEveryGridCompletesOncePerGrid) {
  auto p = map_params(2, 1, 800, 300);
  p.load_all = true;
  Map m(p);
  int done = 0;
  m.view->play_anim("pulse", 1, std::nullopt, [&] { ++done; });
  m.h.advance_ms(500);
  EXPECT_EQ(done, 2);
  m.view->play_anim("pulse", 1, 2, [&] { ++done; });
  m.h.advance_ms(500);
  EXPECT_EQ(done, 3);
}

}  // namespace
