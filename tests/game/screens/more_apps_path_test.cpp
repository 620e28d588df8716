// The more-apps corner button on the game's own screens, by touches: the game scene carries it
// under its header at the right edge (the header's pause button holds the corner), the stage map, the main
// menu and the settings popup in their layout's place for it; each opens the list, whose price button opens
// the app's link once, and the back key closes the list before the screen hears it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/display_group.h"
#include "engine/system_browser.h"
#include "engine/widget_button.h"
#include "engine/widget_tableview.h"
#include "game/info_game.h"
#include "support/harness.h"
#include "support/screen_helpers.h"
#include "support/screenshot_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ads/mod_ad_more.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/handover.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

using engine::json;
using engine::widget::Button;

json more_record(int adid, const std::string& aid, const std::string& name, const char* price) {
  json r = {{"adid", adid},
            {"aid", aid},
            {"ad_method", "app"},
            {"priority", 10 - adid},
            {"loc", "*"},
            {"begin_date", "0000-00-00 00:00:00"},
            {"end_date", "0000-00-00 00:00:00"},
            {"appname", name}};
  if (*price) r["price"] = price;
  return r;
}

// The corner buttons among a group's direct children.
std::vector<std::shared_ptr<Button>> corners_in(const engine::DisplayObjectPtr& obj) {
  std::vector<std::shared_ptr<Button>> out;
  if (auto g = std::dynamic_pointer_cast<engine::Group>(obj))
    for (const auto& c : g->children())
      if (auto b = std::dynamic_pointer_cast<Button>(c)) out.push_back(b);
  return out;
}

template <class T>
std::shared_ptr<T> find_in(const engine::DisplayObjectPtr& obj) {
  if (auto t = std::dynamic_pointer_cast<T>(obj)) return t;
  if (auto g = std::dynamic_pointer_cast<engine::Group>(obj))
    for (const auto& c : g->children())
      if (auto t = find_in<T>(c)) return t;
  return nullptr;
}

struct CornerPath : ::testing::Test {
  static harness::Options options() {
    harness::Options o;
    o.app = "stonebloom";
    o.start_game = true;
    return o;
  }
  CornerPath() : h(options()) {
    h.advance_ms(1500);
    // The service's parameters: the corner at every position; and its "more" list.
    tiltmoss::mod_data::set("appparams", "amc_default", 1);
    tiltmoss::mod_ads::set_ads_data({{"more", json::array({more_record(1, "501", "Tilestorm", "$0.99"),
                                                           more_record(2, "502", "Wordfall", "")})}});
  }
  const std::vector<std::string>& opened() { return h.rt().service<engine::SystemBrowser>().opened(); }
  // Taps the corner, checks the list it opens, taps the first price button and closes the list
  // by the back key.
  void use_corner(const std::shared_ptr<Button>& corner, const std::string& tag) {
    harness::tap_object(h.rt(), *corner);
    h.advance_ms(450);
    ASSERT_TRUE(tiltmoss::ad_is_moreapps_showout());
    EXPECT_EQ(tiltmoss::mod_ad_more::ad_tag(), tag);
    auto table = find_in<engine::widget::TableView>(tiltmoss::mod_ad_more::panel());
    ASSERT_TRUE(table);
    ASSERT_EQ(table->getNumRows(), 2);
    const size_t before = opened().size();
    harness::tap_object(h.rt(), *find_in<Button>(table->getRowAtIndex(1)));
    h.frames(2);
    ASSERT_EQ(opened().size(), before + 1);
    EXPECT_EQ(
        opened().back(),
        "https://api.tiltmoss.example/l/?ad=1&am=app&d=a1b2c3d4e5f60718&dv=1&fa=101&m=Pixel%204&t=2&ta=501");
    const std::string scene = harness::current_scene_name(h);
    const std::vector<std::string> popups = harness::open_popups();
    EXPECT_TRUE(h.back_key());
    h.advance_ms(450);
    EXPECT_FALSE(tiltmoss::ad_is_moreapps_showout());
    EXPECT_FALSE(tiltmoss::mod_ad_more::panel());
    // The screen below did not hear the key.
    EXPECT_EQ(harness::current_scene_name(h), scene);
    EXPECT_EQ(harness::open_popups(), popups);
  }
  harness::Harness h;
};

