#include "tiltmoss/mod_ads.h"

#include <algorithm>

#include "tiltmoss/mod_appinfo.h"
#include "tiltmoss/mod_data.h"
#include "tiltmoss/mod_tkext.h"
#include "tiltmoss/run.h"

namespace tiltmoss::mod_ads {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_ads";
  bool temp_reject_ad = false;
  bool task_list_showed = false;
  bool sas_show = false;
};

State& st() { return tk_require<State>(); }

const char* const kLists[] = {"banner", "more", "task", "screen", "xbar", "embed", "complete", "rate", "message"};

double priority(const engine::json& r) { return engine::to_number(engine::field(r, "priority")).value_or(0); }

}  // namespace

engine::json ad_config() {
  engine::json c = {{"admobbn", mod_appinfo::get_appparams("ad_admob_id")},
                    {"admobit", mod_appinfo::get_appparams("ad_admob_int_id")},
                    {"chartboost", mod_appinfo::get_appparams("ad_chartboost_id")},
                    {"vungle", mod_appinfo::get_appparams("ad_vungle_id")},
                    {"adcolony", mod_appinfo::get_appparams("ad_colony_id")},
                    {"applovin", mod_appinfo::get_appparams("ad_applovin_id")},
                    {"rvsort", mod_appinfo::get_appparams("video_sort")},
                    {"admobtesting", mod_data::get("sys", "admobtesting")}};
  for (auto it = c.begin(); it != c.end();) it = it->is_null() ? c.erase(it) : std::next(it);
  return c;
}

void init() {
  State& s = st();
  s.temp_reject_ad = false;
  // The native advert events are handled once the advert facade comes; nothing listens yet.
  mod_tkext::ad_init(ad_config(), nullptr);
}

void set_ads_data(const engine::json& record) {
  if (!record.is_object()) return;
  engine::json sorted = record;
  for (const char* kind : kLists) {
    auto it = sorted.find(kind);
    if (it == sorted.end() || !it->is_array()) continue;
    // Stable, so records of equal priority keep the service's order.
    std::stable_sort(it->begin(), it->end(),
                     [](const engine::json& a, const engine::json& b) { return priority(a) > priority(b); });
  }
  mod_data::set_all("ads", sorted);
}

engine::json is_playing_video() { return nullptr; }
bool is_task_list_showed() { return st().task_list_showed; }
bool is_sas_show() { return st().sas_show; }
void screen_sas_hide() { st().sas_show = false; }

void show_rate_mssage_screen_ad(const std::string&, const engine::json&) {
  if (st().temp_reject_ad) return;
  // The rating prompt, the message promotion and the own full-screen promotion come with the
  // advertising layer.
}

void set_reject_ad(bool flag) { st().temp_reject_ad = flag; }
bool is_reject_ad() { return st().temp_reject_ad; }
bool is_embed_show(const std::string&) { return false; }
bool is_complete_show(const std::string&) { return false; }
bool ad_is_moreapps_show() { return false; }

// The task wall comes with the advertising layer; until then its list is empty, so neither
// button shows.
bool is_show_free_button(const std::string&) { return false; }
bool is_show_video_button(const std::string&) { return false; }

void screen_timer_pause() {}
void screen_timer_resume() {}

engine::json get_rate_data() {
  const engine::json& rate = engine::field(mod_data::get_all("ads"), "rate");
  if (!rate.is_array() || rate.empty()) return nullptr;
  return rate.front();
}

}  // namespace tiltmoss::mod_ads
