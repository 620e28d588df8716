#include "app/config.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"
#include "engine/stage.h"

namespace game::config {

ContentArea content_area(double pw, double ph) {
  // A landscape report of the screen is read as the portrait it is drawn in.
  if (pw > ph) std::swap(pw, ph);
  if (!(pw > 0) || !(ph > 0)) return {640, 960};
  double r = ph / pw, w = pw, h = ph;
  // The clamps run once each, in this order; the last may leave h outside 960 .. 1136.
  if (r < 1.3333) {
    r = 1.3333;
    w = h / r;
  } else if (r > 1.775) {
    r = 1.775;
    h = w * r;
  }
  if (h > 1136 || h < 960) {
    h = h > 1136 ? 1136 : 960;
    w = std::floor(0.5 + h / r);
  }
  if (w > 768 || w < 640) {
    w = w > 768 ? 768 : 640;
    h = std::floor(0.5 + w * r);
  }
  return {w, h};
}

void apply(engine::Runtime& rt) {
  const auto& p = rt.profile();
  ContentArea a = content_area(p.pixel_width, p.pixel_height);
  rt.service<engine::Stage>().set_content_size(a.width, a.height);
}

}  // namespace game::config
