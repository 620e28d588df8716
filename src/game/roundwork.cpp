/*
 * Turns level-flow calls into events of one type, told apart by their "phase" field, and shows or
 * hides the popups that go with them. A call such as load_level goes through send to the current
 * scene and then to the global listeners. On the scene, the closure from attach_handler passes the
 * event to handle, which maps the phase to a GameScene method. The module's State holds the
 * resource path and the flags shared between calls.
 */
#include "game/roundwork.h"

#include <algorithm>

#include "engine/events.h"
#include "engine/runtime.h"
#include "game/info_game.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_res.h"

namespace game::roundwork {
namespace {

struct State : tiltmoss::ModuleState {
  static constexpr const char* kName = "roundwork";
  State() {
    // A value that is not a string, or is an empty one, also gives "game".
    const engine::json path = tiltmoss::get_app_info("game_path");
    game_path = path.is_string() && !path.get<std::string>().empty() ? path.get<std::string>() : "game";
  }
  std::string game_path;
  Flags flags;
};
State& st() {
  return tiltmoss::tk_require<State>();
}

void send(const std::string& phase, engine::json fields = engine::json::object()) {
  fields["phase"] = phase;
  dispatch_event_to_all_scene_and_popup(std::move(fields));
}

// A phase with no branch here, such as "level_clear" or "level_failed", leaves the scene
// untouched.
void handle(GameScene& scene, const engine::json& event) {
  const engine::json& phase = engine::field(event, "phase");
  if (!phase.is_string()) return;
  const std::string& p = phase.get_ref<const std::string&>();
  if (p == "load_level") {
    scene.load_level();
  } else if (p == "pause") {
    scene.set_paused(engine::truthy(engine::field(event, "paused")));
  } else if (p == "restart") {
    scene.restart();
  } else if (p == "show_hint") {
    scene.show_hint(engine::truthy(engine::field(event, "can_hint")));
    // Runs after show_hint, and only for a real boolean true, a stricter test than the truthy used
    // for can_hint.
    if (engine::field(event, "need_update_hint") == true) scene.update_hint();
  }
}

}  // namespace

engine::json LevelClearParams::to_json() const {
  return {{"stars", stars}, {"level", level}, {"try_num", try_num}};
}

Flags& flags() {
  return st().flags;
}
const std::string& game_path() {
  return st().game_path;
}

void init() {
  tiltmoss::mgr_res::set_priority_path(st().game_path);
}

void attach_handler(const std::shared_ptr<GameScene>& scene) {
  // The closure is stored in the scene's own handlers, so a shared_ptr here would make the scene
  // own itself and never be freed.
  std::weak_ptr<GameScene> weak = scene;
  scene->handlers[event_type] = [weak](const engine::json& event) {
    if (auto s = weak.lock()) handle(*s, event);
  };
}

void dispatch_event_to_all_scene_and_popup(engine::json event) {
  event["name"] = event_type;
  auto& rt = engine::Runtime::current();
  // With no scene manager or no current scene, the event still reaches the global listeners.
  if (auto* sm = rt.find_service<engine::SceneManager>())
    if (auto scene = sm->currentScene()) scene->deliver(event_type, event);
  rt.service<engine::Events>().dispatch(event_type, event);
}

void load_level() {
  // Comes first, so level_begin has returned before the scene is told to load.
  tiltmoss::mgr_level::level_begin();
  send("load_level");
}

int get_hint() {
  return 1;
}

void set_hint(double n) {
  // Negative counts are stored as 0: -3 gives 0, while 2.5 stays 2.5.
  tiltmoss::bag_set_var("hint", std::max(0.0, n));
}

void clicked_paused_button() {
  send("pause", {{"paused", true}});
  const int level = tiltmoss::mgr_level::get_current_levelid();
  tiltmoss::mgr_popup::show("pop_game_pause",
                            info_game::get_scene_change_options("pop_game_pause", {{"level", level}}));
}

// Without a popup this only sends the unpause.
void clicked_resume_button(const tiltmoss::DlgScenePtr& popup) {
  if (popup) tiltmoss::mgr_popup::hide(popup, {{"effect", "fromTop"}, {"time", 500}});
  send("pause", {{"paused", false}});
}

void clicked_restart_button(const tiltmoss::DlgScenePtr& popup) {
  if (popup) tiltmoss::mgr_popup::hide(popup);
  // No "pause" event with false goes out here, unlike on resume; a paused scene hears only
  // "restart".
  send("restart");
}

void clicked_hint_button(bool) {
  tiltmoss::log_event("Use", {{"itemname", "hint"}});
  send("show_hint", {{"can_hint", true}, {"need_update_hint", true}});
  tiltmoss::mgr_level::click_hint();
}

void level_clear(const LevelClearParams& params) {
  // Deliberately not cancellable: once a level is cleared its popup opens even if the scene
  // changes meanwhile, so the scene itself refuses to leave once complete.
  const engine::json p = params.to_json();
  // Captures the JSON copy by value, since the caller's params may be gone when the timer fires.
  engine::timer::performWithDelay(50, [p](const engine::TimerEvent&) {
    send("level_clear");
    tiltmoss::mgr_popup::show("pop_game_level_clear",
                              info_game::get_scene_change_options("pop_game_level_clear", p));
  });
}

void level_failed(const engine::json& params) {
  send("level_failed");
  tiltmoss::mgr_audio::playSound("level_failed");
  tiltmoss::mgr_popup::show("pop_game_level_failed",
                            info_game::get_scene_change_options("pop_game_level_failed", params));
}

std::string get_level_title(const engine::json& arg) {
  namespace lv = tiltmoss::mgr_level;
  // Stage name "3" with index 7 gives "3-7"; arg follows it as the second text argument, even when
  // null.
  const std::string place = lv::get_stage_name() + "-" + std::to_string(lv::get_stage_levelid_index());
  return tiltmoss::mgr_lang::getString("setLevel", engine::json::array({place, arg}));
}

}  // namespace game::roundwork
