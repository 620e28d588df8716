/*
 * Covers the stage with a rectangle that takes all touches and switches the activity indicator,
 * both driven by one flag in the module state. Calls are not counted: two with true are undone by
 * a single false.
 */
#include "tiltmoss/core/mod_busy.h"

#include "engine/activity_indicator.h"
#include "engine/display.h"
#include "engine/display_shapes.h"
#include "engine/runtime.h"
#include "engine/stage.h"
#include "tiltmoss/core/run.h"

namespace tiltmoss::mod_busy {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_busy";
  bool is_busy = false;
  engine::RectPtr bgRect;

  // Takes down a cover that is still showing when the module state is destroyed.
  ~State() override {
    if (bgRect) bgRect->removeSelf();
  }
};

State& st() {
  return tk_require<State>();
}

}  // namespace

bool set_busy(bool on) {
  State& s = st();
  if (on == s.is_busy) return false;
  if (on) {
    s.is_busy = true;
    auto& stage = engine::display::getCurrentStage();
    // Two units larger than the stage and centred on it, so the cover reaches one unit past each
    // edge.
    s.bgRect = engine::Rect::create(stage.contentWidth() + 2, stage.contentHeight() + 2);
    s.bgRect->set_x(stage.contentCenterX());
    s.bgRect->set_y(stage.contentCenterY());
    s.bgRect->setFillColor(0, 0, 0, 1);
    s.bgRect->set_alpha(0.6);
    s.bgRect->set_isHitTestable(true);
    // Returning true marks the event as handled, which keeps it from objects underneath.
    s.bgRect->add_touch_listener([](const engine::TouchEvent&) { return true; });
    s.bgRect->add_tap_listener([](const engine::TapEvent&) { return true; });
    // On the stage's top level, above everything shown now: scenes and popups alike.
    stage.root()->insert(s.bgRect);
    engine::native::setActivityIndicator(true);
    return true;
  }
  engine::native::setActivityIndicator(false);
  if (s.bgRect) s.bgRect->removeSelf();  // its listeners go with it
  s.bgRect.reset();
  s.is_busy = false;
  return true;
}

bool is_busy() {
  return st().is_busy;
}

}  // namespace tiltmoss::mod_busy
