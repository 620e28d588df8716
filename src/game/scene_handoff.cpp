/*
 * Passes slide requests to whichever scene is current: offer stores two callbacks as handlers on a
 * scene, and the slide functions deliver to them by name, returning false when there is no current
 * scene or it has no such handler.
 */
#include "game/scene_handoff.h"

#include "engine/runtime.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace game::scene_handoff {

namespace {

engine::ScenePtr current_scene() {
  return engine::Runtime::current().service<engine::SceneManager>().currentScene();
}

bool deliver(const char* name, engine::json record) {
  auto scene = current_scene();
  if (!scene || !scene->handlers.count(name)) return false;
  scene->deliver(name, std::move(record));
  return true;
}

}  // namespace

void offer(engine::Scene& scene, std::function<void(const tiltmoss::DlgScenePtr&)> to_other,
           std::function<void()> from_other) {
  // Offering again on the same scene replaces the earlier callbacks.
  scene.handlers[kSlideToOther] = [to_other = std::move(to_other)](const engine::json& e) {
    const engine::json& name = engine::field(e, "scene");
    // The popup travels by name and is looked up on delivery; to_other gets null when the record
    // carries no name.
    tiltmoss::DlgScenePtr popup =
        name.is_string() ? tiltmoss::mgr_popup::getScene(name.get<std::string>()) : nullptr;
    if (to_other) to_other(popup);
  };
  scene.handlers[kSlideFromOther] = [from_other = std::move(from_other)](const engine::json&) {
    if (from_other) from_other();
  };
}

bool slide_to_other(const tiltmoss::DlgScenePtr& popup) {
  engine::json record = engine::json::object();
  if (popup) record["scene"] = popup->sceneName;
  return deliver(kSlideToOther, std::move(record));
}

bool slide_from_other() {
  return deliver(kSlideFromOther, engine::json::object());
}

}  // namespace game::scene_handoff
