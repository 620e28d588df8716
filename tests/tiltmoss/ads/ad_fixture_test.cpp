// The simulator's advert fixture: the shipped folder loads whole (every list, every picture),
// its records then reach the promotion forms; a device profile never loads one, and a damaged
// folder loads nothing or only what passes the picture rules.
#include "tiltmoss/ads/ad_fixture.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/display.h"
#include "engine/display_group.h"
#include "engine/files.h"
#include "engine/json.h"
#include "engine/png_fixture.h"
#include "support/harness.h"
#include "tiltmoss/ads/ads_screen_sas.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/mod_ad_more.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/tiltmoss.h"

namespace {

using engine::json;
namespace fx = tiltmoss::ad_fixture;

harness::Options in_profile(const std::string& profile) {
  harness::Options o;
  o.profile = profile;
  return o;
}

std::string shipped() {
  return harness::source_dir() + "/dev/ad_fixture";
}

struct Fixture : ::testing::Test {
  explicit Fixture(const std::string& profile = "simulator") : h(in_profile(profile)) {
    engine::display::getCurrentStage().set_content_size(640, 1136);
    tiltmoss::load_root().init(nullptr);
  }
  harness::Harness h;
};

struct OnADevice : Fixture {
  OnADevice() : Fixture("android") {}
};

TEST_F(Fixture, TheShippedFolderLoadsEveryListAndEveryPicture) {
  fx::Loaded loaded = fx::load(shipped());
  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_EQ(loaded.refused, 0);
  auto text = engine::Files::read(shipped() + "/ads.json");
  ASSERT_TRUE(text);
  auto ads = engine::parse_json(*text);
  ASSERT_TRUE(ads && ads->is_object());
  // Every kind of list is there for others to extend, and every picture a record names is
  // shipped and now cached.
  for (const char* kind : {"screen", "embed", "message", "complete", "more", "xbar", "task", "rate"})
    EXPECT_TRUE(engine::field(*ads, kind).is_array()) << kind;
  int pictures = 0;
  for (const auto& [kind, list] : ads->items()) {
    if (!list.is_array()) continue;
    for (const auto& r : list) {
      const json& img = engine::field(r, "img");
      if (!img.is_string()) continue;
      ++pictures;
      EXPECT_TRUE(tiltmoss::mod_ad_cache::cache_image_exists(img.get<std::string>())) << kind << " " << img;
    }
  }
  EXPECT_GE(loaded.images, 7);
  EXPECT_GE(pictures, 7);
  for (const char* kind : {"screen", "embed", "message", "complete", "more", "task"})
    EXPECT_TRUE(tiltmoss::mod_ads_utils::get_ad_data(kind).size() > 0) << kind;
  EXPECT_EQ(tiltmoss::mod_data::get("appparams", "as_default"), 1);

  // The forms take them: an embedded slot is placed, and the chain's full-screen promotion
  // starts at the first level end (the message comes every second time).
  auto slot = engine::Group::create();
  engine::display::getCurrentStage().root()->insert(slot);
  EXPECT_TRUE(tiltmoss::mod_ads::ad_set_embed(nullptr, "map", slot, 1));
  tiltmoss::mod_ads::show_rate_mssage_screen_ad(nullptr, "levelend");
  EXPECT_TRUE(tiltmoss::ads_screen_sas::show_under_way());
  // The more-apps list opens with a row per record.
  tiltmoss::mod_ads::ad_more_show(nullptr, "amc", "home");
  EXPECT_EQ(tiltmoss::mod_ad_more::rows().size(), ads->at("more").size());
}

TEST_F(OnADevice, NoFixtureIsLoaded) {
  fx::Loaded loaded = fx::load(shipped());
  EXPECT_FALSE(loaded.ok);
  EXPECT_FALSE(loaded.error.empty());
  EXPECT_EQ(tiltmoss::mod_ads_utils::get_ad_data("screen").size(), 0u);
  EXPECT_FALSE(tiltmoss::mod_ad_cache::cache_image_exists("fx_screen.png"));
  EXPECT_TRUE(engine::is_absent(tiltmoss::mod_data::get("appparams", "as_default")));
}

TEST_F(Fixture, ADamagedFolderLoadsNothingAndBadPicturesAreRefused) {
  harness::TempDir dir;
  const std::string d = dir.path();
  // No ads.json, then one that is not an object: nothing is stored.
  EXPECT_FALSE(fx::load(d).ok);
  ASSERT_TRUE(engine::Files::write_atomic(d + "/ads.json", "[1, 2"));
  EXPECT_FALSE(fx::load(d).ok);
  ASSERT_TRUE(engine::Files::write_atomic(d + "/ads.json", R"({"screen": []})"));
  ASSERT_TRUE(engine::Files::write_atomic(d + "/appparams.json", "not json"));
  EXPECT_FALSE(fx::load(d).ok);
  EXPECT_EQ(tiltmoss::mod_ads_utils::get_ad_data("screen").size(), 0u);

  // Pictures: only plain names of real images within the size cap reach the cache.
  engine::Files::remove(d + "/appparams.json");
  engine::Files::make_dirs(d + "/images/sub.png");
  const std::string png = fixture::make_png(8, 8, [](int, int) { return 0x118AB2FFu; });
  ASSERT_TRUE(engine::Files::write_atomic(d + "/images/good.png", png));
  ASSERT_TRUE(engine::Files::write_atomic(d + "/images/.hidden.png", png));
  ASSERT_TRUE(engine::Files::write_atomic(d + "/images/text.png", "not a picture"));
  ASSERT_TRUE(engine::Files::write_atomic(d + "/images/" + std::string(129, 'a'), png));
  fx::Loaded loaded = fx::load(d);
  ASSERT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.images, 1);
  EXPECT_EQ(loaded.refused, 3);
  EXPECT_TRUE(tiltmoss::mod_ad_cache::cache_image_exists("good.png"));
  EXPECT_FALSE(tiltmoss::mod_ad_cache::cache_image_exists("text.png"));
  EXPECT_FALSE(tiltmoss::mod_ad_cache::cache_image_exists(".hidden.png"));
}

}  // namespace
