// The main menu "scn_mainmenu": the front door of every game type. The map game types start
// and pick a difficulty here and go on to the stage map; the pack game types (rainglass,
// sagelight) choose their stage on the pack list inside the menu. Sound and music switches,
// settings, how-to-play, leaderboard and share buttons, the logo animation, the version label
// and the debug console's hidden target; the back key ends the app.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_image.h"
#include "screens/pack_list.h"
#include "screens/screen.h"

namespace game::screens {

class ScnMainmenu : public Screen {
 public:
  using Screen::Screen;

  // True for the game types whose stages are chosen on the pack list.
  static bool pack_game_type();

  void on_create(const engine::json& event) override;
  void on_will_enter(const engine::json& event) override;
  void on_enter(const engine::json& event) override;
  void on_exit(const engine::json& event) override;
  void on_destroy(const engine::json& event) override;
  void on_overlay_ended(const engine::json& event) override;
  // Ends the app, whatever the input state.
  void goBack() override;

  void slide_to_other(const engine::DisplayObjectPtr& popup) override;
  void slide_from_other() override;

  void click_start_button();
  void click_settings_button();
  void click_sound_button();
  void updateSoundButton();
  void click_music_button();
  void updateMusicButton();
  void load_logo();
  // Hides the locked looks of the medium and hard buttons.
  void updateStageButton();
  // Fills stage_head and stage_foot on first use.
  void get_stage_info();

  // sagelight, at creation: every locked stage and its first level unlocked, level 1 current.
  void open_locked_stages();

  // ---- the pack list (pack game types); without one these do nothing ----
  void load_puzzle_list();
  void remove_puzzle_list();
  void reload_puzzle_list(const engine::json& args);
  void scroll_to_stage(int stage);
  bool has_puzzle_list() const { return list_ != nullptr; }
  const pack_list::PackListPtr& puzzle_list() const { return list_; }

  // ---- state ----
  std::map<int, int> stage_head, stage_foot;
  std::vector<engine::ImagePtr> anims;
  engine::DisplayObjectPtr btn_howtoplay;
  double btn_howtoplay_y = 0;

 protected:
  void declare() override;
  void on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent& event) override;
  void tiltmossEvent(const engine::json& event) override;

 private:
  // The stage route for stage k: the current level moves into stage k when it lies outside,
  // then the stage map opens. False (and nothing done) when the game has no stage k.
  bool stage_route(int k);
  void go_game_on_level_1();
  void enable_input() { b_click_disable = false; }

  engine::TimerId enter_timer_ = 0;
  pack_list::PackListPtr list_;
};

}  // namespace game::screens
