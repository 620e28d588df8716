// Level counters: level starts, level clears (per level and in all), tool uses and the highest
// cleared level, each kept in section "sys" and logged as an analytics event.
#pragma once

#include <string>

#include "engine/json.h"
#include "engine/scene.h"

namespace tiltmoss::mgr_levelhelper {

// "level_begins" + 1; logs "LevelStart" {level_id}.
void on_level_start(int level_id);
// "level_completes" + 1; logs "LevelCompleteFT" {level_id} on the level's first clear, then
// "LevelComplete" {level_id, times}; counts the clear in "timesoflevel"; raises "max_level".
void on_level_complete(int level_id);
// Records a tool use: sets mgr_level's clicked flag, logs "Use" and, unless no_rate, lets the
// rating prompt consider an offer after the use (scene may be null).
void click_tools(const engine::ScenePtr& scene, const std::string& item, bool no_rate = false,
                 const engine::json& extra = nullptr);

// ---- hooks: filled by the advert module when the program loads (docs/architecture.md) ----
struct Hooks {
  // The rating prompt's offer after a tool use at position ("usehint") over scene.
  void (*show_rate_after_use)(const engine::ScenePtr& scene, const std::string& position,
                              const engine::json& params) = nullptr;
};
Hooks& hooks();

}  // namespace tiltmoss::mgr_levelhelper
