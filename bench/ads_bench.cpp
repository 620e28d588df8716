// The advert layer: the filtered copy of a list of 200 records and a weighted pick from it (aim:
// under 100 us together), the show rule (aim: under 10 us), and a frame of the makers' own
// full-screen promotion drawn with the software renderer at 640 x 1136 (aim: under 4 ms), and
// building the more-apps list of 50 rows with their cached icons (aim: under 20 ms).
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "engine/display.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/render.h"
#include "engine/stage.h"
#include "support/harness.h"
#include "tiltmoss/ads/ads_screen_sas.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/mod_ad_more.h"
#include "tiltmoss/ads/mod_ad_screen.h"
#include "tiltmoss/ads/mod_ad_task.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/ads/scene_ad_task.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

using engine::json;

json record(int i, const char* method) {
  return {{"adid", i},
          {"aid", std::to_string(1000 + i)},
          {"ad_method", method},
          {"priority", 1 + i % 7},
          {"loc", i % 3 ? "*" : "map|levelend"},
          {"begin_date", "0000-00-00 00:00:00"},
          {"end_date", "0000-00-00 00:00:00"},
          {"img", "promo.png"},
          {"width", 400},
          {"height", 600}};
}

struct Ads {
  harness::Harness h;
  Ads() {
    engine::display::getCurrentStage().set_content_size(640, 1136);
    tiltmoss::load_root().init(nullptr);
    json screen = json::array(), task = json::array();
    for (int i = 0; i < 200; ++i) {
      screen.push_back(record(i, "sas"));
      task.push_back(record(i, i % 2 ? "tap" : "tvg"));
    }
    tiltmoss::mod_ads::set_ads_data({{"screen", screen}, {"task", task}});
    tiltmoss::mod_data::set("sys", "aids", "1003,1010,1050");
    tiltmoss::mod_data::set_all("appparams", {{"as_until", 0}, {"as_interval", 0}, {"as_default", 3}});
  }
};

void BM_AdDataAndWeightedPickOf200(benchmark::State& state) {
  Ads ads;
  for (auto _ : state) {
    json list = tiltmoss::mod_ads_utils::get_ad_data("task");
    benchmark::DoNotOptimize(tiltmoss::mod_ads_utils::get_random_ad(list, "map"));
  }
}
BENCHMARK(BM_AdDataAndWeightedPickOf200)->Unit(benchmark::kMicrosecond);

// The floor under the figure above: a plain deep copy of the stored list (get_ad_data hands
// out a copy of every record it keeps, here 197 of the 200).
void BM_DeepCopyOf200Records(benchmark::State& state) {
  Ads ads;
  const json& stored = tiltmoss::mod_data::peek("ads", "task");
  for (auto _ : state) {
    json copy = stored;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_DeepCopyOf200Records)->Unit(benchmark::kMicrosecond);

// A round is what the level end pays in the program: the rule inside a write group (a tap or a
// frame), and the group's close, which hands the section's save to the file writer.
void BM_ShowRule(benchmark::State& state) {
  Ads ads;
  for (auto _ : state) {
    engine::WriteGroup tap;
    benchmark::DoNotOptimize(tiltmoss::mod_ads_utils::ad_tag_should_show("as", "levelend"));
  }
}
BENCHMARK(BM_ShowRule)->Unit(benchmark::kMicrosecond);

void BM_FullScreenPromotionFrameDraw(benchmark::State& state) {
  Ads ads;
  engine::render::Offscreen out(640, 1136);
  // The promoted picture, cached as a download would have left it.
  auto bitmap = engine::image::make_bitmap(400, 600);
  for (size_t i = 0; i < bitmap->rgba.size(); i += 4) {
    bitmap->rgba[i] = static_cast<uint8_t>(i / 4 % 251);
    bitmap->rgba[i + 1] = 0x8A;
    bitmap->rgba[i + 2] = 0xB2;
    bitmap->rgba[i + 3] = 0xFF;
  }
  auto path = tiltmoss::mod_ad_cache::get_cache_image_pathfull("promo.png");
  if (!out.ok() || !path) {
    state.SkipWithError("no software renderer or no cache folder");
    return;
  }
  engine::Files::make_dirs(path->substr(0, path->rfind('/')));
  engine::image::save_png(*bitmap, *path);
  tiltmoss::mod_ad_screen::show("as_timer");
  ads.h.advance_ms(600);
  if (!tiltmoss::mod_ads::is_sas_show()) {
    state.SkipWithError("the promotion did not come on screen");
    return;
  }
  for (auto _ : state) {
    ads.h.frames(1);
    out.draw(ads.h.rt());
  }
}
BENCHMARK(BM_FullScreenPromotionFrameDraw)->Unit(benchmark::kMillisecond);

// The more-apps list's 50 records, their icon cached as a download would have left it; false
// without a cache folder.
bool more_apps_of_50() {
  auto icon = engine::image::make_bitmap(72, 72);
  for (size_t i = 0; i < icon->rgba.size(); ++i)
    icon->rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? 0xFF : i % 199);
  auto path = tiltmoss::mod_ad_cache::get_cache_image_pathfull("icon.png");
  if (!path) return false;
  engine::Files::make_dirs(path->substr(0, path->rfind('/')));
  engine::image::save_png(*icon, *path);
  json more = json::array();
  for (int i = 0; i < 50; ++i) {
    json r = record(i, "app");
    r["img"] = "icon.png";
    r["width"] = 72;
    r["height"] = 72;
    r["appname"] = "Promoted app number " + std::to_string(i);
    if (i % 2) r["price"] = "$0.99";
    more.push_back(r);
  }
  tiltmoss::mod_ads::set_ads_data({{"more", more}});
  return true;
}

