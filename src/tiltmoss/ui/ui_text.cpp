/*
 * Implements a label drawn at half scale, a text input, a drawn keyboard and an image button.
 * newText chooses once, by syscfg::simulator, between a native text field and a box with a label
 * fed by Keyboard; the InputText methods then follow whichever member is set. Keyboard changes its
 * label through press, reached both from the drawn keys and from a hidden text field. Button shows
 * its state by images, scale and alpha, while on_touch carries a touch from press to release and
 * notes the pressed button in module state.
 */
#include "tiltmoss/ui/ui_text.h"

#include <cstdlib>

#include "engine/display.h"
#include "engine/events.h"
#include "engine/runtime.h"
#include "engine/touch.h"
#include "engine/utf8.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/core/syscfg.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_res.h"

namespace tiltmoss::ui_text {

namespace {

engine::TextInput& keyboard_focus() {
  return engine::Runtime::current().service<engine::TextInput>();
}

// A short vector is filled up with full components: {255, 0} gives 1, 0, 1, 1.
engine::Color colour_255(const std::vector<double>& c) {
  auto at = [&](size_t i) { return i < c.size() ? c[i] / 255 : 1.0; };
  return {at(0), at(1), at(2), at(3)};
}

// Bounds are left, top, width, height; a missing entry counts as 0 instead of being read past the
// end.
double bound(const std::vector<double>& b, size_t i) {
  return i < b.size() ? b[i] : 0;
}

bool on_screen_keyboard() {
  return syscfg::simulator();
}

}  // namespace

// ---- the double-resolution label ----

LabelPtr Label::create(const Options& o) {
  LabelPtr l(new Label());
  l->align_ = o.align;
  const double left = bound(o.bounds, 0), top = bound(o.bounds, 1);
  const double width = bound(o.bounds, 2), height = bound(o.bounds, 3);
  // The text is laid out at twice the size and shown at half scale: size 20 is set as 40. Layout
  // widths are doubled to match, and measured sizes must be halved before they are used as screen
  // sizes.
  auto make = [&](double dx, double dy, const std::vector<double>& colour) {
    engine::TextOptions t;
    // The vertical place is measured from this first text and setText does not measure it again,
    // so an empty text is measured as a space.
    t.text = o.text.empty() ? " " : o.text;
    t.font = o.font;
    t.fontSize = o.size * 2;
    if (o.align == "multiline") {
      t.width = width * 2;
      t.height = height * 2;
    }
    auto text = engine::Text::create(t);
    text->set_xScale(0.5);
    text->set_yScale(0.5);
    text->setFillColor(colour_255(colour));
    // A shadow's offset is kept in its own left and top, so place preserves it whenever the text
    // is aligned again.
    Placed p{text, left + dx, top + dy, width, height};
    l->insert(text);
    // The vertical place is set once: the centre of the bounds' height on screen.
    double screen_h = o.align == "multiline" ? height : text->height() * 0.5;
    text->set_y(p.top + screen_h / 2);
    l->place(p);
    l->placed_.push_back(p);
    return text;
  };
  if (o.shadow) {
    // Eight copies, one unit away on the axes, made before the main text so that they lie under
    // it.
    const double offsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    for (const auto& d : offsets) l->shadows_.push_back(make(d[0], d[1], o.shadowColor));
  }
  l->obj_ = make(0, 0, o.textColor);
  return l;
}

// cw is the width on screen. With left 10, width 100 and cw 40, x becomes 30 for left, 90 for
// right and 60 for centre. A text without width stays where it was.
void Label::place(Placed& p) {
  double cw = p.text->width() * 0.5;
  if (cw <= 0) return;
  if (align_ == "left" || align_ == "multiline")
    p.text->set_x(p.left + cw / 2);
  else if (align_ == "right")
    p.text->set_x(p.left + p.width - cw / 2);
  else
    p.text->set_x(p.left + p.width / 2);
}

void Label::updateAlign() {
  for (auto& p : placed_) place(p);
}

// placed_ holds the shadows as well as the main text, so one loop keeps their words equal.
void Label::setText(const std::optional<std::string>& text) {
  for (auto& p : placed_) p.text->setText(text.value_or(""));
  updateAlign();
}

std::string Label::getText() const {
  return obj_->text();
}

// Takes components of 0..255. The shadow copies keep the colour they were made with.
void Label::setFillColor(double r, double g, double b, double a) {
  obj_->setFillColor(r / 255, g / 255, b / 255, a / 255);
}

LabelPtr newLabel(const Label::Options& options) {
  return Label::create(options);
}

// ---- the input text node ----

void InputText::setPos(double x, double y) {
  // On a device the position is that of the field, which newText centres in the bounds. In the
  // simulator form the node itself moves, and its box and label keep the bounds inside it. getPos
  // reads from the same object that is moved here.
  if (field_) {
    field_->set_x(x);
    field_->set_y(y);
  } else {
    set_x(x);
    set_y(y);
  }
}

engine::Point InputText::getPos() const {
  if (field_) return {field_->x(), field_->y()};
  return {x(), y()};
}

void InputText::setFocus(bool flag) {
  if (field_) {
    keyboard_focus().setKeyboardFocus(field_);  // a device focuses whatever the flag says
    return;
  }
  if (!kb_) return;
  if (flag)
    kb_->show();
  else
    kb_->hide();
}

void InputText::setText(const std::optional<std::string>& text) {
  if (field_)
    field_->setText(text.value_or(""));
  else if (label_)
    label_->setText(text.value_or(""));
}

std::string InputText::getText() const {
  if (field_) return field_->text();
  return label_ ? label_->getText() : "";
}

// The field takes 0..1, so the division happens here; Label::setFillColor does its own.
void InputText::setFillColor(double r, double g, double b, double a) {
  if (field_)
    field_->setTextColor(r / 255, g / 255, b / 255, a / 255);
  else if (label_)
    label_->setFillColor(r, g, b, a);
}

void InputText::on_removed() {
  // The keyboard lies on the stage, outside the node: it goes with the node.
  if (kb_) {
    // hide comes first because it gives back the keyboard focus; Keyboard::on_removed only drops
    // its pointer to the hidden field.
    kb_->hide();
    kb_->removeSelf();
  }
  engine::Group::on_removed();
}

InputTextPtr newText(const TextOptions& o) {
  InputTextPtr node(new InputText());
  const double left = bound(o.bounds, 0), top = bound(o.bounds, 1);
  const double width = bound(o.bounds, 2), height = bound(o.bounds, 3);

  if (on_screen_keyboard()) {
    Label::Options lo;
    lo.bounds = o.bounds;
    // Although the label is emptied below, this text still matters: a label that is not multiline
    // measures its vertical place from it when made.
    lo.text = o.text.value_or("");
    if (o.font) lo.font = *o.font;
    if (o.size) lo.size = *o.size;
    if (o.textColor) lo.textColor = *o.textColor;
    if (o.align) lo.align = *o.align;
    // The box reaches 2 beyond the bounds on every side: bounds {10, 20, 100, 40} give a box 104
    // by 44 centred on (60, 40).
    node->box_ = engine::Rect::create(width + 4, height + 4, 2);
    node->box_->set_x(left - 2 + (width + 4) / 2);
    node->box_->set_y(top - 2 + (height + 4) / 2);
    node->box_->set_strokeWidth(1);
    node->box_->setStrokeColor(140 / 255.0, 140 / 255.0, 140 / 255.0);
    node->box_->setFillColor(180 / 255.0, 180 / 255.0, 180 / 255.0);
    node->insert(node->box_);
    node->label_ = newLabel(lo);
    node->label_->setText("");  // the simulator form always starts empty
    node->insert(node->label_);
    node->kb_ = Keyboard::create(node->label_);
    // The node owns the keyboard, which is on no stage until show puts it there. The listener's
    // handle is weak, so the box does not keep it alive.
    std::weak_ptr<Keyboard> kb = node->kb_;
    node->box_->add_touch_listener([kb](const engine::TouchEvent& e) {
      if (e.phase == "ended")
        if (auto k = kb.lock()) k->show();
      return true;
    });
    if (o.focusKeyboard) node->setFocus(true);
    return node;
  }

  double s = o.size ? *o.size / 2 : 20;
  const auto& profile = engine::Runtime::current().profile();
  auto& stage = engine::display::getCurrentStage();
  double scale_x = stage.pixelWidth() > 0 ? stage.contentWidth() / stage.pixelWidth() : 1;
  // Doubled off Android when a pixel covers less than half a content unit. With 320 units over 750
  // pixels the ratio is about 0.43, so an asked size of 40, halved to 20, ends at 40; over 640
  // pixels it is exactly 0.5 and stays at 20.
  if (!profile.is_android() && scale_x < 0.5) s *= 2;

  auto field = engine::TextField::create(width, height, o.isMultiLine);
  field->set_x(left + width / 2);
  field->set_y(top + height / 2);
  field->setFont(o.font.value_or("AmericanTypewriter"), s);
  field->setInputType(o.inputType.value_or("default"));
  field->setSecure(o.isSecure);
  field->setAlign(o.align.value_or("center"));
  if (o.focusKeyboard) keyboard_focus().setKeyboardFocus(field);
  if (o.hasBackground) {
    field->setHasBackground(*o.hasBackground);
  } else if (profile.is_ios()) {
    // atoi stops at the first dot, so "4.3" counts as 4 and gets no background. Comparing numbers
    // also puts "10.1" above 4, which a comparison of texts would not.
    int major = std::atoi(profile.platform_version.c_str());
    field->setHasBackground(major > 4);
  }
  node->field_ = field;
  node->insert(field);
  field->setText(o.text.value_or(""));
  if (auto cb = o.onInputEvent) {
    // The field holds this listener, so a strong pointer back to the field would keep both alive
    // for good.
    std::weak_ptr<engine::TextField> weak = field;
    field->add_input_listener([cb, weak](const engine::TextInputEvent& e) {
      // Phases other than "editing" and "submitted" pass on the phase alone, with empty texts and
      // position 0.
      InputEvent rec{e.phase, "", 0, ""};
      if (e.phase == "editing") {
        rec.text = e.text;
        rec.startPosition = e.startPosition;
        rec.newCharacters = e.newCharacters;
      } else if (e.phase == "submitted") {
        // The keyboard closes first; the record then carries the field's text.
        auto f = weak.lock();
        auto& kb = keyboard_focus();
        // The focus is cleared only while this field has it, so a field that got it in the
        // meantime keeps it.
        if (f && kb.focus() == f) kb.setKeyboardFocus(nullptr);
        rec.text = f ? f->text() : e.text;
      }
      mod_utils::scall(cb, rec);
    });
  }
  return node;
}

// ---- the simulator's keyboard ----

namespace {
// build recognises the space and ok row by its length of two. Keys in rows of another length are
// one tenth of the stage wide, so a row of more than ten would run off the edge.
const std::vector<std::vector<std::string>> kRows = {
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"},
    {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"},
    {"a", "s", "d", "f", "g", "h", "j", "k", "l", "-"},
    {"z", "x", "c", "v", "b", "n", "m", ".", "_", "del"},
    {" ", "ok"},
};
}  // namespace

std::shared_ptr<Keyboard> Keyboard::create(const LabelPtr& label) {
  std::shared_ptr<Keyboard> kb(new Keyboard());
  kb->label_ = label;
  // build calls shared_from_this, which needs a shared_ptr to own the object already, so it cannot
  // move into the constructor.
  kb->build();
  kb->set_isVisible(false);
  return kb;
}

void Keyboard::build() {
  auto& stage = engine::display::getCurrentStage();
  const double W = stage.contentWidth(), H = stage.contentHeight();
  // On a stage 320 by 480 a key is 32 by 35.2, the panel is 5 * 35.2 + 12 = 188 high, and the
  // first row's centre lies at 480 - 188 + 6 + 17.6 = 315.6.
  const double key_w = W / 10, key_h = key_w * 1.1;
  const double pad = 6;
  const double height = key_h * static_cast<double>(kRows.size()) + pad * 2;
  auto back = engine::Rect::create(W, height);
  back->set_x(W / 2);
  back->set_y(H - height / 2);
  back->setFillColor(0.92, 0.86, 0.78, 0.97);
  back->add_touch_listener([](const engine::TouchEvent&) { return true; });  // nothing falls through
  insert(back);
  std::weak_ptr<Keyboard> weak = std::static_pointer_cast<Keyboard>(shared_from_this());
  for (size_t r = 0; r < kRows.size(); ++r) {
    const auto& row = kRows[r];
    double y = H - height + pad + key_h * (static_cast<double>(r) + 0.5);
    double x = 0;
    for (const auto& key : row) {
      // Space takes seven key widths and ok three, together the ten of a full row.
      double w = row.size() == 2 ? (key == " " ? key_w * 7 : key_w * 3) : key_w;
      auto cap = engine::Group::create();
      auto face = engine::Rect::create(w - 4, key_h - 6, 6);
      face->setFillColor(1.0, 0.973, 0.925);
      face->setStrokeColor(0.851, 0.765, 0.627);
      face->set_strokeWidth(1.5);
      cap->insert(face);
      engine::TextOptions t;
      t.text = key == " " ? "space" : key == "del" ? "\xE2\x8C\xAB" : key == "ok" ? "OK" : key;
      t.font = "DejaVuSans-Bold";
      t.fontSize = key_h * 0.42;
      auto label = engine::Text::create(t);
      label->setFillColor(0.239, 0.173, 0.118);
      cap->insert(label);
      cap->set_x(x + w / 2);
      cap->set_y(y);
      // The listener sends the key's entry in kRows, not its caption: the cap that reads "space"
      // sends " ".
      cap->add_touch_listener([weak, key](const engine::TouchEvent& e) {
        if (e.phase == "ended")
          if (auto self = weak.lock()) self->press(key);
        return true;
      });
      insert(cap);
      keys_.push_back({key, cap});
      x += w;
    }
  }
}

void Keyboard::show() {
  // Without this test a second call would make another hidden field while the first is still in
  // the group.
  if (shown_) return;
  shown_ = true;
  // build lays the keys out in stage coordinates, so the keyboard goes on the stage and not into
  // the input node, whose position would shift it.
  engine::display::getCurrentStage().root()->insert(shared_from_this());
  set_isVisible(true);
  // The computer's keyboard types into the label as well.
  catcher_ = engine::TextField::create(1, 1);
  catcher_->set_isVisible(false);
  insert(catcher_);
  std::weak_ptr<Keyboard> weak = std::static_pointer_cast<Keyboard>(shared_from_this());
  catcher_->add_input_listener([weak](const engine::TextInputEvent& e) {
    auto self = weak.lock();
    // hide drops the field, so an event that comes after it is ignored.
    if (!self || !self->catcher_) return;
    if (e.phase == "editing") {
      if (e.numDeleted > 0) self->press("del");
      engine::utf8::for_each(e.newCharacters,
                             [&](char32_t cp, size_t, size_t) { self->press(engine::utf8::encode(cp)); });
      self->catcher_->setText("");
    } else if (e.phase == "submitted") {
      self->press("ok");
    }
  });
  catcher_->setText("x");  // keeps the field from having nothing to delete
  keyboard_focus().setKeyboardFocus(catcher_);
}

// The keyboard stays on the stage, invisible; only the hidden field is removed, and the next show
// makes a new one.
void Keyboard::hide() {
  if (!shown_) return;
  shown_ = false;
  set_isVisible(false);
  if (catcher_) {
    auto& kb = keyboard_focus();
    if (kb.focus() == catcher_) kb.setKeyboardFocus(nullptr);
    catcher_->removeSelf();
    catcher_.reset();
  }
}

void Keyboard::press(const std::string& key) {
  auto label = label_.lock();
  // Handled before the label is checked, so the keyboard can be closed even after its label has
  // gone.
  if (key == "ok") {
    hide();
    return;
  }
  if (!label) return;
  std::string t = label->getText();
  if (key == "del")
    t = std::string(engine::utf8::drop_last(t));
  else
    t += key;
  label->setText(t);
  if (catcher_ && catcher_->text().empty()) catcher_->setText("x");
}

void Keyboard::on_removed() {
  catcher_.reset();
  engine::Group::on_removed();
}

// ---- image button ----

namespace {
// Shared by the buttons of a run, hence one pressed button at a time. The pointer is weak, so it
// does not keep a removed button alive, and pressed_button returns null once the button is gone.
struct ButtonState : ModuleState {
  static constexpr const char* kName = "tiltmoss.ui_text";
  std::weak_ptr<Button> focus;  // "__focus"
};
ButtonState& bst() {
  return tk_require<ButtonState>();
}

// A ready-made object wins over a path. Null is a normal result, for an empty path or one that is
// not found, and Button tests each image before using it. The size applies only when both width
// and height are given.
engine::DisplayObjectPtr button_image(const std::string& path, const engine::DisplayObjectPtr& obj,
                                      const std::optional<double>& w, const std::optional<double>& h) {
  if (obj) return obj;
  if (path.empty()) return nullptr;
  auto full =
      engine::Runtime::current().files().path_for(mgr_res::getFileName(path), engine::Folder::Resource);
  if (!full) return nullptr;
  engine::ImagePtr img = w && h ? engine::Image::create(*full, *w, *h) : engine::Image::create(*full);
  return img;
}
}  // namespace

ButtonPtr pressed_button() {
  return bst().focus.lock();
}

ButtonPtr Button::create(const Options& o) {
  ButtonPtr b(new Button());
  // Must come before setText, which reads the font, size and colour from o_.
  b->o_ = o;
  b->default_ = button_image(o.default_path, o.default_obj, o.width, o.height);
  b->over_ = button_image(o.over_path, o.over_obj, o.width, o.height);
  b->disabled_ = button_image(o.disabled_path, o.disabled_obj, o.width, o.height);
  for (auto* img : {&b->default_, &b->over_, &b->disabled_})
    if (*img) b->insert(*img);
  if (b->over_) b->over_->set_isVisible(false);
  if (b->disabled_) b->disabled_->set_isVisible(false);
  b->setText(o.text);
  b->set_x(o.x);
  b->set_y(o.y);
  b->isActive = !o.enabled;  // so that setEnabled applies the look
  b->setEnabled(o.enabled);
  std::weak_ptr<Button> weak = b;
  b->add_touch_listener([weak](const engine::TouchEvent& e) {
    auto self = weak.lock();
    if (!self) return false;
    auto handled = mod_utils::safe_call("ui.newButtonHandler", nullptr, [&] { return self->on_touch(e); });
    // When safe_call yields no value, the touch counts as not handled.
    return handled.value_or(false);
  });
  return b;
}

// Makes a new text object on each call, so a pointer to the old one no longer refers to what is
// shown. The new one is inserted after the images and lies over them. textColor is read here, so a
// changed colour shows from the next setText on.
void Button::setText(const std::string& text) {
  text_content_ = text;
  if (text_) text_->removeSelf();
  text_.reset();
  engine::TextOptions t;
  t.text = text;
  t.font = o_.font;
  t.fontSize = o_.size;
  if (o_.textWidth && o_.textHeight) {
    t.width = *o_.textWidth;
    t.height = *o_.textHeight;
    t.align = engine::font::Align::Center;
  }
  auto obj = engine::Text::create(t);
  obj->setFillColor(colour_255(textColor ? *textColor : o_.textColor));
  obj->set_y(o_.offset);
  insert(obj);
  text_ = obj;
}

// A disabled button shows its disabled image in place of the default one, or, lacking that, the
// default image at alpha 0.5. Whatever the state, the scale and the over image of a press are
// taken back.
void Button::restoreDefault() {
  if (isActive) {
    if (default_) default_->set_isVisible(true);
    if (disabled_)
      disabled_->set_isVisible(false);
    else
      set_alpha(1);
  } else if (disabled_) {
    disabled_->set_isVisible(true);
    if (default_) default_->set_isVisible(false);
  } else {
    if (default_) default_->set_isVisible(true);
    set_alpha(0.5);
  }
  set_xScale(1);
  set_yScale(1);
  if (over_) over_->set_isVisible(false);
}

void Button::setEnabled(bool flag) {
  if (flag == isActive) return;
  isActive = flag;
  restoreDefault();
}

// Without an over image the whole group grows, its text included.
void Button::pressed_look(bool on) {
  if (over_) {
    over_->set_isVisible(on);
    if (default_) default_->set_isVisible(!on);
  } else {
    set_xScale(on ? 1.1 : 1);
    set_yScale(on ? 1.1 : 1);
  }
}

bool Button::on_touch(const engine::TouchEvent& e) {
  if (!isActive) return false;
  // A strong pointer, so that the button outlives a handler that lets go of it.
  auto self = std::static_pointer_cast<Button>(shared_from_this());
  auto& stage = engine::display::getCurrentStage();
  std::optional<bool> result;
  if (e.phase == "began") {
    pressed_look(true);
    // onEvent replaces onPress: when both are set, only onEvent runs.
    if (o_.onEvent)
      result = o_.onEvent({"press", o_.id, isActive, self});
    else if (o_.onPress)
      result = o_.onPress(e);
    // Recorded before the dispatch, so that a listener already finds the button through
    // pressed_button.
    bst().focus = self;
    if (inDragParent) {
      // The parent keeps the touch; whoever listens learns which button is pressed: the
      // button itself travels beside the record (its object), with its id in the record.
      engine::Runtime::current().service<engine::Events>().dispatch(
          "btnPress", engine::json{{"name", "btnPress"}, {"id", o_.id}}, self);
    } else {
      // The focus brings later moves and the release here even when the finger has left the
      // button.
      stage.setFocus(self, e.id);
      isFocus = true;
    }
  } else if (e.phase == "moved") {
    // In a drag parent the stage focus is not taken and isFocus is not set, so the module state
    // tells whether this button is the pressed one. A finger that slides in from elsewhere does
    // not change the look.
    if (isFocus || (inDragParent && pressed_button() == self)) {
      auto b = contentBounds();
      bool inside = e.x >= b.xMin && e.x <= b.xMax && e.y >= b.yMin && e.y <= b.yMax;
      pressed_look(inside);
    }
  } else if (e.phase == "ended" || e.phase == "cancelled") {
    pressed_look(false);
    // Measured after the pressed look is taken back, so a button without an over image is tested
    // at scale 1, not 1.1.
    auto b = contentBounds();
    bool inside = e.x >= b.xMin && e.x <= b.xMax && e.y >= b.yMin && e.y <= b.yMax;
    // A cancelled touch, or one lifted outside, restores the look without reporting a release. The
    // click sound goes with onEvent and not with onRelease.
    if (e.phase == "ended" && inside) {
      if (o_.onEvent) {
        result = o_.onEvent({"release", o_.id, isActive, self});
        mgr_audio::playSound("click");
      } else if (o_.onRelease) {
        result = o_.onRelease(e);
      }
    }
    if (!inDragParent && isFocus) stage.setFocus(nullptr, e.id);
    isFocus = false;
    bst().focus.reset();
  }
  // The parent has to see the touch as well to drag, so the handler's own result is not passed on.
  if (inDragParent) return false;
  // Without a handler, or with one that returns no value, the touch counts as handled.
  return result.value_or(true);
}

ButtonPtr newButton(const Button::Options& options) {
  return Button::create(options);
}

bool isVellumSimulatorOnWindows() {
  return engine::Runtime::current().profile().platform == "Win";
}

// ---- image holder ----

engine::GroupPtr newDisplayObject(const engine::json& o) {
  // The group is returned even when there is no filename or the file is not found; it is then
  // empty but still placed, so callers need no null check.
  auto group = engine::Group::create();
  const engine::json& fn = engine::field(o, "filename");
  if (fn.is_string()) {
    auto path = engine::Runtime::current().files().path_for(mgr_res::getFileName(fn.get<std::string>()),
                                                            engine::Folder::Resource);
    auto w = engine::to_number(engine::field(o, "width")), h = engine::to_number(engine::field(o, "height"));
    if (path) {
      // One dimension alone is ignored, and the image is made without a given size.
      if (w && h)
        engine::display::newImageRect(group, *path, *w, *h);
      else
        engine::display::newImage(group, *path);
    }
  }
  group->set_x(engine::to_number(engine::field(o, "x")).value_or(0));
  group->set_y(engine::to_number(engine::field(o, "y")).value_or(0));
  return group;
}

}  // namespace tiltmoss::ui_text
