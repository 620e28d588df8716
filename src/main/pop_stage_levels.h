// The stage levels popup "main.pop_stage_levels": one stage's levels as a single grid of
// numbered items over the current scene, which slides out to the left while the popup is up;
// a tap on an open level starts it, leaving through the scene below; the close button and the
// back key slide the scene back in from the left. Layout "main/pop_stage_level.tui".
//
// Show parameters: gamestage, timeopen, timeclose (ms of the slides), from (kept, not read);
// the hand-over's "callopen" runs once the scene below has slid out.
#pragma once

#include <string>

#include "engine/json.h"
#include "screens/popup.h"

namespace game::pop_stage_levels {

inline constexpr const char* kName = "main.pop_stage_levels";
inline constexpr const char* kLayout = "main/pop_stage_level.tui";

class PopStageLevels : public screens::Popup {
 public:
  void on_create(const engine::json& event) override;
  void on_will_enter(const engine::json& event) override;
  void on_enter(const engine::json& event) override;

  void set_title();
  void load_stage_levels(int stage);
  // Leaves through the scene below: its picture of the popup stays while the game scene opens
  // at once.
  void slide_to_left(const screens::SlideArgs& args) override;
  void click_close_button() override;

  double params_timeopen = 500, params_timeclose = 500;
  engine::json params_from;

 protected:
  void on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent& event) override;
  void on_back() override { click_close_button(); }
  void declare() override;
};

}  // namespace game::pop_stage_levels
