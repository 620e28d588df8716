/*
 * Picks promotion records out of the stored advert lists and turns one record into a link.
 * open_ad_url gets its address from ad_url, logs it and passes it to the system browser, keeping
 * no state between calls.
 */
#include "tiltmoss/ads/mod_ads_utils.h"

#include "engine/runtime.h"
#include "engine/system_browser.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_const.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"

namespace tiltmoss::mod_ads_utils {

engine::json get_nofilter_data(const std::string& kind, const engine::json& ad_method) {
  engine::json list = mod_data::get("ads", kind);
  if (!list.is_array()) return nullptr;
  engine::json out = engine::json::array();
  // A list without a match gives an empty array, not null, so callers must test for both.
  for (const auto& r : list)
    if (engine::field(r, "ad_method") == ad_method) out.push_back(r);
  return out;
}

std::string ad_url(const engine::json& record) {
  engine::json q = engine::json::object();
  // Leaves an absent value's key out of the query altogether, instead of sending it empty.
  auto put = [&q](const char* key, const engine::json& v) {
    if (!engine::is_absent(v)) q[key] = v;
  };
  put("d", mod_utils::get_device_id());
  put("ad", engine::field(record, "adid"));
  if (auto t = mod_utils::get_target_type()) q["t"] = *t;
  put("m", engine::Runtime::current().profile().model);
  q["dv"] = mod_utils::get_device_type();
  put("fa", mod_appinfo::get_appinfo("aid"));
  put("ta", engine::field(record, "aid"));
  put("am", engine::field(record, "ad_method"));
  return mod_const::link_url() + "?" + mod_utils::array_to_urlvaluepair(q);
}

void open_ad_url(const engine::json& record) {
  const std::string url = ad_url(record);
  log::debug("open_ad_url", url);
  engine::Runtime::current().service<engine::SystemBrowser>().openURL(url);
}

}  // namespace tiltmoss::mod_ads_utils
