// A painter that draws frame after frame starts each frame from a picture it kept of the part
// that stood still. Whatever changes under a popup (or anywhere) must show in the very next
// frame: after every change the kept painter's frame is compared, pixel for pixel, with the
// same frame drawn by a fresh painter that keeps nothing. They agree within rounding: pictures
// and fills drawn the same way frame after frame take faster blits (a copy scaled once, a
// texture of the fill's colour) whose blending rounds a little differently.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/alert.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/png_fixture.h"
#include "engine/render.h"
#include "engine/stage.h"
#include "support/harness.h"

namespace {

using engine::Files;
namespace display = engine::display;

// A scene under a modal popup: a backdrop, a tile from a sheet, a playing sprite, text, a
// clipped container, a snapshot and a masked group; above them a dimming layer and a scaled
// panel with a label.
struct Popped {
  harness::TempDir dir;
  std::unique_ptr<harness::Harness> h = std::make_unique<harness::Harness>();
  engine::GroupPtr scene, popup, masked;
  engine::RectPtr backdrop, dim, in_window, in_snap, mark;
  engine::ImagePtr tile, panel;
  engine::SpritePtr sprite;
  engine::TextPtr word, label, stretched;
  engine::ContainerPtr window;
  engine::SnapshotPtr snap;
  std::string sheet_png, panel_png, mask_png, other_png;

