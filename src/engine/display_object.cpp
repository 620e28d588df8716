/*
 * Keeps the position, opacity and listeners of a node in the display tree and works out where it
 * lies on screen. Geometry setters store a value and mark the local matrix stale; localTransform
 * rebuilds it on demand, contentTransform multiplies it up the parent chain, and bounds and point
 * conversion build on the result. Dispatch counts its nesting depth, so a listener dropped during
 * a call is only flagged, and erased once the outermost dispatch ends. Removal detaches the object
 * from its parent first, then marks it and drops its transitions and touches.
 */
#include "engine/display_object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/display_group.h"
#include "engine/runtime.h"
#include "engine/touch.h"
#include "engine/transition.h"

namespace engine {

// Order matters: moving by 10 times scaling by 2 takes x = 3 to 16, while the swapped product
// takes it to 26.
Matrix Matrix::operator*(const Matrix& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Matrix Matrix::inverse() const {
  double det = a * d - b * c;
  // A scale of 0 makes the determinant 0; the identity returned here means contentToLocal then
  // hands back the content point unchanged.
  if (det == 0 || !std::isfinite(det)) return {};
  double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  // The translation is undone after the linear part is inverted: for scale 2 and tx 10, ia is 0.5
  // and the new tx is -5, so 16 maps back to 3.
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

DisplayObject::DisplayObject(Kind kind) : kind_(kind) {}
DisplayObject::~DisplayObject() = default;

void DisplayObject::set_x(double v) {
  x_ = v, mark_dirty();
}
void DisplayObject::set_y(double v) {
  y_ = v, mark_dirty();
}
void DisplayObject::set_xScale(double v) {
  xScale_ = v, mark_dirty();
}
void DisplayObject::set_yScale(double v) {
  yScale_ = v, mark_dirty();
}
void DisplayObject::set_rotation(double v) {
  rotation_ = v, mark_dirty();
}
void DisplayObject::set_alpha(double v) {
  // NaN is replaced first because std::clamp would let it through. Alpha is not part of the
  // matrix, so nothing is marked dirty.
  alpha_ = std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0);
}
void DisplayObject::set_anchorX(double v) {
  anchorX_ = v, mark_dirty();
}
void DisplayObject::set_anchorY(double v) {
  anchorY_ = v, mark_dirty();
}
void DisplayObject::translate(double dx, double dy) {
  x_ += dx, y_ += dy, mark_dirty();
}
void DisplayObject::scale(double fx, double fy) {
  xScale_ *= fx, yScale_ *= fy, mark_dirty();
}
void DisplayObject::rotate(double degrees) {
  rotation_ += degrees, mark_dirty();
}

// With width 100 and anchorX 0 the x offset is 50, which puts the left edge (local -50) on the
// object's x.
Point DisplayObject::anchorOffset() const {
  // The anchor point of the geometry (centred on the origin) is moved onto the position.
  return {(0.5 - anchorX_) * width(), (0.5 - anchorY_) * height()};
}

const Matrix& DisplayObject::localTransform() const {
  if (transform_dirty_) {
    double rad = rotation_ * std::numbers::pi / 180.0;
    double cs = std::cos(rad), sn = std::sin(rad);
    Point off = anchorOffset();
    local_ = {cs * xScale_, sn * xScale_, -sn * yScale_, cs * yScale_, 0, 0};
    // The offset passes through scale and rotation before x_ and y_ are added, so the object turns
    // and grows about its anchor. With width 100, anchorX 0, xScale 2 and x 10, tx is 2 * 50 + 10
    // = 110, and the left edge lands on -100 + 110 = 10.
    local_.tx = local_.a * off.x + local_.c * off.y + x_;
    local_.ty = local_.b * off.x + local_.d * off.y + y_;
    transform_dirty_ = false;
  }
  return local_;
}

Matrix DisplayObject::contentTransform() const {
  Matrix m = localTransform();
  // Each parent goes on the left, so the object's own transform applies first and the root's last.
  for (const DisplayObject* p = parent_; p; p = p->parent_) m = p->localTransform() * m;
  return m;
}

double DisplayObject::contentAlpha() const {
  double a = alpha_;
  for (const DisplayObject* p = parent_; p; p = p->parent_) a *= p->alpha_;
  return a;
}

Bounds DisplayObject::localBounds() const {
  return {};
}

bool DisplayObject::hitsLocal(Point local) const {
  Bounds b = localBounds();
  // Points exactly on an edge count as hits.
  return local.x >= b.xMin && local.x <= b.xMax && local.y >= b.yMin && local.y <= b.yMax;
}

Bounds DisplayObject::contentBounds() const {
  Bounds b = localBounds();
  Matrix m = contentTransform();
  // All four corners are needed because rotation can make any of them the extreme: a 100 x 100 box
  // turned by 45 degrees is about 141 wide.
  Point corners[4] = {m.apply({b.xMin, b.yMin}), m.apply({b.xMax, b.yMin}), m.apply({b.xMin, b.yMax}),
                      m.apply({b.xMax, b.yMax})};
  // Starting from a real corner, not from zeros, keeps the content origin out of the box.
  Bounds out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Point& p : corners) {
    out.xMin = std::min(out.xMin, p.x);
    out.yMin = std::min(out.yMin, p.y);
    out.xMax = std::max(out.xMax, p.x);
    out.yMax = std::max(out.yMax, p.y);
  }
  return out;
}

Point DisplayObject::localToContent(double lx, double ly) const {
  return contentTransform().apply({lx, ly});
}
Point DisplayObject::contentToLocal(double cx, double cy) const {
  return contentTransform().inverse().apply({cx, cy});
}

std::optional<double> DisplayObject::get_property(const std::string& n) const {
  if (n == "x") return x_;
  if (n == "y") return y_;
  if (n == "xScale") return xScale_;
  if (n == "yScale") return yScale_;
  if (n == "rotation") return rotation_;
  if (n == "alpha") return alpha_;
  if (n == "anchorX") return anchorX_;
  if (n == "anchorY") return anchorY_;
  if (n == "width") return width();
  if (n == "height") return height();
  return std::nullopt;
}

// Goes through the setters, so clamping and dirty marking still apply. Width and height are
// virtual calls and report true even where the object ignores them.
bool DisplayObject::set_property(const std::string& n, double v) {
  if (n == "x")
    set_x(v);
  else if (n == "y")
    set_y(v);
  else if (n == "xScale")
    set_xScale(v);
  else if (n == "yScale")
    set_yScale(v);
  else if (n == "rotation")
    set_rotation(v);
  else if (n == "alpha")
    set_alpha(v);
  else if (n == "anchorX")
    set_anchorX(v);
  else if (n == "anchorY")
    set_anchorY(v);
  else if (n == "width")
    set_width(v);
  else if (n == "height")
    set_height(v);
  else
    return false;
  return true;
}

// A name holds one value: attaching under a name already in use replaces the old value and
// releases this object's hold on it.
void DisplayObject::attach(const std::string& name, std::shared_ptr<void> value) {
  for (auto& [n, v] : attachments_) {
    if (n == name) {
      v = std::move(value);
      return;
    }
  }
  attachments_.emplace_back(name, std::move(value));
}

void DisplayObject::detach(const std::string& name) {
  std::erase_if(attachments_, [&](const auto& a) { return a.first == name; });
}

void DisplayObject::removeSelf() {
  if (removed_) return;
  // Keep this object alive while its parent lets go of it.
  auto keep = weak_from_this().lock();
  if (parent_) parent_->remove(keep);
  mark_removed_tree();
}

void DisplayObject::mark_removed_tree() {
  removed_ = true;
  on_removed();
  // A running dispatch walks listeners_ by index, so its entries are only flagged here; the
  // outermost dispatch erases them when it finishes.
  if (dispatching_ == 0) {
    listeners_.clear();
  } else {
    for (auto& l : listeners_) l.removed = true;
  }
  // The runtime and both services are checked for null, so removal also works when none of them
  // exists.
  if (Runtime* rt = Runtime::current_or_null()) {
    if (auto* t = rt->find_service<Transitions>()) t->drop(this);
    if (auto* t = rt->find_service<Touch>()) t->drop(this);
  }
}

void DisplayObject::on_removed() {}

void DisplayObject::toFront() {
  if (!parent_) return;
  // Holds a reference so that the object survives while its parent moves it.
  auto self = shared_from_this();
  parent_->insert(self);
}

void DisplayObject::toBack() {
  if (!parent_) return;
  auto self = shared_from_this();
  parent_->insert(0, self);
}

namespace {
// One counter serves touch and tap listeners of all objects, so remove_listener needs no kind. The
// first token is 1; 0 is not handed out at the start.
ListenerToken next_token() {
  static ListenerToken n = 0;
  return ++n;
}
}  // namespace

ListenerToken DisplayObject::add_touch_listener(TouchListener fn) {
  ListenerToken t = next_token();
  // A removed object stores nothing, yet the caller still gets a fresh token; passing it to
  // remove_listener matches no entry.
  if (!removed_) listeners_.push_back({t, std::move(fn), nullptr});
  return t;
}

ListenerToken DisplayObject::add_tap_listener(TapListener fn) {
  ListenerToken t = next_token();
  if (!removed_) listeners_.push_back({t, nullptr, std::move(fn)});
  return t;
}

void DisplayObject::remove_listener(ListenerToken token) {
  for (auto& l : listeners_)
    if (l.token == token) l.removed = true;
  if (dispatching_ == 0) std::erase_if(listeners_, [](const Listener& l) { return l.removed; });
}

void DisplayObject::remove_all_listeners() {
  for (auto& l : listeners_) l.removed = true;
  if (dispatching_ == 0) listeners_.clear();
}

bool DisplayObject::has_touch_listeners() const {
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [](const Listener& l) { return l.touch && !l.removed; });
}

