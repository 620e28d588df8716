// The display tree drawn through the software renderer with no display: a scene of groups,
// transformed images, a sheet sprite, text, a clipped container and a snapshot, checked where
// it can be checked robustly and kept as a picture under the build folder.
#include "engine/render.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <iostream>
#include <set>

#include "engine/alert.h"
#include "engine/backend.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/png_fixture.h"
#include "engine/sdl/frame.h"
#include "engine/sdl/ttf_faces.h"
#include "engine/stage.h"
#include "support/harness.h"

namespace {

using engine::Files;
namespace display = engine::display;

using Rgb = std::array<int, 3>;

class RenderScene : public ::testing::Test {
 protected:
  void SetUp() override {
    h_ = std::make_unique<harness::Harness>();
    stage().set_content_size(640, 1136);
    red_png_ = dir_.path() + "/red.png";
    sheet_png_ = dir_.path() + "/sheet.png";
    ASSERT_TRUE(Files::write_atomic(red_png_, fixture::solid_png(100, 60, 0xEF476FFF)));
    // Two 20 x 20 frames: yellow, then teal.
    ASSERT_TRUE(Files::write_atomic(sheet_png_, fixture::make_png(40, 20, [](int x, int) {
                                      return x < 20 ? 0xFFD166FFu : 0x06D6A0FFu;
                                    })));
  }

  engine::Stage& stage() { return h_->rt().service<engine::Stage>(); }

  std::shared_ptr<engine::image::Bitmap> shoot(const std::string& name) {
    std::string dir = std::string(TILTMOSS_BUILD_DIR) + "/artefacts";
    Files::make_dirs(dir);
    std::string out = dir + "/" + name;
    EXPECT_TRUE(engine::save_screenshot(h_->rt(), out));
    std::cout << "screenshot: " << out << "\n";
    engine::image::forget(out);
    auto bmp = engine::image::load(out);
    EXPECT_TRUE(bmp);
    return std::const_pointer_cast<engine::image::Bitmap>(bmp);
  }

  // The colour a content point shows in a bitmap of the whole output.
  Rgb at(const engine::image::Bitmap& b, double cx, double cy) {
    engine::Point p = stage().content_to_output(cx, cy, b.width, b.height);
    int x = std::clamp(static_cast<int>(p.x), 0, b.width - 1),
        y = std::clamp(static_cast<int>(p.y), 0, b.height - 1);
    const uint8_t* px = &b.rgba[(static_cast<size_t>(y) * b.width + x) * 4];
    return {px[0], px[1], px[2]};
  }

  static bool near(Rgb a, uint32_t rgb, int tol = 8) {
    return std::abs(a[0] - int(rgb >> 16)) <= tol && std::abs(a[1] - int((rgb >> 8) & 0xFF)) <= tol &&
           std::abs(a[2] - int(rgb & 0xFF)) <= tol;
  }