TEST_F(CornerPath, EveryScreenThatDeclaresTheCornerCarriesItAndItOpensTheList) {
  ASSERT_EQ(harness::current_scene_name(h), "scn_mainmenu");
  // The menu entered before the parameters came: no corner yet.
  EXPECT_TRUE(corners_in(harness::find_node(h, "lay_morecorner")).empty());

  // The game scene: under the header at the right edge, clear of the header's buttons.
  ASSERT_TRUE(harness::tap_node(h, "btnStart"));
  h.advance_ms(2800);
  ASSERT_EQ(harness::current_scene_name(h), "game.scn_game");
  auto game = harness::scenes(h).currentScene();
  auto in_game = corners_in(tiltmoss::mod_ads::morecorner_parent(game));
  ASSERT_EQ(in_game.size(), 1u);
  const engine::Bounds b = in_game[0]->contentBounds();
  EXPECT_NEAR(b.xMax, engine::display::contentWidth() - 14, 1);
  for (const char* id : {"btn_game_pause", "btn_hint_unlimit", "btn_home", "lblHint"}) {
    auto n = harness::find_node(h, id);
    ASSERT_TRUE(n) << id;
    const engine::Bounds o = n->contentBounds();
    EXPECT_TRUE(o.xMax <= b.xMin || o.xMin >= b.xMax || o.yMax <= b.yMin || o.yMin >= b.yMax) << id;
  }
  auto shot_game = harness::keep_screenshot(h.rt(), "ad_more_corner_game.png");
  ASSERT_TRUE(shot_game);
  use_corner(in_game[0], "game");

  // The stage map, through the pause popup: in its layout's place.
  h.advance_ms(600);
  ASSERT_TRUE(harness::tap_node(h, "btn_game_pause"));
  h.advance_ms(1000);
  ASSERT_EQ(harness::open_popups(), std::vector<std::string>{"pop_game_pause"});
  ASSERT_TRUE(harness::tap_node(h, "btn_map"));
  h.advance_ms(2500);
  ASSERT_EQ(harness::current_scene_name(h), "map.scn_map");
  ASSERT_TRUE(harness::tap_node(h, "btn_close"));  // the level panel
  h.advance_ms(1500);
  auto in_map = corners_in(harness::find_node(h, "lay_morecorner"));
  ASSERT_EQ(in_map.size(), 1u);
  EXPECT_NEAR(in_map[0]->contentBounds().xMax, engine::display::contentWidth() - 10, 1);  // whole on screen
  auto shot_map = harness::keep_screenshot(h.rt(), "ad_more_corner_map.png");
  ASSERT_TRUE(shot_map);
  use_corner(in_map[0], "map");

  // The main menu, entered again: its place for the corner holds one button.
  ASSERT_TRUE(harness::tap_node(h, "btn_home"));
  h.advance_ms(1500);
  ASSERT_EQ(harness::current_scene_name(h), "scn_mainmenu");
  auto in_menu = corners_in(harness::find_node(h, "lay_morecorner"));
  ASSERT_EQ(in_menu.size(), 1u);
  EXPECT_GE(in_menu[0]->contentBounds().xMin, 0);  // whole on screen
  auto shot = harness::keep_screenshot(h.rt(), "ad_more_corner_mainmenu.png");
  ASSERT_TRUE(shot);
  use_corner(in_menu[0], "home");

  // The settings popup.
  ASSERT_TRUE(harness::tap_node(h, "btn_settings"));
  h.advance_ms(1600);  // the menu's header slides away, then the popup slides in
  ASSERT_EQ(harness::open_popups(), std::vector<std::string>{"pop_game_settings"});
  auto in_settings = corners_in(harness::find_node(h, "grp_morecorner"));
  ASSERT_EQ(in_settings.size(), 1u);
  use_corner(in_settings[0], "settings");
  ASSERT_TRUE(harness::tap_object(h.rt(), *in_settings[0]));
  h.advance_ms(450);
  auto list = harness::keep_screenshot(h.rt(), "ad_more_list_over_settings.png");
  ASSERT_TRUE(list);
}

TEST_F(CornerPath, OnTheMapsLevelPanelTheCornerSitsInTheCardClearOfTitleAndLevels) {
  ASSERT_TRUE(harness::tap_node(h, "btnStart"));
  h.advance_ms(2800);
  ASSERT_EQ(harness::current_scene_name(h), "game.scn_game");
  h.advance_ms(600);
  ASSERT_TRUE(harness::tap_node(h, "btn_game_pause"));
  h.advance_ms(1000);
  ASSERT_TRUE(harness::tap_node(h, "btn_map"));
  h.advance_ms(2500);
  ASSERT_EQ(harness::current_scene_name(h), "map.scn_map");
  ASSERT_TRUE(harness::find_node(h, "lay_sublevels")->isVisible());
  auto corners = corners_in(harness::find_node(h, "lay_morecorner"));
  ASSERT_EQ(corners.size(), 1u);
  auto shot = harness::keep_screenshot(h.rt(), "ad_more_corner_map_panel.png");
  ASSERT_TRUE(shot);
  const engine::Bounds b = corners[0]->contentBounds();
  const engine::Bounds card = harness::find_node(h, "spr_panel")->contentBounds();
  EXPECT_GE(b.xMin, card.xMin);
  EXPECT_LE(b.xMax, card.xMax);
  EXPECT_GE(b.yMin, card.yMin);
  EXPECT_LE(b.yMax, card.yMax);
  // Below the title ribbon and its hint, the width of the card.
  EXPECT_GE(b.yMin, harness::find_node(h, "lbl_hint")->contentBounds().yMax);
  std::vector<std::string> ids = {"btn_back", "lbl_title", "lbl_hint"};
  for (int i = 1; i <= 10; ++i) ids.push_back("item" + std::to_string(i));
  for (const auto& id : ids) {
    auto n = harness::find_node(h, id);
    ASSERT_TRUE(n) << id;
    const engine::Bounds o = n->contentBounds();
    EXPECT_TRUE(o.xMax <= b.xMin || o.xMin >= b.xMax || o.yMax <= b.yMin || o.yMin >= b.yMax) << id;
  }
  use_corner(corners[0], "map");

  // Closed by the back button, the panel gives the corner back to the map's place.
  ASSERT_TRUE(harness::tap_node(h, "btn_back"));
  h.advance_ms(1500);
  EXPECT_FALSE(harness::find_node(h, "lay_sublevels")->isVisible());
  auto on_map = corners_in(harness::find_node(h, "lay_morecorner"));
  ASSERT_EQ(on_map.size(), 1u);
  EXPECT_NEAR(on_map[0]->contentBounds().xMax, engine::display::contentWidth() - 10, 1);
}

}  // namespace

