// Native text input: the single-line text field and the multi-line text box, and the keyboard
// focus that decides which one typing goes to.
//
// A field is a clipping container centred on its position, drawn by the engine like any
// display object: an optional background, the text (bullets when secure) and, while it has
// the keyboard focus, a caret. In the window, typing comes from SDL's text input; in headless
// runs tests inject it through TextInput. Input events are queued and delivered in the
// runtime's input phase, never from inside the call that caused them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_group.h"
#include "engine/display_shapes.h"
#include "engine/display_text.h"

namespace engine {

class Runtime;
class TextField;
using TextFieldPtr = std::shared_ptr<TextField>;

// phase "began", "editing", "submitted" or "ended".
struct TextInputEvent {
  std::string phase;
  std::string text;           // the whole text ("editing", "submitted")
  int startPosition = 0;      // character index where the change starts ("editing")
  std::string newCharacters;  // what was typed ("editing")
  int numDeleted = 0;         // characters removed ("editing")
  TextFieldPtr target;
};
using TextInputListener = std::function<void(const TextInputEvent&)>;

class TextField : public Container {
 public:
  // A single-line field, or a multi-line box (multiline) whose text wraps to its width.
  static TextFieldPtr create(double width, double height, bool multiline = false);

  bool isMultiline() const { return multiline_; }
  const std::string& text() const { return text_; }
  // Sets the text without an input event, as a program change does on a device.
  void setText(const std::string& text);

  const std::string& font() const { return font_; }
  double size() const { return size_; }
  void setFont(const std::string& font, double size);
  const std::string& align() const { return align_; }  // "left", "center", "right"
  void setAlign(const std::string& align);
  const std::string& inputType() const { return input_type_; }  // "default", "number", ...
  void setInputType(const std::string& type) { input_type_ = type; }
  bool isSecure() const { return secure_; }
  void setSecure(bool secure);
  bool hasBackground() const { return background_; }
  void setHasBackground(bool on);
  bool isEditable() const { return editable_; }
  void setEditable(bool on) { editable_ = on; }
  const Color& textColor() const { return text_color_; }
  void setTextColor(double r, double g, double b, double a = 1);

  // "userInput" listeners.
  ListenerToken add_input_listener(TextInputListener fn);
  void remove_input_listener(ListenerToken token);
  void deliver(const TextInputEvent& e);

  // What the field shows (bullets for secure text).
  const TextPtr& shown() const { return shown_; }

  void set_width(double v) override;
  void set_height(double v) override;

 protected:
  TextField(double w, double h, bool multiline);
  void on_removed() override;

 private:
  friend class TextInput;
  void build();
  void refresh();
  void set_caret(bool on);

  bool multiline_;
  std::string text_;
  std::string font_ = font::kSystemFont;
  double size_ = 0;  // 0: fits the height
  std::string align_ = "left";
  std::string input_type_ = "default";
  bool secure_ = false, background_ = true, editable_ = true, caret_on_ = false;
  Color text_color_{0, 0, 0, 1};
  RectPtr back_;
  TextPtr shown_;
  RectPtr caret_;
  struct Listener {
    ListenerToken token;
    TextInputListener fn;
  };
  std::vector<Listener> listeners_;
  ListenerToken next_token_ = 1;
};

// The keyboard: which field has the focus, and what is typed into it. An engine service of
// the runtime (rt.service<TextInput>()).
class TextInput {
 public:
  explicit TextInput(Runtime& rt);
  ~TextInput();
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  // The familiar native.setKeyboardFocus: null takes the focus away. The field that gets it
  // receives "began", the one that loses it "ended".
  void setKeyboardFocus(const TextFieldPtr& field);
  TextFieldPtr focus() const { return focus_.lock(); }
  bool keyboard_shown() const { return focus() != nullptr; }

  // Typing into the focused field (nothing without one, or into a field that is not editable).
  void type(const std::string& utf8);
  void backspace();
  // The return key: "submitted" on a single-line field, a line break in a box.
  void submit();

 private:
  void queue(const TextFieldPtr& field, TextInputEvent e);
  void deliver_queued();
  void poll_window();

  Runtime& rt_;
  std::weak_ptr<TextField> focus_;
  std::vector<std::pair<std::weak_ptr<TextField>, TextInputEvent>> queue_;
  uint64_t phase_id_ = 0;
  bool window_ = false;
};

}  // namespace engine
