// The input prompt as drawn: its panel above the screen's centre, the field inside it and the
// two buttons along its bottom; a screenshot is kept for a person to look at.
#include "tiltmoss/ui/mod_input_prompt.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "engine/backend.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/text_field.h"
#include "support/harness.h"
#include "support/screenshot_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

using namespace tiltmoss;

TEST(InputPrompt, DrawsItsPanelFieldAndButtonsAboveTheCentre) {
  harness::Harness h;
  engine::display::getCurrentStage().set_content_size(640, 960);
  load_root().init(nullptr);
  mod_input_prompt::show(
      engine::json{{"isModal", true},
                   {"bgalpha", 0},
                   {"params", {{"title", "Backdoor"}, {"msg", "Enter text in the input box"}}}});
  h.advance_ms(100);
  h.rt().service<engine::TextInput>().type("level7");
  h.frames(2);

  // The panel spans 45..595 x 170..510; the field and both buttons lie inside it, Cancel 266
  // to the right of Ok.
  auto ok = mod_input_prompt::button("btn_ok"), cancel = mod_input_prompt::button("btn_cancel");
  ASSERT_TRUE(ok && cancel && mod_input_prompt::field());
  engine::Bounds f = mod_input_prompt::field()->contentBounds(), o = ok->contentBounds(),
                 c = cancel->contentBounds();
  EXPECT_NEAR(f.xMin, 75, 1);
  EXPECT_NEAR(f.yMin, 320, 1);
  EXPECT_NEAR(c.xMin - o.xMin, 266, 1e-6);
  EXPECT_NEAR((o.xMin + c.xMax) / 2, 320, 1e-6);
  EXPECT_NEAR(o.yMax, 470, 1e-6);
  EXPECT_NEAR(c.yMax, 470, 1e-6);

  auto bmp = harness::keep_screenshot(h.rt(), "input_prompt.png");
  ASSERT_TRUE(bmp);
  auto px = [&](double cx, double cy) { return harness::pixel_at(*bmp, cx, cy, 640, 960); };
  // Tight: the stage's wash is only a few steps darker than the panel's face.
  auto near = [](const harness::Rgb& a, const harness::Rgb& b) { return harness::near_colour(a, b, 5); };
  const std::array<int, 3> face{0xFF, 0xF8, 0xEC};
  EXPECT_TRUE(near(px(60, 330), face));    // inside the panel, left of the field
  EXPECT_FALSE(near(px(320, 700), face));  // below it
  int accent = 0;                          // the buttons' label colour
  for (double y = o.yMin; y < o.yMax; ++y)
    for (double x = o.xMin; x < c.xMax; ++x)
      if (near(px(x, y), {0x11, 0x8A, 0xB2})) ++accent;
  EXPECT_GT(accent, 20);
}

TEST(InputPrompt, EachButtonRunsItsOwnCallbackOnceThePromptHasLeft) {
  struct Case {
    const char* button;
    std::vector<std::string> calls;
  };
  const Case cases[] = {{"btn_ok", {"ok:level7"}}, {"btn_cancel", {"cancel"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    harness::Harness h;
    engine::display::getCurrentStage().set_content_size(640, 960);
    load_root().init(nullptr);
    std::vector<std::string> calls;
    mod_input_prompt::Callbacks cb;
    cb.onOk = [&](const std::string& text) { calls.push_back("ok:" + text); };
    cb.onCancel = [&] { calls.push_back("cancel"); };
    mod_input_prompt::show(engine::json{{"params", {{"title", "Backdoor"}}}}, cb);
    h.advance_ms(600);  // entered, and past the press guard
    h.rt().service<engine::TextInput>().type("level7");
    h.frames(2);
    auto b = mod_input_prompt::button(c.button);
    ASSERT_TRUE(b);
    harness::tap_object(h.rt(), *b);
    EXPECT_TRUE(calls.empty());  // the popup is still fading out
    h.advance_ms(200);
    EXPECT_EQ(mgr_popup::getScene(mod_input_prompt::kName), nullptr);
    EXPECT_EQ(calls, c.calls);
  }
}

}  // namespace
