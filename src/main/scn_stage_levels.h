// The stage levels screen "main.scn_stage_levels": one stage's levels as numbered items on up
// to ten pages side by side, swiped sideways, with the locked levels and the stage's current
// level marked; a tap on an open level starts it, the close button and the back key go back
// to the main menu. Layout "ccb/main/scn_stage_level.tui".
//
// Swipes are timed on the process's processor-time clock (Runtime::process_ms): a release within
// 300 ms of processor time after the touch began turns the page past 30 px, a later one only
// past half the screen width.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display_group.h"
#include "engine/display_shapes.h"
#include "engine/json.h"
#include "engine/transition.h"
#include "screens/screen.h"

namespace game::scn_stage_levels {

inline constexpr const char* kName = "main.scn_stage_levels";
inline constexpr const char* kLayout = "ccb/main/scn_stage_level.tui";
inline constexpr int kMaxPages = 10;
// A touch that moves no further than this is a tap (and moves no page).
inline constexpr double kTapSlop = 5;
inline constexpr double kQuickSwipeMs = 300;
inline constexpr double kQuickSwipeThreshold = 30;
inline constexpr double kSlideMs = 500;

// ---- the swipe rule, without the screen ----
// Where the page strip stands while dragging, relative to where it stood at "began": nothing
// when the finger is within kTapSlop of its start; 0 when dragging right on the first page or
// left on the last; else dx limited to [-width, width].
std::optional<double> drag_offset(double dx, double width, int curr_page, int page_count);

struct SwipeOutcome {
  enum Kind { Restore, ToPrevious, ToNext } kind = Restore;
  double duration_ms = 0;  // of the slide; never negative
};
// The slide a release starts: dx of the release (not limited), the processor time since
// "began", the screen width, the page shown (from 1) and the pages in use.
SwipeOutcome decide_swipe(double dx, double elapsed_process_ms, double width, int curr_page, int page_count);

// ---- the page dots ----
struct PageDots {
  bool dot1 = false, dot2 = false, curr = false;
  double dot1_x = 0, dot2_x = 0, curr_x = 0;
};
// parent_width: the dots group's laid-out width; screen_width for the one-page case.
PageDots page_dots(int curr_page, int page_count, double parent_width, double screen_width);

// ---- the screen ----
class ScnStageLevels : public screens::Screen {
 public:
  explicit ScnStageLevels(std::string name);

  void on_create(const engine::json& event) override;
  void on_will_enter(const engine::json& event) override;
  void on_enter(const engine::json& event) override;
  void on_exit(const engine::json& event) override;
  void on_destroy(const engine::json& event) override;

  void click_close_button();
  void click_unlock_button(int levelid);
  void set_title();

  // Paging.
  void bind_page_slide();
  void load_page_levels(int stage);
  bool do_page_slide(const engine::TouchEvent& event, const engine::DisplayObjectPtr& object);
  void page_slide_toleft(double proc_time, std::function<void()> proc_done);
  void page_slide_toright(double proc_time, std::function<void()> proc_done);
  void page_slide_restore(double proc_time, std::function<void()> proc_done);
  void locked_page_slide();
  void unlock_page_slide();
  void change_page_num();
  void hide_level_pages();
  void show_level_pages();

  // The single-page form: fills the rows of a top-level "grp_item" without pages or touch
  // listeners.
  void load_stage_levels(int stage);

  // ---- state, for tests ----
  const engine::DisplayObjectPtr& layout() const { return root(); }
  int gamestage = 0;
  double params_time = 500;
  int page_count() const { return page_count_; }
  int curr_pageid() const { return curr_pageid_; }
  bool sliding() const { return mask_rect_ && mask_rect_->isHitTestable(); }

 protected:
  void on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent& event) override;
  void on_back() override { click_close_button(); }
  void declare() override;

 private:
  void slide_page_to(double x, double proc_time, std::function<void()> proc_done);
  void fill_item(const engine::DisplayObjectPtr& item, int number, int levelid, int current, int page,
                 bool listen);
  void leave_to(const std::string& scene, const std::string& options_name, const engine::json& params);
  std::weak_ptr<ScnStageLevels> me() const;

  engine::RectPtr mask_rect_;

  int page_count_ = 0;
  int curr_pageid_ = 1;
  std::optional<double> basex_;
  double page_ox_ = 0;
  engine::TransitionHandle page_trans_;
  std::optional<engine::Point> pagenum_origin_;
  std::optional<std::pair<double, double>> page_bg_size_;
  bool touch_listener_bound_ = false;

  // The touch being followed.
  std::weak_ptr<engine::DisplayObject> focused_;
  bool moved_ = false;
  double touch_start_process_ms_ = 0;
  // Items that already carry a touch listener.
  std::vector<std::weak_ptr<engine::DisplayObject>> listening_;
};

}  // namespace game::scn_stage_levels
