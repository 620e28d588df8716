// The level-flow hub: makes the game scene, starts levels, turns the presses of the scene's
// and the popups' buttons into level-flow events and popups, and hands a cleared level to the
// level-clear popup. It never touches the board: it reaches the game scene only through the
// event "roundworkEvent" and the popups only through the popup manager.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/json.h"
#include "engine/scene.h"
#include "tiltmoss/ui/dlg_scene.h"

namespace game::roundwork {

inline constexpr const char* event_type = "roundworkEvent";

// A scene that takes the level-flow event. The hub calls these from its event handler; a
// scene overrides the ones it reacts to.
class GameScene : public engine::Scene {
 public:
  using engine::Scene::Scene;
  virtual void load_level() {}
  virtual void set_paused(bool paused) { (void)paused; }
  virtual void restart() {}
  virtual void show_hint(bool can_hint) { (void)can_hint; }
  virtual void update_hint() {}
  // The game's system-event listener calls it when the app is suspended on this scene.
  virtual void sys_suspend() {}
};

// What the game scene hands to level_clear; it travels on unchanged as the params of
// "pop_game_level_clear".
struct LevelClearParams {
  int stars = 1;
  int level = 0;
  int try_num = 0;
  engine::json to_json() const;
};

// Flags that the debug console sets and the clear popups read; they live for the run.
struct Flags {
  bool show_congratulation = false;
  std::optional<int> test_map;
  bool show_dbg = false;
  bool show_whitch_level = false;
  double goods_count = 0;
};
Flags& flags();

// App info "game_path", "game" when absent; fixed when the module loads.
const std::string& game_path();

// Puts game_path first among the resource folders.
void init();

// Attaches the level-flow handler to scene; new_game_scene does it for the scenes it makes.
void attach_handler(const std::shared_ptr<GameScene>& scene);

// Makes a scene of type T (a GameScene) under name with the level-flow handler attached.
// Meant to be called from the scene factory registered with the scene manager.
template <class T>
std::shared_ptr<T> new_game_scene(const std::string& name) {
  auto scene = std::make_shared<T>(name);
  attach_handler(scene);
  return scene;
}

// Sends event (its "name" is set to event_type) to the current scene, then to the global
// event listeners. Popups do not get it.
void dispatch_event_to_all_scene_and_popup(engine::json event);

void load_level();
int get_hint();
void set_hint(double n);
void clicked_paused_button();
void clicked_resume_button(const tiltmoss::DlgScenePtr& popup = nullptr);
void clicked_restart_button(const tiltmoss::DlgScenePtr& popup = nullptr);
void clicked_hint_button(bool flag = false);
void level_clear(const LevelClearParams& params);
void level_failed(const engine::json& params = nullptr);
std::string get_level_title(const engine::json& arg = nullptr);

}  // namespace game::roundwork
