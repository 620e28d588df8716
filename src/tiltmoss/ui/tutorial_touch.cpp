/*
 * Finds an object's place on the screen and plays a tap on it by sending a made-up touch pair
 * straight to its listeners.
 */
#include "tiltmoss/ui/tutorial_touch.h"

#include "engine/display_group.h"
#include "engine/runtime.h"

namespace tiltmoss::tutorial_touch {

namespace {

// One made-up finger per handed-on tap, far from the ids the touch service gives real ones.
uint64_t next_finger() {
  static uint64_t n = 0;
  return (1ull << 40) + ++n;
}

engine::TouchEvent touch_at_centre(const engine::DisplayObjectPtr& obj, const std::string& phase,
                                   uint64_t id) {
  // Measured anew for each phase, so "ended" still falls on the centre if the "began" handler
  // moved or resized the object.
  const engine::Bounds b = obj->contentBounds();
  engine::TouchEvent e;
  e.phase = phase;
  e.x = e.xStart = (b.xMin + b.xMax) / 2;
  e.y = e.yStart = (b.yMin + b.yMax) / 2;
  e.id = id;
  e.target = obj;
  if (auto* rt = engine::Runtime::current_or_null()) e.time = rt->now_ms();
  return e;
}

}  // namespace

engine::Point origin_on_screen(const engine::DisplayObject& obj) {
  // x and y are in the parent's space: under an unturned top-level parent at 100 with scale 2, an
  // x of 10 stands at 120.
  if (const engine::Group* p = obj.parent()) return p->contentTransform().apply({obj.x(), obj.y()});
  return {obj.x(), obj.y()};
}

void tap_as_player(const engine::DisplayObjectPtr& obj) {
  if (!obj || obj->removed()) return;
  const uint64_t id = next_finger();
  obj->dispatch_touch(touch_at_centre(obj, "began", id));
  // The "began" handler may have removed the object.
  if (!obj->removed()) obj->dispatch_touch(touch_at_centre(obj, "ended", id));
}

}  // namespace tiltmoss::tutorial_touch
