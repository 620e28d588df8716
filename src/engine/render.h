// Drawing the display tree. The window, screenshots, snapshots, captures and the benchmark
// all draw through one renderer code path (SDL's renderer; its software form needs no display).
#pragma once

#include <memory>
#include <string>

#include "engine/display_object.h"
#include "engine/image.h"

namespace engine {

class Runtime;

namespace render {

// A software renderer drawing whole frames into pixels, with no display. It keeps its
// textures from frame to frame, as the window does, and a picture of the leading part of the
// last frames that stood still: a frame starts from a copy of it.
class Offscreen {
 public:
  // Keep::Nothing draws every frame whole, as a measure of the drawing itself.
  enum class Keep { Standing, Nothing };
  Offscreen(int width, int height, Keep keep = Keep::Standing);
  ~Offscreen();
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;

  bool ok() const;
  // One frame as the window shows it: the stage over the largest rectangle of the device's
  // aspect (bars beside it when the output's aspect differs), the open alert above.
  void draw(Runtime& rt);
  std::shared_ptr<image::Bitmap> pixels() const;
  // The last frame as a PNG file, coded from the drawn pixels themselves (no copy of them is
  // made), written through a temporary file and a rename. False on failure.
  bool save_png(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// obj as it stands on screen (its ancestors' transforms and opacity applied) drawn into
// pixels over box (content coordinates), scale pixels per content unit. Null for an empty box.
std::shared_ptr<image::Bitmap> capture(const DisplayObject& obj, const Bounds& box, double scale);

}  // namespace render
}  // namespace engine
