/*
 * Drops guarded events that follow the last accepted one too closely, and passes framework events
 * on to listeners, popups and the current scene.
 */
#include "tiltmoss/ui/mod_utils_press.h"

#include "engine/events.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace tiltmoss::mod_utils {

namespace {
struct PressState : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_utils.press";
  std::optional<double> press_time;  // ms on the runtime's clock of the last accepted event
};
}  // namespace

namespace detail {
bool press_guard_passes(double ms) {
  if (ms == 0) return true;
  auto& s = tk_require<PressState>();
  double now = engine::Runtime::current().now_ms();
  // With ms 500 and an event accepted at 1000, one at 1499 is dropped and one at 1500 passes. A
  // drop leaves press_time alone, so repeated pressing does not lengthen the wait.
  if (s.press_time && now - *s.press_time < ms) {
    log::debug("press dropped: now", now, "last accepted", *s.press_time, "protection", ms);
    return false;
  }
  s.press_time = now;
  return true;
}
}  // namespace detail

void dispatch_event_to_all_scene_and_popup(const engine::json& event) {
  const engine::json& name = engine::field(event, "name");
  // Without a string name there is nothing to look handlers up by, so not even the popups get the
  // event.
  if (!name.is_string()) return;
  auto& rt = engine::Runtime::current();
  rt.service<engine::Events>().dispatch(name.get<std::string>(), event);
  mgr_popup::dispatchEventtoAllPopup(event);
  if (auto* sm = rt.find_service<engine::SceneManager>())
    if (auto scene = sm->currentScene()) scene->deliver(name.get<std::string>(), event);
}

}  // namespace tiltmoss::mod_utils
