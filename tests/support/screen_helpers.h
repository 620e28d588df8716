// Helpers for tests of the game's screens and popups through the real start-up: what is on
// screen (the current scene, the open popups, layout nodes by id) and taps on layout nodes.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/display.h"
#include "engine/scene.h"
#include "support/harness.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace harness {

inline engine::SceneManager& scenes(Harness& h) {
  return h.rt().service<engine::SceneManager>();
}
inline std::string current_scene_name(Harness& h) {
  return scenes(h).getSceneName("current");
}
template <class T = engine::Scene>
std::shared_ptr<T> current_scene(Harness& h) {
  return std::dynamic_pointer_cast<T>(scenes(h).currentScene());
}

// The open popups by name, bottom to top; the top one or null.
inline std::vector<std::string> open_popups() {
  return tiltmoss::mgr_popup::popupNames();
}
template <class T = tiltmoss::DlgScene>
std::shared_ptr<T> top_popup() {
  return std::dynamic_pointer_cast<T>(tiltmoss::mgr_popup::getTopScene());
}

// The layout node of that id on the top popup when one is open, else on the current scene.
inline engine::DisplayObjectPtr find_node(Harness& h, const std::string& id) {
  if (auto top = tiltmoss::mgr_popup::getTopScene()) return tiltmoss::mgr_tui::tui_all(top, id);
  auto scene = scenes(h).currentScene();
  return scene ? tiltmoss::mgr_tui::tui_all(scene->view(), id) : nullptr;
}

// Whether obj and every group above it are visible.
inline bool shown(const engine::DisplayObject& obj) {
  for (const engine::DisplayObject* o = &obj; o; o = o->parent())
    if (!o->isVisible()) return false;
  return true;
}

// Taps the centre of the node of that id (see find_node) when it is shown; false when there is
// no such node or it is hidden. The tap is two touch events in one frame, as a quick finger.
inline bool tap_node(Harness& h, const std::string& id) {
  auto obj = find_node(h, id);
  if (!obj || !shown(*obj)) return false;
  tap_object(h.rt(), *obj);
  return true;
}

// Records every popup show from now on: name and options (the shows still run).
struct Shown {
  std::string name;
  engine::json options;
};
inline void record_popup_shows(std::vector<Shown>& out) {
  auto kept = std::make_shared<tiltmoss::mgr_popup::ShowFn>();
  *kept = tiltmoss::mgr_popup::replace_show([&out, kept](const std::string& n, const engine::json& o) {
    out.push_back({n, o});
    (*kept)(n, o);
  });
}

// Records every scene change from now on: name and options (the changes still run).
inline void record_scene_changes(Harness& h, std::vector<Shown>& out) {
  auto& sm = scenes(h);
  auto kept = sm.gotoScene;
  sm.gotoScene = [&out, kept](const std::string& n, const engine::json& o) {
    out.push_back({n, o});
    kept(n, o);
  };
}

}  // namespace harness
