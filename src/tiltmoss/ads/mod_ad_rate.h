// The rating prompt: when the player is asked to rate the app, and in which form. The own pages
// (the rewarded questionnaire, the five-star page, the to-store page; scene_rate, scene_rate_a)
// while app parameter "ar_style" is 1, else a message box from the first record of the "rate"
// advert list. It also sets up the rate button of the level-end popups.
//
// What outlives the run is in section "sys": "rated" (sent to the store) and
// "noshow_msgbox_rate" (declined) end the prompt for good; "rateA_completed" (the questionnaire
// reached its last page) and "showratepage" (the to-store page was closed, so it comes first
// next time) move the own-page form along; "last_ad_ar_time" is the time of the last prompt.
// The module keeps only the options of its last showing.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/display_object.h"
#include "engine/json.h"

namespace tiltmoss::mod_ad_rate {

using Callback = std::function<void()>;

// What the caller of a prompt hands it. call_back_func: run when no prompt opens, or when the
// player declines the reward message box (unless cancel_noads).
struct Params {
  Callback call_back_func;
  bool cancel_noads = false;
};

// The rate button's options: its position (the app parameter "ar_" + ad_tag + "_button" gives
// its mode), the function run after a press, and the delay before the press acts (ms).
struct ButtonParams {
  std::string ad_tag = "levelend";
  Callback call_back_func;
  std::optional<double> process_delay_timer;
};

// Popup names of the own pages.
inline constexpr const char* kRatePage = "tiltmoss.scene_rate";
inline constexpr const char* kToStorePage = "tiltmoss.scene_rate_tostore";
inline constexpr const char* kSendMailPage = "tiltmoss.scene_rate_sendmail";
inline constexpr const char* kQuestionnairePage1 = "tiltmoss.scene_rateA_page1";

void init();

// The first record of the filtered "rate" list, or absent.
engine::json rate_record();
// True when the record carries reward_name, reward_var and reward_count.
bool is_reward_record(const engine::json& record);

// Whether a prompt is due at ad_tag: never once rated or declined, nor without a rate record,
// nor on a store other than Amazon for a reward record; at "usehint" exactly for a reward
// record; elsewhere the show rule of kind "ar" decides (one call of the rule).
bool prepare_rate(const std::optional<std::string>& ad_tag);
// Shows the prompt now, without the due test. False when an Amazon reward record keeps it
// from showing anything.
bool show(const std::string& ad_tag, Params params = {});
// The prompt after a hint use (use_param_key "ar_after_use") or at a level's end
// ("ar_levelend_use"): sends rate_view; offers the prompt 200 ms later when a hint was used,
// the app parameter is 1 and the "ar_disable_varname" counter has no value; otherwise runs
// call_back_func.
void show_rate_use(const std::string& ad_tag, const std::string& use_param_key, Params params = {});
// Sets up a layout button as the rate button: hidden unless the record and the mode allow its
// normal variant (to the store) or its task variant (the task wall).
void set_rate_button(const engine::DisplayObjectPtr& button, ButtonParams params = {});

// True while sys "rated" is absent.
bool is_notrate();
// True when the task wall's list is present and not empty.
bool is_canshow_task();

// The options of the last show.
const Params& params();
// The own-page popup options {isModal, effect "fromRight", bgalpha 0.8}.
engine::json page_options();

}  // namespace tiltmoss::mod_ad_rate
