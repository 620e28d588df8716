// The game scene: the board of the current level inside the layout "ccb/scn_game.tui", with its
// header, the input mask while a level loads, the word bar that shows and colours the traced
// word, hints, the first-level tour, and the leave, pause and clear hand-overs and the back key.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/transitionSP.h"
#include "engine/display_shapes.h"
#include "engine/transition.h"
#include "game/gameengine.h"
#include "game/obj_flexbar.h"
#include "game/roundwork.h"
#include "game/scn_game_tour.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace game {

class ScnGame : public roundwork::GameScene {
 public:
  explicit ScnGame(std::string name);

  // The scene module: builds the scene with the level-flow handler attached and makes the
  // scene's advert declarations.
  static std::shared_ptr<ScnGame> make(const std::string& name);

  // ---- level flow (the hub's event) ----
  void load_level() override;
  void set_paused(bool paused) override;
  void restart() override;
  void show_hint(bool spend) override;
  void update_hint() override { update_hintbtn(); }
  void sys_suspend() override;

  // ---- leaving ----
  void goBack();
  void click_home_button();
  void click_map_button();
  // A popup about to hide itself leaves its picture standing in for the scene.
  void slide_to_other(const engine::DisplayObjectPtr& popup);
  void slide_from_other();

  // ---- word bar and hints ----
  // Shows the bar of colour ("red", "green", "yellow") at width, the others hidden; any other
  // colour hides all. Null when the bars were not built.
  FlexbarPtr update_wordBar(const std::string& colour, double width);
  double get_text_width(const std::string& text) const;
  void update_hintText(const std::string& text, const std::string& colour);
  void update_wrongwordTips(bool show);
  void update_hintbtn();
  void calc_hint();
  void hide_hint();
  void set_hint_disable();
  void set_hint_enable();

  // ---- tour ----
  bool on_tour_level() const;
  bool on_tour_steps() const;
  bool show_tour();
  bool hide_tour();

  // ---- state ----
  bool check_game_completed() const { return board_ && board_->levelComplated; }
  bool check_game_loaded() const { return !masked(); }
  bool game_playing() const { return false; }
  // Stars of the level being played: the scene keeps none.
  std::optional<int> get_game_stars() const { return std::nullopt; }

  // ---- the header ("grp_banner") ----
  // mod_game_utils' header slides with the scene's header as the object.
  void hide_scene_banner(double time = 500, std::function<void()> callback = nullptr);
  void show_scene_banner(double time = 500, std::function<void()> callback = nullptr);
  void hide_scene_banner_on_create();
  int get_level_difficult_num() const { return gamestage_; }
  std::optional<int> get_level_try_num() const;
  void init_overlay_times() { overlay_times_ = 0; }

  const std::shared_ptr<gameengine>& board() const { return board_; }
  const engine::DisplayObjectPtr& layout() const { return root_; }
  engine::DisplayObjectPtr node(const std::string& id) const;
  bool loading() const { return loading_; }
  bool masked() const { return mask_ && mask_->isHitTestable(); }
  int gamelevel() const { return gamelevel_; }
  bool can_hint() const { return can_hint_; }
  int tour_steps() const { return tour_steps_; }
  bool tour_shown() const { return tour_shown_; }
  const scn_game::TourStep& tour() const { return tour_; }
  // The bar on screen, or null; the bar of a colour, or null.
  FlexbarPtr visible_bar() const;
  FlexbarPtr bar(const std::string& colour) const;
  const engine::DisplayObjectPtr& stage_background() const { return newBG_; }

 private:
  void on_create();
  void on_exit();
  void on_destroy();
  bool on_tui_event(const tiltmoss::mgr_tui::TuiEvent& e);
  void on_framework_event(const engine::json& event);
  void on_hint_press();
  void on_word_selected(const std::vector<BlockPtr>* blocks);
  void on_word_clearing();
  void on_word_cleared();
  void on_game_clear();
  void load_banner();
  void load_bg();
  void cover_screen(const engine::DisplayObjectPtr& picture) const;
  void update_game_layer(double banner_height);
  void pause_game_by_native_alert();
  void mask_game();
  void unmask_game();
  void remove_mask();
  void place_morecorner();
  void set_title_text(const std::string& text);
  std::string hint_label_text() const;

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
  bool can_hint_ = true;
  bool click_task_done_ = false;
  int overlay_times_ = 0;
  std::optional<double> title_base_scale_;
  engine::TimerId load_timer_ = 0, sound_timer_ = 0, tour_timer_ = 0;

  // Word bar.
  FlexbarPtr green_bar_, red_bar_, yellow_bar_;
  double layerHintOrgX_ = 0, layerHintOrgY_ = 0;
  transitionSP::HandlePtr shake_, label_pulse_, bar_pulse_;
  engine::TransitionHandle tip_fade_{};

  // Tour.
  int tour_steps_ = 0;
  bool tour_shown_ = false;
  scn_game::TourStep tour_;

  // Stage background and the picture of a popup standing in for the scene.
  engine::DisplayObjectPtr newBG_;
  double bgx_ = 0, bgy_ = 0;
  engine::DisplayObjectPtr popview_;
};

}  // namespace game
