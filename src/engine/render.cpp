#include "engine/alert.h"
#include "engine/runtime.h"
#include "engine/sdl/alert_view.h"
#include "engine/sdl/frame.h"

namespace engine::sdl {

namespace {
// Background wash of the art direction, top colour: what shows where the stage draws nothing.
constexpr Rgba kClear{0xF6 / 255.0f, 0xEF / 255.0f, 0xE3 / 255.0f, 1};
}  // namespace

void paint_frame(Painter& p, Runtime& rt) {
  p.begin_frame();
  p.clear(kClear);
  int w = p.output_width(), h = p.output_height();
  if (auto* alerts = rt.find_service<Alerts>(); alerts && alerts->top()) draw_alert(p, *alerts->top(), w, h);
}

}  // namespace engine::sdl
