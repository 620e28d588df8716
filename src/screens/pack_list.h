// The pack list of the main menu (the pack game types): a vertical scroll view with the
// unlocked stages, the locked stages and the embedded promotions, each group under its caption
// on a stretchable card. A cell per stage shows its picture, stars, title, number of puzzles
// and number completed; tapping it opens the stage (unlocking it first when it is locked) on
// the stage levels screen.
//
// The list lives in the menu scene and uses the menu's layout ("grp_scr_view" and the list
// groups; a menu layout without them gets "ccb/main/pack_list.tui" mounted into the view), the
// menu's input flag and its title bar, which the menu lends it through Host.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/flexbar.h"
#include "engine/display_group.h"
#include "engine/display_image.h"
#include "engine/json.h"
#include "engine/scene.h"
#include "engine/widget_scrollview.h"

namespace game::pack_list {

inline constexpr double kGap = 115;
inline constexpr double kTouchSlop = 5;
inline constexpr double kScrollMs = 500;
inline constexpr double kListShift = 80;
inline constexpr double kScrollExtraWithPromotions = 458.8;
inline constexpr double kScrollExtra = 334.8;
inline constexpr const char* kListLayout = "ccb/main/pack_list.tui";

// What the menu lends the list.
struct Host {
  std::function<bool()> click_disabled;
  std::function<void(bool)> set_click_disabled;
  // Slides the menu's title bar out over time ms, then runs then (at once without a bar).
  std::function<void(double time, std::function<void()> then)> hide_scene_banner;
};

// The scroll to a stage's cell: the target content y and the time.
struct ScrollTarget {
  double y = 0;
  double time_ms = 0;
};
// cell_y: the cell's place within its group plus the group's place in the content.
ScrollTarget scroll_target(double cell_y, double cell_height, double list_height, double content_height,
                           double current_y, double screen_height);

class PackList : public std::enable_shared_from_this<PackList> {
 public:
  // layout: the menu's layout root (may be null: the list's own layout is then mounted into
  // the scene's view).
  static std::shared_ptr<PackList> create(const engine::ScenePtr& scene,
                                          const engine::DisplayObjectPtr& layout, Host host);
  ~PackList();

  // ---- the menu's steps ----
  void load_puzzle_list();
  // Will-enter: the locked group rebuilt, then the refresh the parameters ask for.
  void on_will_enter(const engine::json& params);
  // Enter (input blocked until it has run): with no options at all, 500 ms later the list
  // scrolls to the current stage; with "openstage" it scrolls there at once; then input is on.
  void on_enter(const engine::json& event);
  // The framework event "tad" / "xbar" with the bar's height.
  void on_xbar(double height);

  // ---- the list's operations ----
  void list_insert(const std::string& status);
  engine::DisplayObjectPtr list_cell_insert(const engine::GroupPtr& parent, int index, int stage_number);
  void list_none_insert(const engine::GroupPtr& parent, int index);
  void list_moregame_insert(const engine::GroupPtr& parent);
  void list_bg_insert(const engine::GroupPtr& parent, const engine::DisplayObjectPtr& caption,
                      const std::string& status);
  engine::DisplayObjectPtr list_get_cell(const engine::GroupPtr& parent, int stageid) const;
  bool onTUIStageEvent(const engine::TouchEvent& event, const engine::DisplayObjectPtr& cell);
  // {stageid, time, timeopen, timeclose, effect}
  void click_stage_button(engine::json p);
  void reload_puzzle_list(int locked_stageid, int unlock_stageid);
  void remove_puzzle_list();
  void scroll_to_stage(int stageid, std::optional<double> time = std::nullopt);

  // ---- for the menu and tests ----
  const engine::widget::ScrollViewPtr& scroll_view() const { return view_; }
  engine::GroupPtr group(const std::string& id) const;
  engine::DisplayObjectPtr node(const std::string& id) const;
  // The cell of a stage anywhere in the list.
  engine::DisplayObjectPtr find_cell(int stageid) const;

 private:
  PackList() = default;
  double group_height(const engine::GroupPtr& g) const;
  double group_bottom(const engine::GroupPtr& g) const;
  void place_groups(bool create);
  void set_cell_pressed(const engine::DisplayObjectPtr& cell, bool pressed);

  std::weak_ptr<engine::Scene> scene_;
  std::weak_ptr<engine::Group> scene_view_;
  engine::DisplayObjectPtr layout_;   // the menu's layout, or the mounted list layout
  engine::DisplayObjectPtr mounted_;  // the list layout mounted by the list itself
  engine::widget::ScrollViewPtr view_;
  Host host_;
  double screen_height_of_view_ = 0;  // the list's height on screen after building
  struct Bar {
    common::flexbar::VerticalBarPtr bar;
    engine::GroupPtr cap;
  };
  std::map<std::string, Bar> bars_;
  bool xbar_adapted_ = false;
};

using PackListPtr = std::shared_ptr<PackList>;

// The list of the menu scene that hosts one (the menu attaches it to its view as "pack_list").
PackListPtr attached(const engine::ScenePtr& scene);

}  // namespace game::pack_list
