// The completion popup over the game's menu, end to end: one row per record of the completion
// list with its picture, name and description, a released press opening the app's link, the
// close button running the opener's callback after the hide, the back key hiding it, and the
// short form without records.
#include "tiltmoss/ads/scene_complete.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/analytics_plugin.h"
#include "engine/display.h"
#include "engine/display_text.h"
#include "engine/files.h"
#include "engine/json.h"
#include "engine/png_fixture.h"
#include "engine/system_browser.h"
#include "support/harness.h"
#include "support/screenshot_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

using engine::json;
namespace pm = tiltmoss::mgr_popup;

json record(int adid, const std::string& aid, const std::string& name, const std::string& desc,
            const std::string& img) {
  return {{"adid", adid},
          {"aid", aid},
          {"ad_method", "cpl"},
          {"priority", 10 - adid},
          {"loc", "*"},
          {"begin_date", "0000-00-00 00:00:00"},
          {"end_date", "0000-00-00 00:00:00"},
          {"img", img},
          {"width", 72},
          {"height", 72},
          {"appname", name},
          {"target_desc", desc}};
}

// Every text object under group, in drawing order.
void texts_under(const engine::Group* group, std::vector<std::shared_ptr<engine::Text>>& out) {
  for (int i = 0; i < group->numChildren(); ++i) {
    auto c = group->child(i);
    if (auto t = std::dynamic_pointer_cast<engine::Text>(c)) out.push_back(t);
    if (auto g = std::dynamic_pointer_cast<engine::Group>(c)) texts_under(g.get(), out);
  }
}

struct CompletePopup : ::testing::Test {
  CompletePopup() {
    tiltmoss::set_app_value("_tour_finish", 1);
    h.advance_ms(1500);  // the menu has entered
  }
  static harness::Options options() {
    harness::Options o;
    o.start_game = true;
    return o;
  }
  void cache(const std::string& name, uint32_t a, uint32_t b) {
    auto path = tiltmoss::mod_ad_cache::get_cache_image_pathfull(name);
    ASSERT_TRUE(path);
    engine::Files::make_dirs(path->substr(0, path->rfind('/')));
    ASSERT_TRUE(engine::Files::write_atomic(
        *path, fixture::make_png(72, 72, [a, b](int x, int y) { return (x / 12 + y / 12) % 2 ? a : b; })));
  }
  std::shared_ptr<engine::Text> text(const std::string& s) {
    std::vector<std::shared_ptr<engine::Text>> all;
    if (auto p = pm::getScene(tiltmoss::scene_complete::kName)) texts_under(p.get(), all);
    for (auto& t : all)
      if (t->text() == s) return t;
    return nullptr;
  }
  int logged(const std::string& name) {
    int n = 0;
    for (const auto& e : h.rt().service<engine::AnalyticsPlugin>().logged()) n += e.name == name;
    return n;
  }
  const std::vector<std::string>& opened() { return h.rt().service<engine::SystemBrowser>().opened(); }
  double W() const { return engine::display::contentWidth(); }
  double H() const { return engine::display::contentHeight(); }

  harness::Harness h{options()};
  int called = 0;
};

