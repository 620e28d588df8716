#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "engine/backend.h"
#include "engine/runtime.h"

namespace engine {

namespace {

// Background wash of the art direction, top colour.
constexpr SDL_Color kClear{0xF6, 0xEF, 0xE3, 0xFF};

class SdlBackend final : public Backend {
 public:
  SdlBackend(SDL_Window* w, SDL_Renderer* r) : window_(w), renderer_(r) {}
  ~SdlBackend() override {
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool pump(Runtime& rt) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) return false;
      if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        if (e.key.keysym.sym == SDLK_ESCAPE && e.key.repeat == 0)
          rt.dispatch_key_event({"back", e.type == SDL_KEYDOWN ? "down" : "up"});
      }
    }
    return !rt.quit_requested();
  }
  void present(Runtime&) override {
    SDL_SetRenderDrawColor(renderer_, kClear.r, kClear.g, kClear.b, kClear.a);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
  }
  bool real_time() const override { return true; }

 private:
  SDL_Window* window_;
  SDL_Renderer* renderer_;
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend(const WindowOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, SDL_WINDOW_RESIZABLE);
  if (!w) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_PRESENTVSYNC);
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
  int w = p.pixel_width, h = p.pixel_height;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  if (!r) {
    SDL_FreeSurface(surface);
    return false;
  }
  SDL_SetRenderDrawColor(r, kClear.r, kClear.g, kClear.b, kClear.a);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  bool ok = IMG_SavePNG(surface, png_path.c_str()) == 0;
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace engine
