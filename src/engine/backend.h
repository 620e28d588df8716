// What stands between the runtime and a screen: the headless backend (nothing to pump or
// show) and the SDL2 window. Both draw screenshots through SDL's software renderer.
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace engine {

class Runtime;

class Backend {
 public:
  virtual ~Backend() = default;
  // Delivers pending input (mouse as touch, Escape as the back key, text input) to rt.
  // False when the user asked to quit.
  virtual bool pump(Runtime& rt) = 0;
  // Shows the current frame.
  virtual void present(Runtime& rt) = 0;
  // True for the real-time window, false for headless runs.
  virtual bool real_time() const = 0;
};

struct WindowOptions {
  std::string title = "Word Blocks";
  int width = 360;   // window size in screen pixels when aspect is 0
  int height = 640;  // the window's height, unless the desktop is smaller
  // The picture's width / height (the device's). When set, the window takes this aspect at
  // `height`, shrunk to fit the desktop. A resized window shows the picture letterboxed.
  double aspect = 0;
};

std::unique_ptr<Backend> make_headless_backend();
// The window size for a picture of the given aspect (width / height) at the given height,
// shrunk to fit nine tenths of a desktop of desktop_w x desktop_h.
std::pair<int, int> window_size(double aspect, int height, int desktop_w, int desktop_h);
// nullptr when no window can be opened (no display).
std::unique_ptr<Backend> make_sdl_backend(const WindowOptions& options);

// Draws the current stage through the software renderer and writes a PNG. False on failure.
bool save_screenshot(Runtime& rt, const std::string& png_path);

}  // namespace engine
