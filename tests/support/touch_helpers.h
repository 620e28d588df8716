// Touches for tests, in content coordinates, on the harness's runtime.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/display_object.h"
#include "engine/runtime.h"
#include "engine/touch.h"

namespace harness {

// began and ended at one point (a tap follows). True when either phase was claimed.
inline bool tap_at(engine::Runtime& rt, double x, double y, uint64_t id = 1) {
  auto& t = rt.service<engine::Touch>();
  bool a = t.inject("began", x, y, id);
  bool b = t.inject("ended", x, y, id);
  return a || b;
}

// A tap at the centre of what obj shows on screen (its content bounds).
inline bool tap_object(engine::Runtime& rt, const engine::DisplayObject& obj, uint64_t id = 1) {
  engine::Bounds b = obj.contentBounds();
  return tap_at(rt, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, id);
}

// began at the first point, moved through the others, ended at the last; frames_between
// frames run after each event so that time passes as under a finger.
inline void trace_path(engine::Runtime& rt, const std::vector<std::pair<double, double>>& points,
                       int frames_between = 1, uint64_t id = 1) {
  if (points.empty()) return;
  auto& t = rt.service<engine::Touch>();
  auto step = [&] {
    for (int i = 0; i < frames_between; ++i) rt.step_frame();
  };
  t.inject("began", points.front().first, points.front().second, id);
  step();
  for (size_t i = 1; i < points.size(); ++i) {
    t.inject("moved", points[i].first, points[i].second, id);
    step();
  }
  t.inject("ended", points.back().first, points.back().second, id);
}

}  // namespace harness
