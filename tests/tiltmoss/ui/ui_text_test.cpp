/*
 * Widgets are built through the factory functions of `ui_text` under a chosen device profile,
 * driven with injected touches and typed text, and then read back through the engine objects they
 * made. A harness has to be running before any of this, because the stage, the touch calls and the
 * pressed button are reached without naming it. The text field has two forms, one holding a device
 * field and one drawn with its own on-screen keyboard, and the profile decides which one a test
 * gets. Button tests put the widget on the stage before touching it and follow each touch through
 * to its handler.
 */
#include "tiltmoss/ui/ui_text.h"

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/display.h"
#include "engine/display_shapes.h"
#include "engine/events.h"
#include "engine/touch.h"
#include "support/harness.h"
#include "tiltmoss/core/syscfg.h"

namespace {

namespace ui = tiltmoss::ui_text;

// The harness comes first so that `syscfg::init` runs under the requested profile. The caller has
// to hold the returned pointer for as long as it uses the stage or services.
std::unique_ptr<harness::Harness> start(const std::string& profile) {
  harness::Options o;
  o.profile = profile;
  auto h = std::make_unique<harness::Harness>(o);
  tiltmoss::syscfg::init();
  return h;
}

TEST(UiText, DeviceFontSizes) {
  struct Case {
    std::string profile;
    std::optional<double> size;
    double want;
  };
  // A missing size has to give the same result as 40 on both platforms.
  for (const Case& c : std::vector<Case>{
           {"android", 40, 20}, {"ios", 40, 40}, {"ios", std::nullopt, 40}, {"android", std::nullopt, 20}}) {
    auto h = start(c.profile);
    auto& stage = engine::display::getCurrentStage();
    // Content at 0.3 of the pixels rules out a size taken from the real scale: 40 * 0.3 is 12 and
    // 40 / 0.3 is about 133, and neither is an expected value.
    stage.set_content_size(stage.pixelWidth() * 0.3, stage.pixelHeight() * 0.3);
    ui::TextOptions o;
    o.bounds = {0, 0, 100, 30};
    o.size = c.size;
    auto node = ui::newText(o);
    ASSERT_FALSE(node->simulator());
    EXPECT_EQ(node->field()->size(), c.want) << c.profile;
  }
}

TEST(UiText, BackgroundOnApplePlatforms) {
  // Compared as text, "10.3" sorts before "4.3", so this pair fails if versions are not compared
  // as numbers.
  for (auto [version, want] : std::vector<std::pair<std::string, bool>>{{"10.3", true}, {"4.3", false}}) {
    auto h = start("ios");
    // The version changes after `start` has already run the set-up, so the field has to see the
    // profile as it is when the field is made.
    h->rt().mutable_profile().platform_version = version;
    ui::TextOptions o;
    o.bounds = {0, 0, 100, 30};
    EXPECT_EQ(ui::newText(o)->field()->hasBackground(), want) << version;
    // An explicit choice wins over the platform default, in both directions.
    o.hasBackground = !want;
    EXPECT_EQ(ui::newText(o)->field()->hasBackground(), !want) << version;
  }
}

TEST(UiText, DeviceFieldEventsAndSubmit) {
  auto h = start("android");
  std::vector<ui::InputEvent> events;
  // Starts true so that a submit that never reaches the handler fails the check at the end.
  bool focus_at_submit = true;
  ui::TextOptions o;
  o.bounds = {10, 20, 200, 40};
  o.text = "start";
  o.focusKeyboard = true;
  auto& kb = h->rt().service<engine::TextInput>();
  o.onInputEvent = [&](const ui::InputEvent& e) {
    // Focus is sampled inside the handler, since looking after `submit` returns would not show
    // which came first.
    if (e.phase == "submitted") focus_at_submit = kb.focus() != nullptr;
    events.push_back(e);
  };
  auto node = ui::newText(o);
  // Bounds give the top-left corner but the position is the centre: 10 + 200 / 2 = 110 and 20 + 40
  // / 2 = 40.
  EXPECT_EQ(node->getPos().x, 110);
  EXPECT_EQ(node->getPos().y, 40);
  EXPECT_EQ(node->getText(), "start");
  EXPECT_EQ(kb.focus(), node->field());
  kb.type("!");
  kb.submit();
  h->frames(1);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].phase, "began");
  EXPECT_EQ(events[1].phase, "editing");
  EXPECT_EQ(events[1].text, "start!");
  // The offset counts from zero, so typing after the five letters of "start" begins at 5.
  EXPECT_EQ(events[1].startPosition, 5);
  EXPECT_EQ(events[1].newCharacters, "!");
  EXPECT_EQ(events[2].phase, "submitted");
  EXPECT_EQ(events[2].text, "start!");
  EXPECT_FALSE(focus_at_submit);  // the keyboard closed before the record went out
  node->setPos(5, 6);
  EXPECT_EQ(node->field()->x(), 5);
  node->setText(std::nullopt);
  EXPECT_EQ(node->getText(), "");
  node->setFocus(false);  // a device focuses whatever the argument
  EXPECT_EQ(kb.focus(), node->field());
}

