// The pause popup "pop_game_pause": over the game scene while a level is paused. Resume,
// restart, the stage map (the stage levels screen in rainglass), the sound and music switches
// and the how-to-play pages, which bring this popup back when they close. Opened by
// roundwork::clicked_paused_button; the game stays paused until resume or restart.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display_image.h"
#include "engine/json.h"
#include "tiltmoss/ui/dlg_scene.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace game::screens {

class PopGamePause : public tiltmoss::DlgScene {
 public:
  static constexpr const char* kName = "pop_game_pause";
  static constexpr const char* kLayout = "ccb/pop_game_pause.tui";

  // Registers the popup module with the popup manager (once).
  static void register_module();
  static std::shared_ptr<PopGamePause> make();

  // ---- fields ----
  bool b_click_disable = true;
  std::string curr_scenename;
  int gamelevel = 0;
  int gamestage = 0;
  engine::DisplayObjectPtr newBG;
  double bgx = 0, bgy = 0;
  engine::DisplayObjectPtr spr_showicon;
  std::optional<std::string> gotoSceneBeforeExit;

  // The layout node with that id, or null.
  engine::DisplayObjectPtr node(const std::string& id) const;
  const engine::DisplayObjectPtr& layout() const { return layout_; }

  void load_bg();
  void set_title();
  void set_show_icon();
  // "grp_btn" with its bottom edge height (default: the framework's banner height) above the
  // screen's bottom.
  void set_control_button(std::optional<double> height = std::nullopt);
  void updateSoundButton();
  void updateMusicButton();
  void changeSound();
  void changeMusic();
  void click_resume_button();
  void click_map_button();
  void on_back_key();

 private:
  PopGamePause() = default;
  void on_create();
  void on_destroy();
  bool on_tui_event(const tiltmoss::mgr_tui::TuiEvent& e);
  void on_framework_event(const engine::json& event);

  std::weak_ptr<PopGamePause> self_;
  engine::DisplayObjectPtr layout_;
};

}  // namespace game::screens