bool DisplayObject::has_tap_listeners() const {
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [](const Listener& l) { return l.tap && !l.removed; });
}

bool DisplayObject::dispatch_touch(const TouchEvent& e) {
  // A listener may release the last outside reference to this object; this one keeps it alive
  // until the loop and the cleanup are done.
  auto keep = weak_from_this().lock();
  ++dispatching_;
  bool claimed = false;
  size_t n = listeners_.size();  // listeners added during the dispatch wait for the next one
  for (size_t i = 0; i < n && !claimed; ++i) {
    // A listener flagged by an earlier one in the same pass is skipped straight away.
    if (listeners_[i].removed || !listeners_[i].touch) continue;
    // The copy also matters when a listener adds another: push_back may reallocate the vector and
    // move the entry being called.
    auto fn = listeners_[i].touch;  // the listener may remove itself
    claimed = fn(e);
  }
  // Nested dispatches leave the count above 0, so nothing is erased under an outer loop and its
  // indices stay valid.
  if (--dispatching_ == 0) std::erase_if(listeners_, [](const Listener& l) { return l.removed; });
  return claimed;
}

// Follows dispatch_touch and shares its depth counter, so a tap dispatched from inside a touch
// listener cannot erase entries the touch loop still needs.
bool DisplayObject::dispatch_tap(const TapEvent& e) {
  auto keep = weak_from_this().lock();
  ++dispatching_;
  bool claimed = false;
  size_t n = listeners_.size();
  for (size_t i = 0; i < n && !claimed; ++i) {
    if (listeners_[i].removed || !listeners_[i].tap) continue;
    auto fn = listeners_[i].tap;
    claimed = fn(e);
  }
  if (--dispatching_ == 0) std::erase_if(listeners_, [](const Listener& l) { return l.removed; });
  return claimed;
}

}  // namespace engine
