// The settings popup "pop_game_settings": a full page that slides in over the main menu (the
// menu slides out to the right) with the sound and music switches, the leaderboard (Apple store
// only), the rating link, the contact page and the redeem page in the web-view popup, the
// how-to-play pages and the version; its home button slides it away and the menu back in.
#pragma once

#include <string>

#include "engine/display_shapes.h"
#include "engine/json.h"
#include "screens/popup.h"

namespace game::screens {

class PopGameSettings : public Popup {
 public:
  static constexpr const char* kName = "pop_game_settings";
  static constexpr const char* kLayout = "ccb/pop_game_settings.tui";
  // The vertical distance the version text moves up when the list is compacted.
  static constexpr double kVersionLift = 140;

  engine::RectPtr bgRect;  // the touch mask, made on first use

  void on_create(const engine::json& event) override;
  void on_will_enter(const engine::json& event) override;
  void on_enter(const engine::json& event) override;
  void on_exit(const engine::json& event) override;
  void open_follow_up(const std::string& name) override;

  void updateSoundButton();
  void updateMusicButton();
  void changeSound();
  void changeMusic();
  void set_labels();
  void show_mask();
  void hide_mask();
  bool mask_shown() const { return bgRect && bgRect->isVisible(); }
  void click_howtoplay_button();
  void click_home_button();

 protected:
  void on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent& event) override;
  void on_back() override { click_home_button(); }
  void tiltmossEvent(const engine::json& event) override { (void)event; }
  engine::json slide_hide_options() const override;

 private:
  void move_row(const std::string& key, double y);
  double row_y(const std::string& key) const;
};

}  // namespace game::screens
