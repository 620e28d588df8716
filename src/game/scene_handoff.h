// The hand-offs between a popup and the scene below it, offered by name as scene handlers so
// that a popup needs only the current scene, whatever its class:
//   "slide_to_other" {scene: popup name}: the scene puts a captured picture of that popup's view
//       in place of its own content, so that the popup can vanish while its picture stays;
//   "slide_from_other" {}: the scene shows its own content again and drops the picture.
// A scene offers them with offer(); a popup calls them with slide_to_other(itself) and
// slide_from_other(), which act on the scene manager's current scene.
#pragma once

#include <functional>

#include "engine/scene.h"
#include "tiltmoss/ui/dlg_scene.h"

namespace game::scene_handoff {

constexpr const char* kSlideToOther = "slide_to_other";
constexpr const char* kSlideFromOther = "slide_from_other";

// Installs both handlers on scene. to_other receives the popup found by the name the record
// carries (null when no open popup has that name).
void offer(engine::Scene& scene, std::function<void(const tiltmoss::DlgScenePtr& popup)> to_other,
           std::function<void()> from_other);

// True when the current scene offers the hand-off (and it was delivered).
bool slide_to_other(const tiltmoss::DlgScenePtr& popup);
bool slide_from_other();

}  // namespace game::scene_handoff
