// The scroll view: a clipping box over a content group that follows the finger on the axes
// that are not disabled, glides on with momentum when let go (slowed by friction each
// frame), bounces back when pulled past its limits (unless bouncing is off), and can be
// scrolled to a content position over time. A child's touch can be handed to it (takeFocus),
// so a list of buttons still scrolls.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display_group.h"
#include "engine/runtime.h"

namespace engine::widget {

class ScrollView;

struct ScrollEvent {
  std::string phase;  // "began", "moved", "ended"; "limitReached" when momentum meets a limit
  std::shared_ptr<ScrollView> target;
  double x = 0, y = 0, xStart = 0, yStart = 0;
  uint64_t id = 0;
  std::string direction;  // with "limitReached": "up", "down", "left", "right"
};

struct ScrollViewOptions {
  double left = 0, top = 0, width = 0, height = 0;
  double scrollWidth = 0, scrollHeight = 0;  // the content's size; 0 takes the box
  double topPadding = 0, bottomPadding = 0, leftPadding = 0, rightPadding = 0;
  bool horizontalScrollDisabled = false, verticalScrollDisabled = false;
  bool isBounceEnabled = true;
  bool isLocked = false;
  double friction = 0.972;  // velocity kept per 1/60 s of gliding; 0: no gliding at all
  std::function<bool(const ScrollEvent&)> listener;
};

class ScrollView : public Container {
 public:
  static std::shared_ptr<ScrollView> create(ScrollViewOptions options);
  ~ScrollView() override;

  // Objects of the content are placed from its top-left corner.
  const GroupPtr& content() const { return content_; }
  void insertContent(const DisplayObjectPtr& obj) { content_->insert(obj); }

  // Where the content's top-left corner stands, relative to the box's top-left (0 or less
  // once scrolled).
  Point getContentPosition() const { return {cx_, cy_}; }
  // Moves the content to (x, y) over time ms with an in-out curve (0: at once); an absent
  // axis stays where it is.
  void scrollToPosition(std::optional<double> x, std::optional<double> y, double time = 400,
                        std::function<void()> onComplete = nullptr);
  // "top", "bottom", "left" or "right".
  void scrollTo(const std::string& where, double time = 400, std::function<void()> onComplete = nullptr);

  double scrollWidth() const { return options_.scrollWidth; }
  double scrollHeight() const { return options_.scrollHeight; }
  void setScrollWidth(double w);
  void setScrollHeight(double h);
  void setIsLocked(bool locked) { options_.isLocked = locked; }
  bool isLocked() const { return options_.isLocked; }

  // An axis switched off after creation stays where it is: drags, glides and scrolls leave it.
  void setHorizontalScrollDisabled(bool off);
  void setVerticalScrollDisabled(bool off);
  bool horizontalScrollDisabled() const { return options_.horizontalScrollDisabled; }
  bool verticalScrollDisabled() const { return options_.verticalScrollDisabled; }

  // Free space kept beyond each end of the content. The content stays where it is; the new
  // limits hold from the next drag, glide or bounce (and for scrollTo).
  void setTopPadding(double p) { options_.topPadding = p; }
  void setBottomPadding(double p) { options_.bottomPadding = p; }
  void setLeftPadding(double p) { options_.leftPadding = p; }
  void setRightPadding(double p) { options_.rightPadding = p; }
  double topPadding() const { return options_.topPadding; }
  double bottomPadding() const { return options_.bottomPadding; }
  double leftPadding() const { return options_.leftPadding; }
  double rightPadding() const { return options_.rightPadding; }

  // Content units per millisecond.
  Point velocity() const { return {vx_, vy_}; }
  // Stops gliding at once (the velocity becomes 0); a scroll to a position goes on.
  void stopScrolling();
  // A new height of the box; its top edge stays where it is and the content stays within
  // its limits.
  void setViewHeight(double h);
  // Sets the glide's velocity on the free axes: (0, 0) stops a glide where the content is
  // (a content past a limit still bounces back); a non-zero one starts gliding. Ignored
  // while a finger drags or a scroll to a position runs.
  void setVelocity(double vx, double vy);

  // Hands a child's touch to the scroll view: from now on the touch scrolls.
  void takeFocus(const TouchEvent& e);

  bool hitsLocal(Point) const override { return true; }  // the whole box takes touches

 protected:
  explicit ScrollView(const ScrollViewOptions& o);
  // Completes a view made by a constructor (its content group, its place, its touch
  // listener): create calls it, and so do the factories of views that extend this one.
  static void setup(const std::shared_ptr<ScrollView>& view);

 private:
  bool on_touch(const TouchEvent& e);
  void place();
  void set_position(double x, double y);
  void tick(double now_ms);
  void start_gliding();
  void stop_gliding();
  double min_x() const;
  double min_y() const;
  double max_x() const { return options_.leftPadding; }
  double max_y() const { return options_.topPadding; }
  void notify(const std::string& phase, const TouchEvent& e, const std::string& direction = "");

  ScrollViewOptions options_;
  GroupPtr content_;
  double cx_ = 0, cy_ = 0;
  double vx_ = 0, vy_ = 0;
  double touch_cx_ = 0, touch_cy_ = 0, last_x_ = 0, last_y_ = 0, last_ms_ = 0;
  uint64_t touch_id_ = 0;
  bool dragging_ = false;
  ListenerId glide_ = 0;
  double glide_ms_ = 0;
  // A scroll to a position: from, to, time, start.
  struct Scroll {
    double fx, fy, tx, ty, start_ms, time_ms;
    std::function<void()> done;
  };
  std::optional<Scroll> scroll_;
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

}  // namespace engine::widget