namespace {

bool overlap(const engine::Bounds& a, const engine::Bounds& b) {
  return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

// On the pack game type's menu the logo stands higher than on the map types': the corner sits
// in the header between the version and the settings button, clear of the logo's letters.
TEST(CornerPlace, OnThePackMenuTheCornerStandsClearOfTheLogoAndTheHeader) {
  for (const char* profile : {"simulator", "tablet"}) {
    SCOPED_TRACE(profile);
    harness::TempDir data;
    harness::Options o;
    o.app = "rainglass";
    o.profile = profile;
    o.start_game = true;
    o.reuse_data_dir = data.path();
    {
      harness::Harness first(o);
      first.frames(2);
      tiltmoss::set_app_value("_tour_finish", 1);
      tiltmoss::mod_data::set("appparams", "amc_default", 1);
      tiltmoss::mod_ads::set_ads_data({{"more", json::array({more_record(1, "501", "Tilestorm", "$0.99")})}});
    }
    harness::Harness h(o);
    h.advance_ms(2500);  // the logo's letters have settled
    ASSERT_EQ(harness::current_scene_name(h), "scn_mainmenu");
    auto corners = corners_in(harness::find_node(h, "lay_morecorner"));
    ASSERT_EQ(corners.size(), 1u);
    const engine::Bounds c = corners[0]->contentBounds();
    EXPECT_GE(c.xMin, 0);
    EXPECT_LE(c.xMax, engine::display::contentWidth());
    auto title = std::dynamic_pointer_cast<engine::Group>(harness::find_node(h, "sprTitle"));
    ASSERT_TRUE(title);
    ASSERT_GT(title->numChildren(), 0);
    for (const auto& letter : title->children()) EXPECT_FALSE(overlap(c, letter->contentBounds()));
    EXPECT_FALSE(overlap(c, harness::find_node(h, "btn_settings")->contentBounds()));
    auto version = harness::find_node(h, "lbl_version");
    ASSERT_TRUE(version);
    EXPECT_FALSE(overlap(c, version->contentBounds()));
    ASSERT_TRUE(
        harness::keep_screenshot(h.rt(), std::string("ad_more_corner_rainglass_") + profile + ".png"));
  }
}

// On rainglass's stage levels screen the corner stands whole on the screen, in the title bar's
// right end, clear of the close button and the title.
TEST(CornerPlace, OnTheStageLevelsScreenTheCornerStandsWholeInTheTitleBar) {
  for (const char* profile : {"simulator", "tablet"}) {
    SCOPED_TRACE(profile);
    harness::Options o;
    o.app = "rainglass";
    o.profile = profile;
    o.start_game = true;
    harness::Harness h(o);
    h.frames(2);
    tiltmoss::set_app_value("_tour_finish", 1);
    tiltmoss::mod_data::set("appparams", "amc_default", 1);
    tiltmoss::mod_ads::set_ads_data({{"more", json::array({more_record(1, "501", "Tilestorm", "$0.99")})}});
    const json params = {{"gamestage", 1}, {"time", 500}};
    tiltmoss::gotoScene("main.scn_stage_levels",
                        game::info_game::get_scene_change_options("scn_stage_levels__1", params), {});
    h.advance_ms(1500);
    ASSERT_EQ(harness::current_scene_name(h), "main.scn_stage_levels");
    auto corners = corners_in(harness::find_node(h, "grp_morecorner"));
    ASSERT_EQ(corners.size(), 1u);
    const engine::Bounds c = corners[0]->contentBounds();
    EXPECT_GE(c.xMin, 0);
    EXPECT_LE(c.xMax, engine::display::contentWidth());
    EXPECT_GE(c.yMin, 0);
    EXPECT_LE(c.yMax, 120);  // within the title bar's height
    for (const char* id : {"btn_close", "lbl_poptitle"}) {
      auto n = harness::find_node(h, id);
      ASSERT_TRUE(n) << id;
      EXPECT_FALSE(overlap(c, n->contentBounds())) << id;
    }
    ASSERT_TRUE(
        harness::keep_screenshot(h.rt(), std::string("ad_more_corner_stage_levels_") + profile + ".png"));
  }
}

}  // namespace
