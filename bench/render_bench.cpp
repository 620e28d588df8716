// Frames drawn by the software renderer at 640 x 1136, as screenshots and captures draw them.
// These scenes stand still: each frame is drawn whole (nothing kept from the last), so that
// what is measured is the drawing itself.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "engine/display.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/png_fixture.h"
#include "engine/render.h"
#include "engine/stage.h"
#include "support/harness.h"

namespace {

// A tile face with transparent rounded corners and a darker bottom edge, as the art has them.
uint32_t tile_pixel(int x, int y, int size, uint32_t face) {
  const int r = 8;
  int cx = std::clamp(x, r, size - 1 - r), cy = std::clamp(y, r, size - 1 - r);
  if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) return 0;
  return y >= size - 3 ? 0xD9C3A0FFu : face;
}

struct Scene {
  harness::TempDir dir;
  harness::Harness h;
  std::shared_ptr<engine::ImageSheet> tiles, letters;
  std::string background, icon;

  Scene() {
    h.rt().service<engine::Stage>().set_content_size(640, 1136);
    std::string t = dir.path() + "/tiles.png", l = dir.path() + "/letters.png";
    background = dir.path() + "/bg.png";
    icon = dir.path() + "/icon.png";
    engine::Files::write_atomic(t, fixture::make_png(136, 68, [](int x, int y) {
                                  return tile_pixel(x % 68, y, 68, x < 68 ? 0xFFF8ECFFu : 0xFFD166FFu);
                                }));
    // Letter shapes: dark strokes on transparency.
    engine::Files::write_atomic(
        l, fixture::make_png(136, 40, [](int x, int y) {
          int lx = x % 34;
          return (lx > 6 && lx < 12) || (y > 17 && y < 23) || (lx > 22 && lx < 28) ? 0x3D2C1EFFu : 0u;
        }));
    engine::Files::write_atomic(background, fixture::make_png(640, 1136, [](int, int y) {
                                  return 0xF6EFE3FFu - static_cast<uint32_t>(y / 120) * 0x01010100u;
                                }));
    engine::Files::write_atomic(icon, fixture::make_png(48, 48, [](int x, int y) {
                                  return (x - 24) * (x - 24) + (y - 24) * (y - 24) < 22 * 22 ? 0x118AB2FFu
                                                                                             : 0u;
                                }));
    tiles = engine::ImageSheet::create(t, {{"width", 68}, {"height", 68}, {"numFrames", 2}});
    letters = engine::ImageSheet::create(l, {{"width", 34}, {"height", 40}, {"numFrames", 4}});
  }
};

// The busiest screen of the game: a background, a full board of 8 x 11 letter tiles with
// their letters, a dozen tiles falling (turned), scaling or fading, and 123 smaller images
// (word bar, buttons, stars and sparkles, a third of them turned): 300 textured objects.
void BM_DrawBusiestScreen(benchmark::State& state) {
  Scene s;
  engine::display::newImage(nullptr, s.background, 320, 568);
  for (int i = 0; i < 88; ++i) {
    double x = 82 + (i % 8) * 68, y = 200 + (i / 8) * 68;
    auto tile = engine::display::newImage(nullptr, s.tiles, 1 + (i % 9 == 0), x, y);
    auto letter = engine::display::newImage(nullptr, s.letters, 1 + i % 4, x, y);
    for (auto& o : {engine::DisplayObjectPtr(tile), engine::DisplayObjectPtr(letter)}) {
      if (i % 7 == 1) o->set_rotation(12 + i);
      if (i % 7 == 3) o->scale(1.1, 1.1);
      if (i % 7 == 5) o->set_alpha(0.5);
    }
  }
  for (int i = 0; i < 123; ++i) {
    auto img = engine::display::newImage(nullptr, s.icon, 30 + (i * 53) % 580, 60 + (i * 97) % 1040);
    if (i % 3 == 0) img->set_rotation(i * 11 % 360);
    if (i % 5 == 0) img->scale(0.7, 0.7);
  }
  engine::render::Offscreen out(640, 1136, engine::render::Offscreen::Keep::Nothing);
  if (!out.ok()) {
    state.SkipWithError("no software renderer");
    return;
  }
  for (auto _ : state) out.draw(s.h.rt());
}
BENCHMARK(BM_DrawBusiestScreen)->Unit(benchmark::kMillisecond);

// A harder load for comparison: 300 tiles of 68 x 68 (twice the screen's area), a third of
// them turned, a quarter scaled, one in seven translucent.
void BM_DrawOverdrawnTiles(benchmark::State& state) {
  Scene s;
  for (int i = 0; i < 300; ++i) {
    auto img = engine::display::newImage(nullptr, s.tiles, 1 + i % 2, 40 + (i % 15) * 40, 40 + (i / 15) * 52);
    if (i % 3 == 0) img->set_rotation(i * 7 % 360);
    if (i % 4 == 0) img->scale(1.2, 1.2);
    if (i % 7 == 0) img->set_alpha(0.6);
  }
  engine::render::Offscreen out(640, 1136, engine::render::Offscreen::Keep::Nothing);
  if (!out.ok()) {
    state.SkipWithError("no software renderer");
    return;
  }
  for (auto _ : state) out.draw(s.h.rt());
}
BENCHMARK(BM_DrawOverdrawnTiles)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// 300 unturned 32 x 32 sprites over the screen, the load of SDL's own sprite test (aim: within
// 1.2 x of that test's frame at this size on the same machine).
void BM_Draw300UnturnedSprites(benchmark::State& state) {
  Scene s;
  const std::string sprite = s.dir.path() + "/sprite.png";
  engine::Files::write_atomic(sprite, fixture::make_png(32, 32, [](int x, int y) {
                                return (x - 16) * (x - 16) + (y - 16) * (y - 16) < 15 * 15 ? 0xEF476FFFu : 0u;
                              }));
  for (int i = 0; i < 300; ++i)
    engine::display::newImage(nullptr, sprite, 16 + (i * 37) % 608, 16 + (i * 71) % 1104);
  engine::render::Offscreen out(640, 1136, engine::render::Offscreen::Keep::Nothing);
  if (!out.ok()) {
    state.SkipWithError("no software renderer");
    return;
  }
  for (auto _ : state) out.draw(s.h.rt());
}
BENCHMARK(BM_Draw300UnturnedSprites)->Unit(benchmark::kMillisecond);

// What --screenshot spends after drawing: the busiest screen's 1080 x 1920 pixels encoded
// as PNG and written whole.
void BM_EncodeScreenshotPng(benchmark::State& state) {
  Scene s;
  engine::display::newImage(nullptr, s.background, 320, 568);
  for (int i = 0; i < 88; ++i) {
    double x = 82 + (i % 8) * 68, y = 200 + (i / 8) * 68;
    engine::display::newImage(nullptr, s.tiles, 1 + (i % 9 == 0), x, y);
    engine::display::newImage(nullptr, s.letters, 1 + i % 4, x, y);
  }
  engine::render::Offscreen out(1080, 1920);
  if (!out.ok()) {
    state.SkipWithError("no software renderer");
    return;
  }
  out.draw(s.h.rt());
  auto pixels = out.pixels();
  const std::string path = s.dir.path() + "/shot.png";
  for (auto _ : state) benchmark::DoNotOptimize(engine::image::save_png(*pixels, path));
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_EncodeScreenshotPng)->Unit(benchmark::kMillisecond);

}  // namespace
