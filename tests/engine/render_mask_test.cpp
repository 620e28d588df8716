// Masked groups: what a group draws shows where its mask is white, is hidden where it is black
// and everywhere outside the mask's box, keeps its colours at partial opacity, and is touched
// only inside the box. The picture is kept under the build folder's artefacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/display.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/png_fixture.h"
#include "engine/stage.h"
#include "engine/touch.h"
#include "support/harness.h"
#include "support/screenshot_helpers.h"

namespace {

namespace display = engine::display;

constexpr uint32_t kYellow = 0xFFD166, kBlue = 0x118AB2, kRed = 0xEF476F;

void fill(const engine::RectPtr& r, uint32_t rgb, double alpha = 1) {
  r->setFillColor((rgb >> 16) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

// 100 x 100: white in the left 70 columns, black in the rest, all opaque.
std::shared_ptr<engine::image::Bitmap> half_white_mask() {
  auto m = engine::image::make_bitmap(100, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      uint8_t* p = &m->rgba[(static_cast<size_t>(y) * 100 + x) * 4];
      p[0] = p[1] = p[2] = x < 70 ? 255 : 0;
      p[3] = 255;
    }
  return m;
}

class MaskedGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    h_ = std::make_unique<harness::Harness>();
    stage().set_content_size(320, 480);
    fill(display::newRect(nullptr, 160, 240, 320, 480), kYellow);
    group_ = display::newGroup();
    group_->set_x(160);
    group_->set_y(240);
    // Opaque blue over local x -40 .. 0, half-transparent red over 0 .. 60, both tall.
    fill(display::newRect(group_, -20, 0, 40, 200), kBlue);
    fill(display::newRect(group_, 30, 0, 60, 200), kRed, 0.5);
    // The mask's box: local x -40 .. 60, y -50 .. 50; white up to local x 30.
    group_->setMask(half_white_mask(), 10, 0);
  }

  engine::Stage& stage() { return h_->rt().service<engine::Stage>(); }

  std::unique_ptr<harness::Harness> h_;
  engine::GroupPtr group_;
};

bool near(const harness::Rgb& px, uint32_t rgb, int tol) {
  return std::abs(px[0] - static_cast<int>(rgb >> 16)) <= tol &&
         std::abs(px[1] - static_cast<int>((rgb >> 8) & 0xFF)) <= tol &&
         std::abs(px[2] - static_cast<int>(rgb & 0xFF)) <= tol;
}

uint32_t half_over(uint32_t top, uint32_t under) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) out |= ((((top >> shift) & 0xFF) + ((under >> shift) & 0xFF)) / 2) << shift;
  return out;
}

TEST_F(MaskedGroup, ShowsItsChildrenOnlyWhereTheMaskIsWhite) {
  auto check = [&](const std::string& name) {
    auto bmp = harness::keep_screenshot(h_->rt(), name);
    ASSERT_TRUE(bmp);
    struct Case {
      const char* where;
      double x, y;  // content point
      uint32_t expect;
    };
    const Case cases[] = {
        {"white, over blue", 140, 240, kBlue},
        {"white, over half red: red's own colour at half", 175, 240, half_over(kRed, kYellow)},
        {"black", 205, 240, kYellow},
        {"above the box, blue there", 140, 170, kYellow},
        {"below the box, red there", 175, 310, kYellow},
        {"left of the box", 110, 240, kYellow},
        {"just inside the box's corner", 123, 193, kBlue},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.where);
      auto px = harness::pixel_at(*bmp, c.x, c.y, 320, 480);
      EXPECT_TRUE(near(px, c.expect, 10)) << px[0] << "," << px[1] << "," << px[2];
    }
  };
  check("masked_group.png");

  // Moved, the mask goes with the group; taken off, everything shows.
  group_->set_x(150);
  {
    auto bmp = harness::keep_screenshot(h_->rt(), "masked_group_moved.png");
    ASSERT_TRUE(bmp);
    EXPECT_TRUE(near(harness::pixel_at(*bmp, 113, 240, 320, 480), kBlue, 10));
    EXPECT_TRUE(near(harness::pixel_at(*bmp, 195, 240, 320, 480), kYellow, 10));
  }
  group_->clearMask();
  auto bmp = harness::keep_screenshot(h_->rt(), "masked_group_cleared.png");
  ASSERT_TRUE(bmp);
  EXPECT_TRUE(near(harness::pixel_at(*bmp, 130, 170, 320, 480), kBlue, 10));
  EXPECT_TRUE(near(harness::pixel_at(*bmp, 195, 240, 320, 480), half_over(kRed, kYellow), 10));
}

