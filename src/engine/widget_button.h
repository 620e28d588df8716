// The image button: a label and/or images (files, sheet frames, or a nine-slice frame from
// eighteen sheet frames), a pressed look while a finger is on it, and one event function for
// every phase. A release outside the button is reported as "cancelled". The button's anchor
// moves its content, as an image's does.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/display_group.h"
#include "engine/display_image.h"
#include "engine/display_text.h"

namespace engine::widget {

class Button;

struct ButtonEvent {
  std::string phase;  // "began", "moved", "ended", "cancelled"
  std::shared_ptr<Button> target;
  double x = 0, y = 0, xStart = 0, yStart = 0;
  uint64_t id = 0;
};

using Rgba255 = std::array<double, 4>;  // colour components 0-255, as the framework's widgets take them

struct ButtonOptions {
  std::string label;
  std::string font = "systemFont";
  double fontSize = 14;
  Rgba255 labelColorDefault{0, 0, 0, 255};
  Rgba255 labelColorOver{0, 0, 0, 255};
  bool textOnly = false;
  // Image files (full paths); overFile "" keeps the default image when pressed.
  std::string defaultFile, overFile;
  // Or frames of a sheet (from 1; overFrame 0 keeps the default frame).
  std::shared_ptr<ImageSheet> sheet;
  int defaultFrame = 0, overFrame = 0;
  // Or a nine-slice from sheet frames 1-9 (normal) and 10-18 (pressed), row by row from the
  // top-left, stretched to width x height.
  bool nineSlice = false;
  // Size of a nine-slice or text-only button; images otherwise give the size.
  double width = 0, height = 0;
  // Every event goes here; what it returns claims the touch.
  std::function<bool(const ButtonEvent&)> onEvent;
};

class Button : public Group {
 public:
  static std::shared_ptr<Button> create(ButtonOptions options);

  using EventFn = std::function<bool(const ButtonEvent&)>;
  // Replaces the event function (null: events go nowhere); it takes effect from the next event,
  // also when called from inside the function it replaces.
  void setOnEvent(EventFn fn) { options_.onEvent = std::move(fn); }
  const EventFn& onEvent() const { return options_.onEvent; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  void setLabel(const std::string& text);
  std::string getLabel() const;
  bool pressed() const { return pressed_; }
  // Drops the pressed look and the touch that holds the button, without an event: for a
  // scroll view that takes the touch over.
  void cancelPress();
  double width() const override { return width_; }
  double height() const override { return height_; }
  Bounds localBounds() const override { return {-width_ / 2, -height_ / 2, width_ / 2, height_ / 2}; }
  // The whole box takes touches, transparent parts included.
  bool hitsLocal(Point p) const override {
    return p.x >= -width_ / 2 && p.x <= width_ / 2 && p.y >= -height_ / 2 && p.y <= height_ / 2;
  }
  // The parts, for tests and for whoever restyles the button.
  const GroupPtr& defaultView() const { return default_view_; }
  const GroupPtr& overView() const { return over_view_; }
  const TextPtr& labelText() const { return label_; }

 protected:
  Button() = default;
  Point anchorOffset() const override { return {(0.5 - anchorX()) * width_, (0.5 - anchorY()) * height_}; }

 private:
  bool on_touch(const TouchEvent& e);
  void show_pressed(bool on);
  bool inside(double x, double y) const;

  ButtonOptions options_;
  GroupPtr default_view_, over_view_;
  TextPtr label_;
  double width_ = 0, height_ = 0;
  bool enabled_ = true, pressed_ = false;
  uint64_t touch_id_ = 0;
};

using ButtonPtr = std::shared_ptr<Button>;

}  // namespace engine::widget
