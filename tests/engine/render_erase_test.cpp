// The erase blend mode: a snapshot dimmed black with an opaque rectangle erased from it shows
// what lies beneath through the cut-out, and the dimming everywhere else. The picture is kept
// under the build folder's artefacts.
#include <gtest/gtest.h>

#include <array>
#include <iostream>

#include "engine/backend.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/stage.h"
#include "support/harness.h"
#include "support/screenshot_helpers.h"

namespace {

namespace display = engine::display;

TEST(EraseBlend, CutsAHoleOutOfASnapshot) {
  harness::Harness h;
  auto& stage = h.rt().service<engine::Stage>();
  stage.set_content_size(320, 480);
  auto floor = display::newRect(nullptr, 160, 240, 320, 480);
  floor->setFillColor(0xFF / 255.0, 0xD1 / 255.0, 0x66 / 255.0);  // selected-tile yellow

  auto mask = display::newSnapshot(nullptr, 320, 480);
  mask->set_x(160);
  mask->set_y(240);
  auto dim = display::newRect(mask->group(), 0, 0, 320, 480);
  dim->setFillColor(0, 0, 0, 0.7);
  // A square hole at (100 .. 180, 200 .. 280), and a turned one around (240, 100).
  auto hole = display::newRect(mask->group(), 140 - 160, 240 - 240, 80, 80);
  hole->set_blendMode(engine::BlendMode::Erase);
  auto turned = display::newRect(mask->group(), 240 - 160, 100 - 240, 40, 40);
  turned->set_rotation(45);
  turned->set_blendMode(engine::BlendMode::Erase);
  mask->invalidate();

  auto bmp = harness::keep_screenshot(h.rt(), "erase_blend.png");
  ASSERT_TRUE(bmp);

  auto at = [&](double cx, double cy) {
    engine::Point p = stage.content_to_output(cx, cy, bmp->width, bmp->height);
    const uint8_t* px = &bmp->rgba[(static_cast<size_t>(p.y) * bmp->width + static_cast<size_t>(p.x)) * 4];
    return std::array<int, 3>{px[0], px[1], px[2]};
  };
  struct Case {
    double x, y;
    bool open;
  };
  const Case cases[] = {
      {140, 240, true},
      {105, 205, true},
      {175, 275, true},
      {240, 100, true},  // in the holes
      {95, 240, false},
      {140, 290, false},
      {20, 20, false},
      {300, 460, false},
      {240 + 18, 100 + 18, false},  // inside the unturned square, outside the turned one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    auto px = at(c.x, c.y);
    if (c.open) {
      EXPECT_NEAR(px[0], 0xFF, 6);
      EXPECT_NEAR(px[1], 0xD1, 6);
      EXPECT_NEAR(px[2], 0x66, 6);
    } else {
      // Yellow under 70 % black.
      EXPECT_NEAR(px[0], 0xFF * 0.3, 10);
      EXPECT_NEAR(px[1], 0xD1 * 0.3, 10);
      EXPECT_NEAR(px[2], 0x66 * 0.3, 10);
    }
  }
}

}  // namespace
