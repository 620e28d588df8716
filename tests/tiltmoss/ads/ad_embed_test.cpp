// Embedded promotion slots: the show rule at each placement, the per-view table of placed slots,
// the picture pinned by its corner, the title cut to its length, the guarded tap that opens the
// record's link, and the frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/display_group.h"
#include "engine/display_image.h"
#include "engine/display_shapes.h"
#include "engine/display_text.h"
#include "engine/files.h"
#include "engine/png_fixture.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "engine/system_browser.h"
#include "support/harness.h"
#include "support/screenshot_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/mod_ad_embed.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

using engine::json;
namespace embed = tiltmoss::mod_ad_embed;

json embed_record(int adid, const std::string& aid, const std::string& name,
                  const std::string& img = "tile.png") {
  return {{"adid", adid},
          {"aid", aid},
          {"ad_method", "emb"},
          {"priority", 1},
          {"loc", "*"},
          {"begin_date", "0000-00-00 00:00:00"},
          {"end_date", "0000-00-00 00:00:00"},
          {"img", img},
          {"width", 140},
          {"height", 140},
          {"display_name", name}};
}

struct Slots : ::testing::Test {
  Slots() {
    engine::display::getCurrentStage().set_content_size(640, 1136);
    tiltmoss::load_root().init(nullptr);
    scene = std::make_shared<engine::Scene>("test.embed");
    engine::display::getCurrentStage().root()->insert(scene->view());
    rule(1);
  }
  // A placement passes the show rule at every step-th call.
  void rule(int step) {
    tiltmoss::mod_data::set_all("appparams", {{"ae_until", 0}, {"ae_interval", 0}, {"ae_default", step}});
  }
  void cached(const std::string& name) {
    auto path = tiltmoss::mod_ad_cache::get_cache_image_pathfull(name);
    ASSERT_TRUE(path);
    engine::Files::make_dirs(path->substr(0, path->rfind('/')));
    ASSERT_TRUE(engine::Files::write_atomic(*path, fixture::make_png(140, 140, [](int x, int y) {
      return (x / 20 + y / 20) % 2 ? 0x118AB2FFu : 0xFFD166FFu;
    })));
  }
  void lists(const std::vector<json>& records) {
    tiltmoss::mod_ads::set_ads_data({{"embed", json(records)}});
  }
  // A cell group at (x, y), optionally holding a title label node.
  engine::GroupPtr cell(double x, double y, bool with_title = false) {
    auto g = engine::Group::create();
    g->set_x(x);
    g->set_y(y);
    if (with_title) {
      auto text = engine::Text::create({.text = "", .fontSize = 22});
      text->setFillColor(0x3D / 255.0, 0x2C / 255.0, 0x1E / 255.0);
      text->set_y(160);
      text->set_anchorX(0);
      auto& n = tiltmoss::mgr_tui::attach_node(text, "label");
      n.id = "lbl_embedtitle";
      std::weak_ptr<engine::Text> weak = text;
      n.setText = [weak](const std::string& s) {
        if (auto t = weak.lock()) t->setText(s);
      };
      title = text;
      g->insert(text);
    }
    scene->view()->insert(g);
    return g;
  }
  const std::vector<std::string>& opened() { return h.rt().service<engine::SystemBrowser>().opened(); }

  harness::Harness h;
  engine::ScenePtr scene;
  std::shared_ptr<engine::Text> title;
};

TEST_F(Slots, EveryPlacementTestsTheRuleSoEverySecondCellIsFilled) {
  rule(2);
  lists({embed_record(1, "11", "One"), embed_record(2, "12", "Two"), embed_record(3, "13", "Three"),
         embed_record(4, "14", "Four")});
  std::vector<std::optional<bool>> got;
  for (int i = 1; i <= 4; ++i) got.push_back(embed::show(scene, "mainmenu", cell(10 + 146 * (i - 1), 10), i));
  EXPECT_EQ(got, (std::vector<std::optional<bool>>{false, true, false, true}));
  EXPECT_FALSE(embed::slot(scene, 1));
  ASSERT_TRUE(embed::slot(scene, 2));
  ASSERT_TRUE(embed::slot(scene, 4));
  EXPECT_EQ(scene->view()->fields["__ad_embed"]["4"]["adid"], 4);
  EXPECT_EQ(tiltmoss::mod_data::get("sys", "ae_default_times"), 5);
}

