/*
 * Checks how a screen's pixel size is turned into the content area the stage uses. Most cases call
 * the function directly with fixed sizes, including turned and empty screens. The last one starts
 * a harness and compares its Stage with the function's result for the same profile, so it holds
 * whatever that profile's size is.
 */
#include "app/config.h"

#include <gtest/gtest.h>

#include "engine/stage.h"
#include "support/harness.h"

namespace {

TEST(Config, ContentAreaTableHoldsRowByRow) {
  struct Row {
    double pw, ph, w, h;
  };
  const Row rows[] = {
      {640, 960, 640, 960},    {320, 480, 640, 960},    {640, 1136, 640, 1136}, {750, 1334, 640, 1136},
      {1080, 1920, 640, 1136}, {1440, 2960, 640, 1136}, {768, 1024, 768, 1024}, {1536, 2048, 768, 1024},
      {1200, 1920, 710, 1136}, {480, 800, 640, 1067},   {600, 800, 720, 960},
  };
  for (const auto& r : rows) {
    auto a = game::config::content_area(r.pw, r.ph);
    EXPECT_EQ(a.width, r.w) << r.pw << " x " << r.ph;
    EXPECT_EQ(a.height, r.h) << r.pw << " x " << r.ph;
  }
  // Only the ratio clamp applies: the width keeps its fraction.
  auto a = game::config::content_area(800, 1000);
  // The ratio 1.25 is below 1.3333, so the width shrinks from 800 to 1000 / 1.3333 = 750.01875 and
  // is not rounded.
  EXPECT_DOUBLE_EQ(a.width, 1000 / 1.3333);
  EXPECT_NEAR(a.width, 750.01875, 1e-6);
  EXPECT_EQ(a.height, 1000);
}

TEST(Config, LandscapeAndEmptyScreens) {
  auto l = game::config::content_area(1920, 1080);  // read as the portrait it is drawn in
  EXPECT_EQ(l.width, 640);
  EXPECT_EQ(l.height, 1136);
  auto z = game::config::content_area(0, 0);
  EXPECT_EQ(z.width, 640);
  EXPECT_EQ(z.height, 960);
}

TEST(Config, TheHarnessStartsWithTheContentAreaOfItsProfile) {
  harness::Harness h;
  const auto& p = h.rt().profile();
  auto want = game::config::content_area(p.pixel_width, p.pixel_height);
  auto& stage = h.rt().service<engine::Stage>();
  EXPECT_EQ(stage.contentWidth(), want.width);
  EXPECT_EQ(stage.contentHeight(), want.height);
}

}  // namespace
