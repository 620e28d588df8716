/*
 * Keeps the content size and scales points between it and an output, each axis by its own ratio.
 * Pixel sizes are read from the runtime's profile on each call, and focus requests go on to the
 * Touch service.
 */
#include "engine/stage.h"

#include "engine/runtime.h"
#include "engine/touch.h"

namespace engine {

Stage::Stage(Runtime& rt)
    : rt_(rt),
      root_(Group::create()),
      content_width_(rt.profile().pixel_width),
      content_height_(rt.profile().pixel_height) {}

Stage::~Stage() = default;

void Stage::set_content_size(double width, double height) {
  content_width_ = width;
  content_height_ = height;
}

int Stage::pixelWidth() const {
  return rt_.profile().pixel_width;
}
int Stage::pixelHeight() const {
  return rt_.profile().pixel_height;
}

Point Stage::output_to_content(double px, double py, double out_w, double out_h) const {
  if (out_w <= 0 || out_h <= 0) return {px, py};
  // With content 320 wide on an output 640 wide, px 100 becomes 50.
  return {px * content_width_ / out_w, py * content_height_ / out_h};
}

Point Stage::content_to_output(double cx, double cy, double out_w, double out_h) const {
  if (content_width_ <= 0 || content_height_ <= 0) return {cx, cy};
  return {cx * out_w / content_width_, cy * out_h / content_height_};
}

void Stage::setFocus(const DisplayObjectPtr& obj) {
  rt_.service<Touch>().set_focus(obj);
}
// A null obj frees this one touch and leaves the focus of other touches to the service.
void Stage::setFocus(const DisplayObjectPtr& obj, uint64_t touch_id) {
  if (obj)
    rt_.service<Touch>().set_focus(obj, touch_id);
  else
    rt_.service<Touch>().release_focus(touch_id);
}

}  // namespace engine