  Popped() {
    h->rt().service<engine::Stage>().set_content_size(640, 1136);
    sheet_png = dir.path() + "/sheet.png";
    panel_png = dir.path() + "/panel.png";
    mask_png = dir.path() + "/mask.png";
    other_png = dir.path() + "/other.png";
    // Four 20 x 20 frames: yellow, teal, red, dark, each with a white top row.
    Files::write_atomic(
        sheet_png, fixture::make_png(80, 20, [](int x, int y) {
          static const uint32_t faces[4] = {0xFFD166FFu, 0x06D6A0FFu, 0xEF476FFFu, 0x073B4CFFu};
          return y == 0 ? 0xFFFFFFFFu : faces[x / 20];
        }));
    // A panel with transparent corners and a half-transparent rim.
    Files::write_atomic(panel_png, fixture::make_png(60, 40, [](int x, int y) {
                          if ((x < 4 || x > 55) && (y < 4 || y > 35)) return 0u;
                          if (x < 2 || x > 57 || y < 2 || y > 37) return 0x3D2C1E80u;
                          return 0xFFF8ECFFu;
                        }));
    Files::write_atomic(mask_png, fixture::make_png(40, 40, [](int x, int y) {
                          return (x - 20) * (x - 20) + (y - 20) * (y - 20) < 18 * 18 ? 0xFFFFFFFFu
                                                                                     : 0x000000FFu;
                        }));
    Files::write_atomic(other_png, fixture::solid_png(60, 40, 0x118AB2FFu));

    scene = display::newGroup();
    backdrop = display::newRect(scene, 320, 568, 640, 1136);
    backdrop->setFillColor(0.93, 0.88, 0.8);
    auto sheet = engine::ImageSheet::create(sheet_png, {{"width", 20}, {"height", 20}, {"numFrames", 4}});
    tile = display::newImage(scene, sheet, 1, 100, 200);
    tile->scale(3, 3);
    engine::SpriteSequence seq;
    seq.count = 4;
    seq.time = 400;
    sprite = display::newSprite(scene, sheet, {seq});
    sprite->set_x(300);
    sprite->set_y(200);
    sprite->scale(4, 4);
    sprite->play();
    engine::TextOptions to;
    to.text = "STONE";
    to.font = engine::font::kSystemFontBold;
    to.fontSize = 40;
    word = display::newText(scene, to, 320, 400);
    word->setFillColor(0.24, 0.17, 0.12);
    window = display::newContainer(scene, 200, 100);
    window->set_x(320);
    window->set_y(950);
    in_window = display::newRect(window, 0, 0, 400, 400);
    in_window->setFillColor(0.16, 0.62, 0.56);
    // A scaled picture in the clipped window, and text under an uneven scale: a small mark
    // moving over them has them drawn again cut by its box.
    display::newImage(window, panel_png, 0, 0)->scale(2.7, 2.3);
    to.text = "wide";
    stretched = display::newText(scene, to, 320, 1060);
    stretched->set_xScale(1.37);
    stretched->setFillColor(0.07, 0.23, 0.3);
    mark = display::newRect(scene, 300, 940, 14, 14);
    mark->setFillColor(0.9, 0.1, 0.1);
    snap = display::newSnapshot(scene, 100, 100);
    snap->set_x(150);
    snap->set_y(800);
    in_snap = display::newRect(snap->group(), 0, 0, 100, 100);
    in_snap->setFillColor(0.94, 0.28, 0.44);
    masked = display::newGroup(scene);
    masked->set_x(480);
    masked->set_y(800);
    display::newRect(masked, 0, 0, 80, 80)->setFillColor(0.07, 0.54, 0.7);
    masked->setMask(mask_png, 0, 0);

    popup = display::newGroup();
    dim = display::newRect(popup, 320, 568, 640, 1136);
    dim->setFillColor(0, 0, 0, 0.5);
    panel = display::newImage(popup, panel_png, 320, 568);
    panel->scale(7.5, 7.5);
    to.text = "Paused";
    label = display::newText(popup, to, 320, 500);
    label->setFillColor(0.24, 0.17, 0.12);
  }
};

// The largest channel difference between two frames of one size (-1 for frames that differ
// in size or are missing).
int worst_difference(const std::shared_ptr<engine::image::Bitmap>& a,
                     const std::shared_ptr<engine::image::Bitmap>& b) {
  if (!a || !b || a->width != b->width || a->height != b->height) return -1;
  int worst = 0;
  for (size_t i = 0; i < a->rgba.size(); ++i) worst = std::max(worst, std::abs(a->rgba[i] - b->rgba[i]));
  return worst;
}

struct Change {
  const char* what;
  std::function<void(Popped&)> apply;
};

const std::vector<Change>& changes() {
  static const std::vector<Change> list = {
      {"a tile under the popup moves", [](Popped& p) { p.tile->translate(3, 0); }},
      {"a mark moves over the window's scaled picture", [](Popped& p) { p.mark->translate(23, 9); }},
      {"the mark moves over the stretched text", [](Popped& p) { p.mark->translate(-10, 112); }},
      {"a tile moves by a fraction of a pixel", [](Popped& p) { p.tile->translate(1.5, 0); }},
      {"the backdrop changes colour", [](Popped& p) { p.backdrop->setFillColor(0.8, 0.9, 0.95); }},
      {"the playing sprite's clock runs on", [](Popped& p) { p.h->advance_ms(150); }},
      {"the sprite stops on another frame", [](Popped& p) { p.sprite->setFrame(p.sprite->frame() % 4 + 1); }},
      {"the word changes", [](Popped& p) { p.word->setText("MOSS"); }},
      {"the word is hidden", [](Popped& p) { p.word->set_isVisible(false); }},
      {"the word shows again", [](Popped& p) { p.word->set_isVisible(true); }},
      {"the word fades a little", [](Popped& p) { p.word->set_alpha(0.6); }},
      {"a tile is added",
       [](Popped& p) { display::newRect(p.scene, 500, 300, 40, 40)->setFillColor(1, 0, 0); }},
      {"a tile goes", [](Popped& p) { p.tile->removeSelf(); }},
      {"the clipped window narrows", [](Popped& p) { p.window->set_width(120); }},
      {"what is inside the window moves", [](Popped& p) { p.in_window->translate(-150, -150); }},
      {"the snapshot is drawn anew",
       [](Popped& p) {
         p.in_snap->setFillColor(0.2, 0.2, 0.9);
         p.snap->invalidate();
       }},
      {"the masked group moves its mask", [](Popped& p) { p.masked->setMask(p.mask_png, 10, 0); }},
      {"what the mask shows changes",
       [](Popped& p) { display::newRect(p.masked, 0, 0, 20, 20)->setFillColor(1, 1, 1); }},
      {"the backdrop adds its colour", [](Popped& p) { p.backdrop->set_blendMode(engine::BlendMode::Add); }},
      {"the dimming deepens", [](Popped& p) { p.dim->setFillColor(0, 0, 0, 0.7); }},
      {"the panel grows", [](Popped& p) { p.panel->scale(1.02, 1.02); }},
      {"the panel shows another picture",
       [](Popped& p) {
         auto other = display::newImage(p.popup, p.other_png, 320, 568);
         other->scale(7.5, 7.5);
         p.panel->removeSelf();
         p.panel = other;
         p.label->toFront();
       }},
      {"the popup goes to the back of the stage", [](Popped& p) { p.popup->toBack(); }},
      {"the popup goes", [](Popped& p) { p.popup->removeSelf(); }},
  };
  return list;
}

// What the faster blits of steady pictures and fills may differ by, in any channel.
constexpr int kRounding = 2;

// Every change, made after a few frames that change nothing, shows in the next frame as a
// painter drawing from nothing draws it, and so does the frame after it.
void every_change_shows_at_once(int out_w, int out_h) {
  Popped p;
  engine::render::Offscreen kept(out_w, out_h);
  ASSERT_TRUE(kept.ok());
  auto fresh_frame = [&] {
    engine::render::Offscreen fresh(out_w, out_h, engine::render::Offscreen::Keep::Nothing);
    fresh.draw(p.h->rt());
    return fresh.pixels();
  };
  for (const Change& c : changes()) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 3; ++i) kept.draw(p.h->rt());
    auto before = kept.pixels();
    c.apply(p);
    kept.draw(p.h->rt());
    auto expected = fresh_frame();
    const int now = worst_difference(kept.pixels(), expected);
    EXPECT_GE(now, 0);
    EXPECT_LE(now, kRounding);
    EXPECT_GT(worst_difference(before, expected), kRounding) << "the change shows nothing";
    kept.draw(p.h->rt());
    const int next = worst_difference(kept.pixels(), expected);
    EXPECT_GE(next, 0);
    EXPECT_LE(next, kRounding) << "in the frame after it";
  }
}

