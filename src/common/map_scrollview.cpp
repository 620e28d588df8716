/*
 * Implements a touch-scrolled view in two forms that differ in origin, clipping and drag rules. A
 * touch enters on_touch(), and momentum_touch() turns it into engage(), follow_x() or follow_y(),
 * and release(). runtime_step() runs once a frame: it samples the speed while a finger drags and
 * moves the content by that speed after release. Both paths use check_horizontal() and
 * check_vertical() to hold the content within limits(). The second form also has a scroll bar,
 * which is rebuilt after the content size changes. Size changes are applied by short timers, not
 * at the call.
 */
#include "common/map_scrollview.h"

#include <algorithm>
#include <cmath>

#include "engine/display.h"
#include "engine/display_image.h"
#include "engine/touch.h"
#include "engine/widget_button.h"
#include "tiltmoss/core/log.h"

namespace common::map_scrollview {

using engine::json;

namespace {

// Within this distance of a limit the content follows the finger at half speed.
constexpr double kSlowZone = 50;
// In pixels per millisecond, as runtime_step() measures speed; 0.01 is 10 px a second.
constexpr double kStopSpeed = 0.01;
constexpr double kPutBackMs = 400;
constexpr double kFirstFormSlop = 2;
constexpr double kSecondFormSlop = 12;
// Half the side of the square around the touch's start in which Android movement does not yet
// count as a drag.
constexpr double kAndroidBox = 20;
constexpr double kBarMin = 24;
constexpr double kBarFadeMs = 400;
constexpr double kBarInset = 2.5;

bool on_android() {
  auto* rt = engine::Runtime::current_or_null();
  return rt && rt->profile().platform == "android";
}

// What the second form's views share for the life of a run: whether a scroll bar has been
// made yet (the first one also puts its view's content on its bottom limit).
struct SecondFormRun {
  explicit SecondFormRun(engine::Runtime&) {}
  bool bar_made = false;
};

// The map scroll view whose content group is obj, if any.
View* view_of_content(const engine::DisplayObjectPtr& obj) {
  if (!obj) return nullptr;
  // The content group stands in the view (first form) or in the view's clipping box.
  for (engine::Group* p = obj->parent(); p; p = p->parent()) {
    // The search ends at the nearest view above obj. An object deeper inside the content, or one
    // in a nested view, is therefore not taken for the outer view's content.
    if (auto* v = dynamic_cast<View*>(p)) return v->getView() == obj ? v : nullptr;
  }
  return nullptr;
}

}  // namespace

// The bar is to the view as the view is to the content: a 400 px view over 1600 px gives 100. Over
// 10000 px the result would be 16, so the minimum of 24 applies. An empty content returns the
// minimum before the division.
double bar_length(double h, double content_h) {
  if (!(content_h > 0)) return kBarMin;
  return std::max(kBarMin, h * h / content_h);
}

std::shared_ptr<View> View::create(Form form, Options options) {
  std::shared_ptr<View> v(new View(form, std::move(options)));
  v->build();
  // Both listeners hold the view weakly. A strong pointer would keep the view alive through its
  // own listeners, and the destructor that removes the frame listener would not run.
  std::weak_ptr<View> weak = v;
  v->add_touch_listener([weak](const engine::TouchEvent& e) {
    auto self = weak.lock();
    return self ? self->on_touch(e) : false;
  });
  if (auto* rt = engine::Runtime::current_or_null()) {
    v->frame_ = rt->add_frame_listener([weak](const engine::FrameEvent& fe) {
      if (auto self = weak.lock()) self->runtime_step(fe.time_ms);
    });
  }
  return v;
}

View::View(Form form, Options options) : engine::Group(Kind::Group), form_(form), o_(std::move(options)) {}

void View::build() {
  const bool second = form_ == Form::Second;
  // Without a given size the second form fills the display's content area, while the first form
  // gets 0.
  width_ = o_.width.value_or(second ? engine::display::contentWidth() : 0);
  height_ = o_.height.value_or(second ? engine::display::contentHeight() : 0);
  locked_ = o_.isLocked;
  h_disabled_ = o_.horizontalScrollDisabled;
  v_disabled_ = o_.verticalScrollDisabled;
  // With both axes disabled there is nothing to drag, so the view counts as locked and on_touch()
  // leaves out momentum_touch().
  if (h_disabled_ && v_disabled_) locked_ = true;
  // The scroll size starts no smaller than the view; otherwise, without padding, the lower limit
  // would lie above the upper one.
  scroll_width_ = std::max(o_.scrollWidth.value_or(width_), width_);
  scroll_height_ = std::max(o_.scrollHeight.value_or(height_), height_);

  engine::GroupPtr holder;
  if (second) {
    // A clipping box whose origin is the view's centre.
    auto clip = engine::Container::create(width_, height_);
    engine::Group::insert(clip);
    holder = clip;
    // x and y name the centre and count only when both are given. Otherwise left and top are
    // converted: left 10 with width 300 gives x = 160.
    if (o_.x && o_.y) {
      set_x(*o_.x);
      set_y(*o_.y);
    } else {
      set_x(o_.left + width_ / 2);
      set_y(o_.top + height_ / 2);
    }
  } else {
    set_x(o_.left);
    set_y(o_.top);
  }
  auto parent = [&]() -> engine::Group& { return holder ? *holder : static_cast<engine::Group&>(*this); };
  // The second form's children are placed around its centre, so their top left corner is half the
  // size up and to the left. The first form starts at its own origin.
  const double ox = second ? -width_ / 2 : 0, oy = second ? -height_ / 2 : 0;

  background_ = engine::Rect::create(width_, height_);
  background_->set_anchorX(0);
  background_->set_anchorY(0);
  background_->set_x(ox);
  background_->set_y(oy);
  background_->setFillColor(o_.backgroundColor);
  background_->set_isHitTestable(true);
  // A hidden background stays in the group with its hit-testable flag; only its visibility is
  // turned off.
  if (o_.hideBackground) background_->set_isVisible(false);
  parent().insert(background_);

  content_ = engine::Group::create();
  parent().insert(content_);
  if (second) {
    // The offset to the top left corner sits in an inner group, so that content_ itself is at 0
    // when unscrolled. limits() can then be the same for both forms.
    collector_ = engine::Group::create();
    collector_->set_x(ox);
    collector_->set_y(oy);
    content_->insert(collector_);
  } else {
    collector_ = content_;
  }
  content_->set_x(0);
  content_->set_y(o_.topPadding);

  // This group is a sibling of the content and does not move with it. Being inserted later, it is
  // drawn above the content.
  fixed_ = engine::Group::create();
  fixed_->set_x(ox);
  fixed_->set_y(oy);
  parent().insert(fixed_);

  // The first form clips only through its mask, which also bounds where it can be touched.
  if (!second && !o_.maskFile.empty()) {
    auto* rt = engine::Runtime::current_or_null();
    auto path = rt ? rt->files().path_for(o_.maskFile, o_.baseDir) : std::nullopt;
    if (!path || !setMask(*path, width_ / 2, height_ / 2))
      tiltmoss::log::debug("scroll view mask not readable", o_.maskFile);
  }
}

View::~View() {
  stop_frames();
}

// Called on removal and again by the destructor. Setting both ids to 0 makes the second call do
// nothing, and the runtime may already be gone by then.
void View::stop_frames() {
  if (auto* rt = engine::Runtime::current_or_null()) {
    if (frame_) rt->remove_frame_listener(frame_);
    if (bar_timer_) rt->cancel_timer(bar_timer_);
  }
  frame_ = 0;
  bar_timer_ = 0;
}

void View::on_removed() {
  stop_frames();
  engine::Group::on_removed();
}

// The names tell which way the content has moved: bottom is the largest y allowed, upper the
// smallest. A 400 px view over 1000 px without padding lets y run from -600 to 0.
View::Limits View::limits() const {
  Limits l;
  l.bottom = o_.topPadding;
  l.upper = -scroll_height_ + height_ - o_.bottomPadding;
  l.right = o_.leftPadding;
  l.left = -scroll_width_ + width_ - o_.rightPadding;
  return l;
}

// ------------------------------------------------------------------ touches

bool View::on_touch(engine::TouchEvent e) {
  // Taken before the phase can be rewritten below, so small Android movements do not restart the
  // hold time that release() compares with the threshold.
  if (e.phase == "began") time_held_ = e.time;
  // Inside the box a move is handled as a new "began": 15 px on both axes starts no drag, 25 px on
  // one axis does. The end phases are left alone so that the focus is still released.
  if (on_android() && e.phase != "ended" && e.phase != "cancelled" &&
      std::abs(e.x - e.xStart) < kAndroidBox && std::abs(e.y - e.yStart) < kAndroidBox)
    e.phase = "began";
  // A locked view does not scroll, but it still reports the touch to the listener and still
  // consumes it.
  if (!locked_) momentum_touch(e);
  notify(e);
  return true;
}

// Lets a touch that began on something else, such as a button in the content, become a drag of
// this view. The previous holder is released first, then the event is replayed as "began".
void View::takeFocus(const engine::TouchEvent& event) {
  // Whoever held the touch lets it go.
  if (form_ == Form::First) {
    if (auto button = std::dynamic_pointer_cast<engine::widget::Button>(event.target)) button->cancelPress();
  } else if (View* holder = view_of_content(event.target); holder && holder->form_ == Form::Second) {
    holder->is_focus_ = false;
    holder->track_velocity_ = false;
  }
  // The copy keeps xStart and yStart, so the distance already covered counts towards the slop in
  // engage(), while following starts from the current position.
  engine::TouchEvent e = event;
  e.phase = "began";
  e.target = content_;
  auto* rt = engine::Runtime::current_or_null();
  if (rt) rt->service<engine::Touch>().set_focus(shared_from_this(), e.id);
  on_touch(e);
}

void View::notify(const engine::TouchEvent& e) {
  if (!o_.listener) return;
  json copy = {{"name", "touch"},    {"phase", e.phase}, {"x", e.x},   {"y", e.y},       {"xStart", e.xStart},
               {"yStart", e.yStart}, {"time", e.time},   {"id", e.id}, {"target", o_.id}};
  // momentum_touch() runs before this, and release() clears the direction, so the event that ends
  // a drag carries none.
  if (form_ == Form::Second && !direction_.empty()) copy["direction"] = direction_;
  o_.listener(copy);
}

void View::notify_limit(const std::string& direction) {
  if (o_.listener) o_.listener({{"direction", direction}, {"limitReached", true}, {"target", "content"}});
}

// Holds the state of one gesture. "began" resets it all and takes the focus, moves follow the
// finger, and the end hands over to runtime_step() through release().
void View::momentum_touch(const engine::TouchEvent& e) {
  auto* rt = engine::Runtime::current_or_null();
  if (e.phase == "began") {
    prev_x_pos_ = e.x;
    prev_y_pos_ = e.y;
    delta_x_ = delta_y_ = delta_ = prev_delta_x_ = prev_delta_y_ = 0;
    velocity_ = velocity_y_ = 0;
    // The first velocity sample measures from here, not from the start of the run.
    prev_x_ = content_->x();
    prev_y_ = content_->y();
    prev_time_ = rt ? rt->now_ms() : e.time;
    move_direction_.clear();
    move_x_ = move_y_ = false;
    track_velocity_ = true;
    update_runtime_ = false;
    // A put-back still running would pull the content away from under the finger.
    if (tween_) engine::transition::cancel(tween_);
    tween_ = {};
    if (rt) rt->service<engine::Touch>().set_focus(shared_from_this(), e.id);
    touch_id_ = e.id;
    is_focus_ = true;
    return;
  }
  // Other fingers are ignored; the gesture belongs to the id stored at "began".
  if (!is_focus_ || e.id != touch_id_) return;
  if (e.phase == "moved") {
    // engage() is tried on each move until an axis is engaged. The same event then goes on to the
    // follow steps, whose first delta also covers the slop distance.
    if (!move_x_ && !move_y_ && move_direction_.empty()) engage(e);
    if (move_x_) follow_x(e.x);
    if (move_y_) follow_y(e.y);
    return;
  }
  if (e.phase == "ended" || e.phase == "cancelled") release(e);
}

void View::engage(const engine::TouchEvent& e) {
  const double dx = std::abs(e.x - e.xStart), dy = std::abs(e.y - e.yStart);
  if (form_ == Form::First) {
    if (!(dx > kFirstFormSlop || dy > kFirstFormSlop)) return;
    // The direction only picks the axis that gets momentum; every enabled axis still follows the
    // finger. If the stronger axis is disabled the direction stays empty, and runtime_step()
    // samples no speed.
    if (dy < dx && !h_disabled_)
      move_direction_ = "horizontal";
    else if (dy >= dx && !v_disabled_)
      move_direction_ = "vertical";
    if (!h_disabled_) {
      // The other axis is put within its limits at once, before this one starts to move.
      check_vertical(1);
      move_x_ = true;
    }
    if (!v_disabled_) {
      check_horizontal(1);
      move_y_ = true;
    }
    return;
  }
  if (!(dx > kSecondFormSlop || dy > kSecondFormSlop)) return;
  if (bar_ && height_ < bar_made_for_) show_bar();
  // Each axis has to pass the slop by itself. With 20 px across and 5 px down only x engages, and
  // y then stays still for the rest of the gesture, because engage() is not called again.
  if (dx > kSecondFormSlop && !h_disabled_) {
    check_vertical(1);
    move_x_ = true;
  }
  if (dy > kSecondFormSlop && !v_disabled_) {
    check_horizontal(1);
    move_y_ = true;
  }
}

// Moves the content by the finger's step since the last event, halved near a limit, then applies
// the limits.
void View::follow_x(double fx) {
  const Limits l = limits();
  delta_x_ = fx - prev_x_pos_;
  prev_x_pos_ = fx;
  const double x = content_->x();
  // With limits of -600 and 0, a step of 10 px at x = -20 moves the content 5 px. If the limits
  // are less than 100 px apart, the whole range is slow.
  const bool slow = x < l.left + kSlowZone || x > l.right - kSlowZone;
  content_->set_x(x + (slow ? delta_x_ / 2 : delta_x_));
  if (form_ == Form::First) {
    // A step can start outside the slow zone and still pass the limit, from -60 to 20 for example.
    // That case asks for the animated put-back; in the slow zone the content snaps.
    check_horizontal(slow ? 1 : 2);
    if (move_direction_ == "horizontal") delta_ = delta_x_;
    return;
  }
  if (slow)
    check_horizontal(1);
  else {
    // With bounce on, the content may stay past the limit for now; with it off, it snaps back at
    // once.
    check_horizontal(o_.isBounceEnabled ? 0 : 1);
    set_direction_x(delta_x_);
  }
  prev_delta_x_ = delta_x_;
}

void View::follow_y(double fy) {
  const Limits l = limits();
  delta_y_ = fy - prev_y_pos_;
  prev_y_pos_ = fy;
  const double y = content_->y();
  const bool slow = y < l.upper + kSlowZone || y > l.bottom - kSlowZone;
  content_->set_y(y + (slow ? delta_y_ / 2 : delta_y_));
  std::string passed;
  // With bounce on, a step from outside the slow zone is only checked, not corrected; release()
  // puts the content back later in the second form.
  if (!slow && o_.isBounceEnabled)
    passed = check_vertical(0);
  else
    passed = check_vertical(1);
  if (form_ == Form::First) {
    // An empty direction counts as vertical here, as it does in runtime_step().
    if (move_direction_ != "horizontal") delta_ = delta_y_;
    return;
  }
  if (!slow) set_direction_y(delta_y_);
  prev_delta_y_ = delta_y_;
  // Past a limit the bar is not moved from y; check_vertical() sets it to an end when it puts the
  // content back.
  if (passed == "none") move_bar();
}

// A step of 0 repeats the direction of the step before it, so follow_x() must store prev_delta_x_
// after this call. Without a listener the direction is not needed and is left alone.
void View::set_direction_x(double step) {
  if (!o_.listener) return;
  if (step < 0)
    direction_ = "left";
  else if (step > 0)
    direction_ = "right";
  else if (prev_delta_x_ != 0)
    direction_ = prev_delta_x_ < 0 ? "left" : "right";
  else
    direction_.clear();
}

// The same rule for y: a negative step, with the content moving up, is "up".
void View::set_direction_y(double step) {
  if (!o_.listener) return;
  if (step < 0)
    direction_ = "up";
  else if (step > 0)
    direction_ = "down";
  else if (prev_delta_y_ != 0)
    direction_ = prev_delta_y_ < 0 ? "up" : "down";
  else
    direction_.clear();
}

void View::release(const engine::TouchEvent& e) {
  auto* rt = engine::Runtime::current_or_null();
  // The first momentum frame measures its time from here, not from the last frame of an earlier
  // scroll.
  last_time_ = rt ? rt->now_ms() : e.time;
  track_velocity_ = false;
  update_runtime_ = true;
  if (form_ == Form::First) {
    // The time runs from the start of the touch. With a threshold of 250, a drag that lasted 300
    // ms ends without momentum.
    if (e.time - time_held_ > o_.scrollStopThreshold) velocity_ = 0;
    time_held_ = 0;
    // The sampled speed can still have the sign of an earlier movement. It is turned to agree with
    // the last drag step, so the content does not run against the finger.
    if ((delta_ > 0 && velocity_ < 0) || (delta_ < 0 && velocity_ > 0)) velocity_ = -velocity_;
  } else {
    direction_.clear();
    if (e.time - time_held_ > o_.scrollStopThreshold) velocity_ = velocity_y_ = 0;
    time_held_ = 0;
    const double sx = move_x_ ? delta_x_ : 0, sy = move_y_ ? delta_y_ : 0;
    if ((sx > 0 && velocity_ < 0) || (sx < 0 && velocity_ > 0)) velocity_ = -velocity_;
    if ((sy > 0 && velocity_y_ < 0) || (sy < 0 && velocity_y_ > 0)) velocity_y_ = -velocity_y_;
  }
  if (rt) rt->service<engine::Touch>().release_focus(e.id);
  is_focus_ = false;
  // Bounce may have left the content past a limit; it is put back here before momentum starts.
  if (form_ == Form::Second) check_vertical(1);
}

// ------------------------------------------------------------------ limits

void View::put_back(std::optional<double> x, std::optional<double> y, bool animated) {
  // Only one put-back runs at a time; an older one would keep pulling towards its own target.
  if (tween_) engine::transition::cancel(tween_);
  tween_ = {};
  // Without bounce even an animated request moves the content at once. An axis without a value is
  // not touched.
  if (animated && o_.isBounceEnabled) {
    engine::TweenParams p;
    p.time = kPutBackMs;
    p.transition = "outQuad";
    if (x) p.set("x", *x);
    if (y) p.set("y", *y);
    tween_ = engine::transition::to(content_, p);
    return;
  }
  if (x) content_->set_x(*x);
  if (y) content_->set_y(*y);
}

// Returns which limit was passed, or "none". With put 0 it only reports, with 1 it moves the
// content to the limit at once, and with 2 it asks put_back() to animate.
std::string View::check_vertical(int put) {
  if (v_disabled_) return "none";
  const Limits l = limits();
  const double y = content_->y();
  std::string passed = "none";
  double to = 0;
  // In the second form, content shorter than the view always reports "bottom", so any put above 0
  // holds it at the top.
  if (form_ == Form::Second && scroll_height_ < height_) {
    passed = "bottom";
    to = l.bottom;
  } else if (y > l.bottom) {
    passed = "bottom";
    to = l.bottom;
  } else if (y < l.upper) {
    passed = "top";
    to = l.upper;
  }
  if (passed != "none" && put > 0) {
    put_back(std::nullopt, to, put == 2);
    if (form_ == Form::Second && bar_ && bar_length_ > 0) {
      // The bar goes to the end that matches the limit, since move_bar() does not run in this
      // case.
      bar_->set_y(passed == "bottom" ? 0 : height_ - bar_length_);
    }
  }
  return passed;
}

// Returns "left", "right" or "none", with the same meaning of put as check_vertical(), except that
// the first form treats 0 like 1.
std::string View::check_horizontal(int put) {
  if (h_disabled_) return "none";
  const Limits l = limits();
  const double x = content_->x();
  std::string passed = "none";
  double to = 0;
  if (x < l.left) {
    passed = "left";
    to = l.left;
  } else if (x > l.right) {
    passed = "right";
    to = l.right;
  }
  // The first form always puts back; the second only when asked.
  if (passed != "none" && (form_ == Form::First || put > 0)) put_back(to, std::nullopt, put == 2);
  return passed;
}

// ------------------------------------------------------------------ frames

void View::runtime_step(double now) {
  watch_removals();
  if (update_runtime_) {
    const double dt = now - last_time_;
    last_time_ = now;
    // Friction is applied once per frame, whatever the frame's length: with 0.9, a speed of 0.5
    // becomes 0.45. The result is kept within the maximum speed in both directions.
    auto settle = [&](double& v) {
      if (std::abs(v) < kStopSpeed) v = 0;
      v = std::clamp(v * o_.friction, -o_.maxVelocity, o_.maxVelocity);
    };
    if (form_ == Form::First) {
      if (std::abs(velocity_) < kStopSpeed) {
        velocity_ = 0;
        update_runtime_ = false;
      } else {
        settle(velocity_);
        if (move_direction_ == "horizontal" && !h_disabled_) {
          content_->set_x(content_->x() + velocity_ * dt);
          const std::string passed = check_horizontal(1);
          if (passed != "none") {
            update_runtime_ = false;
            notify_limit(passed);
          }
        } else if (!v_disabled_) {
          content_->set_y(content_->y() + velocity_ * dt);
          // Without a direction the limit is only reported here, and the content is not moved.
          const std::string passed = check_vertical(move_direction_ == "vertical" ? 1 : 0);
          if (passed == "top" || passed == "bottom") {
            update_runtime_ = false;
            // Limits are named by the content's edge, but the listener gets the direction of
            // movement, so "top" is sent as "up".
            notify_limit(passed == "top" ? "up" : "down");
          }
        }
      }
    } else {
      const bool moving = std::abs(velocity_) >= kStopSpeed || std::abs(velocity_y_) >= kStopSpeed;
      // Momentum ends when both speeds are below the stop speed, or when the gesture never engaged
      // an axis, as after a tap.
      if (!moving || (!move_x_ && !move_y_)) {
        velocity_ = velocity_y_ = 0;
        update_runtime_ = false;
        if (o_.autoHideScrollBar) hide_bar();
      } else {
        if (move_x_) {
          settle(velocity_);
          content_->set_x(content_->x() + velocity_ * dt);
          const std::string passed = check_horizontal(1);
          if (passed != "none") {
            update_runtime_ = false;
            notify_limit(passed);
          }
        }
        // Reaching a horizontal limit above has already ended the momentum, so the vertical part
        // is left out as well.
        if (move_y_ && update_runtime_) {
          settle(velocity_y_);
          content_->set_y(content_->y() + velocity_y_ * dt);
          const std::string passed = check_vertical(1);
          if (passed == "top" || passed == "bottom") {
            update_runtime_ = false;
            notify_limit(passed == "top" ? "up" : "down");
            if (o_.autoHideScrollBar) hide_bar();
          } else {
            move_bar();
          }
        }
      }
    }
  }
  if (track_velocity_) {
    const double dt = now - prev_time_;
    prev_time_ = now;
    // Two steps with the same time would divide by zero.
    if (dt > 0) {
      auto sample = [&](double pos, double& prev, double& v) {
        const double s = (pos - prev) / dt;
        // A frame in which the content did not move keeps the last speed, so a release between two
        // touch events does not lose its momentum. A 30 px step in 15 ms gives 2 px per ms before
        // the clamp.
        if (s != 0) v = std::clamp(s, -o_.maxVelocity, o_.maxVelocity);
        prev = pos;
      };
      if (form_ == Form::First) {
        if (move_direction_ == "horizontal")
          sample(content_->x(), prev_x_, velocity_);
        else if (move_direction_ == "vertical")
          sample(content_->y(), prev_y_, velocity_);
      } else {
        if (move_x_) sample(content_->x(), prev_x_, velocity_);
        if (move_y_) sample(content_->y(), prev_y_, velocity_y_);
      }
    }
  }
  // A scale set from outside is undone at the next frame, because touch distances are applied to
  // the content unscaled.
  if (xScale() != 1 || yScale() != 1) {
    set_xScale(1);
    set_yScale(1);
    tiltmoss::log::debug("Does not support scaling");
  }
}

// ------------------------------------------------------------------ operations

void View::scrollToPosition(std::optional<double> x, std::optional<double> y, double time,
                            std::function<void()> onComplete) {
  // Momentum is stopped first; otherwise runtime_step() would move the content against the tween.
  // A missing coordinate keeps its current value.
  update_runtime_ = track_velocity_ = false;
  velocity_ = velocity_y_ = 0;
  if (scroll_tween_) engine::transition::cancel(scroll_tween_);
  engine::TweenParams p;
  p.time = time;
  p.transition = "inOutQuad";
  p.set("x", x.value_or(content_->x()));
  p.set("y", y.value_or(content_->y()));
  p.onComplete = [onComplete](const engine::DisplayObjectPtr&) {
    if (onComplete) onComplete();
  };
  scroll_tween_ = engine::transition::to(content_, p);
}

void View::scrollTo(const std::string& position, double time, std::function<void()> onComplete) {
  std::optional<double> x, y;
  // The size is measured from the content itself, not taken from scroll_height_: a 400 px view
  // with 1000 px of content and no padding gives y = -600. A position that is not one of the three
  // names scrolls to the top.
  if (position == "bottom")
    y = height_ - content_->contentHeight() - o_.bottomPadding;
  else if (position == "left")
    x = o_.leftPadding;
  else if (position == "right")
    x = width_ - content_->contentWidth() - o_.rightPadding;
  else
    y = o_.topPadding;
  auto done = onComplete;
  std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
  if (form_ == Form::Second) {
    // The second form clears its momentum after the caller's callback, so motion that the callback
    // starts through these flags is stopped too. The weak pointer covers a view that is gone by
    // then.
    done = [weak, onComplete] {
      if (onComplete) onComplete();
      if (auto self = weak.lock()) {
        self->update_runtime_ = self->track_velocity_ = false;
        self->velocity_ = self->velocity_y_ = 0;
      }
    };
  }
  if (scroll_tween_) engine::transition::cancel(scroll_tween_);
  engine::TweenParams p;
  p.time = time;
  p.transition = "inOutQuad";
  if (x) p.set("x", *x);
  if (y) p.set("y", *y);
  p.onComplete = [done](const engine::DisplayObjectPtr&) {
    if (done) done();
  };
  scroll_tween_ = engine::transition::to(content_, p);
}

void View::setScrollWidth(std::optional<double> w) {
  std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
  // The 2 ms delay lets a width set right after insert_content() win, because the measured size is
  // stored after 1 ms. Without a value nothing changes.
  engine::timer::performWithDelay(2, [weak, w](const engine::TimerEvent&) {
    if (auto self = weak.lock(); self && w) self->scroll_width_ = *w;
  });
}

void View::setScrollHeight(std::optional<double> h) {
  std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
  // The bar goes at once, since its length belongs to the old height; a new one follows when the
  // height is stored.
  if (form_ == Form::Second && !o_.hideScrollBar) remove_bar();
  engine::timer::performWithDelay(2, [weak, h](const engine::TimerEvent&) {
    auto self = weak.lock();
    if (!self || !h) return;
    self->scroll_height_ = *h;
    if (!self->o_.hideScrollBar) self->remove_bar();  // a bar made meanwhile was for the old height
    self->make_bar();
  });
}

void View::insert_content(const engine::DisplayObjectPtr& obj) {
  collector_->insert(obj);
  // Only objects that really ended up in the content are tracked, and each is listed once even if
  // it is inserted again.
  if (obj && obj->parent() == collector_.get()) {
    const bool known =
        std::any_of(inserted_.begin(), inserted_.end(), [&](const auto& w) { return w.lock() == obj; });
    if (!known) inserted_.push_back(obj);
  }
  if (form_ == Form::Second) {
    if (!o_.hideScrollBar) remove_bar();
    // A scroll of no length to the current position stops any momentum and replaces a running
    // scroll.
    scrollToPosition(content_->x(), content_->y(), 0);
  }
  std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
  engine::timer::performWithDelay(1, [weak](const engine::TimerEvent&) {
    if (auto self = weak.lock()) self->content_changed(true);
  });
}

// An inserted object that has left the content (removed, or put elsewhere) no longer counts
// towards its size: checked once a frame, the size is taken again 1 ms after one has left.
void View::watch_removals() {
  const size_t before = inserted_.size();
  inserted_.erase(std::remove_if(inserted_.begin(), inserted_.end(),
                                 [&](const auto& w) {
                                   auto o = w.lock();
                                   // The list holds weak pointers, so a destroyed object counts as
                                   // having left, just like one with another parent.
                                   return !o || o->parent() != collector_.get();
                                 }),
                  inserted_.end());
  if (inserted_.size() == before) return;
  std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
  engine::timer::performWithDelay(1, [weak](const engine::TimerEvent&) {
    if (auto self = weak.lock()) self->content_changed(false);
  });
}

// Takes the scroll size from the far edges of the content: a child that spans y from 100 to 900
// gives 900, and never less than the view. Only an insertion asks for a new bar.
void View::content_changed(bool inserted) {
  engine::Bounds b = collector_->localBounds();
  // An empty content group measures nothing: the view's own size stands.
  const double w = collector_->numChildren() > 0 ? b.xMax : 0, h = collector_->numChildren() > 0 ? b.yMax : 0;
  scroll_width_ = std::max(w, width_);
  scroll_height_ = std::max(h, height_);
  if (form_ == Form::Second && inserted) make_bar_later();
}

void View::scale_view(double, double) {
  tiltmoss::log::debug("Does not support scaling");
}

void View::setIsLocked(const json& flag) {
  // The first form ignores the call, and so does a value that is not a boolean.
  if (form_ != Form::Second || !flag.is_boolean()) return;
  locked_ = flag.get<bool>();
  // Vertical scrolling follows the lock in both directions; the horizontal flag keeps its value.
  v_disabled_ = locked_;
  if (o_.hideScrollBar) return;
  remove_bar();
  if (!locked_) make_bar_later();
}

// ------------------------------------------------------------------ the scroll bar

void View::make_bar_later() {
  auto* rt = engine::Runtime::current_or_null();
  if (!rt) return;
  // Restarting the timer turns several inserts in a row into one bar, made after the last of them.
  if (bar_timer_) rt->cancel_timer(bar_timer_);
  std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
  bar_timer_ = rt->perform_with_delay(2, [weak](const engine::TimerEvent&) {
    if (auto self = weak.lock()) {
      self->bar_timer_ = 0;
      self->make_bar();
    }
  });
}

void View::make_bar() {
  // An existing bar is kept, so a new length needs remove_bar() first.
  if (form_ != Form::Second || o_.hideScrollBar || locked_ || v_disabled_ || bar_) return;
  // Content that fits the view gets no bar. This also keeps the divisor in move_bar() above zero.
  if (!(scroll_height_ > height_)) return;
  bar_length_ = map_scrollview::bar_length(height_, scroll_height_);
  bar_made_for_ = scroll_height_;
  bar_ = engine::Group::create();
  const ScrollBarOptions& bo = o_.scrollBarOptions;
  const engine::SheetFrame* top = bo.sheet ? bo.sheet->frame(bo.topFrame) : nullptr;
  const engine::SheetFrame* middle = bo.sheet ? bo.sheet->frame(bo.middleFrame) : nullptr;
  const engine::SheetFrame* bottom = bo.sheet ? bo.sheet->frame(bo.bottomFrame) : nullptr;
  if (top && middle && bottom) {
    // Three images stacked with no gap, the middle one stretched to fill the bar's length.
    auto part = [&](int frame, const engine::SheetFrame& f, double y, double h) {
      auto img = engine::Image::create(bo.sheet, frame, f.sourceWidth, h);
      if (!img) return;
      img->set_anchorX(0.5);
      img->set_anchorY(0);
      img->set_y(y);
      bar_->insert(img);
    };
    const double th = top->sourceHeight, bh = bottom->sourceHeight;
    // The middle takes what the ends leave: a bar of 100 with ends of 10 and 10 gets 80. If the
    // ends are longer than the bar, the middle has no height.
    const double mh = std::max(0.0, bar_length_ - th - bh);
    part(bo.topFrame, *top, 0, th);
    part(bo.middleFrame, *middle, th, mh);
    part(bo.bottomFrame, *bottom, th + mh, bh);
  } else {
    const double w = bo.width;
    // Without all three sheet frames the bar is drawn from rectangles. Width 5 and length 100 give
    // ends of 5 and a middle of 90; the cap on half the length keeps the middle from going
    // negative.
    const double cap = std::min(w, bar_length_ / 2);
    auto part = [&](double y, double h, double radius) {
      auto r = engine::Rect::create(w, h, radius);
      r->set_anchorX(0.5);
      r->set_anchorY(0);
      r->set_y(y);
      r->setFillColor(bo.color);
      bar_->insert(r);
    };
    part(0, cap, cap / 2);                  // top
    part(cap, bar_length_ - 2 * cap, 0);    // middle, stretched
    part(bar_length_ - cap, cap, cap / 2);  // bottom
  }
  bar_->set_x(width_ - kBarInset);
  // The bar starts invisible; engage() shows it when a drag begins, or the last line here does if
  // it is not hidden automatically.
  bar_->set_alpha(0);
  fixed_->insert(bar_);
  move_bar();
  if (auto* rt = engine::Runtime::current_or_null()) {
    // The first bar of the run starts its view at the top of its content.
    auto& run = rt->service<SecondFormRun>();
    if (!run.bar_made) {
      run.bar_made = true;
      if (tween_) engine::transition::cancel(tween_);
      tween_ = {};
      content_->set_y(limits().bottom);
      bar_->set_y(0);
    }
  }
  if (!o_.autoHideScrollBar) show_bar();
}

void View::remove_bar() {
  if (!bar_) return;
  if (bar_fade_) engine::transition::cancel(bar_fade_);
  bar_->removeSelf();
  bar_.reset();
  // A length of 0 marks that there is no bar to place, which check_vertical() also tests.
  bar_length_ = 0;
}

void View::move_bar() {
  if (!bar_ || !(scroll_height_ > height_)) return;
  const double y = content_->y();
  // Maps the content's range onto the bar's: with a view of 400, content of 1000 and a bar of 160,
  // y = -300 gives 300 * 240 / 600 = 120, and y = -600 gives 240, the lower end. At y of 0 or more
  // the bar stays where it is.
  if (y < 0 && -y < scroll_height_) bar_->set_y(-y * (height_ - bar_length_) / (scroll_height_ - height_));
}

void View::show_bar() {
  if (!bar_) return;
  // A fade still running would take the alpha down again after it is set to 1.
  if (bar_fade_) engine::transition::cancel(bar_fade_);
  bar_fade_ = {};
  bar_fading_ = false;
  bar_->set_alpha(1);
}

void View::hide_bar() {
  // The fading flag stays set until show_bar() clears it, so repeated calls do not start the fade
  // again.
  if (!bar_ || bar_fading_ || !o_.autoHideScrollBar) return;
  bar_fading_ = true;
  engine::TweenParams p;
  p.time = kBarFadeMs;
  p.transition = "outQuad";
  p.set("alpha", 0);
  bar_fade_ = engine::transition::to(bar_, p);
}

}  // namespace common::map_scrollview
