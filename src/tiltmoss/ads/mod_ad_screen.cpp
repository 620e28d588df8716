/*
 * Picks a record for the full-screen slot and tracks its show until it is closed. show() takes the
 * list from screen_list(), applies the show rule, draws one record and hands it to ads_screen_sas
 * together with on_close. The show flag in State is raised before that hand-over and lowered by
 * on_close, which also starts the repeat timer.
 */
#include "tiltmoss/ads/mod_ad_screen.h"

#include "engine/runtime.h"
#include "tiltmoss/ads/ads_screen_sas.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_tkext.h"
#include "tiltmoss/core/run.h"

namespace tiltmoss::mod_ad_screen {

namespace {

using engine::json;

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_ad_screen";
  bool show = false;
  json params;
  std::string ad_tag;
};

State& st() {
  return tk_require<State>();
}

int64_t now_seconds() {
  return engine::Runtime::current().clock().epoch_seconds();
}

using engine::text_of;

void on_close(const json& event) {
  const json& type = engine::field(event, "type");
  // Only these two event types end a show; other types leave the flag up and the timer alone.
  if (type == "close_screen" || type == "timeout_screen") {
    st().show = false;
    mod_ads::screen_timer_begin();
  }
}

}  // namespace

void init() {}

void hide() {
  // The show flag is left as it is, so showing() can stay true until a close event arrives.
  mod_tkext::ad_interstitial_hide();
  mod_ads::screen_timer_cancel();
}

json screen_list() {
  json list = mod_ads_utils::get_ad_data("screen");
  if (!list.is_array()) return nullptr;
  json shown = mod_data::get("sys", "screen_showed");
  if (!shown.is_object()) return list;
  const double now = static_cast<double>(now_seconds());
  json kept = json::array();
  // From the last record to the first: an app's entry is dropped once its interval has passed.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const std::string aid = text_of(engine::field(*it, "aid"));
    auto entry = shown.find(aid);
    if (entry == shown.end()) {
      kept.insert(kept.begin(), *it);
      continue;
    }
    // A missing interval or time counts as 0.
    const double interval = engine::to_number(engine::field(*it, "ad_interval")).value_or(0);
    const double since = engine::to_number(engine::field(*entry, "time")).value_or(0);
    if (now - since >= interval) {
      shown.erase(entry);
      kept.insert(kept.begin(), *it);
    }
  }
  mod_data::set("sys", "screen_showed", shown);
  return kept;
}

bool show(const std::string& ad_tag, const json& params, const json& ad_method) {
  json list = screen_list();
  if (!list.is_array()) return false;
  // The list is read first, so expired entries are cleared from storage even when the rule then
  // refuses the show.
  if (ad_tag != "as_timer" && !mod_ads_utils::ad_tag_should_show("as", ad_tag)) return false;
  State& s = st();
  s.params = params.is_object() ? params : json::object();
  s.ad_tag = ad_tag;
  json record = mod_ads_utils::get_random_ad(mod_ads_utils::filter_ad_method(list, ad_method), ad_tag);
  if (engine::is_absent(record)) return false;
  // The flag goes up before the hand-over; set afterwards, it would overwrite a close reported
  // from within that call.
  s.show = true;
  // Shows on resume keep their own time, so they do not move the time of the other positions.
  mod_data::set("sys", ad_tag == "appresume" ? "last_ad_as_resume_time" : "last_ad_as_time", now_seconds());
  ads_screen_sas::show(record, ad_tag, s.params, on_close);
  return true;
}

bool showing() {
  return st().show;
}

}  // namespace tiltmoss::mod_ad_screen