TEST(UiText, DoubleResolutionLabelPlacement) {
  auto h = start("android");
  ui::Label::Options o;
  o.bounds = {10, 0, 200, 40};
  o.align = "right";
  o.text = "abc";
  auto l = ui::newLabel(o);
  // The text is made at size 40 and drawn at half scale, so its width on screen is half the
  // object's own. Right alignment puts the right edge at 10 + 200 = 210; a text 60 wide on screen
  // would be centred at 180.
  double cw = l->obj()->width() * 0.5;
  EXPECT_DOUBLE_EQ(l->obj()->x(), 10 + 200 - cw / 2);
  EXPECT_EQ(l->obj()->xScale(), 0.5);
  EXPECT_EQ(l->obj()->size(), 40);
  o.align = "left";
  o.shadow = true;
  auto s = ui::newLabel(o);
  // Eight shadow copies lie under the main text, which makes nine children with the main text at
  // index 8. The first copy sits one unit to its left.
  ASSERT_EQ(s->shadow().size(), 8u);
  EXPECT_DOUBLE_EQ(s->shadow()[0].get()->x() - s->obj()->x(), -1);
  EXPECT_EQ(s->numChildren(), 9);
  EXPECT_EQ(s->child(8), s->obj());  // the main text on top
  // A new text has to reach the copies too, or the old words would show behind the new ones.
  s->setText("longer text");
  for (const auto& t : s->shadow()) EXPECT_EQ(t->text(), "longer text");
}

