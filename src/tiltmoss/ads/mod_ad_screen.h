// The full-screen slot's controller (kind "as"): whether and which record of the "screen" list
// shows at a position, under the show rule and each promoted app's own interval
// ("ad_interval" seconds since its first show, kept in sys "screen_showed").
#pragma once

#include <string>

#include "engine/json.h"

namespace tiltmoss::mod_ad_screen {

void init();
// One full-screen promotion when allowed: the show rule at ad_tag (not for "as_timer"), a record
// of ad_method (absent: any) admitted at the position and not held back by its app's interval.
// True when a record was picked.
bool show(const std::string& ad_tag, const engine::json& params = nullptr,
          const engine::json& ad_method = nullptr);
// The screen list with the per-app rule applied (absent when there is no list).
engine::json screen_list();
// True while a picked record's show is under way.
bool showing();
// Asks the native extension to hide its interstitial and cancels the repeat timer. The own
// image is not touched: it closes by its own buttons, a tap, the back key or its time-out.
void hide();

}  // namespace tiltmoss::mod_ad_screen
