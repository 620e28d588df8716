// Helpers for tests of the game scene through the real start-up.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "game/scn_game_scene.h"
#include "support/harness.h"

namespace harness {

// The game scene with its level loading: the first scene when the app opens on it, else
// entered as the menus would. Null when the scene cannot be made.
inline std::shared_ptr<game::ScnGame> open_game_scene(Harness& h) {
  h.frames(2);
  auto& sm = h.rt().service<engine::SceneManager>();
  if (sm.getSceneName("current") != "game.scn_game") {
    sm.gotoScene("game.scn_game", engine::json());
    h.advance_ms(700);
  }
  return std::dynamic_pointer_cast<game::ScnGame>(sm.currentScene());
}

// Records the names of the scene changes asked for from now on (the changes still run).
inline void record_scene_changes(Harness& h, std::vector<std::string>& names) {
  auto& sm = h.rt().service<engine::SceneManager>();
  auto kept = sm.gotoScene;
  sm.gotoScene = [&names, kept](const std::string& n, const engine::json& o) {
    names.push_back(n);
    kept(n, o);
  };
}

}  // namespace harness
