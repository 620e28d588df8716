// The stage-clear popup "pop_game_stage_clear": the end of a stage (a pack, for the pack game
// types). It grants the stage's hint reward the first time, shows the stage's title and
// picture beside the rate button and one home button, and leads on to the stage map, the main
// menu, the next stage in place, or the all-clear popup (level_end::stage_clear_route).
#pragma once

#include <string>

#include "engine/json.h"
#include "screens/level_end.h"
#include "screens/popup.h"

namespace game {

class PopGameStageClear : public screens::Popup {
 public:
  static constexpr const char* kName = "pop_game_stage_clear";

  void on_create(const engine::json& event) override;
  void on_will_enter(const engine::json& event) override;
  void on_enter(const engine::json& event) override;
  void on_exit(const engine::json& event) override;
  void open_follow_up(const std::string& name) override;
  engine::json slide_hide_options() const override;

  // "next", "map" or "" (the action that opened it).
  std::string call_back_name_when_click;

 protected:
  void on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent& event) override;
  void on_back() override { act(level_end::StageAction::Back); }
  void tiltmossEvent(const engine::json& event) override;
  void declare() override;

 private:
  void set_btn_rate();
  void set_pack_tips();
  void set_title();
  void set_show_icon();
  void act(level_end::StageAction action);
  void take(level_end::StageRoute route);

  std::string type_;
};

}  // namespace game
