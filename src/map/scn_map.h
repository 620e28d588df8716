// The stage map "map.scn_map": a tall picture in a vertical scroll view with one item per
// stage (its icon, title and star count), a coming-soon item at the top, the title bar and,
// over it all, the level panel of one stage ("lay_sublevels"). Tapping an unlocked stage
// scrolls the map to it and slides its panel in; choosing a level there opens the level start
// popup (stonebloom, bellpath) or goes to the game scene (shellcove).
//
// Entry parameters: {bPopup, bNoDelay, stage}. With bPopup the panel of the current stage
// opens during the entry (with bNoDelay at once, without animation); without it the map opens
// at its top and scrolls to the current stage. The map always works on the current stage.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/display_image.h"
#include "engine/widget_scrollview.h"
#include "game/mod_game_utils.h"
#include "screens/screen.h"

namespace game::map {

inline constexpr const char* kMapScene = "map.scn_map";
inline constexpr const char* kMapLayout = "ccb/map/scn_map.tui";
inline constexpr const char* kIconSheet = "images/map/world_icons.png";
inline constexpr const char* kIconKey = "images/map/01_o.png";

class ScnMap : public screens::Screen {
 public:
  using Screen::Screen;

  // ---- fields ----
  bool bPopup = false;
  // true: the next scroll_to_stage takes 0 ms, then becomes nil (nullopt); nil: the next
  // panel show takes 0 ms and leaves the title bar, then becomes false; false: normal timings.
  std::optional<bool> bNoDelay = false;
  std::optional<int> stage;  // the panel's stage
  bool b_click_stage_disable = true;
  double map_width = 0, map_height = 0;
  double map_border_bottom = 0, map_border_top = 0;
  engine::DisplayObjectPtr lay_morecorner;
  engine::DisplayObjectPtr lay_level_items;

  // ---- the map ----
  void onTUIStageEvent(int stage);
  void click_stage_button(int stage);
  // Scrolls to the stage's item in min(800, 10 x |dy|) ms (0 while bNoDelay is true).
  void scroll_to_stage(int stage, std::function<void()> on_done = nullptr);
  // Titles, star counts, icons, locks and the current-stage highlight of every stage item.
  void initMap();
  std::optional<mod_game_utils::LoadedSheet> load_map_icons();
  // The back key: closes the open panel, else leaves for the main menu. Looks at no flag.
  void goBack() override;
  engine::widget::ScrollViewPtr scroll_view() const;
  // The scroll view's content offset that shows a stage (what scroll_to_stage aims for).
  std::optional<double> stage_scroll_y(int stage) const;

  // ---- the level panel ----
  void set_pop_level();
  void create_pop_level();
  // False, with nothing done, when there is no panel to move (no stage chosen, a game type
  // without a panel, a layout without "lay_sublevels"): on_done will not run.
  bool set_pop_level_visible(bool show, std::function<void()> on_done = nullptr);
  void click_pop_close_button();
  void click_pop_level_button(int index);
  void set_level_bright(int index);
  void set_stage_bright(std::optional<int> stage = std::nullopt);
  // The title bar in panel mode (the stage's title and the close button) and out of it.
  void show_pop_banner();
  void hide_pop_banner();
  // The title bar in scene mode (the scene title and the home button), sliding in.
  void show_map_banner(double time = 500, std::function<void()> callback = nullptr);
  bool panel_open() const;

  // The stage items' icons, made once per layout build: [stage] = {gray, normal}.
  struct Icons {
    engine::ImagePtr gray, normal;
  };
  const std::map<int, Icons>& icons() const { return icons_; }

 protected:
  void declare() override;
  void on_create(const engine::json& event) override;
  void on_will_enter(const engine::json& event) override;
  void on_enter(const engine::json& event) override;
  void on_exit(const engine::json& event) override;
  void on_destroy(const engine::json& event) override;
  void on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent& event) override;

 private:
  void leave_for_menu();
  void clear_flags();
  engine::DisplayObjectPtr stage_item(int stage) const;
  // The panel layout in use for the panel's stage (map_rules::panel_layout_id).
  engine::DisplayObjectPtr panel_layout() const;
  void zoom_panel(const engine::DisplayObjectPtr& panel, bool show, const std::function<void()>& done);
  std::function<void(const engine::DisplayObjectPtr&)> hide_panel_then(std::function<void()> done);
  std::function<void()> guard(std::function<void()> fn) const;
  // Moves the corner button's place into the open panel's own place for it (the panel's
  // title would be under the map's place), or back to where the map's layout put it.
  void dock_morecorner(bool in_panel);

  std::map<int, Icons> icons_;
  engine::TransitionHandle panel_slide_;
  engine::TimerId banner_timer_ = 0;
  double corner_x_ = 0, corner_y_ = 0;  // the map's place for the corner button
};

// The fade of a scene's view that the level start popup starts just before that scene is
// left (the scene's "_trans1"): a running one is cancelled first. restore_view puts the view
// back at full opacity (a scene entered again shows fully opaque).
void fade_view(const engine::ScenePtr& scene, double time_ms);
void cancel_view_fade(const engine::ScenePtr& scene);
void restore_view(const engine::ScenePtr& scene);

}  // namespace game::map
