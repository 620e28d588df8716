// The promotion bar on the main menu of the map game types: the menu's declaration, the bar
// along the bottom with the how-to-play button moved above it, every other button left clear of
// it, and the picture of the bar scrolling over the menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/png_fixture.h"
#include "screens/scn_mainmenu.h"
#include "screens/shape.h"
#include "support/harness.h"
#include "support/screen_helpers.h"
#include "support/screenshot_helpers.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/mod_ad_xbar.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace {

using engine::json;
using game::screens::ScnMainmenu;
namespace xbar = tiltmoss::mod_ad_xbar;

struct App {
  const char* app;
  const char* profile;
};

// The menu of a fresh start with a bar list of five apps whose icons are cached.
struct MenuWithBar {
  explicit MenuWithBar(const App& a) : h(options(a)) {
    h.advance_ms(1500);
    tiltmoss::mod_data::set_all("appparams", {{"ax_until", 0}, {"ax_interval", 0}, {"ax_home", 1}});
    const uint32_t colours[] = {0x118AB2FFu, 0xEF476FFFu, 0x2A9D8FFFu, 0xFFD166FFu, 0x073B4CFFu};
    const char* names[] = {"Wordfall", "Tile Garden", "Letter Lake", "Quiet Crossword", "Mosaic Words"};
    json list = json::array();
    for (int i = 0; i < 5; ++i) {
      const std::string img = "xbar_icon" + std::to_string(i) + ".png";
      auto path = tiltmoss::mod_ad_cache::get_cache_image_pathfull(img);
      engine::Files::make_dirs(path->substr(0, path->rfind('/')));
      const uint32_t c = colours[i];
      engine::Files::write_atomic(*path, fixture::make_png(72, 72, [c](int x, int y) {
        const int dx = x - 36, dy = y - 36;
        return dx * dx + dy * dy < 30 * 30 ? c : 0xFFF8ECFFu;
      }));
      list.push_back({{"adid", i + 1},
                      {"aid", std::to_string(500 + i)},
                      {"ad_method", "xb"},
                      {"priority", 10 - i},
                      {"loc", "*"},
                      {"begin_date", "0000-00-00 00:00:00"},
                      {"end_date", "0000-00-00 00:00:00"},
                      {"img", img},
                      {"appname", names[i]}});
    }
    tiltmoss::mod_ads::set_ads_data({{"xbar", list}});
  }
  static harness::Options options(const App& a) {
    harness::Options o;
    o.app = a.app;
    o.profile = a.profile;
    o.start_game = true;
    return o;
  }
  std::shared_ptr<ScnMainmenu> menu() { return harness::current_scene<ScnMainmenu>(h); }
  // What the scene hooks do as the menu enters.
  void enter_hook() {
    auto m = menu();
    ASSERT_TRUE(m);
    const json& f = m->fields;
    ASSERT_EQ(engine::field(f, "tk_xbar"), true);
    tiltmoss::mod_ads::ad_xbar_show(m, engine::field(f, "tk_xbar_ad_tag").get<std::string>(),
                                    engine::field(f, "tk_xbar_params"));
  }
  harness::Harness h;
};

const App kMapApps[] = {
    {"stonebloom", "android"}, {"bellpath", "android"}, {"shellcove", "android"}, {"stonebloom", "tablet"}};

TEST(MenuBar, OnlyTheMapGameTypesDeclareTheBarAtHome) {
  for (const App& a : kMapApps) {
    MenuWithBar m(a);
    ASSERT_TRUE(m.menu()) << a.app;
    EXPECT_EQ(m.menu()->fields["tk_xbar"], true) << a.app;
    EXPECT_EQ(m.menu()->fields["tk_xbar_ad_tag"], "home") << a.app;
  }
  // The pack game types' menu, once their first-run tour is over, declares none.
  harness::TempDir data;
  {
    harness::Options o = MenuWithBar::options({"rainglass", "android"});
    o.reuse_data_dir = data.path();
    harness::Harness first(o);
    first.frames(2);
    tiltmoss::set_app_value("_tour_finish", 1);
  }
  harness::Options o = MenuWithBar::options({"rainglass", "android"});
  o.reuse_data_dir = data.path();
  harness::Harness h(o);
  h.advance_ms(1500);
  auto menu = harness::current_scene<ScnMainmenu>(h);
  ASSERT_TRUE(menu);
  EXPECT_FALSE(menu->fields.is_object() && menu->fields.contains("tk_xbar"));
}

