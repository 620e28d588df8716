// Text input and small text widgets: newText (a native text field or box on a device; in the
// desktop simulator a label in a grey box edited through an on-screen keyboard), the
// double-resolution label newLabel, and the image holder newDisplayObject.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display_group.h"
#include "engine/display_shapes.h"
#include "engine/display_text.h"
#include "engine/json.h"
#include "engine/text_field.h"

namespace tiltmoss::ui_text {

// What onInputEvent receives (a new record each time).
struct InputEvent {
  std::string phase;  // "began", "editing", "submitted", "ended"
  std::string text;   // "editing", "submitted"
  int startPosition = 0;
  std::string newCharacters;
};

struct TextOptions {
  std::vector<double> bounds;  // left, top, width, height in the parent's coordinates
  std::optional<std::string> text, font, align, inputType;
  std::optional<double> size;
  std::optional<std::vector<double>> textColor;  // 0..255
  bool isMultiLine = false, isSecure = false, focusKeyboard = false;
  std::optional<bool> hasBackground;
  std::function<void(const InputEvent&)> onInputEvent;
};

class Keyboard;

// The double-resolution label: text drawn at twice its size and scaled by half.
class Label : public engine::Group {
 public:
  struct Options {
    std::vector<double> bounds;
    std::string text, font = "AmericanTypewriter-Bold", align = "center";
    double size = 20;
    std::vector<double> textColor = {255, 255, 255, 255};
    bool shadow = false;
    std::vector<double> shadowColor = {0, 0, 0, 255};
  };
  static std::shared_ptr<Label> create(const Options& options);

  void setText(const std::optional<std::string>& text);
  std::string getText() const;
  void updateAlign();
  void setFillColor(double r, double g, double b, double a);  // 0..255, on the main text

  const engine::TextPtr& obj() const { return obj_; }
  const std::vector<engine::TextPtr>& shadow() const { return shadows_; }

 private:
  Label() = default;
  struct Placed {
    engine::TextPtr text;
    double left, top, width, height;
  };
  void place(Placed& p);
  std::string align_;
  engine::TextPtr obj_;
  std::vector<engine::TextPtr> shadows_;
  std::vector<Placed> placed_;
};
using LabelPtr = std::shared_ptr<Label>;
LabelPtr newLabel(const Label::Options& options);

// The input text node.
class InputText : public engine::Group {
 public:
  void setPos(double x, double y);
  engine::Point getPos() const;
  void setFocus(bool flag);
  void setText(const std::optional<std::string>& text);
  std::string getText() const;
  void setFillColor(double r, double g, double b, double a);
  void setTextColor(double r, double g, double b, double a) { setFillColor(r, g, b, a); }

  bool simulator() const { return label_ != nullptr; }
  const engine::TextFieldPtr& field() const { return field_; }  // device form
  const LabelPtr& label() const { return label_; }              // simulator form
  const std::shared_ptr<Keyboard>& kb() const { return kb_; }   // simulator form

 protected:
  void on_removed() override;

 private:
  friend std::shared_ptr<InputText> newText(const TextOptions& options);
  InputText() = default;
  engine::TextFieldPtr field_;
  LabelPtr label_;
  engine::RectPtr box_;
  std::shared_ptr<Keyboard> kb_;
};
using InputTextPtr = std::shared_ptr<InputText>;

InputTextPtr newText(const TextOptions& options);

// The simulator's on-screen keyboard: three rows of letters, digits, a delete key, a space bar
// and "OK", at the bottom of the screen, editing a label. The computer's own keyboard types
// into it too while it is shown.
class Keyboard : public engine::Group {
 public:
  static std::shared_ptr<Keyboard> create(const LabelPtr& label);
  void show();
  void hide();
  bool shown() const { return shown_; }
  // What a key press does (also used by the physical keyboard).
  void press(const std::string& key);  // a character, "del" or "ok"
  const std::vector<std::pair<std::string, engine::DisplayObjectPtr>>& keys() const { return keys_; }

 protected:
  void on_removed() override;

 private:
  Keyboard() = default;
  void build();
  std::weak_ptr<Label> label_;
  bool shown_ = false;
  std::vector<std::pair<std::string, engine::DisplayObjectPtr>> keys_;
  engine::TextFieldPtr catcher_;  // hidden field that takes the computer's typing
};

// The image button: default, pressed and disabled images with a text layer. Nothing in the
// system makes one; it completes the module.
class Button : public engine::Group {
 public:
  struct Event {
    std::string phase;  // "press" or "release"
    std::string id;
    bool isActive = true;
    std::shared_ptr<Button> target;
  };
  struct Options {
    // Images: a path (loaded at width x height when both are given) or a ready object.
    std::string default_path, over_path, disabled_path;
    engine::DisplayObjectPtr default_obj, over_obj, disabled_obj;
    std::optional<double> width, height;
    std::string text, font = "AmericanTypewriter-Bold", id;
    double size = 20, offset = 0;
    std::vector<double> textColor = {255, 255, 255, 255};
    std::optional<double> textWidth, textHeight;
    bool enabled = true;
    double x = 0, y = 0;
    std::function<bool(const engine::TouchEvent&)> onPress, onRelease;
    std::function<bool(const Event&)> onEvent;
  };
  static std::shared_ptr<Button> create(const Options& options);

  void setText(const std::string& text);
  void setEnabled(bool flag);
  void restoreDefault();

  bool isActive = true;
  bool isFocus = false;
  // Set by a caller that puts the button in a draggable parent (a scroll view): the button
  // then leaves the touch to the parent and, when pressed, sends the program-wide event
  // "btnPress" {name, id} with the button as the event's object (obj: engine::Events::object()
  // during the delivery); pressed_button() is the button then too.
  bool inDragParent = false;
  std::optional<std::vector<double>> textColor;  // overrides the option when set
  const std::string& textContent() const { return text_content_; }
  const engine::DisplayObjectPtr& text() const { return text_; }

 private:
  Button() = default;
  bool on_touch(const engine::TouchEvent& e);
  void pressed_look(bool on);
  Options o_;
  engine::DisplayObjectPtr default_, over_, disabled_, text_;
  std::string text_content_;
};
using ButtonPtr = std::shared_ptr<Button>;
ButtonPtr newButton(const Button::Options& options);
// The button currently pressed (the program-wide "__focus"), null when none.
ButtonPtr pressed_button();

// True when the platform's name is "Win" (kept for completeness; nothing asks).
bool isVellumSimulatorOnWindows();

// A group holding the image filename (at width x height when both are given) at its origin.
engine::GroupPtr newDisplayObject(const engine::json& options);

}  // namespace tiltmoss::ui_text
