/*
 * Creates snapshots, each with its own group, and captures objects as pixels through one
 * replaceable hook.
 */
#include "engine/display_snapshot.h"

#include <cmath>

namespace engine {

Snapshot::Snapshot(double w, double h)
    : DisplayObject(Kind::Snapshot), group_(Group::create()), width_(w), height_(h) {}

std::shared_ptr<Snapshot> Snapshot::create(double width, double height) {
  return std::shared_ptr<Snapshot>(new Snapshot(width, height));
}

namespace display {

namespace {
CaptureHook& hook() {
  static CaptureHook h;
  return h;
}
}  // namespace

// Setting an empty function uninstalls the hook, and captures return null again.
void set_capture_hook(CaptureHook h) {
  hook() = std::move(h);
}
bool has_capture_hook() {
  return static_cast<bool>(hook());
}

std::shared_ptr<image::Bitmap> capture_bitmap(const DisplayObject& obj) {
  if (!hook()) return nullptr;
  Bounds box = obj.contentBounds();
  // Written as negated comparisons so that NaN sizes are rejected along with empty boxes.
  if (!(box.width() > 0) || !(box.height() > 0)) return nullptr;
  return hook()(obj, box, 1.0);
}

}  // namespace display
}  // namespace engine