TEST(MenuBar, TheHowToPlayButtonMovesAboveTheBarAndNoButtonIsCovered) {
  for (const App& a : kMapApps) {
    SCOPED_TRACE(std::string(a.app) + " " + a.profile);
    MenuWithBar m(a);
    auto menu = m.menu();
    ASSERT_TRUE(menu);
    auto howto = menu->node("btn_howtoplay");
    ASSERT_TRUE(howto);
    const double laid_out = howto->y();
    m.enter_hook();
    auto bar = xbar::xbar_group();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->parent(), menu->view().get());
    const double height = xbar::xbar_cfg()["xbar_height"].get<double>();
    EXPECT_DOUBLE_EQ(howto->y(), laid_out - height - 2);
    // A second rectangle event puts it at the same place, measured from where it was laid out.
    tiltmoss::mod_utils::dispatch_event_to_all_scene_and_popup(
        {{"name", "tiltmossEvent"}, {"phase", "tad"}, {"type", "xbar"}, {"height", height}});
    EXPECT_DOUBLE_EQ(howto->y(), laid_out - height - 2);
    // No button the player needs lies under the bar.
    const double top = bar->y();
    for (const char* id : {"btnStart", "btnEasy", "btnMedium", "btnHard", "btn_settings", "btnSoundOn",
                           "btnMusicOn", "btn_howtoplay", "btnGameCenter", "btn_facebook"}) {
      auto node = menu->node(id);
      if (!node || !harness::shown(*node)) continue;
      EXPECT_LE(node->contentBounds().yMax, top) << id;
    }
  }
}

// Through the scene hooks: the bar comes with each entry of the menu and goes as the menu is left.
TEST(MenuBar, TheBarComesWithEachEntryAndGoesWhenTheMenuIsLeft) {
  MenuWithBar m({"stonebloom", "android"});
  std::vector<json> events;
  m.h.rt().service<engine::Events>().add_listener("tiltmossEvent", [&](const json& e) {
    if (engine::field(e, "type") == "xbar") events.push_back(e);
  });
  // Start-up entered the menu before the list and the rule allowed a bar.
  EXPECT_FALSE(xbar::xbar_group());
  game::screens::goto_scene("map.scn_map", "scn_map__2");
  m.h.advance_ms(1500);
  ASSERT_EQ(harness::current_scene_name(m.h), "map.scn_map");
  EXPECT_FALSE(xbar::xbar_group());  // the map declares no bar
  game::screens::goto_scene("scn_mainmenu", "scn_mainmenu");
  m.h.advance_ms(1500);
  auto menu = m.menu();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(xbar::xbar_group());
  EXPECT_EQ(xbar::xbar_group()->parent(), menu->view().get());
  ASSERT_EQ(events.size(), 1u);
  EXPECT_DOUBLE_EQ(menu->btn_howtoplay->y(), menu->btn_howtoplay_y - events[0]["height"].get<double>() - 2);
  // Start plays level 1: the menu exits and takes its bar with it.
  auto bar = xbar::xbar_group();
  ASSERT_TRUE(harness::tap_node(m.h, "btnStart"));
  m.h.advance_ms(1500);
  EXPECT_EQ(harness::current_scene_name(m.h), "game.scn_game");
  EXPECT_FALSE(xbar::xbar_group());
  EXPECT_TRUE(bar->removed());
  EXPECT_EQ(menu->view()->indexOf(bar.get()), -1);
  // Back on the menu, a new bar starts from its pause.
  game::screens::goto_scene("scn_mainmenu", "scn_mainmenu");
  m.h.advance_ms(1500);
  ASSERT_TRUE(xbar::xbar_group());
  EXPECT_NE(xbar::xbar_group(), bar);
  EXPECT_EQ(events.size(), 2u);
}

TEST(MenuBar, TheBarScrollingOverTheMenu) {
  for (const App& a : {App{"stonebloom", "android"}, App{"bellpath", "tablet"}}) {
    SCOPED_TRACE(std::string(a.app) + " " + a.profile);
    MenuWithBar m(a);
    m.h.advance_ms(2500);  // the logo letters have settled
    m.enter_hook();
    m.h.frames(30 + 25);  // the first pause, then 25 steps of 4
    auto area = xbar::ad_content_group();
    ASSERT_TRUE(area);
    EXPECT_DOUBLE_EQ(area->child(0)->x(), -100);
    auto shot = harness::keep_screenshot(
        m.h.rt(), std::string("scn_mainmenu_xbar_") + a.app + "_" + a.profile + ".png");
    ASSERT_TRUE(shot);
    // The more button is drawn at its place in the bar.
    const double w = engine::display::contentWidth(), hgt = engine::display::contentHeight();
    auto more = xbar::btn_more()->contentBounds();
    const harness::Rgb c = harness::pixel_at(*shot, (more.xMin + more.xMax) / 2, more.yMin + 12, w, hgt);
    EXPECT_TRUE(harness::near_colour(c, {0x11, 0x8A, 0xB2}, 30)) << c[0] << "," << c[1] << "," << c[2];
  }
}

}  // namespace
