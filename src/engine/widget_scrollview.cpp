/*
 * Moves a content group inside a box by one pair of numbers, cx_ and cy_, which place() turns into
 * the group's position. A drag writes them directly in on_touch and measures the finger's
 * velocity; on release a frame listener takes over and calls tick. Each tick either advances the
 * timed scroll in scroll_ or glides by vx_ and vy_, and a glide that ends past a limit becomes a
 * timed scroll back. One listener, glide_, serves both kinds of motion, and a new touch stops
 * either.
 */
#include "engine/widget_scrollview.h"

#include <algorithm>
#include <cmath>

#include "engine/easing.h"
#include "engine/touch.h"

namespace engine::widget {

namespace {
constexpr double kBounceMs = 400;
// That is 10 units a second. At a friction of 0.972, a glide of 1 unit per ms slows to this in
// about 2.7 s.
constexpr double kStopSpeed = 0.01;  // content units per ms
}  // namespace

ScrollView::ScrollView(const ScrollViewOptions& o) : Container(o.width, o.height), options_(o) {}

std::shared_ptr<ScrollView> ScrollView::create(ScrollViewOptions options) {
  std::shared_ptr<ScrollView> s(new ScrollView(options));
  setup(s);
  return s;
}

void ScrollView::setup(const std::shared_ptr<ScrollView>& s) {
  ScrollViewOptions& options = s->options_;
  if (options.scrollWidth <= 0) options.scrollWidth = options.width;
  if (options.scrollHeight <= 0) options.scrollHeight = options.height;
  s->set_x(options.left + options.width / 2);
  s->set_y(options.top + options.height / 2);
  s->content_ = Group::create();
  s->insert(s->content_);
  // The content starts at its upper limits, so left and top padding show from the beginning.
  s->cx_ = s->max_x();
  s->cy_ = s->max_y();
  s->place();
  std::weak_ptr<ScrollView> weak = s;
  s->add_touch_listener([weak](const TouchEvent& e) {
    auto self = weak.lock();
    return self && self->on_touch(e);
  });
}

ScrollView::~ScrollView() {
  stop_gliding();
}

double ScrollView::min_x() const {
  // The content's far edge may come in as far as the box's far edge less the padding: a box 300
  // wide with 1000 of content and a padding of 20 gives -720. The outer min keeps this limit from
  // passing max_x when the content is narrower than the box, as std::clamp needs low <= high.
  return std::min(max_x(), width() - options_.scrollWidth - options_.rightPadding);
}
double ScrollView::min_y() const {
  return std::min(max_y(), height() - options_.scrollHeight - options_.bottomPadding);
}

void ScrollView::place() {
  // The group is placed from the box's centre, while cx_ and cy_ count from its top-left corner.
  content_->set_x(-width() / 2 + cx_);
  content_->set_y(-height() / 2 + cy_);
}

void ScrollView::set_position(double x, double y) {
  // Callers pass both axes; the value for a disabled one is dropped here.
  if (!options_.horizontalScrollDisabled) cx_ = x;
  if (!options_.verticalScrollDisabled) cy_ = y;
  place();
}

void ScrollView::setScrollWidth(double w) {
  options_.scrollWidth = w;
  set_position(std::clamp(cx_, min_x(), max_x()), cy_);
}

void ScrollView::setScrollHeight(double h) {
  options_.scrollHeight = h;
  set_position(cx_, std::clamp(cy_, min_y(), max_y()));
}

void ScrollView::stopScrolling() {
  stop_gliding();
  vx_ = vy_ = 0;
}

void ScrollView::setViewHeight(double h) {
  h = std::max(0.0, h);
  // y is the box's centre, so it moves by half the growth: from 200 to 300 high, y grows by 50.
  // This needs the old height and so comes before set_height.
  set_y(y() + (h - height()) / 2);
  set_height(h);
  options_.height = h;
  set_position(cx_, std::clamp(cy_, min_y(), max_y()));
}

void ScrollView::setHorizontalScrollDisabled(bool off) {
  options_.horizontalScrollDisabled = off;
  if (off) vx_ = 0;
}

void ScrollView::setVerticalScrollDisabled(bool off) {
  options_.verticalScrollDisabled = off;
  if (off) vy_ = 0;
}

void ScrollView::setVelocity(double vx, double vy) {
  if (dragging_ || scroll_) return;
  vx_ = options_.horizontalScrollDisabled ? 0 : vx;
  vy_ = options_.verticalScrollDisabled ? 0 : vy;
  if (glide_ || vx_ != 0 || vy_ != 0) start_gliding();
}

void ScrollView::notify(const std::string& phase, const TouchEvent& e, const std::string& direction) {
  if (!options_.listener) return;
  auto self = std::static_pointer_cast<ScrollView>(shared_from_this());
  options_.listener(ScrollEvent{phase, self, e.x, e.y, e.xStart, e.yStart, e.id, direction});
}

void ScrollView::takeFocus(const TouchEvent& e) {
  auto& touch = Runtime::current().service<Touch>();
  touch.set_focus(shared_from_this(), e.id);
  // The touch is replayed as a new "began" at the finger's present place, so the content scrolls
  // from where it stands without a jump.
  TouchEvent began = e;
  began.phase = "began";
  on_touch(began);
}

bool ScrollView::on_touch(const TouchEvent& e) {
  auto& rt = Runtime::current();
  if (e.phase == "began") {
    // Only a new touch is refused: a drag already running when the lock is set goes on.
    if (options_.isLocked) return false;
    stop_gliding();
    // A scroll cut short here does not call its completion function.
    scroll_.reset();
    dragging_ = true;
    touch_id_ = e.id;
    // The offset from finger to content: with cy_ 0 and the finger at 200 it is -200, so a move to
    // 150 asks for -50.
    touch_cx_ = cx_ - e.x;
    touch_cy_ = cy_ - e.y;
    last_x_ = e.x;
    last_y_ = e.y;
    last_ms_ = rt.now_ms();
    vx_ = vy_ = 0;
    rt.service<Touch>().set_focus(shared_from_this(), e.id);
    notify("began", e);
    return true;
  }
  if (!dragging_ || e.id != touch_id_) return false;
  if (e.phase == "moved") {
    double nx = touch_cx_ + e.x, ny = touch_cy_ + e.y;
    // Past a limit the content follows at half the finger's speed, or not at all without bounce.
    auto resist = [&](double v, double lo, double hi) {
      // With hi = 0 and bounce on, a wanted 40 gives 20.
      if (v > hi) return options_.isBounceEnabled ? hi + (v - hi) / 2 : hi;
      if (v < lo) return options_.isBounceEnabled ? lo + (v - lo) / 2 : lo;
      return v;
    };
    double now = rt.now_ms();
    // At least 1 ms, so that two events at the same time don't divide by zero.
    double dt = std::max(1.0, now - last_ms_);
    vx_ = (e.x - last_x_) / dt;
    vy_ = (e.y - last_y_) / dt;
    last_x_ = e.x;
    last_y_ = e.y;
    last_ms_ = now;
    set_position(resist(nx, min_x(), max_x()), resist(ny, min_y(), max_y()));
    notify("moved", e);
    return true;
  }
  // "ended" or "cancelled"
  dragging_ = false;
  rt.service<Touch>().release_focus(e.id);
  if (options_.horizontalScrollDisabled) vx_ = 0;
  if (options_.verticalScrollDisabled) vy_ = 0;
  if (rt.now_ms() - last_ms_ > 100) vx_ = vy_ = 0;  // the finger rested before letting go
  if (options_.friction <= 0) vx_ = vy_ = 0;        // no friction left to glide on: it stops here
  // Started even at zero velocity, because tick is what brings back content let go past a limit.
  start_gliding();
  notify("ended", e);
  return true;
}

void ScrollView::start_gliding() {
  if (glide_) return;
  auto& rt = Runtime::current();
  // The first step's dt counts from here, not from an earlier glide.
  glide_ms_ = rt.now_ms();
  std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(shared_from_this());
  glide_ = rt.add_frame_listener([weak](const FrameEvent& fe) {
    if (auto self = weak.lock()) self->tick(fe.time_ms);
  });
}

void ScrollView::stop_gliding() {
  if (!glide_) return;
  // The destructor comes here too, and there may be no runtime by then.
  if (auto* rt = Runtime::current_or_null()) rt->remove_frame_listener(glide_);
  glide_ = 0;
}

void ScrollView::tick(double now_ms) {
  if (removed()) {
    stop_gliding();
    return;
  }
  double dt = now_ms - glide_ms_;
  glide_ms_ = now_ms;
  if (scroll_) {
    double t = scroll_->time_ms <= 0 ? 1 : std::min(1.0, (now_ms - scroll_->start_ms) / scroll_->time_ms);
    double k = easing::inOutQuad(t);
    // The last step lands on the target exactly, so that positions on page multiples stay so.
    cx_ = t >= 1 ? scroll_->tx : scroll_->fx + (scroll_->tx - scroll_->fx) * k;
    cy_ = t >= 1 ? scroll_->ty : scroll_->fy + (scroll_->ty - scroll_->fy) * k;
    place();
    if (t >= 1) {
      // The function is taken out and the state cleared before the call, since it may start
      // another scroll, which needs its own scroll_ and frame listener.
      auto done = std::move(scroll_->done);
      scroll_.reset();
      stop_gliding();
      if (done) done();
    }
    return;
  }
  if (dragging_) return;
  // Glide on, slowed by friction; a limit met ends the glide on that axis.
  double keep = std::pow(options_.friction, dt / (1000.0 / 60));
  // The friction's exponent counts 60ths of a second, so slowing doesn't depend on the frame rate:
  // at 0.972 a frame of 1/30 s keeps about 0.945 of the velocity.
  double nx = cx_ + vx_ * dt, ny = cy_ + vy_ * dt;
  vx_ *= keep;
  vy_ *= keep;
  TouchEvent none;
  auto limit = [&](double& v, double& vel, double lo, double hi, const char* low_dir, const char* high_dir) {
    // Only outward motion counts, and it is zeroed, so a hit is reported once and content on its
    // way back reports nothing.
    if (v > hi && vel > 0) {
      vel = 0;
      notify("limitReached", none, high_dir);
    } else if (v < lo && vel < 0) {
      vel = 0;
      notify("limitReached", none, low_dir);
    }
  };
  limit(nx, vx_, min_x(), max_x(), "left", "right");
  limit(ny, vy_, min_y(), max_y(), "up", "down");
  if (!options_.isBounceEnabled) {
    nx = std::clamp(nx, min_x(), max_x());
    ny = std::clamp(ny, min_y(), max_y());
  }
  set_position(nx, ny);
  bool moving = std::abs(vx_) > kStopSpeed || std::abs(vy_) > kStopSpeed;
  if (moving) return;
  vx_ = vy_ = 0;
  double bx = std::clamp(cx_, min_x(), max_x()), by = std::clamp(cy_, min_y(), max_y());
  if (bx != cx_ || by != cy_) {
    // The bounce is a timed scroll driven by the same frame listener, which therefore stays on.
    scroll_ = Scroll{cx_, cy_, bx, by, now_ms, kBounceMs, nullptr};
    return;
  }
  stop_gliding();
}

void ScrollView::scrollToPosition(std::optional<double> x, std::optional<double> y, double time,
                                  std::function<void()> onComplete) {
  // An absent or disabled axis aims at its present place. The target is not clamped to the limits.
  double tx = x && !options_.horizontalScrollDisabled ? *x : cx_;
  double ty = y && !options_.verticalScrollDisabled ? *y : cy_;
  vx_ = vy_ = 0;
  if (time <= 0) {
    cx_ = tx;
    cy_ = ty;
    place();
    scroll_.reset();
    stop_gliding();
    if (onComplete)
      Runtime::current().perform_with_delay(0, [onComplete](const TimerEvent&) { onComplete(); });
    return;
  }
  // This replaces a scroll in progress, whose completion function is then not called.
  scroll_ = Scroll{cx_, cy_, tx, ty, Runtime::current().now_ms(), time, std::move(onComplete)};
  start_gliding();
}

void ScrollView::scrollTo(const std::string& where, double time, std::function<void()> onComplete) {
  // An unknown word leaves both axes absent: nothing moves, but onComplete still runs.
  std::optional<double> x, y;
  if (where == "top")
    y = max_y();
  else if (where == "bottom")
    y = min_y();
  else if (where == "left")
    x = max_x();
  else if (where == "right")
    x = min_x();
  scrollToPosition(x, y, time, std::move(onComplete));
}

}  // namespace engine::widget
