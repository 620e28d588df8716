// Sharing. Only the switch to the share pages' debug form lives here yet; the sharing itself
// comes with the online services.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/scene.h"

namespace tiltmoss::mod_share {

// The share of the app through service ("facebook" ...), asked from scene. The share pages come
// with the online services; until then the request is logged and counted for the run, and
// callback is not called.
void share_app(const engine::ScenePtr& scene, const std::string& service,
               std::function<void(const engine::json&)> callback = nullptr);
// The share_app requests of this run, by service, oldest first.
const std::vector<std::string>& share_requests();

// From now on, for the rest of the run, the share landing pages use their debug page name
// (prefix "da" in place of "a"); nothing is saved.
void set_share_debug();
bool share_debug();

}  // namespace tiltmoss::mod_share