void BM_MoreAppsListOf50Rows(benchmark::State& state) {
  Ads ads;
  if (!more_apps_of_50()) {
    state.SkipWithError("no cache folder");
    return;
  }
  for (auto _ : state) {
    tiltmoss::mod_ad_more::show(nullptr, "amc", "home");
    state.PauseTiming();
    if (tiltmoss::mod_ad_more::rows().size() != 50) {
      state.SkipWithError("the list did not build its rows");
      break;
    }
    tiltmoss::mod_ad_more::hide();
    ads.h.advance_ms(450);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MoreAppsListOf50Rows)->Unit(benchmark::kMillisecond);

// Frames from a show through its entrance (the busiest stretch of a page's showing), shown
// again every 30 frames; showing and taking down are not timed. Goal: within 3 x the frame
// of SDL's sprite test run beside them (docs/performance.md).
void entrance_frames(benchmark::State& state, Ads& ads, const std::function<void()>& show,
                     const std::function<bool()>& open, const std::function<void()>& hide) {
  engine::render::Offscreen out(640, 1136);
  if (!out.ok()) {
    state.SkipWithError("no software renderer");
    return;
  }
  auto again = [&] {
    hide();
    ads.h.advance_ms(800);
    show();
  };
  show();
  ads.h.frames(1);
  if (!open()) {
    state.SkipWithError("the page did not come on screen");
    return;
  }
  again();
  int frame = 0;
  for (auto _ : state) {
    if (++frame > 30) {
      state.PauseTiming();
      again();
      frame = 1;
      state.ResumeTiming();
    }
    ads.h.rt().step_frame();
    out.draw(ads.h.rt());
  }
}

void BM_MoreAppsListEntranceFrame(benchmark::State& state) {
  Ads ads;
  if (!more_apps_of_50()) {
    state.SkipWithError("no cache folder");
    return;
  }
  entrance_frames(
      state, ads, [] { tiltmoss::mod_ad_more::show(nullptr, "amc", "home"); },
      [] { return tiltmoss::mod_ad_more::rows().size() == 50; }, [] { tiltmoss::mod_ad_more::hide(); });
}
BENCHMARK(BM_MoreAppsListEntranceFrame)->Unit(benchmark::kMillisecond);

// The task wall of 200 records, opened at the rate button's place.
void BM_TaskWallEntranceFrame(benchmark::State& state) {
  Ads ads;
  entrance_frames(
      state, ads, [] { tiltmoss::mod_ad_task::show("", "rate_button", "rate_button"); },
      [] { return tiltmoss::mgr_popup::getScene(tiltmoss::scene_ad_task::kName) != nullptr; },
      [] { tiltmoss::mgr_popup::hideAll(); });
}
BENCHMARK(BM_TaskWallEntranceFrame)->Unit(benchmark::kMillisecond);

// The makers' own rating pages (their first, the stars), as the rating chain opens them on
// the map, at every call.
void BM_RatingPagesEntranceFrame(benchmark::State& state) {
  Ads ads;
  tiltmoss::mod_data::set_all(
      "appparams",
      {{"ar_default", 1}, {"ar_interval", 0}, {"ar_after_use", 0}, {"ar_levelend_use", 0}, {"ar_style", 1}});
  json rate = record(7, "rate");
  rate["msg"] = {{"type", "msgbox"},
                 {"name", "rate"},
                 {"id", "rate"},
                 {"title", "Like the game?"},
                 {"content", "A rating helps us."},
                 {"button1_title", "Never"},
                 {"button1_cmd", "noshow"},
                 {"button2_title", "Rate"},
                 {"button2_cmd", "rate"}};
  rate["loc"] = "*";
  tiltmoss::mod_ads::set_ads_data({{"rate", json::array({rate})}});
  entrance_frames(
      state, ads, [] { tiltmoss::mod_ads::show_rate_mssage_screen_ad(nullptr, "map"); },
      [] { return !tiltmoss::mgr_popup::popupNames().empty(); }, [] { tiltmoss::mgr_popup::hideAll(); });
}
BENCHMARK(BM_RatingPagesEntranceFrame)->Unit(benchmark::kMillisecond);

}  // namespace
