// The level panel of the game types that ship no map of their own, played on shellcove's map
// through the real start-up: vinecanopy's two panel layouts and its zoom form, and a type
// without a panel (sagelight), whose stage taps must leave the map usable.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "engine/display.h"
#include "engine/scene.h"
#include "game/info_game.h"
#include "map/scn_map.h"
#include "support/game_type_fixture.h"
#include "support/harness.h"
#include "support/screen_helpers.h"
#include "support/screenshot_helpers.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

using engine::json;
using game::map::ScnMap;
namespace lv = tiltmoss::mgr_level;

engine::DisplayObjectPtr in(const engine::DisplayObjectPtr& root, const std::string& id) {
  return root ? tiltmoss::mgr_tui::tui_all(root, id) : nullptr;
}
bool shown(const engine::DisplayObjectPtr& obj) {
  return obj && harness::shown(*obj);
}

// vinecanopy's map: shellcove's, its one panel layout given as the two vinecanopy uses.
harness::Options vinecanopy(const std::string& dir) {
  harness::Options o = harness::typed_game("vinecanopy", "shellcove", dir);
  json map = harness::read_resource_json("apps/shellcove/res/ccb/map/scn_map.tui");
  for (auto& node : map["children"]) {
    if (node.value("id", "") != "lay_sublevels") continue;
    json& parts = node["children"];
    for (auto& part : parts)
      if (part.value("id", "") == "itm_sublevels") part["id"] = "itm_sublevels12";
    for (const auto& part : json(parts))
      if (part.value("id", "") == "itm_sublevels12") {
        json twenty = part;
        twenty["id"] = "itm_sublevels20";
        parts.push_back(twenty);
      }
  }
  harness::write_overlay_json(dir, "res/ccb/map/scn_map.tui", map);
  return o;
}

struct TypedMap {
  harness::TempDir dir;
  harness::Harness h;
  explicit TypedMap(const std::string& type)
      : h(type == "vinecanopy" ? vinecanopy(dir.path())
                               : harness::typed_game(type, "shellcove", dir.path())) {
    h.frames(3);
  }
  std::shared_ptr<ScnMap> map() {
    return std::dynamic_pointer_cast<ScnMap>(harness::scenes(h).getScene("map.scn_map"));
  }
  std::shared_ptr<ScnMap> enter(const json& params = nullptr) {
    harness::scenes(h).gotoScene("map.scn_map",
                                 game::info_game::get_scene_change_options("scn_map__1", params));
    h.advance_ms(2000);
    return map();
  }
};

TEST(MapPanelTypes, VinecanopyUsesTheTwelvePanelForStagesOneAndTwoAndTheTwentyPanelAfter) {
  struct Case {
    int stage;
    const char* used;
    const char* other;
  };
  for (const Case& c :
       {Case{1, "itm_sublevels12", "itm_sublevels20"}, Case{2, "itm_sublevels12", "itm_sublevels20"},
        Case{3, "itm_sublevels20", "itm_sublevels12"}}) {
    SCOPED_TRACE(c.stage);
    TypedMap r("vinecanopy");
    ASSERT_EQ(game::info_game::game_type(), "vinecanopy");
    lv::set_stage_unlock(c.stage, true);
    lv::set_current_levelid(lv::get_stage_levelids(c.stage).front());
    auto m = r.enter({{"bPopup", true}, {"bNoDelay", true}, {"stage", c.stage}});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->stage, c.stage);
    auto used = in(m->view(), c.used);
    ASSERT_TRUE(used);
    EXPECT_TRUE(shown(used));
    EXPECT_FALSE(in(m->view(), c.other)->isVisible());
    EXPECT_EQ(m->lay_level_items, in(used, "lay_level_items"));
    EXPECT_EQ(tiltmoss::mgr_tui::node(in(used, "lbl_title"))->getText(), lv::get_stage_name(c.stage));
    EXPECT_FALSE(m->b_click_disable);
    EXPECT_FALSE(m->b_click_stage_disable);
  }
}

