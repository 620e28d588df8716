// The level-failed popup "pop_game_level_failed": retry the level or go to the stage map. The
// board has no losing state, so nothing in the game opens it; roundwork::level_failed would.
#pragma once

#include <string>

#include "engine/json.h"
#include "screens/popup.h"

namespace game {

class PopGameLevelFailed : public screens::Popup {
 public:
  static constexpr const char* kName = "pop_game_level_failed";

  void on_create(const engine::json& event) override;
  void on_enter(const engine::json& event) override;

 protected:
  void on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent& event) override;
  // The back key consults the popup's guard (guard_); the buttons do not.
  void on_back() override;
  void declare() override;

 private:
  void to_map();
  // The popup's input guard. The shape's own guard stays off, so that every release reaches
  // on_click: the buttons act whatever this guard says.
  bool guard_ = true;
};

}  // namespace game
