// The level-clear popup "pop_game_level_clear": opened by the level-flow hub when the board is
// empty. It records the clear and its stars, moves the current level on, tells analytics, shows
// the title, the stars and the stage picture, and leads on by Next, Map, Restart, the back key
// or, in a layout without "btn_next", by itself 2000 ms after it is in. Where each leads, per
// game type, is chosen by level_end::level_clear_route.
#pragma once

#include <optional>
#include <string>

#include "engine/json.h"
#include "engine/runtime.h"
#include "screens/level_end.h"
#include "screens/popup.h"

namespace game {

class PopGameLevelClear : public screens::Popup {
 public:
  static constexpr const char* kName = "pop_game_level_clear";

  void on_create(const engine::json& event) override;
  void on_will_enter(const engine::json& event) override;
  void on_enter(const engine::json& event) override;
  void on_destroy(const engine::json& event) override;
  void open_follow_up(const std::string& name) override;
  engine::json slide_hide_options() const override;

  // Moves the current level on; true when it now is the next level.
  bool set_level_to_next();
  // True when the level the current level was moved on from is the last of the popup's stage.
  bool check_level_complete_show() const;
  void act(level_end::Action action);

  int gamestar = 1, try_num = 0;
  bool auto_hide = false;
  int tour_finish = 0, next_levelid = 0;
  std::optional<int> current_levelid;
  bool has_next = false;

 protected:
  void on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent& event) override;
  void on_back() override { act(level_end::Action::Back); }
  void tiltmossEvent(const engine::json& event) override;
  void declare() override;

 private:
  void set_btn_rate();
  void set_title();
  void take(level_end::Route route);

  std::string type_;
  engine::json stageclear_params_;
  engine::TimerId auto_hide_timer_ = 0;
  bool rate_viewed_ = false;
};

}  // namespace game
