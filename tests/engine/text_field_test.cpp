/*
 * Types into text fields through the shared TextInput and checks what their listeners hear. Focus
 * changes and typing queue events, and stepping a frame delivers them, so the tests step before
 * they compare phases. Fields built by make() write to one common list, which is why the target
 * matters once focus moves between two of them.
 */
#include "engine/text_field.h"

#include <gtest/gtest.h>

#include "engine/display.h"
#include "engine/touch.h"
#include "support/harness.h"

namespace {

using engine::TextField;
using engine::TextInput;
using engine::TextInputEvent;

class TextFieldTest : public ::testing::Test {
 protected:
  TextInput& input() { return h.rt().service<TextInput>(); }
  engine::TextFieldPtr make(bool multiline = false) {
    auto f = TextField::create(200, 30, multiline);
    f->add_input_listener([this](const TextInputEvent& e) { events.push_back(e); });
    return f;
  }
  std::vector<std::string> phases() const {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.phase);
    return out;
  }
  harness::Harness h;
  std::vector<TextInputEvent> events;
};

TEST_F(TextFieldTest, TypingReachesTheFocusedFieldAsEvents) {
  auto f = make();
  input().type("ignored");  // no focus: nothing happens
  input().setKeyboardFocus(f);
  // One call gives one editing event, however many characters it holds.
  input().type("h\xC3\xA9");
  input().type("y");
  EXPECT_TRUE(events.empty());  // delivered between frames, never from inside the call
  h.frames(1);
  ASSERT_EQ(phases(), (std::vector<std::string>{"began", "editing", "editing"}));
  EXPECT_EQ(events[1].text, "h\xC3\xA9");
  EXPECT_EQ(events[1].newCharacters, "h\xC3\xA9");
  EXPECT_EQ(events[1].startPosition, 0);
  EXPECT_EQ(events[2].text, "h\xC3\xA9y");
  // Positions count characters and not bytes: the text before y takes 3 bytes in UTF-8 but is 2
  // characters long.
  EXPECT_EQ(events[2].startPosition, 2);
  EXPECT_EQ(events[2].target, f);
  input().backspace();
  input().backspace();  // removes the whole é, not one of its bytes
  h.frames(1);
  EXPECT_EQ(f->text(), "h");
  EXPECT_EQ(events.back().numDeleted, 1);
}

TEST_F(TextFieldTest, ReturnSubmitsASingleLineAndBreaksALineInABox) {
  auto f = make();
  input().setKeyboardFocus(f);
  input().type("go\n");  // a line break never enters a single line
  // Submitting keeps the focus: f gets its ended event only when the box takes over below.
  input().submit();
  h.frames(1);
  EXPECT_EQ(phases(), (std::vector<std::string>{"began", "editing", "submitted"}));
  EXPECT_EQ(events.back().text, "go");

  auto box = make(true);
  events.clear();
  input().setKeyboardFocus(box);
  input().type("a");
  // In a multi-line field this inserts a line break and counts as an edit, hence three editing
  // events for a, the break and b.
  input().submit();
  input().type("b");
  h.frames(1);
  EXPECT_EQ(box->text(), "a\nb");
  EXPECT_EQ(phases(), (std::vector<std::string>{"ended", "began", "editing", "editing", "editing"}));
  EXPECT_EQ(events[0].target, f);  // the field that lost the focus
}

TEST_F(TextFieldTest, FocusMovesOnATouchAndLeavesWithTheField) {
  auto& stage = engine::display::getCurrentStage();
  auto f = make();
  stage.root()->insert(f);
  f->set_x(100);
  f->set_y(100);
  engine::touch::inject("began", 110, 105);
  engine::touch::inject("ended", 110, 105);
  // The focus has already moved inside the touch call; only the began event waits for the frame.
  EXPECT_EQ(input().focus(), f);
  h.frames(1);
  EXPECT_EQ(phases(), std::vector<std::string>{"began"});
  f->removeSelf();
  EXPECT_EQ(input().focus(), nullptr);
  input().type("x");
  h.frames(1);
  EXPECT_EQ(f->text(), "");
}

TEST_F(TextFieldTest, SecureTextShowsBulletsAndProgramChangesSendNoEvent) {
  auto f = make();
  f->setSecure(true);
  f->setText("p\xC3\xA5ss");
  // One bullet stands for each character: the text is 5 bytes long but has 4 characters.
  EXPECT_EQ(f->shown()->text(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
  EXPECT_EQ(f->text(), "p\xC3\xA5ss");
  // A field that is not editable still takes the focus and sends began, but typed text is ignored.
  f->setEditable(false);
  input().setKeyboardFocus(f);
  input().type("x");
  h.frames(1);
  EXPECT_EQ(f->text(), "p\xC3\xA5ss");
  EXPECT_EQ(phases(), std::vector<std::string>{"began"});
}

}  // namespace
