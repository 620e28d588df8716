// The PNG reader over the input as a file: whatever it decodes, SDL_image (the decoder it stands
// in for) decodes to the same pixels, and the PNG writer's file of those pixels decodes back to
// them.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "engine/png_reader.h"
#include "engine/png_writer.h"
#include "fuzz_target.h"

namespace {

std::vector<uint8_t> sdl_rgba(const std::string& file, int& w, int& h) {
  std::vector<uint8_t> out;
  SDL_Surface* raw = IMG_Load_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
  if (!raw) return out;
  if (SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0)) {
    w = s->w;
    h = s->h;
    for (int y = 0; y < s->h; ++y) {
      const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
      out.insert(out.end(), row, row + s->w * 4);
    }
    SDL_FreeSurface(s);
  }
  SDL_FreeSurface(raw);
  return out;
}

}  // namespace

FUZZ_TARGET(png) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  auto bitmap = engine::image::decode_png(file);
  if (!bitmap) return 0;
  FUZZ_CHECK(bitmap->width > 0 && bitmap->height > 0);
  FUZZ_CHECK(bitmap->rgba.size() == static_cast<size_t>(bitmap->width) * bitmap->height * 4);
  int w = 0, h = 0;
  const std::vector<uint8_t> want = sdl_rgba(file, w, h);
  FUZZ_CHECK(w == bitmap->width && h == bitmap->height && want == bitmap->rgba);

  const std::string again =
      engine::image::encode_png(bitmap->rgba.data(), bitmap->width, bitmap->height,
                                static_cast<size_t>(bitmap->width) * 4, engine::image::PixelLayout::Rgba);
  auto back = engine::image::decode_png(again);
  FUZZ_CHECK(back && back->width == bitmap->width && back->height == bitmap->height &&
             back->rgba == bitmap->rgba);
  return 0;
}