TEST(UiText, SimulatorFormSitsInAGreyBoxTwoUnitsWiderOnEachSide) {
  auto h = start("simulator");
  struct Case {
    double left, top, width, height;
  } cases[] = {{20, 100, 200, 30}, {0, 0, 50, 10}, {75, 320, 490, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    ui::TextOptions o;
    o.bounds = {c.left, c.top, c.width, c.height};
    auto node = ui::newText(o);
    ASSERT_GE(node->numChildren(), 2);
    auto box = std::dynamic_pointer_cast<engine::Rect>(node->child(0));  // behind the label
    ASSERT_TRUE(box);
    // A rectangle's position is its centre, so half its size is taken off to get the edge. For the
    // first case the box is 204 by 34 with its corner at (18, 98).
    EXPECT_DOUBLE_EQ(box->x() - box->width() / 2, c.left - 2);
    EXPECT_DOUBLE_EQ(box->y() - box->height() / 2, c.top - 2);
    EXPECT_DOUBLE_EQ(box->width(), c.width + 4);
    EXPECT_DOUBLE_EQ(box->height(), c.height + 4);
    EXPECT_DOUBLE_EQ(box->cornerRadius(), 2);
    EXPECT_DOUBLE_EQ(box->strokeWidth(), 1);
    // Colours are held as fractions of 255, so scaling back may leave a rounding error.
    EXPECT_NEAR(box->strokeColor().r * 255, 140, 1e-9);
    EXPECT_NEAR(box->fillColor().g * 255, 180, 1e-9);
  }
}

TEST(UiText, SimulatorFormEditsThroughTheOnScreenKeyboard) {
  auto h = start("simulator");
  ASSERT_TRUE(tiltmoss::syscfg::simulator());
  ui::TextOptions o;
  o.bounds = {20, 100, 200, 30};
  // This form starts empty even when a text is given, unlike the device field.
  o.text = "ignored";
  bool called = false;
  o.onInputEvent = [&](const ui::InputEvent&) { called = true; };
  auto node = ui::newText(o);
  engine::display::getCurrentStage().root()->insert(node);
  ASSERT_TRUE(node->simulator());
  EXPECT_EQ(node->getText(), "");
  EXPECT_FALSE(node->kb()->shown());
  // A release on the grey box opens the keyboard.
  engine::touch::inject("began", 60, 115);
  engine::touch::inject("ended", 60, 115);
  ASSERT_TRUE(node->kb()->shown());
  // Taps the centre of a key found by its name, so the test does not depend on the keyboard's
  // layout. `FAIL` leaves only this lambda: the test is marked failed but carries on.
  auto tap_key = [&](const std::string& key) {
    for (const auto& [k, obj] : node->kb()->keys())
      if (k == key) {
        auto b = obj->contentBounds();
        double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        engine::touch::inject("began", x, y);
        engine::touch::inject("ended", x, y);
        return;
      }
    FAIL() << key;
  };
  tap_key("h");
  tap_key("i");
  tap_key("del");
  tap_key("o");
  EXPECT_EQ(node->getText(), "ho");
  // The computer's keyboard types too.
  h->rt().service<engine::TextInput>().type("p");
  h->frames(1);
  EXPECT_EQ(node->getText(), "hop");
  tap_key("ok");
  EXPECT_FALSE(node->kb()->shown());
  node->setFocus(true);
  EXPECT_TRUE(node->kb()->shown());
  node->setFocus(false);
  EXPECT_FALSE(node->kb()->shown());
  // Two more frames give a delayed event time to arrive before the handler is checked as never
  // called.
  h->frames(2);
  EXPECT_FALSE(called);
  // Opened again so that removal happens with the keyboard up; it has to take the keyboard away
  // and release the focus.
  node->setFocus(true);
  node->removeSelf();
  EXPECT_TRUE(node->kb()->removed());
  EXPECT_EQ(h->rt().service<engine::TextInput>().focus(), nullptr);
}

}  // namespace

