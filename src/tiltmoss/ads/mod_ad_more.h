// The more-apps list: a full-screen panel titled "More Apps" that slides down from the top, one
// row per record of the "more" list (icon, name, and an installed mark or a price button). A
// touch on a row or on its price button opens the record's link (the link endpoint). A list
// naming the native method "mcb" opens the native extension's own page instead.
//
// Records the list cannot draw (an icon size that is not a number, a name, price or image that
// is not text) are skipped with an error line; the rest of the list shows.
#pragma once

#include <string>

#include "engine/display_group.h"
#include "engine/json.h"
#include "tiltmoss/ads/mod_ads.h"

namespace tiltmoss::mod_ad_more {

// Sizes of the panel, in content units.
inline constexpr double kHeaderHeight = 100;
inline constexpr double kInset = 100;
inline constexpr double kRowHeight = 130;
inline constexpr double kRowMargin = 30;
inline constexpr double kSlideMs = 400;

// Opens the list (or the native page). scene, button_name and ad_tag are logged with
// "ShowMoreApps"; params.style selects the skin folder of the images. Nothing without a "more"
// list, and nothing while the own list is on screen or sliding out.
void show(const mod_ads::AdHolder& scene, const std::string& button_name, const std::string& ad_tag = "",
          const engine::json& params = nullptr);
// Closes the own list: the busy overlay goes at once, the panel slides up and is removed.
void hide();
// True from building the panel until its slide-out has ended.
bool is_moreapps_showout();
// Builds the panel from the list of the last show.
void _create_obj();
void init();
void adListener();
// The native more-apps page's events: "didDisplayMoreApps" marks the list as shown,
// "didCloseMoreApps" and "didFailToLoadMoreApps" clear the mark.
void _chartboost_adListener(const engine::json& event);

// For tests and tools: the panel while it exists, the records of its rows (the list of the
// last show without the records it skipped), and the tag and params of the last show.
engine::GroupPtr panel();
engine::json rows();
std::string ad_tag();
engine::json params();

}  // namespace tiltmoss::mod_ad_more
