/*
 * Turns injected points into touch and tap events and offers them to objects of the display tree.
 * inject keeps each touch's start in touches_, has deliver pass the event to the focused object or
 * along the hit list, and after an "ended" near its start calls deliver_tap, which does its own
 * hit test and ignores focus. A hit list owns references to its objects, so listeners may change
 * the tree while it is walked. Focus is held weakly, and focus() skips objects that are gone or
 * removed.
 */
#include "engine/touch.h"

#include <cmath>

#include "engine/display_group.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "engine/stage.h"

namespace engine {

Touch::Touch(Runtime& rt) : rt_(rt) {}

namespace {

bool can_be_hit(const DisplayObject& o) {
  if (o.removed()) return false;
  return (o.isVisible() && o.alpha() > 0) || o.isHitTestable();
}

// Walks obj's subtree in reverse drawing order, appending what the content point hits.
// Returns whether anything in the subtree was hit.
bool collect(const DisplayObjectPtr& obj, const Matrix& parent_to_content, Point p,
             std::vector<DisplayObjectPtr>& out) {
  if (!can_be_hit(*obj)) return false;
  // m maps this object's local space to content space, so its inverse brings the point into the
  // space that clipBox, mask and hitsLocal are tested in.
  Matrix m = parent_to_content * obj->localTransform();
  Point local = m.inverse().apply(p);
  if (obj->isGroup()) {
    if (obj->kind() == DisplayObject::Kind::Container) {
      Bounds clip = static_cast<const Container&>(*obj).clipBox();
      if (local.x < clip.xMin || local.x > clip.xMax || local.y < clip.yMin || local.y > clip.yMax)
        return false;
    }
    if (const Group::Mask* mask = static_cast<const Group&>(*obj).mask()) {
      Bounds box = mask->box();
      if (local.x < box.xMin || local.x > box.xMax || local.y < box.yMin || local.y > box.yMax) return false;
    }
    const auto& kids = static_cast<const Group&>(*obj).children();
    // In the loop below collect stands before "|| any" on purpose: the other way round, the first
    // hit child would short-circuit the calls for the siblings under it, and they would be missing
    // from the list.
    bool any = false;
    // The children list may change while listeners run later; the hit list holds its own refs.
    for (size_t i = kids.size(); i-- > 0;) any = collect(kids[i], m, p, out) || any;
    // A group is hit through its children, or on its own where it says so (a button's box).
    if (!any) any = obj->hitsLocal(local);
    if (any) out.push_back(obj);
    return any;
  }
  if (!obj->hitsLocal(local)) return false;
  out.push_back(obj);
  return true;
}

}  // namespace

std::vector<DisplayObjectPtr> Touch::hit_list(double x, double y) const {
  std::vector<DisplayObjectPtr> out;
  collect(rt_.service<Stage>().root(), Matrix{}, {x, y}, out);
  return out;
}

bool Touch::inject(const std::string& phase, double x, double y, uint64_t id) {
  WriteGroup writes;  // what one touch changes is written once, when it has been handled
  TouchEvent e;
  e.phase = phase;
  e.x = x;
  e.y = y;
  e.id = id;
  e.time = rt_.now_ms();
  if (phase == "began") {
    touches_[id] = {x, y};
  } else if (phase == "moved" || phase == "ended" || phase == "cancelled") {
    if (!touches_.count(id)) return false;
  } else {
    return false;
  }
  // The start is read before the entry is erased, since operator[] would otherwise make a new one
  // at 0,0. A second "began" with the same id overwrites the start.
  e.xStart = touches_[id].xStart;
  e.yStart = touches_[id].yStart;
  bool last = phase == "ended" || phase == "cancelled";
  if (last) touches_.erase(id);
  bool claimed = deliver(e);
  if (last) {
    // Focus outlives the delivery of the last event, so the focused object still receives its
    // "ended" or "cancelled".
    focus_.erase(id);
    if (phase == "ended" && std::hypot(x - e.xStart, y - e.yStart) <= kTapSlop) deliver_tap(x, y);
  }
  return claimed;
}

bool Touch::deliver(TouchEvent e) {
  DisplayObjectPtr focused = focus(e.id);
  if (focused) {
    e.target = focused;
    return focused->dispatch_touch(e);
  }
  for (const auto& obj : hit_list(e.x, e.y)) {
    // Checked again at each step because an earlier listener of this same event may have removed
    // the object.
    if (obj->removed() || !obj->has_touch_listeners()) continue;
    e.target = obj;
    if (obj->dispatch_touch(e)) return true;
  }
  return false;
}

void Touch::deliver_tap(double x, double y) {
  double now = rt_.now_ms();
  // Each tap is measured against the one before it, not the first: taps at 1000, 1250 and 1500 ms
  // in one place give numTaps 1, 2 and 3, though the last is 500 ms after the first.
  if (now - last_tap_ms_ <= kDoubleTapMs && std::hypot(x - last_tap_x_, y - last_tap_y_) <= kTapSlop) {
    ++taps_;
  } else {
    taps_ = 1;
  }
  last_tap_ms_ = now;
  last_tap_x_ = x;
  last_tap_y_ = y;
  TapEvent t;
  t.x = x;
  t.y = y;
  t.numTaps = taps_;
  t.time = now;
  for (const auto& obj : hit_list(x, y)) {
    if (obj->removed() || !obj->has_tap_listeners()) continue;
    t.target = obj;
    if (obj->dispatch_tap(t)) return;
  }
}

void Touch::set_focus(const DisplayObjectPtr& obj, uint64_t id) {
  if (!obj || obj->removed()) {
    release_focus(id);
    return;
  }
  focus_[id] = obj;
}

void Touch::set_focus(const DisplayObjectPtr& obj) {
  if (!obj || obj->removed()) {
    focus_.clear();
    focus_all_.reset();
    return;
  }
  // Entries in focus_ stay and take precedence, because focus() looks there first.
  focus_all_ = obj;
}

void Touch::release_focus(uint64_t id) {
  focus_.erase(id);
}

DisplayObjectPtr Touch::focus(uint64_t id) const {
  if (auto it = focus_.find(id); it != focus_.end()) {
    if (auto o = it->second.lock(); o && !o->removed()) return o;
  }
  if (auto o = focus_all_.lock(); o && !o->removed()) return o;
  return nullptr;
}

void Touch::drop(const DisplayObject* obj) {
  for (auto it = focus_.begin(); it != focus_.end();) {
    auto o = it->second.lock();
    // Expired entries are cleared along the way, whichever object is being dropped.
    if (!o || o.get() == obj)
      it = focus_.erase(it);
    else
      ++it;
  }
  if (auto o = focus_all_.lock(); !o || o.get() == obj) focus_all_.reset();
}

namespace touch {
bool inject(const std::string& phase, double x, double y, uint64_t id) {
  return Runtime::current().service<Touch>().inject(phase, x, y, id);
}
}  // namespace touch

}  // namespace engine