  harness::TempDir dir_;
  std::unique_ptr<harness::Harness> h_;
  std::string red_png_, sheet_png_;
};

TEST_F(RenderScene, DrawsTheWholeTreeWhereItStands) {
  auto scene = display::newGroup();
  scene->set_x(20);  // a moved group moves all it holds

  auto blue = display::newRect(scene, 100, 100, 120, 80);
  blue->setFillColor(0x11 / 255.0, 0x8A / 255.0, 0xB2 / 255.0);

  auto rounded = display::newRoundedRect(scene, 400, 100, 160, 100, 24);
  rounded->setFillColor(1, 1, 1);
  rounded->setStrokeColor(0x07 / 255.0, 0x3B / 255.0, 0x4C / 255.0);
  rounded->set_strokeWidth(6);

  auto rotated = display::newImage(scene, red_png_, 200, 400);
  rotated->set_rotation(30);
  rotated->set_xScale(1.5);
  rotated->set_yScale(1.5);

  auto sheet =
      engine::ImageSheet::create(sheet_png_, {{"frames",
                                               {{{"x", 0}, {"y", 0}, {"width", 20}, {"height", 20}},
                                                {{"x", 20}, {"y", 0}, {"width", 20}, {"height", 20}}}},
                                              {"sheetContentWidth", 40},
                                              {"sheetContentHeight", 20}});
  ASSERT_TRUE(sheet);
  engine::SpriteSequence seq;
  seq.count = 2;
  auto sprite = display::newSprite(scene, sheet, {seq});
  sprite->setFrame(2);
  sprite->set_x(450);
  sprite->set_y(400);
  sprite->set_xScale(4);
  sprite->set_yScale(4);

  engine::TextOptions to;
  to.text = "Word Blocks";
  to.font = engine::font::kSystemFontBold;
  to.fontSize = 48;
  auto title = display::newText(scene, to, 300, 600);
  title->setFillColor(0x3D / 255.0, 0x2C / 255.0, 0x1E / 255.0);

  // A container of 200 x 100 at (300, 800) holding a green square far larger than its box.
  auto clip = display::newContainer(scene, 200, 100);
  clip->set_x(300);
  clip->set_y(800);
  auto green = display::newRect(clip, 0, 0, 400, 400);
  green->setFillColor(0x2A / 255.0, 0x9D / 255.0, 0x8F / 255.0);

  auto faded = display::newRect(scene, 100, 1000, 100, 100);
  faded->setFillColor(0, 0, 0);
  faded->set_alpha(0);  // drawn as nothing
  auto hidden = display::newRect(scene, 500, 1000, 100, 100);
  hidden->setFillColor(0, 0, 0);
  hidden->set_isVisible(false);

  auto bmp = shoot("render_scene.png");
  ASSERT_TRUE(bmp);
  const auto& b = *bmp;

  std::set<uint32_t> colours;
  for (size_t i = 0; i < b.rgba.size(); i += 4 * 97)
    colours.insert(uint32_t(b.rgba[i]) << 16 | uint32_t(b.rgba[i + 1]) << 8 | b.rgba[i + 2]);
  EXPECT_GT(colours.size(), 6u) << "blank screen";

  EXPECT_TRUE(near(at(b, 120, 100), 0x118AB2));  // the blue rectangle, moved with its group
  EXPECT_FALSE(near(at(b, 100 - 65, 100), 0x118AB2));
  EXPECT_TRUE(near(at(b, 420, 100), 0xFFFFFF));           // rounded face
  EXPECT_TRUE(near(at(b, 420, 100 - 49), 0x073B4C, 40));  // its stroke
  EXPECT_TRUE(near(at(b, 220, 400), 0xEF476F));           // the rotated image's centre
  // A point inside the unrotated box but outside the rotated, scaled one, and the reverse.
  EXPECT_FALSE(near(at(b, 220 + 74, 400 - 44), 0xEF476F));
  EXPECT_TRUE(near(at(b, 220 + 60, 400 + 30), 0xEF476F));
  EXPECT_TRUE(near(at(b, 470, 400), 0x06D6A0));  // the sprite shows its second frame
  EXPECT_TRUE(near(at(b, 320, 800), 0x2A9D8F));  // inside the clip box
  EXPECT_TRUE(near(at(b, 320 + 95, 800 + 45), 0x2A9D8F));
  EXPECT_FALSE(near(at(b, 320, 800 + 60), 0x2A9D8F));  // the square goes on beyond it: clipped
  EXPECT_FALSE(near(at(b, 320 + 110, 800), 0x2A9D8F));
  Rgb bg = at(b, 5, 5);
  EXPECT_EQ(at(b, 120, 1000), bg);
  EXPECT_EQ(at(b, 520, 1000), bg);

  // Dark text pixels lie within the text's measured box, none right of it.
  int dark_in = 0, dark_out = 0;
  double tw = title->width(), th = title->height();
  for (double y = 600 - th / 2; y < 600 + th / 2; y += 1)
    for (double x = 320 - tw / 2 - 40; x < 320 + tw / 2 + 40; x += 1) {
      bool dark = near(at(b, x, y), 0x3D2C1E, 30);
      (std::abs(x - 320) <= tw / 2 + 1 ? dark_in : dark_out) += dark;
    }
  EXPECT_GT(dark_in, 100);
  EXPECT_EQ(dark_out, 0);
}

TEST_F(RenderScene, SnapshotsAndCapturesHoldThePixels) {
  auto snap = display::newSnapshot(nullptr, 200, 200);
  snap->set_x(320);
  snap->set_y(300);
  auto inner = display::newRect(snap->group(), 0, 0, 100, 100);
  inner->setFillColor(0xEF / 255.0, 0x47 / 255.0, 0x6F / 255.0);
  snap->invalidate();

  auto bmp = shoot("render_snapshot.png");
  ASSERT_TRUE(bmp);
  EXPECT_TRUE(near(at(*bmp, 320, 300), 0xEF476F));
  EXPECT_FALSE(near(at(*bmp, 320 + 70, 300), 0xEF476F));

  auto card = display::newRect(nullptr, 100, 800, 80, 40);
  card->setFillColor(0x11 / 255.0, 0x8A / 255.0, 0xB2 / 255.0);
  auto shot = display::capture(card);
  ASSERT_TRUE(shot);
  EXPECT_NEAR(shot->width(), 80, 1e-9);
  EXPECT_NEAR(shot->x(), 100, 1e-9);
  ASSERT_TRUE(shot->bitmap());
  const auto& pix = *shot->bitmap();
  ASSERT_GT(pix.width, 0);
  const uint8_t* mid = &pix.rgba[(static_cast<size_t>(pix.height / 2) * pix.width + pix.width / 2) * 4];
  EXPECT_TRUE(near({mid[0], mid[1], mid[2]}, 0x118AB2));
  EXPECT_EQ(mid[3], 255);

  ASSERT_TRUE(display::save(card, "card.png", engine::Folder::Temporary));
  auto size = engine::image::read_size(h_->temporary() + "/card.png");
  ASSERT_TRUE(size);
  EXPECT_GT(size->width, 0);
  EXPECT_FALSE(display::save(card, "../card.png", engine::Folder::Temporary));
}

}  // namespace

