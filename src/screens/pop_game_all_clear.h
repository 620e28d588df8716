// The all-clear popup "pop_game_all_clear" and the congratulations popup
// "pop_game_congratulations": the game's first full clear. Both list the makers' promoted apps
// from the completion list and close into a new round from level 1: in place, or for the pack
// game types' all-clear popup, from the main menu.
#pragma once

#include <string>

#include "engine/json.h"
#include "screens/popup.h"

namespace game {

class PopGameAllClear : public screens::Popup {
 public:
  static constexpr const char* kName = "pop_game_all_clear";

  void on_create(const engine::json& event) override;
  void on_will_enter(const engine::json& event) override;
  void on_enter(const engine::json& event) override;
  void click_close_button() override;
  engine::json slide_hide_options() const override;
  void set_recommend_app_list();
  // Leaves through the game scene to the main menu on stage 1, at once.
  void click_home_button();

 protected:
  void on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent& event) override;
  void on_back() override { click_close_button(); }

 private:
  std::string type_;
};

class PopGameCongratulations : public screens::Popup {
 public:
  static constexpr const char* kName = "pop_game_congratulations";

  void on_create(const engine::json& event) override;
  void on_will_enter(const engine::json& event) override;
  void on_enter(const engine::json& event) override;
  void on_destroy(const engine::json& event) override;
  void set_apps();

 protected:
  void on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent& event) override;
  // The back key closes as the button does (the shape runs it only while input is on).
  void on_back() override;

 private:
  void pause_input();
  void close_round();
  bool closed_ = false;
};

}  // namespace game
