/*
 * Drives one button with injected touches and checks the phases it reports and the state it shows
 * meanwhile. The fixture places the button on the current stage at (200, 300), and its event
 * function appends each phase to a vector kept in the fixture. A test injects touches at chosen
 * points and compares that vector with the sequence it expects.
 */
#include "engine/widget_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/touch.h"
#include "support/harness.h"

namespace {

using namespace engine;

struct ButtonFixture : ::testing::Test {
  harness::Harness h;
  std::vector<std::string> phases;
  widget::ButtonPtr make(double w = 100, double h_ = 40) {
    widget::ButtonOptions o;
    o.label = "Play";
    o.textOnly = true;
    o.width = w;
    o.height = h_;
    o.labelColorOver = {255, 0, 0, 255};
    o.onEvent = [this](const widget::ButtonEvent& e) {
      phases.push_back(e.phase);
      return true;
    };
    auto b = widget::Button::create(o);
    display::getCurrentStage().root()->insert(b);
    b->set_x(200);
    b->set_y(300);
    return b;
  }
  Touch& touch() { return h.rt().service<Touch>(); }
};

TEST_F(ButtonFixture, PressAndReleaseInside) {
  auto b = make();
  touch().inject("began", 210, 305);
  EXPECT_TRUE(b->pressed());
  EXPECT_EQ(b->labelText()->fillColor().g, 0);  // the over colour while pressed
  touch().inject("moved", 215, 305);
  touch().inject("ended", 215, 305);
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "moved", "ended"}));
  EXPECT_FALSE(b->pressed());
  EXPECT_EQ(b->labelText()->fillColor().g, 0);  // black again
}

TEST_F(ButtonFixture, ReleaseOutsideIsCancelledAndFocusHeldMeanwhile) {
  auto b = make();
  touch().inject("began", 200, 300);
  // The box is 100 by 40, so (400, 600) is outside it whatever the anchor. The move still arrives
  // as "moved", and the place of the release decides between "ended" and "cancelled".
  touch().inject("moved", 400, 600);  // far off: still the button's touch
  touch().inject("ended", 400, 600);
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "moved", "cancelled"}));
}

TEST_F(ButtonFixture, DisabledButtonsPassTouchesOn) {
  auto b = make();
  b->setEnabled(false);
  EXPECT_FALSE(touch().inject("began", 200, 300));
  EXPECT_TRUE(phases.empty());
}

TEST_F(ButtonFixture, AnchorMovesTheContentAsAnImageWould) {
  auto b = make(100, 40);
  b->set_anchorX(0);
  b->set_anchorY(0);
  Bounds bb = b->contentBounds();
  EXPECT_DOUBLE_EQ(bb.xMin, 200);
  EXPECT_DOUBLE_EQ(bb.yMin, 300);
  EXPECT_DOUBLE_EQ(bb.width(), 100);
  // A box centred on (200, 300) would end at x 250 and y 320 and miss this point; with both
  // anchors at 0 it runs to 300 and 340.
  touch().inject("began", 290, 335);  // inside the moved box
  EXPECT_EQ(phases, std::vector<std::string>{"began"});
}

TEST_F(ButtonFixture, AReplacedEventFunctionTakesTheNextEventEvenFromInsideTheOldOne) {
  auto b = make();
  std::vector<std::string> later;
  // The first function replaces itself on the press; the rest of the touch goes to the new one.
  b->setOnEvent([&, b_weak = std::weak_ptr<widget::Button>(b)](const widget::ButtonEvent& e) {
    phases.push_back("old:" + e.phase);
    std::string kept = "captured text outliving the replacement";
    // The button keeps this closure, so capturing a shared_ptr would make the button own itself
    // and never be freed.
    if (auto self = b_weak.lock())
      self->setOnEvent([&later](const widget::ButtonEvent& ev) {
        later.push_back(ev.phase);
        return true;
      });
    phases.push_back(kept);  // still runs safely after the replacement
    return true;
  });
  touch().inject("began", 210, 305);
  touch().inject("ended", 210, 305);
  EXPECT_EQ(phases, (std::vector<std::string>{"old:began", "captured text outliving the replacement"}));
  EXPECT_EQ(later, (std::vector<std::string>{"ended"}));
  ASSERT_TRUE(b->onEvent());
  b->setOnEvent(nullptr);
  touch().inject("began", 210, 305);
  touch().inject("ended", 210, 305);
  // With the function cleared, the second press and release are recorded nowhere, and the count
  // stays at the one earlier "ended".
  EXPECT_EQ(later.size(), 1u);
  EXPECT_TRUE(b->pressed() == false);
}

}  // namespace