TEST_F(Slots, APlacedIndexIsNotPlacedAgainUntilTheTableIsCleared) {
  lists({embed_record(1, "11", "One"), embed_record(2, "12", "Two")});
  auto a = cell(10, 10), b = cell(156, 10);
  EXPECT_EQ(embed::show(scene, "map", a, 1), true);
  EXPECT_EQ(embed::show(scene, "map", b, 2), true);
  auto first = embed::slot(scene, 1);
  ASSERT_TRUE(first);
  first->parent()->insert(engine::Group::create());  // something above the slot
  EXPECT_EQ(embed::show(scene, "map", b, 1), std::nullopt);
  EXPECT_EQ(a->numChildren(), 2);  // brought to the front, not placed again
  EXPECT_EQ(a->child(1), first);
  EXPECT_EQ(b->numChildren(), 1);
  // A screen rebuilding its cells removes the table first.
  scene->view()->fields.erase("__ad_embed");
  EXPECT_FALSE(embed::slot(scene, 1));
  EXPECT_EQ(embed::show(scene, "map", cell(10, 200), 1), true);
}

TEST_F(Slots, TheShowWithoutAnIndexTestsTheRuleAndPlacesNothing) {
  lists({embed_record(1, "11", "One")});
  auto g = cell(10, 10);
  ASSERT_TRUE(tiltmoss::mod_data::get("sys", "ae_default_times").is_null());
  EXPECT_FALSE(tiltmoss::mod_ads::ad_embed_show(scene, "map", g));
  EXPECT_FALSE(tiltmoss::mod_data::get("sys", "ae_default_times").is_null());  // one test of the rule
  EXPECT_EQ(g->numChildren(), 0);
  EXPECT_FALSE(embed::slot(scene, 1));
  EXPECT_TRUE(tiltmoss::mod_ads::ad_set_embed(scene, "map", g, 1));
}

TEST_F(Slots, AMalformedListNoRecordOrAWrongGroupPlaceNothing) {
  tiltmoss::mod_ads::set_ads_data({{"embed", "not a list"}});  // skipped with a log line: no list
  EXPECT_EQ(embed::show(scene, "map", cell(0, 0), 1), std::nullopt);
  EXPECT_FALSE(tiltmoss::ad_set_embed(scene, "map", cell(0, 0), 1));
  lists({embed_record(1, "11", "One")});
  auto g = cell(0, 0);
  EXPECT_EQ(embed::show(scene, "map", g, 2), false);  // only one record
  EXPECT_EQ(embed::show(scene, "map", g, 0), false);
  EXPECT_EQ(g->numChildren(), 0);
  EXPECT_EQ(embed::show(scene, "map", nullptr, 1), false);
  EXPECT_FALSE(embed::slot(scene, 1));
  // Installed apps are filtered out, so the next record takes the first slot.
  tiltmoss::mod_data::set("sys", "aids", "11,31");
  lists({embed_record(1, "11", "One"), embed_record(2, "12", "Two")});
  EXPECT_EQ(embed::show(scene, "map", g, 1), true);
  EXPECT_EQ(scene->view()->fields["__ad_embed"]["1"]["adid"], 2);
  EXPECT_EQ(embed::show(scene, "map", g, 2), false);
}

TEST_F(Slots, TheTitleIsCutToItsLength) {
  struct Case {
    std::string name;
    json len;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"Wordfall - Daily Tile", 12, "Wordfall"},      // 21 characters, " - " after the 8th
      {"Abcdefghijklmnopqrst", 12, "Abcdefghij..."},  // 20 characters, no "-"
      {"Short", 12, "Short"},
      {"A name of twenty-six chars", nullptr, "A name of twenty-six chars"},  // default: its own length
  };
  int index = 1;
  std::vector<json> records;
  for (size_t i = 0; i < cases.size(); ++i)
    records.push_back(embed_record(static_cast<int>(i + 1), "1", cases[i].name));
  lists(records);
  for (const auto& c : cases) {
    auto g = cell(10, 10, true);
    json params = c.len.is_null() ? json::object() : json{{"display_name_len", c.len}};
    ASSERT_EQ(embed::show(scene, "mainmenu", g, index++, params), true) << c.name;
    EXPECT_EQ(title->text(), c.shown) << c.name;
  }
}

