// Touch input: the injection point for the test harness and the window (mouse as touch),
// hit testing, delivery with focus, and taps. An engine service of the runtime
// (rt.service<Touch>()).
//
// An event is delivered as it is injected. Without focus it goes to the objects under the
// point, topmost first (reverse drawing order; a group after its hit children), each
// object's listeners in turn, until one claims it (returns true). An object is hit when it
// is visible with alpha above 0 (0.01 is hit), or when it is hidden but isHitTestable; a
// group that fails the test hides its whole subtree from touches, and a container's box
// clips what can be hit inside it. With focus on the touch, the event goes to the focused
// object alone. Focus set while an event is being delivered applies to the next event of
// the touch; the rest of the current event goes on as before.
//
// A tap follows an "ended" that lies within kTapSlop of its start; taps at the same place
// within kDoubleTapMs count up numTaps.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/display_object.h"

namespace engine {

class Runtime;

class Touch {
 public:
  static constexpr double kTapSlop = 10;  // content units
  static constexpr double kDoubleTapMs = 300;

  explicit Touch(Runtime& rt);
  Touch(const Touch&) = delete;
  Touch& operator=(const Touch&) = delete;

  // Injects one event in content coordinates. phase: "began", "moved", "ended", "cancelled".
  // A "moved", "ended" or "cancelled" of a touch that never began is dropped. True when some
  // listener claimed it.
  bool inject(const std::string& phase, double x, double y, uint64_t id = 1);

  // Focus: obj receives every later event of the touch (all touches when id is absent).
  void set_focus(const DisplayObjectPtr& obj, uint64_t id);
  void set_focus(const DisplayObjectPtr& obj);  // null releases every focus
  void release_focus(uint64_t id);
  DisplayObjectPtr focus(uint64_t id) const;
  // Drops any focus held by obj (the object was removed).
  void drop(const DisplayObject* obj);

  // The objects a content point hits, topmost first (as delivery visits them).
  std::vector<DisplayObjectPtr> hit_list(double x, double y) const;
  bool is_active(uint64_t id) const { return touches_.count(id) != 0; }

 private:
  struct Active {
    double xStart = 0, yStart = 0;
  };
  bool deliver(TouchEvent e);
  void deliver_tap(double x, double y);

  Runtime& rt_;
  std::unordered_map<uint64_t, Active> touches_;
  std::unordered_map<uint64_t, std::weak_ptr<DisplayObject>> focus_;
  std::weak_ptr<DisplayObject> focus_all_;
  double last_tap_ms_ = -1e18, last_tap_x_ = 0, last_tap_y_ = 0;
  int taps_ = 0;
};

namespace touch {
// On the current runtime.
bool inject(const std::string& phase, double x, double y, uint64_t id = 1);
}  // namespace touch

}  // namespace engine
