// The social network through the device's social SDK (engine::SocialNetwork), in its reduced
// mode: the module logs the player in, remembers that the player is connected (section "sys"
// "fb_is_connected"), reports app installs, opens the invite dialog and answers the SDK's
// return to the app. The player's profile, friends, scores and app requests are never fetched:
// every operation of the full mode answers false (or nothing) at once.
//
// Results are announced as the framework event {name "tiltmossEvent", phase "facebook", type,
// success}: type "login" (success false for a failed or cancelled login), "logout", "open"
// (the app came back from the service's authorisation while connected), "resume".
//
// The session's access token stays inside the SDK: the module reads nothing but the phase of a
// session event, and neither logs nor stores what the SDK sends.
#pragma once

#include <functional>
#include <string>

#include "engine/display_group.h"
#include "engine/display_object.h"
#include "engine/json.h"

namespace tiltmoss::mod_facebook {

using Callback = std::function<void(bool ok)>;
// ok, and a completed dialog's response decoded from JSON (absent when it is not JSON).
using DialogCallback = std::function<void(bool ok, const engine::json& response)>;

// Start-up: reads the social ids from app info and the stored state, removes cached profile
// pictures ("fbicon_*" in the temporary folder), reports the install outside the simulator and,
// when the stored state says connected, logs in again (the simulator announces the login 5 s
// later instead).
void init();
// The app came back to the foreground: the install is reported again outside the simulator;
// when connected, the "resume" event.
void on_application_resume();
// Logs in when not yet connected; callback(true) once connected, callback(false) when the
// login failed or was cancelled. Every later open-address event of this run is ignored.
void connect(const Callback& callback);
// Logs out, forgets the connection and stores it. Nothing in the system calls it.
void disconnect();
bool is_connected();
// The platform's open-address event ("" when it came without an address).
void on_application_open(const std::string& url);
// Connects when needed, then opens the SDK's "requests" dialog with options (message "Please
// play this game with me", filter "APP_NON_USERS" and title "Invite" where options lack them).
// callback(true) when the player sent it; false when it failed, was closed or cancelled, or the
// login did not succeed.
void show_invite_dialog(const engine::json& options, const Callback& callback);
// Connects when needed, then opens the SDK's "link" dialog for url.
void share_link(const std::string& url, const DialogCallback& callback);

// Makes a layout button into the connect button. Its mode comes from app parameter
// "fb_connect_button": 0 (or absent) hides it, 1 "normal" (child "spr_coin" hidden, label
// "lbl_connect" centred), 2 "normal" once sys "facebook_connected" is 1, else "reward" (label
// "lbl_fb_reward" shows the reward of the task list's first "tfc" record); a connected player
// never sees it. A release (shared press guard, 300 ms) plays "tiltmoss_click" and 200 ms later
// hides the button and connects ("normal") or runs the connect task ("reward"). Nothing in
// the system calls it.
void set_facebook_connect_button(const engine::DisplayObjectPtr& button);

// ---- full mode only: in this system each answers false (or nothing) at once ----
void check_update();
void show_askfor_object_dialog(const engine::json& object_id, const engine::json& message,
                               const Callback& callback);
void show_send_object_dialog(const engine::json& object_id, const engine::json& message,
                             const engine::json& to_ids, const Callback& callback);
void get_apprequests(const DialogCallback& callback);
void delete_apprequest(const engine::json& request, const Callback& callback);
void delete_apprequests(const engine::json& requests, const Callback& callback);
void set_score(const std::string& name, const engine::json& value, bool is_level);
void get_score(const std::string& name, const DialogCallback& callback);
void get_top_scores(const std::string& name, const engine::json& my_score, const DialogCallback& callback);
engine::json id_to_name(const engine::json& id);

// {me, friends} when the profile is known or the friends list has entries; absent otherwise
// (always, in the reduced mode).
engine::json get_me_and_friend_info();
// The public picture address of a user (default: the player, which needs a known profile; ""
// without one) in a size type ("square" by default).
std::string get_user_image_url(const std::string& id = "", const std::string& type = "square");
// A display group, returned at once, that receives a user's picture (default: the player) in a
// size type ("square" by default): from the cached file "fbicon_" + id + "_" + type + ".png" in
// the temporary folder, else downloaded to "fbicon_tmp_" + id + "_" + type + ".png" and moved to
// the cached name when the group still exists. A type beginning with "full" takes the "large"
// picture; "full_" + n scales it so that its shorter side is n. The picture stands centred on
// the group's origin. callback(ok) in a later frame: false, with "Network error - download
// failed" in the error log, when the download fails or brings no picture; false without a
// download when there is no user id or the id or type is no plain name. Nothing calls it.
engine::GroupPtr get_user_image_obj(const std::string& id = "", const std::string& type = "square",
                                    const Callback& callback = nullptr);

// ---- hooks: filled by the advert module when the program loads (docs/architecture.md) ----
struct Hooks {
  // Runs a task record of the task wall (the connect button's reward form).
  void (*process_task)(const engine::json& record) = nullptr;
};
Hooks& hooks();

}  // namespace tiltmoss::mod_facebook
