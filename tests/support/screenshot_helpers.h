// Screenshots kept as test artefacts, and reading their pixels back by content point.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "engine/backend.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/runtime.h"

namespace harness {

// A screenshot of the run saved as build/<dir>/artefacts/<name> and read back; null when it
// could not be written or read.
inline std::shared_ptr<const engine::image::Bitmap> keep_screenshot(engine::Runtime& rt,
                                                                    const std::string& name) {
  const std::string dir = std::string(TILTMOSS_BUILD_DIR) + "/artefacts";
  engine::Files::make_dirs(dir);
  const std::string out = dir + "/" + name;
  engine::image::forget(out);  // a picture of an earlier run must not be read back
  if (!engine::save_screenshot(rt, out)) return nullptr;
  std::cout << "screenshot: " << out << "\n";
  return engine::image::load(out);
}

using Rgb = std::array<int, 3>;

// The colour at content point (x, y) of a picture of a content area content_w x content_h.
inline Rgb pixel_at(const engine::image::Bitmap& bmp, double x, double y, double content_w,
                    double content_h) {
  const int ix = static_cast<int>(x * bmp.width / content_w),
            iy = static_cast<int>(y * bmp.height / content_h);
  const uint8_t* p = &bmp.rgba[(static_cast<size_t>(iy) * bmp.width + ix) * 4];
  return {p[0], p[1], p[2]};
}

// Each component within tolerance (exclusive) of the wanted one.
inline bool near_colour(const Rgb& c, const Rgb& want, int tolerance) {
  return std::abs(c[0] - want[0]) < tolerance && std::abs(c[1] - want[1]) < tolerance &&
         std::abs(c[2] - want[2]) < tolerance;
}

}  // namespace harness
