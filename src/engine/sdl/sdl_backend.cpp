/*
 * Runs the engine in a desktop window through SDL. Each pump turns queued SDL events into engine
 * key and touch events, and each present paints a frame and shows it. Mouse positions go from
 * window coordinates to output pixels and then to stage content, unless an open native alert takes
 * them first. The factory builds the window and renderer, which the backend then owns, while
 * screenshots are drawn off screen without either.
 */
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/alert.h"
#include "engine/backend.h"
#include "engine/image.h"
#include "engine/render.h"
#include "engine/runtime.h"
#include "engine/sdl/alert_view.h"
#include "engine/sdl/frame.h"
#include "engine/sdl/painter.h"
#include "engine/stage.h"
#include "engine/touch.h"

namespace engine {

namespace {

class SdlBackend final : public Backend {
 public:
  SdlBackend(SDL_Window* w, SDL_Renderer* r)
      : window_(w), renderer_(r), painter_(std::make_unique<sdl::Painter>(r)) {}
  ~SdlBackend() override {
    // Teardown runs in reverse order of creation: the painter was built on the renderer, and the
    // renderer on the window. The last call balances the SDL_InitSubSystem made in
    // make_sdl_backend.
    sdl::forget_painter(*painter_);
    painter_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool pump(Runtime& rt) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      // Returns at once, leaving any later events in the queue unread.
      if (e.type == SDL_QUIT) return false;
      if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        // Escape plays the back key. Auto-repeat is dropped, so holding it down gives one "down"
        // and one "up".
        if (e.key.keysym.sym == SDLK_ESCAPE && e.key.repeat == 0)
          rt.dispatch_key_event({"back", e.type == SDL_KEYDOWN ? "down" : "up"});
      } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        mouse(rt, "began", e.button.x, e.button.y);
      } else if (e.type == SDL_MOUSEMOTION && (e.motion.state & SDL_BUTTON_LMASK)) {
        // Motion without the left button held is ignored, because a hovering mouse has no touch to
        // move.
        mouse(rt, "moved", e.motion.x, e.motion.y);
      } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
        mouse(rt, "ended", e.button.x, e.button.y);
      }
    }
    return !rt.quit_requested();
  }
  void present(Runtime& rt) override {
    sdl::paint_frame(*painter_, rt);
    SDL_RenderPresent(renderer_);
  }
  bool real_time() const override { return true; }

 private:
  // Window coordinates to output pixels (they differ on high-density displays).
  void to_output(int wx, int wy, double& ox, double& oy) const {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    // With a window 800 wide and an output 1600 wide, x = 100 becomes 100 * 1600 / 800 = 200. The
    // divisor is kept at 1 or more to rule out a division by zero.
    ox = wx * static_cast<double>(ow) / std::max(1, ww);
    oy = wy * static_cast<double>(oh) / std::max(1, wh);
  }
  // The mouse is touch number 1. While a native alert is open it takes the clicks, as the
  // platform's alert does, and a touch in progress is cancelled.
  void mouse(Runtime& rt, const char* phase, int wx, int wy) {
    double x, y;
    to_output(wx, wy, x, y);
    int ow = painter_->output_width(), oh = painter_->output_height();
    auto& alerts = rt.service<Alerts>();
    if (const OpenAlert* top = alerts.top()) {
      auto& touch = rt.service<Touch>();
      // The cancel reuses the last content position sent, since the current one belongs to the
      // alert.
      if (touch.is_active(1)) touch.inject("cancelled", last_x_, last_y_, 1);
      // Only the release presses a button; "began" and "moved" are swallowed while the alert is
      // open.
      if (std::string_view(phase) == "ended") {
        int n = sdl::alert_button_at(*top, ow, oh, x, y);
        if (n > 0) alerts.press(n, top->id);
      }
      return;
    }
    auto& stage = rt.service<Stage>();
    SDL_Rect pic = sdl::picture_rect(rt, ow, oh);
    // The picture may not start at the output's corner, so its origin is subtracted first.
    // Positions outside it are passed on without clipping here.
    Point c = stage.output_to_content(x - pic.x, y - pic.y, pic.w, pic.h);
    last_x_ = c.x;
    last_y_ = c.y;
    rt.service<Touch>().inject(phase, c.x, c.y, 1);
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  std::unique_ptr<sdl::Painter> painter_;
  // Content coordinates of the last injected touch, kept for cancelling it.
  double last_x_ = 0, last_y_ = 0;
};

}  // namespace

std::pair<int, int> window_size(double aspect, int height, int desktop_w, int desktop_h) {
  // The window keeps clear of the desktop's edges: at most nine tenths of its usable area.
  double max_w = desktop_w * 0.9, max_h = desktop_h * 0.9;
  double h = std::min<double>(height, max_h);
  double w = h * aspect;
  // Shrinking to fit the width lowers the height too, so the height limit still holds. Aspect 1.5
  // and height 1000 on a 1000 by 800 desktop: h = 720 gives w = 1080, over 900, so the result is
  // 900 by 600.
  if (w > max_w) {
    w = max_w;
    h = w / aspect;
  }
  return {std::max(1, static_cast<int>(std::lround(w))), std::max(1, static_cast<int>(std::lround(h)))};
}

std::unique_ptr<Backend> make_sdl_backend(const WindowOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  int width = options.width, height = options.height;
  // A positive aspect replaces options.width; otherwise both sizes are used as given, without a
  // desktop limit.
  if (options.aspect > 0) {
    SDL_Rect desk{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &desk) != 0 || desk.w <= 0 || desk.h <= 0)
      desk = {0, 0, 1 << 14, 1 << 14};
    auto size = window_size(options.aspect, options.height, desk.w, desk.h);
    width = size.first;
    height = size.second;
  }
  SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  // The fallback asks for neither vsync nor target textures. Each failure path below undoes
  // exactly what was set up before it.
  if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (!r) {
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::make_unique<SdlBackend>(w, r);
}

bool save_screenshot(Runtime& rt, const std::string& png_path) {
  const auto& p = rt.profile();
  render::Offscreen out(p.pixel_width, p.pixel_height);
  if (!out.ok()) return false;
  out.draw(rt);
  return out.save_png(png_path);
}

}  // namespace engine
