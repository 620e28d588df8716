// The task wall: offers of the "task" advert list in which the player earns units of a named
// counter by doing something for the app (watch a rewarded video, connect to or share on a
// social service, invite friends, install a promoted app, rate the app), shown as a message box,
// as the list popup "tiltmoss.scene_ad_task" or both, by position.
//
// Methods by store target: apple "tvg", "tfs", "tfc", "tfi", "tts"; google the same and "tap";
// amazon the same, "tap" and "trw". A done task leaves the list through its sys key
// ("facebook_connected", "facebook_shared", "twitter_shared", "facebook_invited", "rated"), the
// video task through the interval after the last video, an install task once the service lists
// the app as installed.
//
// Rewards are message boxes of the action queue (mod_action::run_reward_action): their OK
// grows the counter and sends the "tad" event of type "task_done". A task is granted once,
// whichever branch (the simulator's or the native extension's) reports its end.
//
// While the player is away in another app for a task, a transparent touch mask covers the
// screen. It goes 1000 ms after the app resumes, when a task's step hides it, or after a
// time-out ("at_mask_timeout" seconds, 10 when absent), whichever comes first. One resume
// listener serves every waiting task and is removed when none waits.
#pragma once

#include <functional>
#include <string>

#include "engine/display_shapes.h"
#include "engine/json.h"
#include "engine/scene.h"

namespace tiltmoss::mod_ad_task {

inline constexpr const char* kListPopup = "tiltmoss.scene_ad_task";

using Callback = std::function<void()>;

void init();
void adListener();

// Opens the wall at position ad_tag. params: {style (skin folder of the list's images)};
// close_list_callback runs when the list's close button is pressed. The positions "buyfree",
// "buyclose", "pointfree", "pointclose" and "gamefree" take their display mode from app parameter
// "at_" + position (0 nothing, 1 message box, 2 list, 3 message box then the list on "no");
// every other position opens the list at once. button_name and the scene are only logged.
void show(const std::string& button_name, const std::string& ad_tag, const engine::json& params = nullptr,
          Callback close_list_callback = nullptr, const engine::ScenePtr& scene = nullptr);
// The filtered task list (possibly empty), or absent when section "ads" holds no task list.
engine::json get_task_data();
// Whether the rewarded-video interval has passed since the last finished video.
bool is_show_vungle();
// Runs one task now; callback runs when the method reaches its end point (may be empty).
void process_task(const engine::json& record, Callback callback = nullptr);

// The display modes.
void task_show(const engine::json& mode, const std::string& position);
void show_msgbox_task(const engine::json& record, bool list_after_no);
void show_list_task(Callback close_callback);

// The touch mask.
void mask_show();
void mask_hide();
// The mask while it is up, else null.
engine::RectPtr mask();
// Marks a task as waiting for the player's return: the shared resume listener hides the mask
// 1000 ms after the next resume. The wait ends with the mask.
void wait_for_resume();
// Whether the shared resume listener is registered (for tests).
bool resume_listener_registered();

// Module fields.
bool task_list_showed();
void set_task_list_showed(bool shown);
bool processing_task();
// The list taken by the last show; the list popup shows it.
const engine::json& task_data();
const std::string& ad_tag();
const engine::json& params();
// The wall never reports a video playing: absent.
engine::json playing_video();

}  // namespace tiltmoss::mod_ad_task