TEST(KeptFrames, EveryChangeShowsInTheNextFrame) {
  every_change_shows_at_once(640, 1136);
}

// Frame after frame, a mark under the popup pulses while the popup, dimming and all, slides
// (what changes on top covers the screen, what changes under it a small box), and once a tile
// under it moves too: every frame shows them as a fresh painter draws them.
TEST(KeptFrames, AMarkPulsingUnderASlidingPopupShowsInEveryFrame) {
  Popped p;
  engine::render::Offscreen kept(640, 1136);
  ASSERT_TRUE(kept.ok());
  for (int i = 0; i < 3; ++i) kept.draw(p.h->rt());
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    p.mark->set_alpha(0.3 + 0.09 * i);
    p.popup->translate(3, 0);
    if (i == 5) p.tile->translate(2, 0);
    kept.draw(p.h->rt());
    engine::render::Offscreen fresh(640, 1136, engine::render::Offscreen::Keep::Nothing);
    fresh.draw(p.h->rt());
    const int d = worst_difference(kept.pixels(), fresh.pixels());
    EXPECT_GE(d, 0);
    EXPECT_LE(d, kRounding);
  }
}

// A panel slides by fractions of a pixel over the scene while a mark pulses and moves under
// it: a shade, an opaque plate at its size, a picture with a soft rim about an opaque inside
// (scaled, shown every other frame) and an opaque block clipped by a window. What they hide
// whole is not drawn, and every frame shows what a painter that keeps nothing draws.
TEST(KeptFrames, APanelSlidingOverTheSceneHidesOnlyWhatItCovers) {
  Popped p;
  p.popup->removeSelf();
  const std::string card_png = p.dir.path() + "/card.png", plate_png = p.dir.path() + "/plate.png";
  // Transparent corners, a half-transparent rim, and a striped opaque inside (a picture moved
  // by a pixel shows).
  Files::write_atomic(card_png, fixture::make_png(300, 240, [](int x, int y) {
                        if ((x < 6 || x > 293) && (y < 6 || y > 233)) return 0u;
                        if (x < 3 || x > 296 || y < 3 || y > 236) return 0x3D2C1E80u;
                        return (x / 7 + y / 5) % 2 ? 0xFFF8ECFFu : 0xD9B98CFFu;
                      }));
  Files::write_atomic(plate_png, fixture::make_png(420, 300, [](int x, int y) {
                        return (x / 5 + y / 7) % 2 ? 0x5B8E7DFFu : 0xF4E1C1FFu;
                      }));
  auto slider = display::newGroup();
  display::newRect(slider, 320, 568, 640, 1136)->setFillColor(0, 0, 0, 0.55);
  display::newImage(slider, plate_png, 330, 860);
  auto card = display::newImage(slider, card_png, 250, 560);
  card->scale(1.7, 1.3);
  auto window = display::newContainer(slider, 300, 200);
  window->set_x(320);
  window->set_y(250);
  display::newRect(window, 0, 0, 600, 600)->setFillColor(0.3, 0.5, 0.2);
  // The shade covers nearly the whole output, so no frame is a small change of the last.
  slider->set_x(60.4);
  engine::render::Offscreen kept(640, 1136);
  ASSERT_TRUE(kept.ok());
  for (int i = 0; i < 3; ++i) kept.draw(p.h->rt());
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    // Back and forth: where an edge stands now, the last frame showed another part of it.
    slider->translate(i % 2 ? 23.7 : -31.1, 0);
    card->set_isVisible(i % 4 < 2);
    p.mark->set_alpha(0.3 + 0.05 * i);
    p.mark->translate(i % 2 ? 41 : -23, i % 3 ? -47 : 31);
    kept.draw(p.h->rt());
    engine::render::Offscreen fresh(640, 1136, engine::render::Offscreen::Keep::Nothing);
    fresh.draw(p.h->rt());
    const int d = worst_difference(kept.pixels(), fresh.pixels());
    EXPECT_GE(d, 0);
    EXPECT_LE(d, kRounding);
  }
}

