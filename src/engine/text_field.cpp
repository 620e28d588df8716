/*
 * Draws editable text fields and routes keyboard input to the one that has the focus. Setters that
 * affect the look store their value and call refresh, which pushes the field's state onto its
 * background, text and caret. TextInput changes the focused field's text at once but queues the
 * matching event; its frame phase first turns window keys into type, backspace and submit calls,
 * then delivers the queue. Focus and queue refer to fields weakly, so neither keeps one alive.
 */
#include "engine/text_field.h"

#include <algorithm>

#include "engine/runtime.h"
#include "engine/text_field_window.h"
#include "engine/utf8.h"

namespace engine {

namespace {

constexpr double kPadding = 4;

font::Align align_of(const std::string& a) {
  if (a == "center") return font::Align::Center;
  if (a == "right") return font::Align::Right;
  return font::Align::Left;
}

// Adds one three-byte bullet for each character utf8::length counts, not for each byte, so
// accented letters do not lengthen the row.
std::string bullets(const std::string& text) {
  std::string out;
  for (size_t i = utf8::length(text); i > 0; --i) out += "\xE2\x80\xA2";
  return out;
}

}  // namespace

// ---- TextField ----

TextField::TextField(double w, double h, bool multiline) : Container(w, h), multiline_(multiline) {}

TextFieldPtr TextField::create(double width, double height, bool multiline) {
  TextFieldPtr f(new TextField(width, height, multiline));
  // Kept out of the constructor because build calls shared_from_this, which needs a shared_ptr
  // that already owns the field.
  f->build();
  return f;
}

void TextField::build() {
  back_ = Rect::create(width(), height(), 3);
  back_->setFillColor(1, 1, 1, 1);
  back_->setStrokeColor(0.55, 0.55, 0.55, 1);
  back_->set_strokeWidth(1);
  insert(back_);
  TextOptions o;
  o.font = font_;
  // Without a set size the font takes 60% of the height, but at least 8: a height of 30 gives 18,
  // a height of 10 gives 8. refresh repeats this rule, so change both together.
  o.fontSize = size_ > 0 ? size_ : std::max(8.0, height() * 0.6);
  o.align = align_of(align_);
  o.width = std::max(1.0, width() - 2 * kPadding);
  if (multiline_) o.height = std::max(1.0, height() - 2 * kPadding);
  shown_ = Text::create(o);
  shown_->setFillColor(text_color_);
  insert(shown_);
  caret_ = Rect::create(2, o.fontSize);
  caret_->setFillColor(0.07, 0.54, 0.70, 1);
  caret_->set_isVisible(false);
  insert(caret_);
  // A press inside the field gives it the keyboard, as a tap on a native field does.
  std::weak_ptr<TextField> weak = std::static_pointer_cast<TextField>(shared_from_this());
  // The field holds this listener, so capturing a shared_ptr to itself would form a cycle and the
  // field would never be freed.
  add_touch_listener([weak](const TouchEvent& e) {
    auto self = weak.lock();
    if (!self) return false;
    if (e.phase == "ended" && self->editable_)
      if (auto* rt = Runtime::current_or_null()) rt->service<TextInput>().setKeyboardFocus(self);
    return true;
  });
  refresh();
}

// Needs back_, shown_ and caret_ to exist. It is safe to repeat, since it derives everything from
// the stored fields.
void TextField::refresh() {
  back_->set_width(width());
  back_->set_height(height());
  // A field without its own background still takes touches inside its box, without drawing.
  back_->set_alpha(background_ ? 1 : 0.01);
  back_->set_isVisible(background_);
  back_->set_isHitTestable(true);
  shown_->setText(secure_ ? bullets(text_) : text_);
  shown_->set_align(align_of(align_));
  shown_->setFillColor(text_color_);
  double fs = size_ > 0 ? size_ : std::max(8.0, height() * 0.6);
  if (shown_->size() != fs) shown_->set_size(fs);
  if (shown_->font() != font_) shown_->setFont(font_);
  // The text box sits inside the padding; single lines are centred vertically.
  shown_->set_anchorX(0);
  shown_->set_anchorY(multiline_ ? 0 : 0.5);
  shown_->set_x(-width() / 2 + kPadding);
  shown_->set_y(multiline_ ? -height() / 2 + kPadding : 0);
  caret_->set_height(fs);
  const auto& l = shown_->layout();
  // The caret stands after the last line, as typing only ever appends; an empty layout counts as
  // width 0.
  double line_w = l.line_widths.empty() ? 0 : l.line_widths.back();
  double inner = width() - 2 * kPadding;
  double x0 = -width() / 2 + kPadding;
  double cx = align_ == "center" ? x0 + (inner + line_w) / 2 : align_ == "right" ? x0 + inner : x0 + line_w;
  caret_->set_x(std::min(cx + 1, width() / 2 - 1));
  double lines = std::max<double>(1, static_cast<double>(l.lines.size()));
  // Half a line back from the bottom of the last line: with three lines, 2.5 line heights below
  // the padding.
  caret_->set_y(multiline_ ? -height() / 2 + kPadding + (lines - 0.5) * l.line_height : 0);
  caret_->set_isVisible(caret_on_);
}

void TextField::set_caret(bool on) {
  caret_on_ = on;
  caret_->set_isVisible(on);
}

void TextField::setText(const std::string& text) {
  text_ = text;
  refresh();
}

void TextField::setFont(const std::string& font, double size) {
  font_ = font;
  size_ = size;
  refresh();
}

void TextField::setAlign(const std::string& align) {
  align_ = align;
  refresh();
}

void TextField::setSecure(bool secure) {
  secure_ = secure;
  refresh();
}

void TextField::setHasBackground(bool on) {
  background_ = on;
  refresh();
}

void TextField::setTextColor(double r, double g, double b, double a) {
  text_color_ = {r, g, b, a};
  refresh();
}

void TextField::set_width(double v) {
  Container::set_width(v);
  // shown_ is null until build creates it, and refresh uses it unchecked.
  if (shown_) refresh();
}

void TextField::set_height(double v) {
  Container::set_height(v);
  if (shown_) refresh();
}

ListenerToken TextField::add_input_listener(TextInputListener fn) {
  ListenerToken t = next_token_++;
  listeners_.push_back({t, std::move(fn)});
  return t;
}

void TextField::remove_input_listener(ListenerToken token) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [token](const Listener& l) { return l.token == token; }),
                   listeners_.end());
}