TEST_F(MaskedGroup, InsideAScaledAndClippedParentTheMaskScalesAndTheClipHolds) {
  // Twice the size about the stage's centre, and a clip cutting the group at content y 250.
  auto clip = display::newContainer(nullptr, 320, 250);
  clip->set_x(160);
  clip->set_y(125);
  auto holder = display::newGroup(clip);
  holder->set_x(0);
  holder->set_y(115);
  holder->set_xScale(2);
  holder->set_yScale(2);
  group_->set_x(0);
  group_->set_y(0);
  holder->insert(group_);
  auto bmp = harness::keep_screenshot(h_->rt(), "masked_group_scaled.png");
  ASSERT_TRUE(bmp);
  // Local x -20 (blue, white) at content 120; local 45 (black) at 250; local y -60 (above
  // the box) at content 120; the clip ends at 250.
  EXPECT_TRUE(near(harness::pixel_at(*bmp, 120, 200, 320, 480), kBlue, 10));
  EXPECT_TRUE(near(harness::pixel_at(*bmp, 250, 200, 320, 480), kYellow, 10));
  EXPECT_TRUE(near(harness::pixel_at(*bmp, 120, 120, 320, 480), kYellow, 10));
  EXPECT_TRUE(near(harness::pixel_at(*bmp, 120, 260, 320, 480), kYellow, 10));
}

TEST_F(MaskedGroup, TouchesOutsideTheMaskBoxDoNotReachTheChildren) {
  auto& touch = h_->rt().service<engine::Touch>();
  struct Case {
    const char* where;
    double x, y;
    bool hits;
  };
  const Case cases[] = {
      {"inside, white", 140, 240, true},
      {"inside, black: the box decides", 205, 240, true},
      {"above the box, on the blue", 140, 170, false},
      {"below the box, on the red", 175, 310, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    auto hits = touch.hit_list(c.x, c.y);
    bool reached = std::find(hits.begin(), hits.end(), group_) != hits.end();
    EXPECT_EQ(reached, c.hits);
  }
  group_->clearMask();
  auto hits = touch.hit_list(140, 170);
  EXPECT_NE(std::find(hits.begin(), hits.end(), group_), hits.end());
}

TEST(GroupMask, ComesFromAFileOrNotAtAll) {
  harness::Harness h;
  harness::TempDir dir;
  const std::string png = dir.path() + "/mask.png";
  ASSERT_TRUE(engine::Files::write_atomic(png, fixture::solid_png(40, 30, 0xFFFFFFFF)));
  auto g = engine::Group::create();
  EXPECT_FALSE(g->setMask(dir.path() + "/missing.png", 0, 0));
  EXPECT_EQ(g->mask(), nullptr);
  ASSERT_TRUE(g->setMask(png, 5, 10));
  ASSERT_NE(g->mask(), nullptr);
  engine::Bounds box = g->mask()->box();
  EXPECT_DOUBLE_EQ(box.xMin, -15);
  EXPECT_DOUBLE_EQ(box.xMax, 25);
  EXPECT_DOUBLE_EQ(box.yMin, -5);
  EXPECT_DOUBLE_EQ(box.yMax, 25);
  // A failed read leaves the mask there was; a null picture takes it off.
  EXPECT_FALSE(g->setMask(dir.path() + "/missing.png", 0, 0));
  EXPECT_NE(g->mask(), nullptr);
  g->setMask(std::shared_ptr<const engine::image::Bitmap>(), 0, 0);
  EXPECT_EQ(g->mask(), nullptr);
}

}  // namespace