TEST_F(Slots, ATapSoundsAndOpensTheLinkLaterAndQuickSecondTapsAreDropped) {
  cached("tile.png");
  lists({embed_record(7, "77", "Seven")});
  auto g = cell(100, 300);
  ASSERT_EQ(tiltmoss::ad_set_embed(scene, "map", g, 1), true);
  h.frames(1);
  // The picture is pinned by its top-left corner at the cell's origin.
  auto inner = std::dynamic_pointer_cast<engine::Group>(embed::slot(scene, 1)->child(0));
  ASSERT_TRUE(inner);
  engine::Bounds b = inner->contentBounds();
  EXPECT_DOUBLE_EQ(b.xMin, 100);
  EXPECT_DOUBLE_EQ(b.yMin, 300);
  EXPECT_DOUBLE_EQ(b.xMax, 240);
  EXPECT_DOUBLE_EQ(b.yMax, 440);
  h.advance_ms(600);  // clear of any earlier guarded press
  harness::tap_at(h.rt(), 170, 370);
  h.frames(1);
  EXPECT_TRUE(opened().empty());  // the link opens 200 ms after the tap
  h.advance_ms(250);
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_NE(opened()[0].find("ad=7"), std::string::npos);
  harness::tap_at(h.rt(), 170, 370);  // within 500 ms of the accepted one
  h.advance_ms(250);
  EXPECT_EQ(opened().size(), 1u);
  h.advance_ms(300);
  harness::tap_at(h.rt(), 170, 370);
  h.advance_ms(250);
  EXPECT_EQ(opened().size(), 2u);
}

TEST_F(Slots, APictureThatNeverArrivesLeavesATapArea) {
  lists({embed_record(8, "88", "Eight", "missing.png")});  // no img_base: nothing downloads
  auto g = cell(20, 20);
  ASSERT_EQ(embed::show(scene, "map", g, 1), true);
  h.advance_ms(600);
  harness::tap_at(h.rt(), 90, 90);
  h.advance_ms(250);
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_NE(opened()[0].find("ad=8"), std::string::npos);
}

TEST_F(Slots, AFramedSlotWithItsTitleOnScreen) {
  cached("tile.png");
  lists({embed_record(1, "11", "Wordfall - Daily Tile"), embed_record(2, "12", "Abcdefghijklmnopqrst")});
  auto bg = engine::Rect::create(642, 1138);
  bg->set_x(320);
  bg->set_y(568);
  bg->setFillColor(0xF6 / 255.0, 0xEF / 255.0, 0xE3 / 255.0);
  scene->view()->insert(bg);
  const json params = {{"display_name_len", 12}, {"have_frame", true}};
  ASSERT_EQ(embed::show(scene, "mainmenu", cell(180, 400, true), 1, params), true);
  auto first_title = title;
  ASSERT_EQ(embed::show(scene, "mainmenu", cell(340, 400, true), 2, params), true);
  EXPECT_EQ(first_title->text(), "Wordfall");
  EXPECT_EQ(embed::slot(scene, 1)->numChildren(), 2);  // the picture's group and the frame
  h.advance_ms(200);
  auto shot = harness::keep_screenshot(h.rt(), "ad_embed_slots.png");
  ASSERT_TRUE(shot);
  // The picture inside the frame, and the frame's ring over the picture's edge.
  const harness::Rgb inside = harness::pixel_at(*shot, 250, 470, 640, 1136);
  EXPECT_TRUE(harness::near_colour(inside, {0x11, 0x8A, 0xB2}, 30) ||
              harness::near_colour(inside, {0xFF, 0xD1, 0x66}, 30));
  const harness::Rgb ring = harness::pixel_at(*shot, 183, 470, 640, 1136);
  EXPECT_TRUE(harness::near_colour(ring, {0xD9, 0xC3, 0xA0}, 30))
      << ring[0] << "," << ring[1] << "," << ring[2];
  // The mask rounds the picture's corners: the square picture's corner, outside the frame's
  // rounded edge, shows the background.
  const harness::Rgb corner = harness::pixel_at(*shot, 181.5, 401.5, 640, 1136);
  EXPECT_TRUE(harness::near_colour(corner, {0xF6, 0xEF, 0xE3}, 12))
      << corner[0] << "," << corner[1] << "," << corner[2];
}

}  // namespace
