// Rules of the main menu's creation and entry through the real start-up: level 1 made current
// while the first-run tour is unfinished, sagelight's stages all opened (sagelight ships no
// content: a fixture type on rainglass's resources), and the pack form's wait before it
// scrolls to the current stage on an entry without options.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/scene.h"
#include "game/info_game.h"
#include "screens/pack_list.h"
#include "screens/scn_mainmenu.h"
#include "support/game_type_fixture.h"
#include "support/harness.h"
#include "support/screen_helpers.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"

namespace {

using engine::json;
using game::screens::ScnMainmenu;
namespace lv = tiltmoss::mgr_level;

harness::Options started(const std::string& app) {
  harness::Options o;
  o.app = app;
  o.start_game = true;
  return o;
}

// The menu built afresh (as after the platform destroyed it), entered without options.
std::shared_ptr<ScnMainmenu> build_menu_again(harness::Harness& h) {
  auto& sm = harness::scenes(h);
  if (sm.getSceneName("current") == "scn_mainmenu") {
    sm.gotoScene("map.scn_map", json());
    h.advance_ms(1500);
  }
  sm.removeScene("scn_mainmenu");
  sm.gotoScene("scn_mainmenu", json());
  h.frames(2);
  return harness::current_scene<ScnMainmenu>(h);
}

TEST(MenuRules, BuildingTheMenuMakesLevelOneCurrentWhileTheTourIsUnfinished) {
  struct Case {
    const char* app;
    bool tour_finished;
    int want;
  };
  for (const Case& c :
       {Case{"stonebloom", false, 1}, Case{"shellcove", false, 1}, Case{"stonebloom", true, 12}}) {
    SCOPED_TRACE(std::string(c.app) + (c.tour_finished ? ", tour finished" : ", tour unfinished"));
    harness::Harness h(started(c.app));
    h.advance_ms(1500);
    if (c.tour_finished) tiltmoss::set_app_value("_tour_finish", 1);
    lv::set_stage_unlock(2, true);
    lv::set_current_levelid(12);
    ASSERT_EQ(lv::get_current_levelid(), 12);
    ASSERT_TRUE(build_menu_again(h));
    EXPECT_EQ(lv::get_current_levelid(), c.want);
  }
}

// sagelight opens every locked stage and its first level as the menu is built, and makes level 1
// current; rainglass, the other pack type, leaves the locks and the current level alone.
TEST(MenuRules, SagelightOpensEveryStageAsTheMenuIsBuilt) {
  for (const char* type : {"rainglass", "sagelight"}) {
    SCOPED_TRACE(type);
    const bool opens = std::string(type) == "sagelight";
    harness::TempDir dir;
    harness::Harness h(harness::typed_game(type, "rainglass", dir.path()));
    h.advance_ms(1500);
    ASSERT_EQ(game::info_game::game_type(), type);
    tiltmoss::set_app_value("_tour_finish", 1);
    lv::set_level_unlock(3);
    lv::set_current_levelid(3);
    const auto stages = lv::get_stage_ids();
    ASSERT_GE(stages.size(), 3u);
    ASSERT_TRUE(lv::get_stage_locked(stages[1]));
    auto menu = build_menu_again(h);
    ASSERT_TRUE(menu);
    for (int stage : stages) {
      SCOPED_TRACE(stage);
      const int first = lv::get_stage_levelids(stage).front();
      if (stage == stages[0]) continue;  // open from the start
      EXPECT_EQ(lv::get_stage_locked(stage), !opens);
      EXPECT_EQ(lv::get_level_locked(first), !opens);
    }
    EXPECT_EQ(lv::get_current_levelid(), opens ? 1 : 3);
    // The pack list is built after the stages opened: each cell stands in the unlocked group.
    auto list = menu->puzzle_list();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->list_get_cell(list->group("grp_unlock"), stages.back()) != nullptr, opens);
  }
}

// An entry without options (start-up, the game's back key on the tour level): input stays off
// for 500 ms, then the list scrolls to the current stage and input comes back.
TEST(MenuRules, ThePackFormWaitsHalfASecondBeforeScrollingToTheCurrentStage) {
  harness::Harness h(started("rainglass"));
  h.advance_ms(1500);
  tiltmoss::set_app_value("_tour_finish", 1);
  for (int s = 1; s <= 9; ++s) lv::set_stage_unlock(s, true);
  lv::set_current_levelid(lv::get_stage_levelids(8).front());
  auto menu = build_menu_again(h);
  ASSERT_TRUE(menu);
  auto list = menu->puzzle_list();
  ASSERT_TRUE(list && list->scroll_view());
  const double top = list->scroll_view()->getContentPosition().y;
  h.advance_ms(400);
  EXPECT_TRUE(menu->b_click_disable);
  EXPECT_DOUBLE_EQ(list->scroll_view()->getContentPosition().y, top);
  h.advance_ms(200);
  EXPECT_FALSE(menu->b_click_disable);
  h.advance_ms(1000);
  EXPECT_LT(list->scroll_view()->getContentPosition().y, top);
}

}  // namespace