namespace {

TEST_F(RenderScene, DenseAndTrimmedSheetFramesLandInTheirBoxes) {
  // A sheet drawn at twice its content size: frame 2 (teal) is the right half of the pixels.
  std::string dense = dir_.path() + "/dense.png";
  ASSERT_TRUE(Files::write_atomic(
      dense, fixture::make_png(80, 40, [](int x, int) { return x < 40 ? 0xFFD166FFu : 0x06D6A0FFu; })));
  auto sheet =
      engine::ImageSheet::create(dense, {{"frames",
                                          {{{"x", 0}, {"y", 0}, {"width", 20}, {"height", 20}},
                                           {{"x", 20}, {"y", 0}, {"width", 20}, {"height", 20}},
                                           // Trimmed: the yellow 10 x 10 stands at (10, 10) of a 20 x 20 box.
                                           {{"x", 5},
                                            {"y", 5},
                                            {"width", 10},
                                            {"height", 10},
                                            {"sourceX", 10},
                                            {"sourceY", 10},
                                            {"sourceWidth", 20},
                                            {"sourceHeight", 20}}}},
                                         {"sheetContentWidth", 40},
                                         {"sheetContentHeight", 20}});
  ASSERT_TRUE(sheet);
  auto teal = display::newImage(nullptr, sheet, 2, 100, 100);
  teal->scale(5, 5);  // 100 x 100 around (100, 100)
  auto trimmed = display::newImage(nullptr, sheet, 3, 400, 100);
  trimmed->scale(5, 5);  // box 100 x 100 around (400, 100); pixels in its lower right quarter
  EXPECT_EQ(trimmed->width(), 20);

  auto bmp = shoot("render_sheets.png");
  ASSERT_TRUE(bmp);
  EXPECT_TRUE(near(at(*bmp, 100, 100), 0x06D6A0));
  EXPECT_TRUE(near(at(*bmp, 140, 140), 0x06D6A0));
  EXPECT_TRUE(near(at(*bmp, 425, 125), 0xFFD166));
  Rgb bg = at(*bmp, 5, 5);
  EXPECT_EQ(at(*bmp, 375, 75), bg);  // the trimmed-away part of the box
}

TEST_F(RenderScene, SnapshotsRedrawOnlyWhenInvalidated) {
  auto snap = display::newSnapshot(nullptr, 100, 100);
  snap->set_x(200);
  snap->set_y(200);
  auto inner = display::newRect(snap->group(), 0, 0, 100, 100);
  inner->setFillColor(0xEF / 255.0, 0x47 / 255.0, 0x6F / 255.0);
  engine::render::Offscreen out(640, 1136);
  ASSERT_TRUE(out.ok());
  auto frame = [&] {
    out.draw(h_->rt());
    auto b = out.pixels();
    return b ? at(*b, 200, 200) : Rgb{};
  };
  EXPECT_TRUE(near(frame(), 0xEF476F));
  inner->setFillColor(0x11 / 255.0, 0x8A / 255.0, 0xB2 / 255.0);
  EXPECT_TRUE(near(frame(), 0xEF476F));  // the snapshot keeps what it drew
  snap->invalidate();
  EXPECT_TRUE(near(frame(), 0x118AB2));
  snap->set_alpha(0);
  Rgb bg = frame();
  EXPECT_FALSE(near(bg, 0x118AB2));
}

// An image held at a fade (a half-faded one and one nearly transparent, over a colour)
// draws the same pixels frame after frame as in the frame it was first drawn in.
TEST_F(RenderScene, AnImageHeldAtAFadeKeepsItsPixels) {
  // Red F0, green rising from top to bottom, blue 40; its own alpha rises from left to right.
  const std::string ramp = fixture::make_png(200, 100, [](int x, int y) {
    return uint32_t(0xF0) << 24 | uint32_t(y * 2) << 16 | 0x40u << 8 | uint32_t(x * 255 / 199);
  });
  const std::string half_png = dir_.path() + "/half.png", faint_png = dir_.path() + "/faint.png";
  ASSERT_TRUE(Files::write_atomic(half_png, ramp));
  ASSERT_TRUE(Files::write_atomic(faint_png, ramp));
  auto under = display::newRect(nullptr, 320, 300, 640, 600);
  under->setFillColor(0x11 / 255.0, 0x8A / 255.0, 0xB2 / 255.0);
  auto half = display::newImage(nullptr, half_png, 200, 200);
  half->set_alpha(0.5);
  auto faint = display::newImage(nullptr, faint_png, 440, 400);
  faint->set_alpha(0.01);
  engine::render::Offscreen out(640, 1136);
  ASSERT_TRUE(out.ok());
  out.draw(h_->rt());
  auto first = out.pixels();
  ASSERT_TRUE(first);
  for (int i = 0; i < 3; ++i) out.draw(h_->rt());
  auto later = out.pixels();
  ASSERT_TRUE(later);
  ASSERT_EQ(first->rgba.size(), later->rgba.size());
  int worst = 0;
  for (size_t i = 0; i < first->rgba.size(); ++i)
    worst = std::max(worst, std::abs(first->rgba[i] - later->rgba[i]));
  EXPECT_LE(worst, 2);
  // Near its opaque right edge, on its middle row (F0 64 40), half way to the blue beneath.
  EXPECT_TRUE(near(at(*later, 200 + 98, 200), 0x807779, 6));
  EXPECT_TRUE(near(at(*later, 440 + 98, 400), 0x118AB2, 4));  // nearly nothing of the faint one
}

// Translucent layers over the whole output are blended pixel by pixel as the colour's alpha
// says, within their clip; a picture with a soft rim about an opaque inside shows its inside
// as it is and blends its rim over what lies beneath.
TEST_F(RenderScene, TranslucentLayersAndPicturesWithAnOpaqueInsideBlendAsTheySay) {
  const std::string card_png = dir_.path() + "/card.png";
  // Transparent corners, a rim at half opacity, an opaque inside in stripes; rows of a width
  // the blending loops do not take four pixels at a time.
  ASSERT_TRUE(Files::write_atomic(card_png, fixture::make_png(203, 160, [](int x, int y) {
                                    if ((x < 6 || x > 196) && (y < 6 || y > 153)) return 0u;
                                    if (x < 3 || x > 199 || y < 3 || y > 156) return 0x3D2C1E80u;
                                    return x / 9 % 2 ? 0xFFF8ECFFu : 0xD9B98CFFu;
                                  })));
  auto under = display::newRect(nullptr, 320, 568, 640, 1136);
  under->setFillColor(0x11 / 255.0, 0x8A / 255.0, 0xB2 / 255.0);
  auto warm = display::newRect(nullptr, 320, 568, 640, 1136);
  warm->setFillColor(0.9, 0.3, 0.1, 0.4);
  auto left = display::newContainer(nullptr, 320, 1136);
  left->set_x(160);
  left->set_y(568);
  display::newRect(left, 160, 0, 640, 1136)->setFillColor(0, 0, 0, 0.5);
  auto card = display::newImage(nullptr, card_png, 401.8, 700);
  // The same card at 60 % in a window that shows the band from 920 to 990 down.
  auto band = display::newContainer(nullptr, 640, 70);
  band->set_x(320);
  band->set_y(955);
  auto faded = display::newImage(band, card_png, 401.5 - 320, 960 - 955);
  faded->set_alpha(0.6);
  engine::render::Offscreen out(640, 1136, engine::render::Offscreen::Keep::Nothing);
  ASSERT_TRUE(out.ok());
  out.draw(h_->rt());
  auto px = out.pixels();
  ASSERT_TRUE(px);
  auto mix = [](Rgb d, Rgb s, int a) {
    Rgb r;
    for (int k = 0; k < 3; ++k) r[k] = (d[k] * (255 - a) + s[k] * a + 127) / 255;
    return r;
  };
  auto hex = [](Rgb c) { return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]); };
  const Rgb warmed = mix({0x11, 0x8A, 0xB2}, {230, 77, 26}, 102);
  const Rgb shaded = mix(warmed, {0, 0, 0}, 128);
  EXPECT_TRUE(near(at(*px, 500, 100), hex(warmed), 1));
  EXPECT_TRUE(near(at(*px, 100, 100), hex(shaded), 1));
  EXPECT_TRUE(near(at(*px, 319, 1000), hex(shaded), 1));
  EXPECT_TRUE(near(at(*px, 321, 1000), hex(warmed), 1));
  // The card stands at whole pixels from 300 across and 620 down: each of its pixels (and
  // the ring around it) is its own colour blended by its own alpha over what lies beneath,
  // exactly where it is opaque.
  const auto card_px = engine::image::load(card_png);
  ASSERT_TRUE(card_px);
  int wrong = 0;
  for (int y = -1; y <= 160; ++y)
    for (int x = -1; x <= 203; ++x) {
      const Rgb beneath = 300 + x < 320 ? shaded : warmed;
      Rgb want = beneath;
      int a = 0;
      if (x >= 0 && y >= 0 && x < 203 && y < 160) {
        const uint8_t* q = &card_px->rgba[(static_cast<size_t>(y) * 203 + x) * 4];
        a = q[3];
        want = mix(beneath, {q[0], q[1], q[2]}, a);
      }
      if (!near(at(*px, 300 + x + 0.5, 620 + y + 0.5), hex(want), a == 255 ? 0 : 2) && ++wrong <= 5)
        ADD_FAILURE() << "card pixel " << x << ", " << y;
    }
  EXPECT_EQ(wrong, 0);
  // The faded card stands from 300 across and 880 down; only the band shows it.
  wrong = 0;
  for (int y = -1; y <= 160; ++y)
    for (int x = -1; x <= 203; ++x) {
      const Rgb beneath = 300 + x < 320 ? shaded : warmed;
      Rgb want = beneath;
      const bool shown = 880 + y >= 920 && 880 + y < 990;
      if (shown && x >= 0 && y >= 0 && x < 203 && y < 160) {
        const uint8_t* q = &card_px->rgba[(static_cast<size_t>(y) * 203 + x) * 4];
        want = mix(beneath, {q[0], q[1], q[2]}, q[3] * 153 / 255);
      }
      if (!near(at(*px, 300 + x + 0.5, 880 + y + 0.5), hex(want), 2) && ++wrong <= 5)
        ADD_FAILURE() << "faded card pixel " << x << ", " << y;
    }
  EXPECT_EQ(wrong, 0);
}

}  // namespace