void TextField::deliver(const TextInputEvent& e) {
  auto copy = listeners_;  // a listener may add or remove listeners
  for (auto& l : copy) {
    // A listener removed by an earlier one during this delivery is skipped, and one added now
    // waits for the next event. Calling through the copy also keeps a function alive while it
    // removes itself.
    bool still = std::any_of(listeners_.begin(), listeners_.end(),
                             [&](const Listener& x) { return x.token == l.token; });
    if (still) l.fn(e);
  }
}

void TextField::on_removed() {
  // Cleared before the focus is given up, so the "ended" event queued below finds none of these
  // listeners.
  listeners_.clear();
  if (auto* rt = Runtime::current_or_null())
    if (auto* input = rt->find_service<TextInput>())
      if (input->focus().get() == this) input->setKeyboardFocus(nullptr);
  Container::on_removed();
}

// ---- TextInput ----

TextInput::TextInput(Runtime& rt) : rt_(rt) {
  if (!rt_.virtual_clock()) window_ = text_field_window::start();
  // Polling comes before delivery, so a key taken from the window reaches the listeners in the
  // same frame.
  phase_id_ = rt_.add_frame_phase(Runtime::kPhaseInput + 50, [this](const FrameEvent&) {
    if (window_) poll_window();
    deliver_queued();
  });
}

TextInput::~TextInput() {
  rt_.remove_frame_phase(phase_id_);
  if (window_) text_field_window::stop();
}

void TextInput::queue(const TextFieldPtr& field, TextInputEvent e) {
  e.target = nullptr;  // set at delivery: the queue must not keep a field alive
  queue_.push_back({field, std::move(e)});
}

void TextInput::deliver_queued() {
  // The queue is emptied before any listener runs. Events that listeners cause go into the fresh
  // queue and wait for the next frame, which also keeps this loop from growing under itself.
  auto pending = std::move(queue_);
  queue_.clear();
  for (auto& [weak, e] : pending) {
    auto field = weak.lock();
    // A field may have been destroyed or removed since its event was queued; the event is then
    // dropped.
    if (!field || field->removed()) continue;
    e.target = field;
    field->deliver(e);
  }
}

void TextInput::setKeyboardFocus(const TextFieldPtr& field) {
  auto old = focus_.lock();
  // Focusing the same field again sends no second "began".
  if (old == field) return;
  if (old) {
    old->set_caret(false);
    // Queued ahead of the new field's "began", so the loss of focus is always heard first.
    queue(old, {"ended", old->text(), 0, "", 0, nullptr});
  }
  focus_ = field;
  if (field) {
    field->set_caret(true);
    queue(field, {"began", field->text(), 0, "", 0, nullptr});
  }
  if (window_) text_field_window::set_active(field != nullptr);
}

void TextInput::type(const std::string& utf8_text) {
  auto f = focus();
  if (!f || !f->editable_ || utf8_text.empty()) return;
  // One line: a pasted line break does not enter a single-line field.
  std::string add;
  // Going byte by byte is sound in UTF-8, where these two values never occur inside a longer
  // character. Text made only of line breaks leaves nothing to add and sends no event.
  for (char c : utf8_text)
    if (f->multiline_ || (c != '\n' && c != '\r')) add += c;
  if (add.empty()) return;
  // Measured before the text grows: typing "de" after "abc" reports start 3 and the whole text
  // "abcde".
  int start = static_cast<int>(utf8::length(f->text_));
  f->setText(f->text_ + add);
  queue(f, {"editing", f->text_, start, add, 0, nullptr});
}

void TextInput::backspace() {
  auto f = focus();
  if (!f || !f->editable_ || f->text_.empty()) return;
  std::string shorter(utf8::drop_last(f->text_));
  f->setText(shorter);
  // Deleting from "abc" leaves "ab" and reports position 2 with one character removed.
  queue(f, {"editing", f->text_, static_cast<int>(utf8::length(shorter)), "", 1, nullptr});
}

void TextInput::submit() {
  auto f = focus();
  if (!f) return;
  if (f->multiline_) {
    // Goes through type, so a box reports its line break as "editing" and ignores it when not
    // editable.
    type("\n");
    return;
  }
  queue(f, {"submitted", f->text_, 0, "", 0, nullptr});
}

// Keys are applied in the order taken, through the same public calls that tests use.
void TextInput::poll_window() {
  for (const auto& k : text_field_window::take()) {
    if (k.kind == text_field_window::Key::Text)
      type(k.text);
    else if (k.kind == text_field_window::Key::Backspace)
      backspace();
    else
      submit();
  }
}

}  // namespace engine
