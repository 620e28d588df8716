// The busy overlay: a cover above everything that swallows input, with the activity indicator.
#include "tiltmoss/core/mod_busy.h"

#include <gtest/gtest.h>

#include "engine/activity_indicator.h"
#include "engine/display.h"
#include "engine/display_shapes.h"
#include "support/harness.h"
#include "support/touch_helpers.h"

namespace {

using tiltmoss::mod_busy::set_busy;

TEST(BusyOverlay, CoversEverythingAndSwallowsInputWhileBusy) {
  harness::Harness h;
  auto& stage = engine::display::getCurrentStage();
  stage.set_content_size(640, 960);
  auto& indicator = h.rt().service<engine::ActivityIndicator>();
  int touches = 0;
  auto below = engine::Rect::create(640, 960);
  // The rectangle is placed by its centre, so it fills the whole stage and would catch any tap
  // that gets past the cover.
  below->set_x(320);
  below->set_y(480);
  below->add_touch_listener([&](const engine::TouchEvent&) {
    ++touches;
    return true;
  });
  stage.root()->insert(below);
  const int children = stage.root()->numChildren();

  // Off without on: nothing changes.
  EXPECT_FALSE(set_busy(false));
  EXPECT_EQ(stage.root()->numChildren(), children);

  // The result tells whether the state changed. A second "on" returns false and adds no second
  // cover, so calls are not counted and a single "off" ends the busy state.
  EXPECT_TRUE(set_busy(true));
  EXPECT_FALSE(set_busy(true));
  EXPECT_TRUE(indicator.shown());
  ASSERT_EQ(stage.root()->numChildren(), children + 1);
  // Children are numbered from 0, so the old count is the index of the newest, topmost child.
  auto cover = stage.root()->child(children);
  EXPECT_NEAR(cover->alpha(), 0.6, 1e-9);
  engine::Bounds b = cover->contentBounds();
  EXPECT_LE(b.xMin, 0);
  EXPECT_LE(b.yMin, 0);
  EXPECT_GE(b.xMax, 640);
  EXPECT_GE(b.yMax, 960);
  // One tap near the corner and one in the middle, both on the cover.
  harness::tap_at(h.rt(), 10, 10);
  harness::tap_at(h.rt(), 320, 480);
  EXPECT_EQ(touches, 0);

  EXPECT_TRUE(set_busy(false));
  EXPECT_FALSE(set_busy(false));
  EXPECT_FALSE(indicator.shown());
  EXPECT_EQ(stage.root()->numChildren(), children);
  harness::tap_at(h.rt(), 320, 480);
  // Exactly one tap arrives, so the earlier two were dropped and not kept for later.
  EXPECT_EQ(touches, 2);  // began and ended
}

}  // namespace