namespace {

// The window draws through the same painter: under SDL's dummy video driver it opens, shows
// a frame with a scene and an alert, and takes no input.
TEST_F(RenderScene, TheWindowShowsFramesUnderTheDummyDriver) {
  auto backend = engine::make_sdl_backend({});
  if (!backend) GTEST_SKIP() << "no video driver";
  display::newRect(nullptr, 320, 568, 200, 200)->setFillColor(0.2, 0.6, 0.5);
  engine::native::showAlert("Title", "Message", {"OK"});
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(backend->pump(h_->rt()));
    h_->frames(1);
    backend->present(h_->rt());
  }
  EXPECT_TRUE(backend->real_time());
}

}  // namespace

namespace {

// A window of another aspect than the device's shows the whole picture undistorted, centred,
// with bars beside it; an output of the device's aspect has none.
TEST_F(RenderScene, AnOutputOfAnotherAspectShowsThePictureLetterboxed) {
  // The harness's android profile is 9:16.
  const auto& p = h_->rt().profile();
  display::newRect(nullptr, 320, 568, 640, 1136)->setFillColor(0x11 / 255.0, 0x8A / 255.0, 0xB2 / 255.0);
  struct Case {
    int w, h;
    int bar_x, bar_y;  // a point in a bar, or -1: no bars
  };
  const int wide_w = 900, tall_h = 900;
  const Case cases[] = {
      {p.pixel_width / 2, p.pixel_height / 2, -1, -1},
      {wide_w, 640, 5, 320},  // wider than 9:16: bars left and right
      {360, tall_h, 180, 5},  // taller: bars above and below
      {360, tall_h, 180, tall_h - 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    engine::render::Offscreen out(c.w, c.h);
    ASSERT_TRUE(out.ok());
    out.draw(h_->rt());
    auto px = out.pixels();
    ASSERT_TRUE(px);
    auto rgb = [&](int x, int y) {
      const uint8_t* q = &px->rgba[(static_cast<size_t>(y) * px->width + x) * 4];
      return Rgb{q[0], q[1], q[2]};
    };
    EXPECT_TRUE(near(rgb(c.w / 2, c.h / 2), 0x118AB2));
    if (c.bar_x < 0) {
      for (auto [x, y] : {std::pair{0, 0}, {c.w - 1, 0}, {0, c.h - 1}, {c.w - 1, c.h - 1}})
        EXPECT_TRUE(near(rgb(x, y), 0x118AB2)) << x << "," << y;
    } else {
      EXPECT_TRUE(near(rgb(c.bar_x, c.bar_y), 0x1E1B18)) << c.bar_x << "," << c.bar_y;
    }
    SDL_Rect r = engine::sdl::picture_rect(h_->rt(), c.w, c.h);
    EXPECT_NEAR(static_cast<double>(r.w) / r.h, static_cast<double>(p.pixel_width) / p.pixel_height, 0.01);
    EXPECT_TRUE(r.w == c.w || r.h == c.h);
  }
}

TEST(WindowSize, TakesTheDeviceAspectWithinTheDesktop) {
  struct Case {
    double aspect;
    int height, desk_w, desk_h;
    int w, h;
  };
  const Case cases[] = {
      {9.0 / 16, 640, 1920, 1080, 360, 640},  // a phone on a full-HD desktop
      {3.0 / 4, 640, 1920, 1080, 480, 640},   // a tablet: 3:4, not stretched to 9:16
      {9.0 / 16, 640, 1280, 600, 304, 540},   // a short desktop: nine tenths of its height
      {3.0 / 4, 640, 300, 1080, 270, 360},    // a narrow one: nine tenths of its width
  };
  for (const auto& c : cases) {
    auto [w, h] = engine::window_size(c.aspect, c.height, c.desk_w, c.desk_h);
    EXPECT_EQ(w, c.w) << c.aspect << " on " << c.desk_w << "x" << c.desk_h;
    EXPECT_EQ(h, c.h) << c.aspect << " on " << c.desk_w << "x" << c.desk_h;
  }
}

}  // namespace

namespace {

std::shared_ptr<engine::image::Bitmap> draw_at(engine::Runtime& rt, int w, int h) {
  engine::render::Offscreen out(w, h);
  if (!out.ok()) return nullptr;
  out.draw(rt);
  return out.pixels();
}

Rgb pixel(const engine::image::Bitmap& b, int x, int y) {
  const uint8_t* q = &b.rgba[(static_cast<size_t>(y) * b.width + x) * 4];
  return {q[0], q[1], q[2]};
}

// Circles, rounded corners, turned rectangles and lines get a one-pixel alpha fringe: along
// their edges pixels lie between the shape's colour and what is behind, inside and outside
// they are exact.
TEST_F(RenderScene, CurvedAndTurnedEdgesAreAntiAliased) {
  // 640 x 1136 content on 1080 x 1920 pixels: 1.6875 pixels a unit.
  auto bg = display::newRect(nullptr, 320, 568, 640, 1136);
  bg->setFillColor(1, 1, 1);
  struct Case {
    const char* what;
    std::function<engine::DisplayObjectPtr()> make;
    double cx, cy;  // a content point inside the shape
    double ex, ey;  // direction from it across one edge, in content units per step
  };
  const Case cases[] = {
      {"circle", [] { return display::newCircle(nullptr, 200, 200, 60); }, 200, 200, 1, 0.37},
      {"rounded corner", [] { return display::newRoundedRect(nullptr, 400, 300, 160, 100, 30); }, 400, 300,
       0.8, 0.5},
      {"turned rectangle",
       [] {
         auto r = display::newRect(nullptr, 200, 600, 120, 120);
         r->set_rotation(30);
         return r;
       },
       200, 600, 1, 0},
      {"line",
       [] {
         auto l = display::newLine(nullptr, 350, 500, 600, 560);
         l->set_strokeWidth(4);
         return l;
       },
       475, 530, -0.24, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto obj = c.make();
    if (auto shape = std::dynamic_pointer_cast<engine::Shape>(obj)) {
      shape->setFillColor(0, 0, 0);
      shape->setStrokeColor(0, 0, 0);
    }
    auto b = draw_at(h_->rt(), 1080, 1920);
    ASSERT_TRUE(b);
    const double k = 1080.0 / 640;
    int inside = 0, outside = 0, between = 0;
    Rgb last{-1, -1, -1};
    // Walk from inside the shape outward in half-pixel steps, 300 pixels in all.
    double len = std::hypot(c.ex, c.ey);
    for (int step = 0; step < 600; ++step) {
      int x = static_cast<int>(c.cx * k + c.ex / len * step * 0.5);
      int y = static_cast<int>(c.cy * k + c.ey / len * step * 0.5);
      Rgb p = pixel(*b, x, y);
      if (p == last) continue;
      last = p;
      if (p == Rgb{0, 0, 0})
        ++inside;
      else if (p == Rgb{255, 255, 255})
        ++outside;
      else
        ++between;
    }
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0);
    EXPECT_GT(between, 0) << "a hard edge";
    obj->removeSelf();
  }
}

// Axis-aligned rectangles are snapped to whole pixels: two that meet at a fractional output
// position leave no seam between them, and one that ends at the output's edge covers its last
// column and row.
TEST_F(RenderScene, RectanglesMeetWithoutSeamsAndReachTheOutputEdges) {
  auto bg = display::newRect(nullptr, 320, 568, 640, 1136);
  bg->setFillColor(1, 1, 1);
  auto add = [](double x, double y, double w, double h) {
    auto r = display::newRect(nullptr, 0, 0, w, h);
    r->set_anchorX(0);
    r->set_anchorY(0);
    r->set_x(x);
    r->set_y(y);
    r->setFillColor(0, 0, 0);
  };
  // Meeting at x = 592.7 units (1000.2 pixels) and reaching the right and bottom edges.
  add(0, 800, 592.7, 100);
  add(592.7, 800, 640 - 592.7, 100);
  add(100, 1000, 200, 1136 - 1000);
  auto b = draw_at(h_->rt(), 1080, 1920);
  ASSERT_TRUE(b);
  const int row = static_cast<int>(850 * 1080.0 / 640);
  for (int x = 0; x < 1080; ++x) ASSERT_EQ(pixel(*b, x, row), (Rgb{0, 0, 0})) << "x " << x;
  EXPECT_EQ(pixel(*b, 300, 1919), (Rgb{0, 0, 0}));
}

// Text drawn smaller than the content size (a window narrower than the device) keeps every row
// and column of its glyphs: the drawn line is the face's own rendering at that pixel size, not
// a stretch of it by a ratio near 1 that drops rows (an "E" losing its foot) at some positions.
TEST_F(RenderScene, TextAtAFractionalScaleKeepsEveryRowOfItsGlyphs) {
  display::newRect(nullptr, 320, 568, 640, 1136)->setFillColor(0, 0, 0);
  // 640 content wide on 360 pixels: 24 units are 13.5 pixels, drawn from a 14-pixel line.
  const int out_w = 360, out_h = 640;
  const double size = 24, k = static_cast<double>(out_w) / 640;
  const std::string word = "Meadow FREE";
  engine::TextOptions to;
  to.text = word;
  to.font = engine::font::kSystemFontBold;
  to.fontSize = size;
  auto t = display::newText(nullptr, to, 320, 300);
  t->setFillColor(1, 1, 1);

  // The ink of a picture: the rows and columns of its bright pixels, from its bounding box.
  using Ink = std::vector<std::string>;
  auto ink_of = [](int w, int h, const std::function<int(int, int)>& level) {
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (level(x, y) > 128) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
          y0 = std::min(y0, y);
          y1 = std::max(y1, y);
        }
    Ink rows;
    for (int y = y0; y <= y1; ++y) {
      std::string r;
      for (int x = x0; x <= x1; ++x) r += level(x, y) > 128 ? '#' : '.';
      rows.push_back(r);
    }
    return rows;
  };
  TTF_Font* f =
      engine::sdl::ttf_face(engine::font::face_path(to.font), static_cast<int>(std::lround(size * k)));
  ASSERT_TRUE(f);
  SDL_Surface* line = TTF_RenderUTF8_Blended(f, word.c_str(), SDL_Color{255, 255, 255, 255});
  ASSERT_TRUE(line);
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(line);
  ASSERT_TRUE(argb);
  const Ink want = ink_of(argb->w, argb->h, [&](int x, int y) {
    return static_cast<int>(static_cast<const Uint32*>(argb->pixels)[y * (argb->pitch / 4) + x] >> 24);
  });
  SDL_FreeSurface(argb);
  ASSERT_FALSE(want.empty());

  for (double dy : {0.0, 0.3, 0.55, 0.8, 1.2, 1.45}) {
    SCOPED_TRACE("y + " + std::to_string(dy));
    t->set_y(300 + dy);
    engine::render::Offscreen out(out_w, out_h);
    ASSERT_TRUE(out.ok());
    out.draw(h_->rt());
    auto px = out.pixels();
    ASSERT_TRUE(px);
    const Ink got = ink_of(px->width, px->height, [&](int x, int y) {
      return static_cast<int>(px->rgba[(static_cast<size_t>(y) * px->width + x) * 4]);
    });
    ASSERT_EQ(got.size(), want.size()) << "rows of ink";
    for (size_t r = 0; r < want.size(); ++r) EXPECT_EQ(got[r], want[r]) << "row " << r;
  }
}

}  // namespace