// The zoom form: the panel grows out of the screen's centre in 300 ms and shrinks back into it
// in 300 ms; the title bar stays in scene mode throughout.
TEST(MapPanelTypes, VinecanopyZoomsThePanelInAndOutAndLeavesTheTitleBar) {
  TypedMap r("vinecanopy");
  auto m = r.enter();
  ASSERT_TRUE(m);
  auto panel = in(m->view(), "lay_sublevels");
  auto banner = in(m->view(), "grp_banner");
  ASSERT_TRUE(panel && banner);
  const double cx = engine::display::contentWidth() / 2, cy = engine::display::contentHeight() / 2;
  ASSERT_TRUE(harness::tap_object(r.h.rt(), *m->icons().at(1).normal));
  for (int i = 0; i < 10 && !panel->isVisible(); ++i) r.h.frames(1);
  ASSERT_TRUE(panel->isVisible());
  // Under way: small, off the corner, towards the centre; both flags held.
  EXPECT_LT(panel->xScale(), 0.9);
  EXPECT_GT(panel->x(), 0.1 * cx);
  EXPECT_GT(panel->y(), 0.1 * cy);
  EXPECT_TRUE(m->b_click_disable);
  EXPECT_TRUE(m->b_click_stage_disable);
  // The zoom's ease overshoots: on the way in the card stands larger than its size for a while,
  // and on the way out it first swells before it shrinks.
  auto peak_over_ms = [&](double ms) {
    double peak = panel->xScale();
    for (const double end = r.h.now_ms() + ms - 1e-6; r.h.now_ms() < end;) {
      r.h.frames(1);
      peak = std::max(peak, panel->xScale());
    }
    return peak;
  };
  EXPECT_GT(peak_over_ms(200), 1.01);
  EXPECT_TRUE(m->b_click_disable);
  r.h.advance_ms(150);
  EXPECT_DOUBLE_EQ(panel->xScale(), 1);
  EXPECT_DOUBLE_EQ(panel->yScale(), 1);
  EXPECT_DOUBLE_EQ(panel->x(), 0);
  EXPECT_DOUBLE_EQ(panel->y(), 0);
  EXPECT_FALSE(m->b_click_disable);
  EXPECT_FALSE(m->b_click_stage_disable);
  EXPECT_TRUE(shown(in(banner, "btn_home")));
  EXPECT_FALSE(shown(in(banner, "lbl_poptitle")));
  harness::keep_screenshot(r.h.rt(), "map_vinecanopy_panel.png");

  r.h.back_key();
  EXPECT_TRUE(m->b_click_disable);
  EXPECT_GT(peak_over_ms(200), 1.01);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(m->b_click_disable);
  harness::keep_screenshot(r.h.rt(), "map_vinecanopy_panel_closing.png");
  r.h.advance_ms(150);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_NEAR(panel->xScale(), 0.1, 1e-9);
  EXPECT_NEAR(panel->x(), cx, 1e-9);
  EXPECT_NEAR(panel->y(), cy, 1e-9);
  EXPECT_FALSE(m->b_click_disable);
  EXPECT_FALSE(m->b_click_stage_disable);
  r.h.advance_ms(600);
  EXPECT_TRUE(shown(in(banner, "btn_home")));
  EXPECT_DOUBLE_EQ(banner->alpha(), 1);
}

// Back from a level (bNoDelay): the panel stands open the moment it shows, with no zoom, and
// the map is ready for the next opening to zoom.
TEST(MapPanelTypes, VinecanopyBackFromALevelShowsThePanelWithoutTheZoom) {
  TypedMap r("vinecanopy");
  harness::scenes(r.h).gotoScene("map.scn_map",
                                 game::info_game::get_scene_change_options(
                                     "scn_map__1", {{"bPopup", true}, {"bNoDelay", true}, {"stage", 1}}));
  double smallest_shown = 1;
  std::shared_ptr<ScnMap> m;
  for (int i = 0; i < 90; ++i) {
    r.h.frames(1);
    if (!m) m = r.map();
    auto panel = m ? in(m->view(), "lay_sublevels") : nullptr;
    if (panel && panel->isVisible()) smallest_shown = std::min(smallest_shown, panel->xScale());
  }
  ASSERT_TRUE(m);
  EXPECT_TRUE(shown(in(m->view(), "lay_sublevels")));
  EXPECT_DOUBLE_EQ(smallest_shown, 1);
  EXPECT_EQ(m->bNoDelay, std::optional<bool>(false));
  EXPECT_FALSE(m->b_click_disable);
}

// A type without a panel: a stage tap scrolls to the stage and opens nothing, and the map
// takes taps again at once; so does a close asked for with no panel open.
TEST(MapPanelTypes, WithoutAPanelAStageTapLeavesTheMapUsable) {
  TypedMap r("sagelight");
  ASSERT_EQ(game::info_game::game_type(), "sagelight");
  auto m = r.enter();
  ASSERT_TRUE(m);
  ASSERT_FALSE(m->b_click_stage_disable);
  ASSERT_TRUE(harness::tap_object(r.h.rt(), *m->icons().at(1).normal));
  r.h.advance_ms(1000);
  EXPECT_EQ(m->stage, 1);
  EXPECT_FALSE(shown(in(m->view(), "lay_sublevels")));
  EXPECT_FALSE(m->b_click_disable);
  EXPECT_FALSE(m->b_click_stage_disable);
  m->click_pop_close_button();
  r.h.frames(1);
  EXPECT_FALSE(m->b_click_disable);
  EXPECT_FALSE(m->b_click_stage_disable);
}

}  // namespace
