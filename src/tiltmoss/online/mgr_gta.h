// Analytics: one function per analytics event, the record each event becomes, and the event
// origin (the id path of the last layout button released).
//
// Every event function ends in trackevent, which applies the counter rules to the analytics
// parameters, builds the record {v, t, c, m, o, p, e, v1..v8, s}, hands it to the upload queue
// (gta_uploader) and, on a device outside debug mode, forwards the event to the outside
// analytics plugin, the attribution service and the social app events. In debug mode every
// record is also appended as form text to "debug_track_event_gta.log" in the documents folder.
//
// The parameters are saved whole in "gta_params.jsn" (their JSON text stored once more as a JSON
// string through the saved-file writer) at every change that counts: level starts, opens,
// closes, installs, items, stage passes. init frames the run: an "install" event after a first
// install (v1 0) or a version change (v1 1), an "open" event, an "open" at every resume and a
// "close" at every suspend; a timer every 10 s closes the play span at the day's end (23:59 UTC,
// or the minute after the console's "tclose") and starts the next.
// The framework root makes the module; its init is called by the game's start-up.
#pragma once

#include <string>

#include "engine/json.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace tiltmoss::mgr_gta {

using engine::json;

// Starts analytics with the game's initial parameters (absent: none).
void init(const json& init_params = nullptr);
// Merges the table into the parameters ("items" key by key, every other entry replacing) and
// writes the file (once init has read it: earlier changes stay in memory).
void set_info(const json& info);
// Raises the parameters' max_level to level_id when it is absent or lower (memory only).
void trackevent_set_max_level(const json& level_id);
// max_level when set; else the highest level that is not locked; else the current level.
json trackevent_get_max_level();
int trackevent_get_cur_level();
// Keeps the items used over the next level start.
void reserve_use_items();
// Seconds of the current play span (0 before one started); adds them to today's total.
double get_curr_play_seconds();
double get_today_play_seconds();
// The local offset from UTC and the zone's name: "+0100 / GMT+1", "+0000 / UTC".
std::string get_timezone();
// The base parameters with v, c, m, o, p and the event origin "in", as JSON in Base64: the
// query of the share landing page. The support page's adds dv, dm, dc, im and cn.
std::string get_base64_params();
std::string get_base64_params_for_support();
double get_open_count();
double get_close_count();
double get_install_count();
void trackevent_coin_use(double count);
// The device's own address on the local network, read from a datagram socket aimed at a fixed
// local-network address and port; "" when the device has none. Nothing calls it.
std::string get_addr();
// Loads and starts the analytics plugin as the log events' wrapper does: with app parameter
// "flurry_id", outside debug mode and the simulator, once per run. Nothing calls it.
void init_track_event_extension();
// "install", "update" or "" for this run.
const std::string& install_state();

// The analytics base parameters sent with every upload.
json get_base_params();
// The item list text ("hint.3,coin.1"), the coin count and the text of items used this level.
std::string get_items();
double get_coins();
std::string get_items_used();

// ---- the event origin ----
// Records the origin of a layout button's touch that ended or was cancelled; a target
// without an id changes nothing.
void trackevent_set_event_from(const mgr_tui::TuiEvent& event);
// The current origin, then "@" and the previous one when there is one; "" before any.
std::string trackevent_get_event_from();

// ---- the descriptor table: readable names of an event's values for the outside plugin ----
json trackevent_get_desc_table(const std::string& event_name);
// Adds the entry when the name has none.
void trackevent_set_desc_table(const std::string& event_name, const json& entry);

// ---- events ----
// The pipeline every event ends in: event is {event_name, v1 .. v8}.
void trackevent(json event);

// The level id is the current level, negated when tour is given.
// The events that frame a play span.
void trackevent_install(const json& is_update);
void trackevent_open(const json& resume);
void trackevent_close();

void trackevent_level_begin(const json& difficulty = nullptr, const json& answer = nullptr,
                            const json& flag = nullptr, const json& tour = nullptr);
void trackevent_level_end(const json& result = nullptr, const json& difficulty = nullptr,
                          const json& tries = nullptr, const json& score = nullptr,
                          const json& tour = nullptr);
void trackevent_screen_enter();
void trackevent_start_click(const json& button_name = nullptr);
void trackevent_stage_begin(const json& stage_id);
// Sent on the stage's first pass only.
void trackevent_stage_end(const json& stage_id);
void trackevent_item_got(const json& item, const json& count = 1, const json& method = 1);
void trackevent_item_use(const json& item, const json& count = 1);
void trackevent_share(const json& service);
// Sent only when the attribution name changed.
void trackevent_adjust(const json& name);
void trackevent_set(const json& id);
void trackevent_set_enter();
void trackevent_set_exit();
void trackevent_set_music_on();
void trackevent_set_music_off();
void trackevent_set_sound_on();
void trackevent_set_sound_off();
void trackevent_set_notifications_on();
void trackevent_set_notifications_off();
void trackevent_set_restart();
void trackevent_ad_view(const json& ad_type = nullptr, const json& provider = nullptr);
void trackevent_ad_click(const json& ad_type = nullptr, const json& provider = nullptr);
void trackevent_more_show();
void trackevent_more_click();
void trackevent_rate_view();
// Nothing is sent without a button id.
void trackevent_rate_click(const json& button_id = nullptr);
void trackevent_task_show();
void trackevent_task_click(const json& answer);
void trackevent_task_install_click(const json& app_name);
void trackevent_task_rate_click();
void trackevent_task_videoad_click();
void trackevent_task_sharefb_click();
void trackevent_fb_conn_begin();
void trackevent_fb_conn_end(const json& result, const json& social_id = nullptr,
                            const json& friends = nullptr);
void trackevent_fb_conn_end_fail();
void trackevent_fb_conn_end_succ(const json& social_id, const json& friends);
void trackevent_fb_invite();
void trackevent_fb_ask();
void trackevent_fb_send();
void trackevent_fb_disconnect();
void trackevent_qu_begin();
void trackevent_qu_item_cmpl(const json& question, const json& answer);
void trackevent_qu_cmpl(const json& completed = nullptr, const json& button = nullptr,
                        const json& answers = nullptr);
void trackevent_redeem(const json& code, const json& result);
void trackevent_support_show();
void trackevent_support_close();

// ---- hooks: filled by modules above online when the program loads (docs/architecture.md) ----
struct Hooks {
  // The level module (mgr_level): the current level, how many levels there are, whether one is
  // locked. Without it the current level is 0 and no level counts as open.
  int (*get_current_levelid)() = nullptr;
  int (*get_total_level_count)() = nullptr;
  bool (*get_level_locked)(int id) = nullptr;
  // The advert scene hooks (mod_ad_scene_helper): the scene changed to last and the one before
  // it, "" without them.
  const std::string& (*get_current_scene_name)() = nullptr;
  const std::string& (*get_previous_scene_name)() = nullptr;
};
Hooks& hooks();

}  // namespace tiltmoss::mgr_gta
