// The advert scene hooks on the game's own screens: the stage map and the level start popup
// both declare a banner, and so does the game scene on a level that is not the tour's. Banners never show, so
// what the hooks do is seen in the refused requests and the height-0 "banner_show" events.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/events.h"
#include "game/info_game.h"
#include "map/pop_map_play.h"
#include "map/scn_map.h"
#include "support/harness.h"
#include "support/screen_helpers.h"
#include "tiltmoss/ads/mod_ad_scene_helper.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

using engine::json;
namespace ads = tiltmoss::mod_ads;

TEST(AdHooksInTheGame, TheMapsBannerAroundTheLevelStartPopupAndIntoTheGame) {
  harness::Options o;
  o.start_game = true;
  harness::Harness h(o);
  h.frames(3);
  int hides = 0;
  h.rt().service<engine::Events>().add_listener("tiltmossEvent", [&hides](const json& e) {
    if (e.value("phase", "") == "tad" && e.value("type", "") == "banner_show" && e.value("height", -1) == 0)
      ++hides;
  });
  tiltmoss::mgr_level::set_level_unlock(2);
  harness::scenes(h).gotoScene("map.scn_map",
                               game::info_game::get_scene_change_options(
                                   "scn_map__1", {{"bPopup", true}, {"bNoDelay", true}, {"stage", 1}}));
  h.advance_ms(1500);
  ASSERT_EQ(harness::current_scene_name(h), "map.scn_map");
  EXPECT_EQ(tiltmoss::mod_ad_scene_helper::getCurrentSceneName(), "map.scn_map");
  const int asked = ads::banner_requests();
  const int hidden = hides;
  EXPECT_GE(asked, 1);  // the map's own, on enter

  auto map = std::dynamic_pointer_cast<game::map::ScnMap>(harness::scenes(h).getScene("map.scn_map"));
  ASSERT_TRUE(map);
  map->click_pop_level_button(2);
  h.advance_ms(600);
  ASSERT_TRUE(tiltmoss::mgr_popup::getScene(game::map::kStartPopup));
  EXPECT_EQ(hides, hidden + 1);                  // covered: the map's banner hidden
  EXPECT_EQ(ads::banner_requests(), asked + 1);  // the popup's own banner, on its enter
  EXPECT_EQ(tiltmoss::mod_ad_scene_helper::layer_show_num(), 1);

  ASSERT_TRUE(harness::tap_node(h, "btn_cancel"));
  h.advance_ms(600);
  EXPECT_FALSE(tiltmoss::mgr_popup::getScene(game::map::kStartPopup));
  EXPECT_EQ(hides, hidden + 2);                  // the popup's exit
  EXPECT_EQ(ads::banner_requests(), asked + 2);  // uncovered: the map's banner again
  EXPECT_EQ(tiltmoss::mod_ad_scene_helper::layer_show_num(), 0);

  // Into the game: the map's exit hides its banner; the game scene wants one on a level that is
  // not the tour's, asked for as it enters and again once the closing popup uncovers it.
  map->click_pop_level_button(2);
  h.advance_ms(600);
  ASSERT_TRUE(harness::tap_node(h, "btn_play"));
  h.advance_ms(1500);
  ASSERT_EQ(harness::current_scene_name(h), "game.scn_game");
  EXPECT_EQ(tiltmoss::mod_ad_scene_helper::getPreviousSceneName(), "map.scn_map");
  EXPECT_EQ(ads::banner_requests(), asked + 5);  // the popup's, the game's enter, the game uncovered
  EXPECT_EQ(hides, hidden + 5);                  // the map covered, the popup's exit, the map's exit
  EXPECT_EQ(tiltmoss::mod_ad_scene_helper::layer_show_num(), 0);
}

}  // namespace
