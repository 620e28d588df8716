// Two-axis scroll views with momentum, made for scrolling a map: the content follows the finger
// on both axes, moves at half speed within 50 px of a limit and is put back on a limit it
// passes, and coasts on after the release unless the touch lasted longer than the stop
// threshold. Two forms share this code:
//
// - First form (map_scrollview_v1.h, the older graphics generation: a position is the top-left
//   corner): a display group at (left, top); every enabled axis follows the finger once it has
//   moved more than 2 px; coasting runs along one main axis (the larger distance at
//   engagement); no scroll bar.
// - Second form (map_scrollview_v2.h, the newer generation: a position is the centre, a
//   container clips): each axis engages on its own once the finger has moved more than 12 px
//   along it, and no other joins during the touch; each engaged axis coasts; move events carry
//   the drag's direction; a scroll bar; the view can be locked.
//
// Content coordinates are measured from the view's top-left corner; the content group's
// position is the scroll offset, between the limits
//   bottomLimit = topPadding (largest y), upperLimit = -scrollHeight + height - bottomPadding,
//   rightLimit = leftPadding (largest x), leftLimit = -scrollWidth + width - rightPadding.
// Every view keeps its own options, bounce and stop threshold.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display_group.h"
#include "engine/display_shapes.h"
#include "engine/files.h"
#include "engine/image_sheet.h"
#include "engine/json.h"
#include "engine/runtime.h"
#include "engine/transition.h"

namespace common::map_scrollview {

enum class Form { First, Second };

struct ScrollBarOptions {
  // The bar's three images (top, middle, bottom) from a sheet, each at its frame's size.
  std::shared_ptr<engine::ImageSheet> sheet;
  int topFrame = 1, middleFrame = 2, bottomFrame = 3;
  // Without a sheet (the platform has no widget theme to take images from) the bar is three
  // drawn rectangles of this colour and width.
  engine::Color color{0.24, 0.17, 0.12, 0.55};
  double width = 6;
};

struct Options {
  double left = 0, top = 0;
  std::optional<double> x, y;           // second form: the centre, when both are given
  std::optional<double> width, height;  // required in the first form; the screen's in the second
  std::string id = "widget_scrollView";
  // First form: a mask picture (a file name in baseDir) centred on the view; the content is
  // drawn and touched only inside it. No effect in the second form, whose box clips.
  engine::Folder baseDir = engine::Folder::Resource;
  std::string maskFile;
  // Receives a copy of every touch (target: the view) and the limit events while coasting.
  std::function<void(const engine::json& event)> listener;
  bool hideBackground = false;
  engine::Color backgroundColor{1, 1, 1, 1};
  double topPadding = 0, bottomPadding = 0, leftPadding = 0, rightPadding = 0;
  bool horizontalScrollDisabled = false, verticalScrollDisabled = false;
  double friction = 0.972;
  double maxVelocity = 1.5;
  std::optional<double> scrollWidth, scrollHeight;
  bool hideScrollBar = false;
  bool isLocked = false;
  double scrollStopThreshold = 250;
  bool isBounceEnabled = true;
  bool autoHideScrollBar = true;
  ScrollBarOptions scrollBarOptions;
};

class View : public engine::Group {
 public:
  static std::shared_ptr<View> create(Form form, Options options);
  ~View() override;

  Form form() const { return form_; }
  const Options& options() const { return o_; }
  // The content group (its position is the scroll offset).
  const engine::GroupPtr& getView() const { return content_; }
  // Where inserted objects go: the content group, or (second form) its collector.
  const engine::GroupPtr& collector() const { return collector_; }
  engine::Point getContentPosition() const { return {content_->x(), content_->y()}; }

