// The promotion bar scrolling over the main menu: one frame (the bar's step and the software
// renderer's draw at 640 x 1136) with six tiles moving and their icons cached (aim: under 4 ms);
// and the memory of a bar of 3000 records whose icons all have to be downloaded.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "engine/files.h"
#include "engine/http.h"
#include "engine/image.h"
#include "engine/render.h"
#include "engine/runtime.h"
#include "resident_memory.h"
#include "screens/scn_mainmenu.h"
#include "support/harness.h"
#include "support/loopback_server.h"
#include "support/screen_helpers.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/mod_ad_xbar.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_data.h"

namespace {

using engine::json;

void BM_PromotionBarScrollingOverTheMainMenuFrame(benchmark::State& state) {
  harness::Options o;
  o.app = "stonebloom";
  o.start_game = true;
  harness::Harness h(o);
  h.advance_ms(4000);  // the menu's own animations have settled
  auto menu = harness::current_scene<game::screens::ScnMainmenu>(h);
  engine::render::Offscreen out(640, 1136);
  auto path = tiltmoss::mod_ad_cache::get_cache_image_pathfull("bench_icon.png");
  if (!menu || !out.ok() || !path) {
    state.SkipWithError("no main menu, no software renderer or no cache folder");
    return;
  }
  auto bitmap = engine::image::make_bitmap(72, 72);
  for (size_t i = 0; i < bitmap->rgba.size(); i += 4) {
    bitmap->rgba[i] = static_cast<uint8_t>(i / 4 % 251);
    bitmap->rgba[i + 1] = 0x8A;
    bitmap->rgba[i + 2] = 0xB2;
    bitmap->rgba[i + 3] = 0xFF;
  }
  engine::Files::make_dirs(path->substr(0, path->rfind('/')));
  engine::image::save_png(*bitmap, *path);
  tiltmoss::mod_data::set_all("appparams", {{"ax_until", 0}, {"ax_interval", 0}, {"ax_home", 1}});
  json list = json::array();
  for (int i = 1; i <= 6; ++i)
    list.push_back({{"adid", i},
                    {"aid", std::to_string(900 + i)},
                    {"ad_method", "xb"},
                    {"priority", 1},
                    {"loc", "*"},
                    {"begin_date", "0000-00-00 00:00:00"},
                    {"end_date", "0000-00-00 00:00:00"},
                    {"img", "bench_icon.png"},
                    {"appname", "Promoted App " + std::to_string(i)}});
  tiltmoss::mod_ads::set_ads_data({{"xbar", list}});
  tiltmoss::mod_ads::ad_xbar_show(menu, "home");
  if (!tiltmoss::mod_ad_xbar::xbar_group()) {
    state.SkipWithError("the bar did not come on screen");
    return;
  }
  h.frames(31);  // past the first pause: the tiles move
  for (auto _ : state) {
    h.rt().step_frame();
    out.draw(h.rt());
  }
}
BENCHMARK(BM_PromotionBarScrollingOverTheMainMenuFrame)->Unit(benchmark::kMillisecond);

using bench::resident_mb;

// A bar of 3000 records over the main menu ("ax_max_num" absent: every record is a tile), each
// icon its own name and none cached, served by a loopback server that answers in 50 ms: the
// resident memory before the bar and after 25 s of frames, the most downloads under way at once
// and how many were asked for. The figures are the whole process's: run it alone
// (--benchmark_filter=ThreeThousand).
void BM_PromotionBarOfThreeThousandRecordsMemory(benchmark::State& state) {
  harness::LoopbackServer server;
  auto bitmap = engine::image::make_bitmap(72, 72);
  for (size_t i = 0; i < bitmap->rgba.size(); ++i) bitmap->rgba[i] = static_cast<uint8_t>(i % 253);
  harness::TempDir scratch;
  engine::image::save_png(*bitmap, scratch.path() + "/icon.png");
  server.answer({200, *engine::Files::read(scratch.path() + "/icon.png"), "image/png", 50});
  double before = 0, after = 0, most_running = 0;
  for (auto _ : state) {
    harness::Options o;
    o.app = "stonebloom";
    o.start_game = true;
    harness::Harness h(o);
    h.advance_ms(4000);
    auto menu = harness::current_scene<game::screens::ScnMainmenu>(h);
    if (!menu) {
      state.SkipWithError("no main menu");
      return;
    }
    tiltmoss::mod_data::set_all("appparams", {{"ax_until", 0}, {"ax_interval", 0}, {"ax_home", 1}});
    json list = json::array();
    for (int i = 1; i <= 3000; ++i)
      list.push_back({{"adid", i},
                      {"aid", std::to_string(10000 + i)},
                      {"ad_method", "xb"},
                      {"priority", 1},
                      {"loc", "*"},
                      {"begin_date", "0000-00-00 00:00:00"},
                      {"end_date", "0000-00-00 00:00:00"},
                      {"img", "icon_" + std::to_string(i) + ".png"},
                      {"appname", "Promoted App " + std::to_string(i)}});
    tiltmoss::mod_ads::set_ads_data({{"xbar", list}, {"img_base", server.url() + "/img/"}});
    before = resident_mb();
    tiltmoss::mod_ads::ad_xbar_show(menu, "home");
    auto& http = h.rt().service<engine::Http>();
    for (int frame = 0; frame < 25 * 30; ++frame) {
      h.frames(1);
      most_running = std::max(most_running, static_cast<double>(http.pending()));
      http.wait_transfers(2);  // the network's own time passes beside the virtual clock
    }
    after = resident_mb();
    if (!tiltmoss::mod_ad_xbar::xbar_group()) state.SkipWithError("the bar did not come on screen");
  }
  state.counters["rss_before_MB"] = before;
  state.counters["rss_after_MB"] = after;
  state.counters["most_running"] = most_running;
  state.counters["downloads_asked"] = static_cast<double>(server.count());
}
BENCHMARK(BM_PromotionBarOfThreeThousandRecordsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
