// The pause popup "pop_game_pause": over the game scene while a level is paused. Resume,
// restart, the stage map (the stage levels screen in rainglass), the sound and music switches
// and the how-to-play pages, which bring this popup back when they close. Opened by
// roundwork::clicked_paused_button; the game stays paused until resume or restart.
#pragma once

#include <optional>
#include <string>

#include "engine/display_object.h"
#include "engine/json.h"
#include "screens/popup.h"

namespace game::screens {

class PopGamePause : public Popup {
 public:
  static constexpr const char* kName = "pop_game_pause";
  static constexpr const char* kLayout = "ccb/pop_game_pause.tui";

  engine::DisplayObjectPtr newBG;
  double bgx = 0, bgy = 0;
  engine::DisplayObjectPtr spr_showicon;

  void on_create(const engine::json& event) override;
  void on_enter(const engine::json& event) override;
  void on_destroy(const engine::json& event) override;
  void open_follow_up(const std::string& name) override;

  void load_bg();
  void set_title();
  // The stage picture (the cleared form once the level is cleared) at the screen's centre.
  void set_show_icon();
  void updateSoundButton();
  void updateMusicButton();
  void changeSound();
  void changeMusic();
  void click_resume_button();
  void click_map_button();

 protected:
  void on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent& event) override;
  void on_back() override { click_resume_button(); }
  void tiltmossEvent(const engine::json& event) override;
  void declare() override;
};

}  // namespace game::screens