  // Stops coasting and sampling, then moves the content over time (in-out quad); an absent
  // axis keeps its value.
  void scrollToPosition(std::optional<double> x, std::optional<double> y, double time = 400,
                        std::function<void()> onComplete = nullptr);
  // "top" (default), "bottom", "left" or "right".
  void scrollTo(const std::string& position, double time = 400, std::function<void()> onComplete = nullptr);
  // Hands a touch that another object holds to the view: a drag starts from there. The
  // holder lets go of it: in the first form a button target drops its pressed look, in the
  // second a target that is another scroll view's content makes that view let the touch go.
  void takeFocus(const engine::TouchEvent& event);
  // 2 ms later (absent: unchanged).
  void setScrollWidth(std::optional<double> w);
  void setScrollHeight(std::optional<double> h);
  void insert_content(const engine::DisplayObjectPtr& obj);
  // Refused: the view keeps scale 1 (console note "Does not support scaling").
  void scale_view(double sx, double sy);
  // Second form: locks or unlocks the view (unlocking also enables vertical scrolling).
  void setIsLocked(const engine::json& flag);

  // ---- state, for tests ----
  double velocity() const { return velocity_; }
  double velocity_y() const { return velocity_y_; }
  bool coasting() const { return update_runtime_; }
  bool axis_x() const { return move_x_; }
  bool axis_y() const { return move_y_; }
  const std::string& main_direction() const { return move_direction_; }
  const std::string& drag_direction() const { return direction_; }
  double scroll_width() const { return scroll_width_; }
  double scroll_height() const { return scroll_height_; }
  double view_width() const { return width_; }
  double view_height() const { return height_; }
  bool locked() const { return locked_; }
  bool has_focus() const { return is_focus_; }
  const engine::GroupPtr& scroll_bar() const { return bar_; }
  double bar_length() const { return bar_length_; }

  struct Limits {
    double bottom = 0, upper = 0, right = 0, left = 0;
  };
  Limits limits() const;

 protected:
  View(Form form, Options options);
  void on_removed() override;

 private:
  void build();
  void stop_frames();
  bool on_touch(engine::TouchEvent e);
  void momentum_touch(const engine::TouchEvent& e);
  void runtime_step(double now);
  void engage(const engine::TouchEvent& e);
  void follow_x(double fx);
  void follow_y(double fy);
  void release(const engine::TouchEvent& e);
  // "none", "top", "bottom"; put_back: 0 no, 1 at once, 2 animated when bounce is on.
  std::string check_vertical(int put_back);
  std::string check_horizontal(int put_back);
  void put_back(std::optional<double> x, std::optional<double> y, bool animated);
  void notify(const engine::TouchEvent& e);
  void notify_limit(const std::string& direction);
  void content_changed(bool inserted);
  void watch_removals();
  void make_bar_later();
  void make_bar();
  void remove_bar();
  void move_bar();
  void show_bar();
  void hide_bar();
  void set_direction_x(double step);
  void set_direction_y(double step);

  Form form_;
  Options o_;
  engine::RectPtr background_;
  engine::GroupPtr content_, collector_, fixed_;
  double width_ = 0, height_ = 0;
  double scroll_width_ = 0, scroll_height_ = 0;
  bool locked_ = false, h_disabled_ = false, v_disabled_ = false;

  // The touch.
  double prev_x_pos_ = 0, prev_y_pos_ = 0;
  double delta_x_ = 0, delta_y_ = 0, delta_ = 0;
  double prev_delta_x_ = 0, prev_delta_y_ = 0;
  std::string move_direction_;
  bool move_x_ = false, move_y_ = false;
  bool is_focus_ = false;
  double time_held_ = 0;
  uint64_t touch_id_ = 0;
  std::string direction_;
  // Momentum.
  double velocity_ = 0, velocity_y_ = 0;
  double prev_x_ = 0, prev_y_ = 0, prev_time_ = 0;
  double last_time_ = 0;
  bool track_velocity_ = false, update_runtime_ = false;
  engine::TransitionHandle tween_, scroll_tween_;
  engine::ListenerId frame_ = 0;
  // What was inserted: an object that leaves the content changes its size.
  std::vector<std::weak_ptr<engine::DisplayObject>> inserted_;
  // The scroll bar (second form).
  engine::GroupPtr bar_;
  double bar_length_ = 0, bar_made_for_ = 0;
  engine::TransitionHandle bar_fade_;
  bool bar_fading_ = false;
  engine::TimerId bar_timer_ = 0;
};

using ViewPtr = std::shared_ptr<View>;

// The bar's length for a view of height h over content of height content_h: the view's share
// of the content, in the view's own units, at least 24.
double bar_length(double h, double content_h);

}  // namespace common::map_scrollview
