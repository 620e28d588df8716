// The game scene: the board of the current level inside the layout "ccb/scn_game.tui", with its
// header, the input mask while a level loads, the leave, pause and clear hand-overs and the back
// key. The word bar and the first-level tour are not assembled here yet.
#pragma once

#include <memory>
#include <string>

#include "app/roundwork.h"
#include "engine/display_shapes.h"
#include "game/gameengine.h"
#include "tiltmoss/mgr_tui.h"

namespace game {

class ScnGame : public roundwork::GameScene {
 public:
  explicit ScnGame(std::string name);

  // The scene module: builds the scene with the level-flow handler attached.
  static std::shared_ptr<ScnGame> make(const std::string& name);

  void load_level() override;
  void set_paused(bool paused) override;
  void restart() override;
  void sys_suspend() override;
  void goBack();
  void click_home_button();
  bool check_game_completed() const { return board_ && board_->levelComplated; }
  std::optional<int> get_level_try_num() const;

  const std::shared_ptr<gameengine>& board() const { return board_; }
  const engine::DisplayObjectPtr& layout() const { return root_; }
  bool loading() const { return loading_; }
  bool masked() const { return mask_ && mask_->isVisible(); }
  int gamelevel() const { return gamelevel_; }

 private:
  void on_create();
  void on_exit();
  void on_destroy();
  bool on_tui_event(const tiltmoss::mgr_tui::TuiEvent& e);
  void on_game_clear();
  void mask_game();
  void unmask_game();
  engine::DisplayObjectPtr node(const std::string& id) const;

  std::weak_ptr<ScnGame> self_;
  engine::DisplayObjectPtr root_;
  std::shared_ptr<gameengine> board_;
  engine::RectPtr mask_;
  double layer_base_y_ = 0;
  int gamelevel_ = 0;
  int gamestage_ = 0;
  bool loading_ = false;
  bool already_goto_home_ = false;
  bool clicked_goback_ = false;
  int overlay_times_ = 0;
  std::optional<double> title_base_scale_;
  engine::TimerId load_timer_ = 0, sound_timer_ = 0;
};

}  // namespace game
