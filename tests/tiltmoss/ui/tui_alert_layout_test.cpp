// The framework's alert layout, built from the shipped resources and drawn.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <iostream>

#include "engine/backend.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/image.h"
#include "support/harness.h"
#include "support/screenshot_helpers.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

using namespace tiltmoss;

struct AlertLayout : ::testing::Test {
  harness::Harness h;
  engine::DisplayObjectPtr root;
  void SetUp() override {
    engine::display::getCurrentStage().set_content_size(640, 960);
    auto opts = std::make_shared<mgr_tui::LoadOptions>();
    opts->protectedms = 500;
    root = mgr_tui::loadtui(mod_utils::get_tiltmoss_tui_path("tiltmoss_alert.tui"), nullptr, opts);
    ASSERT_TRUE(root);
    engine::display::getCurrentStage().root()->insert(root);
  }
};

TEST_F(AlertLayout, HoldsTheNodesThePopupFills) {
  for (const char* id : {"lbl_title", "lbl_content", "btn_1", "btn_2", "btn_3", "lbl_1", "lbl_2", "lbl_3"})
    EXPECT_TRUE(mgr_tui::tui_all(root, id)) << id;
  // Each button label sits inside its own button.
  for (int i = 1; i <= 3; ++i) {
    auto btn = mgr_tui::tui_all(root, "btn_" + std::to_string(i));
    EXPECT_TRUE(mgr_tui::tui_all(btn, "lbl_" + std::to_string(i))) << i;
  }
}

TEST_F(AlertLayout, ScreenshotShowsThePanelTitleAndTheOneButton) {
  mgr_tui::set_child_text(root, "lbl_title", "Connect error");
  mgr_tui::set_child_text(root, "lbl_content", "Unable to connect now. Please try again later.");
  mgr_tui::set_child_visible(root, "btn_1", false);
  mgr_tui::set_child_visible(root, "btn_2", false);
  mgr_tui::set_child_text(root, "lbl_3", "OK");
  h.frames(1);

  auto bmp = harness::keep_screenshot(h.rt(), "tui_alert.png");
  ASSERT_TRUE(bmp);
  // Points are given in content units and scaled to the picture.
  auto px = [&](double cx, double cy) { return harness::pixel_at(*bmp, cx, cy, 640, 960); };
  // Tight: the stage's wash is only a few steps darker than the panel's face.
  auto near = [](const harness::Rgb& c, const harness::Rgb& want) {
    return harness::near_colour(c, want, 5);
  };
  const std::array<int, 3> face{0xFF, 0xF8, 0xEC}, accent{0x11, 0x8A, 0xB2};
  // The panel (content 60..580 x 290..670) shows its face inside and nothing of it outside.
  EXPECT_TRUE(near(px(100, 450), face));
  EXPECT_TRUE(near(px(540, 450), face));
  EXPECT_FALSE(near(px(30, 450), face));
  EXPECT_FALSE(near(px(320, 150), face));
  // The centred button is drawn; where the hidden left button would stand, the face shows.
  EXPECT_TRUE(near(px(240, 594), accent));
  EXPECT_TRUE(near(px(130, 594), face));
  // Dark title text in the panel's top band, white label text on the button.
  int dark = 0, white = 0;
  for (int y = 320; y < 380; ++y)
    for (int x = 120; x < 520; ++x) {
      auto c = px(x, y);
      if (c[0] < 100 && c[1] < 80 && c[2] < 60) ++dark;
    }
  for (int y = 570; y < 620; ++y)
    for (int x = 240; x < 400; ++x) {
      auto c = px(x, y);
      if (c[0] > 240 && c[1] > 240 && c[2] > 240) ++white;
    }
  EXPECT_GT(dark, 30);
  EXPECT_GT(white, 10);
}

}  // namespace