TEST_F(CompletePopup, RowsOpenTheirLinksAndTheCloseButtonRunsTheCallbackAfterTheHide) {
  cache("cpl_a.png", 0x118AB2FFu, 0xFFD166FFu);
  cache("cpl_b.png", 0x2A9D8FFFu, 0xFFF8ECFFu);
  tiltmoss::mod_ads::set_ads_data(
      {{"complete",
        {record(1, "501", "Tilestorm - Words Across Time", "Daily word tiles", "cpl_a.png"),
         record(2, "502", "Pebble Garden", "Grow a garden of calm puzzles, one pebble at a time",
                "cpl_b.png")}}});
  tiltmoss::complete_show(nullptr, [this] { ++called; });
  h.advance_ms(800);
  ASSERT_TRUE(pm::getScene(tiltmoss::scene_complete::kName));
  EXPECT_EQ(logged("AllLevelComplete"), 1);

  auto title = text("Well Done!");
  ASSERT_TRUE(title);
  EXPECT_DOUBLE_EQ(title->y(), 100);
  auto line2 = text("More games to play next:");
  ASSERT_TRUE(line2);
  EXPECT_TRUE(line2->isVisible());
  auto first = text("Tilestorm");  // cut at its "-"
  auto second = text("Pebble Garden");
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  // The rows in the list's order, one below the other, and the long description kept on its row.
  const engine::Bounds a = first->parent()->contentBounds(), b = second->parent()->contentBounds();
  EXPECT_LT(a.yMax, b.yMin + 1);
  std::vector<std::shared_ptr<engine::Text>> all;
  texts_under(second->parent(), all);
  for (auto& t : all) EXPECT_LE(t->contentBounds().xMax, b.xMax) << t->text();

  auto shot = harness::keep_screenshot(h.rt(), "ad_complete_popup.png");
  ASSERT_TRUE(shot);
  // The first row's picture sits 72 units in from the row's left edge.
  const harness::Rgb px = harness::pixel_at(*shot, a.xMin + 72 - 30, (a.yMin + a.yMax) / 2 - 30, W(), H());
  EXPECT_TRUE(harness::near_colour(px, {0xFF, 0xD1, 0x66}, 30)) << px[0] << "," << px[1] << "," << px[2];

  harness::tap_object(h.rt(), *second);
  h.advance_ms(100);
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_NE(opened()[0].find("ad=2"), std::string::npos);
  ASSERT_EQ(logged("CompleteClick"), 1);
  // Logged with the record's fields and the tag "complete", whatever the opener's position.
  json fields = json::object();
  for (const auto& e : h.rt().service<engine::AnalyticsPlugin>().logged())
    if (e.name == "CompleteClick")
      for (auto& [k, v] : e.params.items()) fields[k] = engine::text_of(v);
  EXPECT_EQ(fields, (json{{"adid", "2"}, {"ad_tag", "complete"}, {"ad_method", "cpl"}, {"aid", "502"}}));

  h.advance_ms(600);
  harness::tap_at(h.rt(), W() - 48, 48);  // the close button
  h.advance_ms(600);
  EXPECT_EQ(called, 1);
  EXPECT_FALSE(pm::getScene(tiltmoss::scene_complete::kName));
  EXPECT_EQ(opened().size(), 1u);
}

TEST_F(CompletePopup, WithoutRecordsTheTitleStandsMidScreenAndTheBackKeyHides) {
  tiltmoss::mod_ads::set_ads_data({{"complete", json::array()}});
  tiltmoss::complete_show({{"bgalpha", 0.8}}, [this] { ++called; });
  h.advance_ms(800);
  auto popup = pm::getScene(tiltmoss::scene_complete::kName);
  ASSERT_TRUE(popup);
  ASSERT_EQ(popup->bg->numChildren(), 1);  // modal, with the backdrop the params asked for
  EXPECT_DOUBLE_EQ(popup->bg->child(0)->alpha(), 0.8);
  auto title = text("Well Done!");
  auto line1 = text("Every level cleared!");
  auto line2 = text("More games to play next:");
  ASSERT_TRUE(title);
  ASSERT_TRUE(line1);
  ASSERT_TRUE(line2);
  EXPECT_FALSE(line2->isVisible());
  EXPECT_LT(title->y(), H() / 2);
  EXPECT_GT(line1->y(), H() / 2);
  harness::keep_screenshot(h.rt(), "ad_complete_popup_empty.png");

  EXPECT_TRUE(h.back_key());
  h.advance_ms(600);
  EXPECT_FALSE(pm::getScene(tiltmoss::scene_complete::kName));
  EXPECT_EQ(called, 0);  // only the close button reports back
}

}  // namespace
