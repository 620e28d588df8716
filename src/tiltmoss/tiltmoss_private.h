// The framework's start-up and its answers to the platform and the makers' service:
// the one-time move of old files, the version check with the host's migration callback,
// the ordered start-up of every module, play sessions and play time, and the router of
// session answers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/runtime.h"

namespace tiltmoss::tiltmoss_private {

// The host's migration callback: (last version or absent, old saved record or absent).
// Called once per init, through a protected call; its result is ignored.
using MigrationCallback =
    std::function<void(const engine::json& last_version, const engine::json& old_settings)>;

// Runs the whole start-up, synchronously, once per run (a second call is refused and logged).
void init(const MigrationCallback& callback);
// The one-time move of files that older releases kept outside the documents folder.
void transfer_file();
// The version check: hands old saved state to callback, then records the app version.
void transfer_init(const MigrationCallback& callback);

// Listener of the platform's system events: start, resume and suspend.
void onSystemCall(const engine::SystemEvent& event);
// Counts a session and schedules the session request.
void _do_session_start();
// Replays a reward earned outside the app ("sys" "rewardaction_data") 300 ms later.
void process_reward_action();
// Routes one decoded session answer to the sections, the adverts and the action queue.
void do_response(const engine::json& response);
// Listener of key events on Android: on the back key's release, the first of the native
// extension, the makers' full-screen promotion, the top popup's goBack and the current
// scene's "goBack" handler that applies takes it. Every release of the back key is
// consumed; every other key event is passed on.
bool onKey(const engine::KeyEvent& event);

// Delivers event (a record with "name") to the current scene's handler of that name, when
// there is a current scene, then to every open popup listening for it, bottom to top. Unlike
// mod_utils::dispatch_event_to_all_scene_and_popup, program-wide listeners do not receive it.
void dispatchEventtoSceneandPopup(const engine::json& event);

// The names of the start-up steps in the order init ran them.
const std::vector<std::string>& init_steps();

}  // namespace tiltmoss::tiltmoss_private
