// The all-clear popup's promoted-app rows filled from the completion list, end to end: the rows
// with records show the app's name, description and picture, the others stay hidden, and a
// press on a row opens the app's link.
#include <gtest/gtest.h>

#include <string>

#include "engine/display.h"
#include "engine/files.h"
#include "engine/png_fixture.h"
#include "engine/system_browser.h"
#include "game/roundwork.h"
#include "screens/level_end.h"
#include "support/harness.h"
#include "support/level_end_helpers.h"
#include "support/screenshot_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

namespace hl = harness::level_end;
using engine::json;

TEST(CompletionRows, TheAllClearPopupShowsOneRowPerRecordAndItsPressOpensTheLink) {
  harness::Options o;
  o.app = "stonebloom";
  o.profile = "android";
  o.start_game = true;
  harness::Harness h(o);
  tiltmoss::set_app_value("_tour_finish", 1);
  // Level 57 is the only one left uncleared, so clearing it is what leads on to the all-clear
  // popup.
  hl::clear_all_but(57);
  hl::Recorder rec(h);
  // The picture is put into the cache before the popup is built, under the name the record's img
  // gives, so that the row finds it there. The directory is made first because a fresh data
  // directory need not have it yet.
  auto path = tiltmoss::mod_ad_cache::get_cache_image_pathfull("cpl_icon.png");
  ASSERT_TRUE(path);
  engine::Files::make_dirs(path->substr(0, path->rfind('/')));
  // A checkerboard of 12-pixel squares whose top left one is FFD166; that colour is what the
  // screenshot is checked against.
  ASSERT_TRUE(engine::Files::write_atomic(*path, fixture::make_png(72, 72, [](int x, int y) {
    return (x / 12 + y / 12) % 2 ? 0x118AB2FFu : 0xFFD166FFu;
  })));
  // One record for two rows: app1 is filled from it and app2 has nothing to show.
  tiltmoss::mod_ads::set_ads_data({{"complete", json::array({{{"adid", 41},
                                                              {"aid", "401"},
                                                              {"ad_method", "cpl"},
                                                              {"priority", 1},
                                                              {"loc", "*"},
                                                              {"begin_date", "0000-00-00 00:00:00"},
                                                              {"end_date", "0000-00-00 00:00:00"},
                                                              {"img", "cpl_icon.png"},
                                                              {"width", 72},
                                                              {"height", 72},
                                                              {"appname", "Tilestorm - Words Across Time"},
                                                              {"target_desc", "Daily word tiles"}}})}});
  ASSERT_TRUE(hl::open_level(h, 57));
  ASSERT_TRUE(hl::clear_level(h, 57));
  ASSERT_TRUE(hl::tap_popup_button(h, "pop_game_level_clear", "btn_next"));
  h.advance_ms(2500);
  ASSERT_TRUE(tiltmoss::mgr_popup::getScene("pop_game_all_clear"));
  auto row1 = hl::popup_node("pop_game_all_clear", "app1");
  auto row2 = hl::popup_node("pop_game_all_clear", "app2");
  ASSERT_TRUE(row1);
  ASSERT_TRUE(row2);
  EXPECT_TRUE(row1->isVisible());
  EXPECT_FALSE(row2->isVisible());
  // The record's name has a subtitle after a dash, and the row shows only the part before it.
  EXPECT_EQ(game::level_end::get_text(hl::popup_node("pop_game_all_clear", "appname")), "Tilestorm");
  EXPECT_EQ(game::level_end::get_text(hl::popup_node("pop_game_all_clear", "desc")), "Daily word tiles");

  auto shot = harness::keep_screenshot(h.rt(), "ad_complete_all_clear.png");
  ASSERT_TRUE(shot);
  auto icon = hl::popup_node("pop_game_all_clear", "icon");
  ASSERT_TRUE(icon);
  const engine::Bounds b = icon->contentBounds();
  // Six units in from the icon's corner lies inside the first square as long as the icon is drawn
  // wider than 36 units, since a square is 12 of 72 pixels, a sixth of the side. The tolerance in
  // the check below leaves room for scaling and blending.
  const harness::Rgb px = harness::pixel_at(*shot, b.xMin + 6, b.yMin + 6, engine::display::contentWidth(),
                                            engine::display::contentHeight());
  EXPECT_TRUE(harness::near_colour(px, {0xFF, 0xD1, 0x66}, 30)) << px[0] << "," << px[1] << "," << px[2];

  auto& browser = h.rt().service<engine::SystemBrowser>();
  const size_t before = browser.opened().size();
  h.advance_ms(600);
  harness::tap_object(h.rt(), *hl::popup_node("pop_game_all_clear", "appname"));
  h.advance_ms(300);
  // Exactly one page may open for the press. The check also makes back() valid on the next line,
  // where the link must carry the record's adid of 41.
  ASSERT_EQ(browser.opened().size(), before + 1);
  EXPECT_NE(browser.opened().back().find("ad=41"), std::string::npos);
}

}  // namespace
