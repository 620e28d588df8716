// Advert lists as the service sends them, through every form that shows their records: stored
// (each list sorted by priority), then the more-apps list, the promotion bar, the embedded slots,
// the full-screen promotion, the message promotion and the rating prompt, each shown, touched
// and closed, the boxes they queue answered. The input is the "ads" section's JSON text; a list
// given alone (an array) is every form's list. The section must read back whole.
#include "engine/alert.h"
#include "engine/display.h"
#include "engine/display_group.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/json.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "engine/touch.h"
#include "fuzz_target.h"
#include "run_folder.h"
#include "support/harness.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/mod_ad_more.h"
#include "tiltmoss/ads/mod_ad_xbar.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/tiltmoss_public.h"

namespace {

using engine::json;

const char* const kLists[] = {"more", "xbar", "embed", "screen", "message", "rate", "complete", "task"};

// A picture the seeds' records name ("fz.png"), put into each run's image cache as a download
// would.
const std::string& picture() {
  static const fuzz::RunFolder dir("adverts", [](const std::string& d) {
    auto bitmap = engine::image::make_bitmap(24, 24);
    for (size_t i = 0; i < bitmap->rgba.size(); ++i) bitmap->rgba[i] = static_cast<uint8_t>(i * 7);
    engine::image::save_png(*bitmap, d + "/fz.png");
  });
  static const std::string bytes = engine::Files::read(dir.path() + "/fz.png").value_or("");
  return bytes;
}

// Taps the middle and the corners of the screen, with time for the press guard between.
void touch_around(harness::Harness& h) {
  const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
  const double spots[][2] = {{W / 2, H / 2}, {W - 40, 40}, {W / 2, H - 60}, {60, H / 2}};
  for (const auto& p : spots) {
    engine::touch::inject("began", p[0], p[1]);
    engine::touch::inject("ended", p[0], p[1]);
    h.advance_ms(600);
  }
}

// Answers the boxes the forms queued, by the button the selector names.
void answer_boxes(harness::Harness& h, int button) {
  auto& alerts = h.rt().service<engine::Alerts>();
  // The alert queue shows each alert a moment after the one before has gone.
  for (int i = 0; i < 8; ++i) {
    h.advance_ms(300);
    if (!alerts.top()) break;
    if (!alerts.press(button)) alerts.press(1);
  }
}

}  // namespace

FUZZ_TARGET(advert_forms) {
  fuzz::Input in(data, size);
  const uint8_t selector = in.take_byte();
  const std::string text = in.rest();
  harness::Options opts;
  // Bit 0: a tablet, else a phone.
  if (selector & 1) opts.profile = "android_tablet";
  harness::Harness h(opts);
  engine::display::getCurrentStage().set_content_size(640, 1136);
  tiltmoss::load_root().init(nullptr);
  tiltmoss::mod_ad_cache::put_image("fz.png", picture());
  json params = {{"as_until", 0},     {"as_interval", 0}, {"as_default", 1},  {"ams_until", 0},
                 {"ams_interval", 0}, {"ams_default", 1}, {"ae_until", 0},    {"ae_interval", 0},
                 {"ae_default", 1},   {"ax_until", 0},    {"ax_interval", 0}, {"ax_home", 1},
                 {"amc_default", 1}};
  // Bits 1-2: how many bar tiles at most ("ax_max_num"; 0 leaves it absent).
  if (const int most = (selector >> 1) & 3) params["ax_max_num"] = most * 2;
  tiltmoss::mod_data::set_all("appparams", params);

  json ads;
  tiltmoss::mod_utils::scall([&] { ads = engine::parse_json(text).value_or(json()); });
  if (ads.is_array()) {
    json every = json::object();
    for (const char* list : kLists) every[list] = ads;
    ads = every;
  }
  tiltmoss::mod_ads::set_ads_data(ads);
  h.frames(1);

  auto scene = std::make_shared<engine::Scene>("fuzz.adverts");
  engine::display::getCurrentStage().root()->insert(scene->view());
  const int button = 1 + ((selector >> 3) & 1);  // bit 3: which button answers a box

  // The more-apps list: a row per whole record at most.
  tiltmoss::mod_ads::ad_more_show(nullptr, "amc", "home");
  h.advance_ms(450);
  const json rows = tiltmoss::mod_ad_more::rows();
  const json stored = tiltmoss::mod_data::get("ads", "more");
  FUZZ_CHECK(rows.size() <= (stored.is_array() ? stored.size() : 0));
  touch_around(h);
  tiltmoss::mod_ads::ad_more_hide(nullptr, "home");
  h.advance_ms(600);
  answer_boxes(h, button);

  // The promotion bar over the scene, scrolled, touched, hidden.
  tiltmoss::mod_ads::ad_xbar_show(scene, "home");
  h.frames(40);
  touch_around(h);
  tiltmoss::mod_ads::ad_xbar_hide(scene);
  FUZZ_CHECK(!tiltmoss::mod_ad_xbar::xbar_group());
  answer_boxes(h, button);

  // Three embedded slots.
  for (int index = 1; index <= 3; ++index) {
    auto slot = engine::Group::create();
    slot->set_x(100.0 * index);
    slot->set_y(300);
    scene->view()->insert(slot);
    tiltmoss::mod_ads::ad_set_embed(scene, "map", slot, index);
  }
  h.frames(2);
  touch_around(h);
  answer_boxes(h, button);

  // The chain at the level's end: the rating prompt, a message, the full-screen promotion.
  tiltmoss::mod_ads::ad_rate_show(nullptr, "levelend");
  h.advance_ms(600);
  touch_around(h);
  answer_boxes(h, button);
  tiltmoss::mod_ads::ad_message_show(nullptr, "levelend");
  h.advance_ms(600);
  answer_boxes(h, button);
  tiltmoss::mod_ads::ad_screen_show(nullptr, "levelend");
  h.advance_ms(1200);
  touch_around(h);
  h.back_key();
  h.advance_ms(1200);
  answer_boxes(h, button);
  h.advance_ms(3000);

  // The stored section reads back as it is held.
  tiltmoss::c_settings* s = tiltmoss::mod_data::section("ads");
  FUZZ_CHECK(s);
  if (!s->filename.empty()) {
    auto path = tiltmoss::mod_utils::path_for_file_safe(s->filename, s->filedir);
    if (path && engine::Files::exists(*path)) {
      auto reread = tiltmoss::mod_utils::read_file_jsnobj(s->filename, s->filedir);
      FUZZ_CHECK(reread == s->_settings());
    }
  }
  return 0;
}
