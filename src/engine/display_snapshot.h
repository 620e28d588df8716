// Snapshots (a group drawn once into an off-screen image of a fixed size) and captures of a
// display object as pixels. The display side lives here; the renderer (engine-render's
// layer) installs the hook that turns a subtree into pixels. Without a renderer a capture
// still has its exact size and an empty bitmap.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/display_group.h"
#include "engine/display_object.h"
#include "engine/files.h"
#include "engine/image.h"

namespace engine {

class Snapshot : public DisplayObject {
 public:
  static std::shared_ptr<Snapshot> create(double width, double height);

  // What is drawn into the snapshot, around its centre. Its children are pixels of the
  // snapshot: they are never hit.
  const GroupPtr& group() const { return group_; }
  // Asks for the group to be drawn again into the image at the next frame.
  void invalidate() { ++version_; }
  uint64_t version() const { return version_; }

  double width() const override { return width_; }
  double height() const override { return height_; }
  void set_width(double v) override { width_ = v, mark_dirty(); }
  void set_height(double v) override { height_ = v, mark_dirty(); }
  Bounds localBounds() const override { return {-width_ / 2, -height_ / 2, width_ / 2, height_ / 2}; }

 protected:
  Snapshot(double w, double h);

 private:
  GroupPtr group_;
  double width_, height_;
  uint64_t version_ = 1;
};

using SnapshotPtr = std::shared_ptr<Snapshot>;

namespace display {

// Draws obj (and its children) as it stands on screen into pixels covering box (content
// coordinates), one pixel per content unit times scale. Installed by the renderer.
using CaptureHook =
    std::function<std::shared_ptr<image::Bitmap>(const DisplayObject& obj, const Bounds& box, double scale)>;
void set_capture_hook(CaptureHook hook);
bool has_capture_hook();

// The pixels of obj over its content bounds; null when there is no renderer or nothing to draw.
std::shared_ptr<image::Bitmap> capture_bitmap(const DisplayObject& obj);

}  // namespace display
}  // namespace engine