namespace {

TEST(UiButton, PressReleaseAndTheClickSound) {
  auto h = start("android");
  std::vector<std::string> events;
  ui::Button::Options o;
  // The options keep their own pointers to both images, which lets the test watch the pressed one
  // show and hide.
  o.default_obj = engine::Rect::create(100, 40);
  o.over_obj = engine::Rect::create(100, 40);
  o.text = "Go";
  o.id = "btn_go";
  o.x = 100;
  o.y = 100;
  o.onEvent = [&](const ui::Button::Event& e) {
    events.push_back(e.phase + ":" + e.id);
    return true;
  };
  auto b = ui::newButton(o);
  engine::display::getCurrentStage().root()->insert(b);
  auto& audio = h->rt().service<engine::Audio>();

  // Released outside: no callback, no sound.
  engine::touch::inject("began", 100, 100);
  EXPECT_TRUE(o.over_obj->isVisible());
  EXPECT_EQ(ui::pressed_button(), b);
  // The button covers x 50 to 150 and y 80 to 120, so this point is well outside and the pressed
  // image goes away while the finger is still down.
  engine::touch::inject("moved", 300, 300);
  EXPECT_FALSE(o.over_obj->isVisible());
  engine::touch::inject("ended", 300, 300);
  EXPECT_EQ(events, std::vector<std::string>{"press:btn_go"});
  EXPECT_TRUE(audio.plays().empty());
  EXPECT_EQ(ui::pressed_button(), nullptr);

  engine::touch::inject("began", 110, 105);
  engine::touch::inject("ended", 110, 105);
  EXPECT_EQ(events, (std::vector<std::string>{"press:btn_go", "press:btn_go", "release:btn_go"}));
  // One sound after two presses: it belongs to a release on the button, not to a press.
  ASSERT_EQ(audio.plays().size(), 1u);
  EXPECT_NE(audio.plays()[0].path.find("s_click.mp3"), std::string::npos);

  b->setEnabled(false);
  EXPECT_EQ(b->alpha(), 0.5);  // no disabled image
  engine::touch::inject("began", 110, 105);
  engine::touch::inject("ended", 110, 105);
  // A disabled button reports neither phase, so the count stays at three.
  EXPECT_EQ(events.size(), 3u);
  b->setText("Again");
  EXPECT_EQ(b->textContent(), "Again");
}

TEST(UiButton, AThrowingHandlerIsContained) {
  auto h = start("android");
  ui::Button::Options o;
  o.default_obj = engine::Rect::create(100, 40);
  o.x = 100;
  o.y = 100;
  // The return type is spelled out because a body that only throws would be deduced as `void`,
  // which does not fit the handler.
  o.onEvent = [](const ui::Button::Event&) -> bool { throw std::runtime_error("boom"); };
  auto b = ui::newButton(o);
  engine::display::getCurrentStage().root()->insert(b);
  EXPECT_NO_THROW(engine::touch::inject("began", 100, 100));
  EXPECT_NO_THROW(engine::touch::inject("ended", 100, 100));
}

TEST(UiButton, InsideADraggableParentAPressIsAnnouncedAndTheTouchLeftToTheParent) {
  auto h = start("android");
  std::vector<std::string> events;
  ui::Button::Options o;
  o.default_obj = engine::Rect::create(100, 40);
  o.over_obj = engine::Rect::create(100, 40);
  o.id = "btn_row";
  o.x = 100;
  o.y = 100;
  o.onEvent = [&](const ui::Button::Event& e) {
    events.push_back(e.phase + ":" + e.id);
    return true;
  };
  auto b = ui::newButton(o);
  // Set before the first touch, since it changes how the button treats a press.
  b->inDragParent = true;
  engine::display::getCurrentStage().root()->insert(b);
  std::vector<std::string> announced;
  h->rt().service<engine::Events>().add_listener("btnPress", [&](const engine::json& e) {
    announced.push_back(e.value("name", "") + ":" + e.value("id", ""));
    // The button is already recorded as pressed by the time the announcement goes out.
    EXPECT_EQ(ui::pressed_button(), b);
    // The event carries the pressed button itself.
    EXPECT_EQ(h->rt().service<engine::Events>().object(), b);
  });
  // The parent sees the touch too: the button claims none of its phases.
  bool parent_saw_began = false;
  // Stands in for the parent: invisible but still hit-testable, and inserted at index 0 so it lies
  // behind the button. It hears the touch only if the button lets it through.
  auto parent_catcher = engine::Rect::create(400, 400);
  parent_catcher->set_isHitTestable(true);
  parent_catcher->set_isVisible(false);
  parent_catcher->add_touch_listener([&](const engine::TouchEvent& e) {
    if (e.phase == "began") parent_saw_began = true;
    return true;
  });
  engine::display::getCurrentStage().root()->insert(0, parent_catcher);

  engine::touch::inject("began", 100, 100);
  EXPECT_EQ(announced, std::vector<std::string>{"btnPress:btn_row"});
  EXPECT_TRUE(parent_saw_began);
  EXPECT_FALSE(b->isFocus);
  EXPECT_TRUE(o.over_obj->isVisible());
  engine::touch::inject("ended", 100, 100);
  // The button's own handler still gets both phases although the touch was never claimed.
  EXPECT_EQ(events, (std::vector<std::string>{"press:btn_row", "release:btn_row"}));
  EXPECT_EQ(ui::pressed_button(), nullptr);

  // Outside a draggable parent nothing is announced.
  b->inDragParent = false;
  engine::touch::inject("began", 100, 100);
  engine::touch::inject("ended", 100, 100);
  // The count is still one, from the earlier press.
  EXPECT_EQ(announced.size(), 1u);
}

}  // namespace
