// The hint popup "pop_game_buyhint" ("Get More Hints"): over the game scene when the player
// asks for a hint and has none left (hints never run out, so nothing in play opens it). A
// free-hints button that leads to the task wall, shown only when the app parameters and the
// task wall offer it, and a close button that returns to the game.
//
// In rainglass the game scene slides away to the left as the popup comes in and slides back
// as it leaves (once, however often closing is asked for); the other types drop it from the
// top.
#pragma once

#include <string>

#include "engine/json.h"
#include "screens/popup.h"

namespace game::screens {

class PopGameBuyhint : public Popup {
 public:
  static constexpr const char* kName = "pop_game_buyhint";
  static constexpr const char* kLayout = "ccb/pop_game_buyhint.tui";

  bool b_sliding = false;  // the closing slide has started

  void on_create(const engine::json& event) override;
  void on_will_enter(const engine::json& event) override;
  void on_enter(const engine::json& event) override;
  void on_exit(const engine::json& event) override;
  void on_destroy(const engine::json& event) override;
  // The back key waits while the closing slide runs.
  void goBack() override;

  // Leaves for the game: once; the game resumes.
  void close_popup();
  bool slides() const;
  // The task wall, asked for button at position ("buyfree", "buyclose"): what it shows there
  // follows the app parameter "at_" + position.
  void ask_wall(const std::string& button, const std::string& position);

 protected:
  void on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent& event) override;
  void tiltmossEvent(const engine::json& event) override;
};

}  // namespace game::screens