// An alert is drawn over a frame and closes; the next frames, changing a little, show no
// trace of it.
TEST(KeptFrames, AnAlertThatClosedLeavesNoTrace) {
  Popped p;
  engine::render::Offscreen kept(640, 1136);
  ASSERT_TRUE(kept.ok());
  for (int i = 0; i < 3; ++i) kept.draw(p.h->rt());
  auto& alerts = p.h->rt().service<engine::Alerts>();
  alerts.show_native("Saved", "Your progress is saved.", {"OK"}, nullptr);
  kept.draw(p.h->rt());
  ASSERT_TRUE(alerts.press(1));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    p.mark->translate(5, 0);
    kept.draw(p.h->rt());
    engine::render::Offscreen fresh(640, 1136, engine::render::Offscreen::Keep::Nothing);
    fresh.draw(p.h->rt());
    const int d = worst_difference(kept.pixels(), fresh.pixels());
    EXPECT_GE(d, 0);
    EXPECT_LE(d, kRounding);
  }
}

// With bars beside the picture (an output of another shape) the bars are drawn first and the
// picture is clipped to its rectangle: the kept picture holds both.
TEST(KeptFrames, EveryChangeShowsInTheNextFrameLetterboxed) {
  every_change_shows_at_once(800, 1136);
}

}  // namespace
