/*
 * Shows one promotion message by running a randomly picked record's "msg" as an action.
 * prepare_show_message must come first, as it loads the list into State from which show_message
 * draws.
 */
#include "tiltmoss/ads/mod_ad_message.h"

#include "engine/runtime.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/online/mod_action.h"

namespace tiltmoss::mod_ad_message {

namespace {

using engine::json;

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_ad_message";
  json data;
};

State& st() {
  return tk_require<State>();
}

}  // namespace

void init() {}

bool prepare_show_message(const std::string& ad_tag, const json&) {
  State& s = st();
  s.data = mod_ads_utils::get_ad_data("message");
  // An empty list returns before the show rule is asked.
  if (!s.data.is_array() || s.data.empty()) return false;
  return mod_ads_utils::ad_tag_should_show("ams", ad_tag);
}

void show_message(const std::string& ad_tag) {
  json record = mod_ads_utils::get_random_ad(st().data, ad_tag);
  if (engine::is_absent(record)) return;
  // Records with a positive reward_count are skipped unless the target is "apple"; an absent count
  // is 0 and passes.
  if (mod_utils::get_target() != "apple" &&
      engine::to_number(engine::field(record, "reward_count")).value_or(0) > 0)
    return;
  const json& msg = engine::field(record, "msg");
  if (!msg.is_object()) return;
  // A copy, so the added fields leave the record unchanged.
  json box = msg;
  box["adid"] = engine::field(record, "adid");
  box["ad_method"] = engine::field(record, "ad_method");
  box["ad_tag"] = ad_tag;
  mod_action::run_action(box, false);
  // Reached only after the action has run; the early returns leave the old time.
  mod_data::set("sys", "last_ad_ams_time", engine::Runtime::current().clock().epoch_seconds());
}

void show(const std::string& ad_tag, const json& params) {
  if (prepare_show_message(ad_tag, params)) show_message(ad_tag);
}

}  // namespace tiltmoss::mod_ad_message
