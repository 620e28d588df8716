// The stage: the root group of everything drawn, and the content area, the logical
// coordinate space in which the program lays itself out. An engine service of the runtime
// (rt.service<Stage>()).
//
// The content size is set once before the game starts (the game's configuration computes
// it from the device's pixels). The window shows the content area stretched to fill it,
// independently in width and height: no bars, no cropping.
#pragma once

#include <memory>

#include "engine/display_group.h"

namespace engine {

class Runtime;

class Stage {
 public:
  // The runtime must outlive the stage (it does: services end with their runtime).
  explicit Stage(Runtime& rt);
  ~Stage();
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  const GroupPtr& root() const { return root_; }

  // Until set, the content area is the profile's pixel size.
  void set_content_size(double width, double height);
  double contentWidth() const { return content_width_; }
  double contentHeight() const { return content_height_; }
  double contentCenterX() const { return content_width_ / 2; }
  double contentCenterY() const { return content_height_ / 2; }
  // The whole screen shows content, so the visible area is the content area.
  double actualContentWidth() const { return content_width_; }
  double actualContentHeight() const { return content_height_; }
  double screenOriginX() const { return 0; }
  double screenOriginY() const { return 0; }
  int pixelWidth() const;
  int pixelHeight() const;

  // Maps a point of an output of out_w x out_h pixels (a window, a screenshot) to content
  // coordinates, and back. The two axes stretch independently.
  Point output_to_content(double px, double py, double out_w, double out_h) const;
  Point content_to_output(double cx, double cy, double out_w, double out_h) const;

  // The device's status bar over the app: shown until the app hides it. The window and the
  // headless backend draw none; the flag is what a device build would hand to the platform.
  void setStatusBarHidden(bool hidden) { status_bar_hidden_ = hidden; }
  bool statusBarHidden() const { return status_bar_hidden_; }

  // The touch focus, with the familiar name: obj receives every later event of touch id
  // (of every touch when id is absent); null releases it. Forwards to the Touch service.
  void setFocus(const DisplayObjectPtr& obj);
  void setFocus(const DisplayObjectPtr& obj, uint64_t touch_id);

 private:
  Runtime& rt_;
  GroupPtr root_;
  double content_width_, content_height_;
  bool status_bar_hidden_ = false;
};

}  // namespace engine
