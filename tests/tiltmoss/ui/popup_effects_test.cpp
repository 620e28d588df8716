/*
 * Looks up popup effects by name for a given content size and checks the values that come back. An
 * unknown name gives an empty result, so each result is tested as a whole before its fields are
 * read. show_from holds the values a popup starts from when it enters, hide_to those it ends at
 * when it leaves, and a field left unset keeps that property at rest.
 */
#include "tiltmoss/ui/popup_effects.h"

#include <gtest/gtest.h>

namespace {

using tiltmoss::popup_effects::find;

TEST(PopupEffects, EntersAndLeavesAsNamed) {
  // 640 x 960 content: W = 642, H = 962.
  auto slide_left = find("slideLeft", 640, 960);
  ASSERT_TRUE(slide_left);
  EXPECT_EQ(slide_left->show_from.x, 642);  // enters from the right edge
  EXPECT_EQ(slide_left->hide_to.x, -642);   // leaves across the left edge
  EXPECT_FALSE(slide_left->show_from.y);

  auto from_top = find("fromTop", 640, 960);
  ASSERT_TRUE(from_top);
  // Negative y is upwards, so the popup starts one H above its resting place.
  EXPECT_EQ(from_top->show_from.y, -962);
  EXPECT_EQ(from_top->hide_to.y, -962);  // goes back the way it came

  auto zfr = find("zoomOutInFadeRotate", 640, 960);
  ASSERT_TRUE(zfr);
  EXPECT_FALSE(zfr->show_from.yScale);  // the vertical scale stays at rest on show
  EXPECT_EQ(zfr->show_from.xScale, 0.001);
  EXPECT_EQ(zfr->hide_to.yScale, 0.001);  // both shrink on hide
  EXPECT_EQ(zfr->hide_to.rotation, -360);
}

TEST(PopupEffects, AllTwentyNamesAreKnownAndNothingElse) {
  const char* names[] = {"fade",
                         "zoomOutIn",
                         "zoomOutInFade",
                         "zoomInOut",
                         "zoomInOutFade",
                         "flip",
                         "flipFadeOutIn",
                         "zoomOutInRotate",
                         "zoomOutInFadeRotate",
                         "zoomInOutRotate",
                         "zoomInOutFadeRotate",
                         "fromRight",
                         "fromLeft",
                         "fromTop",
                         "fromBottom",
                         "slideLeft",
                         "slideRight",
                         "slideDown",
                         "slideUp",
                         "crossfade"};
  for (const char* n : names) EXPECT_TRUE(find(n, 640, 960)) << n;
  // Names must match in full and in case: "slide" and "SlideLeft" both miss although "slideLeft"
  // is known.
  for (const char* n : {"", "SlideLeft", "FADE", "slide", "none"}) EXPECT_FALSE(find(n, 640, 960)) << n;
}

}  // namespace
