// Every promotion form shows a downloaded picture where it shows the same picture cached: the
// image cache places a download by its top-left corner and a cached picture by its centre, and
// each form makes up for the difference.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/display_group.h"
#include "engine/display_image.h"
#include "engine/files.h"
#include "engine/http.h"
#include "engine/png_fixture.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "support/harness.h"
#include "support/loopback_server.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/mod_ad_embed.h"
#include "tiltmoss/ads/mod_ad_screen.h"
#include "tiltmoss/ads/mod_ad_task.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/tiltmoss_public.h"

namespace {

using engine::json;

// The same name serves the record's "img", the cache entry and the "/pic.png" ending that
// images_under looks for, so all three must change together.
constexpr const char* kPicture = "pic.png";

// A 72 by 72 checkerboard of 12-pixel cells, six to a side. Pixel (0, 0) sums to 0 and takes the
// second colour, pixel (12, 0) sums to 1 and takes the first. The size equals the record's width
// and height.
std::string picture() {
  return fixture::make_png(72, 72,
                           [](int x, int y) { return (x / 12 + y / 12) % 2 ? 0x118AB2FFu : 0xFFD166FFu; });
}

// A promotion that is open at all places and has zero dates. The aid follows from the adid: record
// 3 carries "703".
json record(int adid, const char* method, json extra = json::object()) {
  json r = {{"adid", adid},
            {"aid", std::to_string(700 + adid)},
            {"ad_method", method},
            {"priority", 1},
            {"loc", "*"},
            {"begin_date", "0000-00-00 00:00:00"},
            {"end_date", "0000-00-00 00:00:00"},
            {"img", kPicture},
            {"width", 72},
            {"height", 72},
            {"appname", "Pebble Garden"},
            {"display_name", "Pebble Garden"},
            {"target_desc", "Words in stone"},
            {"reward_count", 3},
            {"reward_name", "hints"},
            {"reward_var", "hint"}};
  // Merged last, so a key in extra replaces the default of the same name.
  for (auto& [k, v] : extra.items()) r[k] = v;
  return r;
}

// Walks the tree depth first in child order and skips removed objects with all they hold. The
// fixed order lets the test pair the two runs' pictures by index.
void images_under(const engine::DisplayObjectPtr& obj, std::vector<std::shared_ptr<engine::Image>>& out) {
  if (!obj || obj->removed()) return;
  if (auto image = std::dynamic_pointer_cast<engine::Image>(obj)) {
    const std::string& p = image->path();
    // The length check comes first because size() is unsigned: a path shorter than 8 characters
    // would wrap the subtraction round to a huge offset.
    if (p.size() >= 8 && p.compare(p.size() - 8, 8, "/pic.png") == 0) out.push_back(image);
  }
  if (auto group = std::dynamic_pointer_cast<engine::Group>(obj))
    for (int i = 0; i < group->numChildren(); ++i) images_under(group->child(i), out);
}

// One way of showing a promotion: the lists go to the promotion data, the params to "appparams",
// and open is called last, with an empty scene already on the stage.
struct Form {
  const char* name;
  json lists;
  json params;
  std::function<void(const engine::ScenePtr& scene)> open;
};

// The content bounds of every copy of the picture on the stage once the form has settled.
std::vector<engine::Bounds> placed(const Form& form, bool cached, harness::LoopbackServer& server) {
  // A harness per call keeps the two runs of a form apart. Being declared first, it is destroyed
  // last, after the scene and the images found.
  harness::Harness h;
  engine::display::getCurrentStage().set_content_size(640, 1136);
  tiltmoss::load_root().init(nullptr);
  tiltmoss::mod_data::set_all("appparams", form.params);
  // The picture must be in the cache, or the server's address in the settings, before the form
  // opens and asks for it.
  if (cached) {
    EXPECT_TRUE(tiltmoss::mod_ad_cache::put_image(kPicture, picture()));
  } else {
    tiltmoss::mod_data::set("ads", "img_base", server.url() + "/img/");
  }
  json lists = form.lists;
  if (!cached) lists["img_base"] = server.url() + "/img/";
  tiltmoss::mod_ads::set_ads_data(lists);
  auto scene = std::make_shared<engine::Scene>("test.placement");
  engine::display::getCurrentStage().root()->insert(scene->view());
  form.open(scene);
  // Each round lets timers start transfers, waits for the transfers to end, then runs two frames
  // so that the form can place what arrived.
  for (int i = 0; i < 3; ++i) {
    h.advance_ms(100);
    EXPECT_TRUE(h.rt().service<engine::Http>().wait_transfers(10000));
    h.frames(2);
  }
  h.advance_ms(1500);  // slides and grows have ended
  std::vector<std::shared_ptr<engine::Image>> found;
  images_under(engine::display::getCurrentStage().root(), found);
  std::vector<engine::Bounds> out;
  for (const auto& image : found) out.push_back(image->contentBounds());
  return out;
}

TEST(PicturePlacement, ADownloadedPictureStandsWhereTheCachedOneDoes) {
  harness::LoopbackServer server;
  server.answer({200, picture(), "image/png"});
  const json open_rule = {{"ae_until", 0},    {"ae_interval", 0}, {"ae_default", 1}, {"as_until", 0},
                          {"as_interval", 0}, {"as_default", 1},  {"ax_until", 0},   {"ax_interval", 0},
                          {"ax_home", 1},     {"amc_default", 1}, {"at_until", 0},   {"at_interval", 0},
                          {"at_default", 1}};
  const std::vector<Form> forms = {
      {"full-screen",
       {{"screen", {record(1, "sas")}}},
       open_rule,
       [](const engine::ScenePtr&) { tiltmoss::mod_ad_screen::show("as_timer"); }},
      {"embedded slot",
       {{"embed", {record(2, "emb")}}},
       open_rule,
       [](const engine::ScenePtr& scene) {
         // The cell stands away from the origin and the options add a further offset, so a mistake
         // in either step of the placement would move the bounds.
         auto cell = engine::Group::create();
         cell->set_x(100);
         cell->set_y(200);
         scene->view()->insert(cell);
         tiltmoss::mod_ad_embed::show(scene, "map", cell, 1, {{"x", 10}, {"y", 20}});
       }},
      {"completion row",
       {{"complete", {record(3, "cpl")}}},
       open_rule,
       [](const engine::ScenePtr& scene) {
         auto row = engine::Group::create();
         row->set_y(300);
         auto icon = engine::Group::create();
         icon->set_x(40);
         row->insert(icon);
         scene->view()->insert(row);
         tiltmoss::ad_set_complete(nullptr, "complete", 1, row, nullptr, nullptr, icon, {{"x", 5}, {"y", 6}});
       }},
      {"completion popup",
       {{"complete", {record(4, "cpl")}}},
       open_rule,
       [](const engine::ScenePtr&) { tiltmoss::complete_show(); }},
      {"promotion bar",
       {{"xbar", {record(5, "xb")}}},
       open_rule,
       [](const engine::ScenePtr& scene) { tiltmoss::mod_ads::ad_xbar_show(scene, "home"); }},
      {"more-apps list",
       {{"more", {record(6, "app")}}},
       open_rule,
       [](const engine::ScenePtr&) { tiltmoss::ad_more_show(nullptr, "amc", "home"); }},
      {"task wall",
       {{"task", {record(7, "tap")}}},
       open_rule,
       [](const engine::ScenePtr&) { tiltmoss::mod_ad_task::show("", "rate_button", "rate_button"); }},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    const auto at_hand = placed(form, true, server);
    // Counted between the two runs. If the second run found the picture in the cache, the count
    // would stand still and the comparison would prove nothing.
    const size_t asked = server.count();
    const auto downloaded = placed(form, false, server);
    EXPECT_GT(server.count(), asked);  // it was downloaded
    // An empty result would let the loop below pass without comparing anything, and unequal sizes
    // would make its index run out of range.
    ASSERT_FALSE(at_hand.empty());
    ASSERT_EQ(downloaded.size(), at_hand.size());
    for (size_t i = 0; i < at_hand.size(); ++i) {
      // Both corners are compared, so size counts as well as position. Mixing up centre and corner
      // for a picture drawn 72 wide would shift it by 36, far beyond the tolerance of 0.5.
      EXPECT_NEAR(downloaded[i].xMin, at_hand[i].xMin, 0.5);
      EXPECT_NEAR(downloaded[i].yMin, at_hand[i].yMin, 0.5);
      EXPECT_NEAR(downloaded[i].xMax, at_hand[i].xMax, 0.5);
      EXPECT_NEAR(downloaded[i].yMax, at_hand[i].yMax, 0.5);
    }
  }
}

}  // namespace
