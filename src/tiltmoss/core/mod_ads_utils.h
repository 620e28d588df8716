// The advert lists of section "ads" as the promotion forms see them: filtered copies, the
// location test, the weighted pick, the show rule and the link endpoint.
//
// Nothing is kept in memory: counters, the rating steps ("showrate") and the shared flags live
// in section "sys", the lists in section "ads", the rule's parameters in the app parameters.
//
// Kind codes: "ab" banner, "as" full-screen, "ae" embedded, "ams" message, "ac" completion, "am"
// more-apps, "amc" corner button, "ax" promotion bar, "at" task wall, "ar" rating prompt.
#pragma once

#include <optional>
#include <string>

#include "engine/json.h"

namespace tiltmoss::mod_ads_utils {

// A filtered deep copy of the stored list name (absent when section "ads" has no such list).
engine::json get_ad_data(const std::string& name);
// Filters the list in place for the list name: date window; for lists other than "more": apps
// already installed (but rating records "rrw"), reward records the store does not allow, the
// full-screen list's own method "sas", task methods the store offers, rated records once rated.
// Records that are not objects are dropped with an error line.
engine::json& filter_ad_data(engine::json& list, const std::string& name);
// The first record of the stored rating list without any filter, or absent.
engine::json get_rate_data();
// The records of advert list kind whose "ad_method" equals ad_method, in stored order;
// absent when the list is absent.
engine::json get_nofilter_data(const std::string& kind, const engine::json& ad_method);
// The list itself when method is absent, else a new list of its records with that method.
engine::json filter_ad_method(const engine::json& list, const engine::json& method);
// loc "" nowhere, "*" everywhere, else one of the "|"-separated words.
bool is_show_in_local(const engine::json& record, const std::string& position);
// One record that admits the position, drawn with its priority as weight; absent for none.
engine::json get_random_ad(const engine::json& list, const std::string& position);
// Whether kind may show at position now; moves the position's counter (see the docs page).
bool ad_tag_should_show(const std::string& kind, const std::optional<std::string>& position);
// The key's first "_"-separated piece + "_default".
std::string get_ad_tag_default(const std::string& key);
// True when aid is one of the apps in sys "aids" (compared as text).
bool is_installed(const engine::json& aid);
void set_shared_data(const std::string& service);
bool get_shared_data(const std::string& service);

// The link endpoint's address for a promotion record: the service's "/l/" with the device (d,
// m, dv, t), this app (fa) and the record's adid (ad), aid (ta) and ad_method (am).
std::string ad_url(const engine::json& record);
// Opens ad_url(record) in the system browser; nothing is awaited.
void open_ad_url(const engine::json& record);

}  // namespace tiltmoss::mod_ads_utils
