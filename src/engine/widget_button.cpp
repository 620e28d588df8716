/*
 * Runs a press button built as one group of layers: the normal picture, the pressed picture over
 * it and the label on top. create chooses the picture source, fixes the button's size and hooks up
 * on_touch. From then on on_touch follows one finger from "began" to its end, while show_pressed
 * sets pressed_ and swaps the layers to match. Later events count only while pressed_ is set and
 * their id equals touch_id_, so whatever clears pressed_ also ends the hold.
 */
#include "engine/widget_button.h"

#include <algorithm>

#include "engine/runtime.h"
#include "engine/touch.h"

namespace engine::widget {

namespace {

Color from255(const Rgba255& c) {
  return {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3] / 255.0};
}

// Nine frames of sheet, from first, laid out to fill w x h around the origin: corners keep
// their size, edges stretch along the button, the middle both ways.
GroupPtr nine_slice(const std::shared_ptr<ImageSheet>& sheet, int first, double w, double h) {
  // Column widths come from the two top corners and row heights from the two left ones; the middle
  // takes what is left, but not less than 0. With corners 10 wide and w = 100 the middle is 80
  // wide and the column centres are -45, 0 and 45. A missing frame leaves its cell empty.
  auto g = Group::create();
  auto size = [&](int i) -> std::pair<double, double> {
    const SheetFrame* f = sheet->frame(first + i);
    if (!f) return {0, 0};
    return {f->sourceWidth, f->sourceHeight};
  };
  double L = size(0).first, R = size(2).first, T = size(0).second, B = size(6).second;
  double cw = std::max(0.0, w - L - R), ch = std::max(0.0, h - T - B);
  const double col_w[3] = {L, cw, R}, row_h[3] = {T, ch, B};
  const double col_x[3] = {-w / 2 + L / 2, -w / 2 + L + cw / 2, w / 2 - R / 2};
  const double row_y[3] = {-h / 2 + T / 2, -h / 2 + T + ch / 2, h / 2 - B / 2};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      if (!sheet->frame(first + r * 3 + c)) continue;
      auto part = Image::create(sheet, first + r * 3 + c, col_w[c], row_h[r]);
      part->set_x(col_x[c]);
      part->set_y(row_y[r]);
      g->insert(part);
    }
  return g;
}

}  // namespace

std::shared_ptr<Button> Button::create(ButtonOptions options) {
  std::shared_ptr<Button> b(new Button());
  b->options_ = std::move(options);
  const ButtonOptions& o = b->options_;
  b->default_view_ = Group::create();
  b->over_view_ = Group::create();
  b->insert(b->default_view_);
  b->insert(b->over_view_);
  b->over_view_->set_isVisible(false);

  if (!o.textOnly) {
    if (o.nineSlice && o.sheet) {
      b->width_ = o.width;
      b->height_ = o.height;
      b->default_view_->insert(nine_slice(o.sheet, 1, o.width, o.height));
      // Without a frame 10 the pressed view stays empty, and show_pressed then keeps the normal
      // picture.
      if (o.sheet->frame(10)) b->over_view_->insert(nine_slice(o.sheet, 10, o.width, o.height));
    } else if (o.sheet && o.defaultFrame > 0) {
      auto img = Image::create(o.sheet, o.defaultFrame);
      b->width_ = img->width();
      b->height_ = img->height();
      b->default_view_->insert(img);
      if (o.overFrame > 0) b->over_view_->insert(Image::create(o.sheet, o.overFrame, b->width_, b->height_));
    } else if (!o.defaultFile.empty()) {
      auto img = Image::create(o.defaultFile);
      b->width_ = img->width();
      b->height_ = img->height();
      b->default_view_->insert(img);
      if (!o.overFile.empty()) b->over_view_->insert(Image::create(o.overFile, b->width_, b->height_));
    }
  }
  if (!o.label.empty() || o.textOnly) {
    TextOptions t;
    t.text = o.label;
    t.font = o.font;
    t.fontSize = o.fontSize;
    t.align = font::Align::Center;
    b->label_ = Text::create(t);
    b->label_->setFillColor(from255(o.labelColorDefault));
    b->insert(b->label_);
    // The label gives the size only when no picture did, and a positive width or height option
    // wins over the measured text.
    if (b->width_ == 0 && b->height_ == 0) {
      b->width_ = o.width > 0 ? o.width : b->label_->width();
      b->height_ = o.height > 0 ? o.height : b->label_->height();
    }
  }
  // The button holds this listener, so a shared pointer in it would be a cycle that keeps the
  // button from being freed.
  std::weak_ptr<Button> weak = b;
  b->add_touch_listener([weak](const TouchEvent& e) {
    auto self = weak.lock();
    return self && self->on_touch(e);
  });
  return b;
}

void Button::setLabel(const std::string& text) {
  if (label_) label_->setText(text);
}

std::string Button::getLabel() const {
  return label_ ? label_->text() : "";
}

bool Button::inside(double x, double y) const {
  Bounds b = contentBounds();
  return x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax;
}

void Button::show_pressed(bool on) {
  pressed_ = on;
  bool has_over = over_view_->numChildren() > 0;
  over_view_->set_isVisible(on && has_over);
  default_view_->set_isVisible(!(on && has_over));
  if (label_) label_->setFillColor(from255(on ? options_.labelColorOver : options_.labelColorDefault));
}

void Button::cancelPress() {
  if (!pressed_) return;
  // With pressed_ cleared, on_touch refuses the finger's later moves and release, so the event
  // function hears no more of them.
  show_pressed(false);
  touch_id_ = 0;
}

bool Button::on_touch(const TouchEvent& e) {
  // A button disabled during a press still gets the rest of that touch, so that the press can end.
  if (!enabled_ && !pressed_) return false;
  auto self = std::static_pointer_cast<Button>(shared_from_this());
  ButtonEvent be{e.phase, self, e.x, e.y, e.xStart, e.yStart, e.id};
  auto& touch = Runtime::current().service<Touch>();
  if (e.phase == "began") {
    touch_id_ = e.id;
    touch.set_focus(self, e.id);
    show_pressed(true);
  } else if (e.id != touch_id_ || !pressed_) {
    return false;
  } else if (e.phase == "moved") {
    // The look off the button is set by hand below: show_pressed(false) would clear pressed_, and
    // the rest of the touch would be refused.
    show_pressed(true);
    if (!inside(e.x, e.y)) {
      // Shown unpressed while the finger is off the button; still held.
      over_view_->set_isVisible(false);
      default_view_->set_isVisible(true);
      if (label_) label_->setFillColor(from255(options_.labelColorDefault));
    }
  } else {
    if (e.phase == "ended" && !inside(e.x, e.y)) be.phase = "cancelled";
    // The hold ends before the event function runs, so the function already finds pressed() false.
    touch.release_focus(e.id);
    show_pressed(false);
  }
  // A copy: the function may replace itself (setOnEvent) while it runs.
  EventFn fn = options_.onEvent;
  bool claimed = fn ? fn(be) : false;
  return e.phase == "began" ? true : claimed;
}

}  // namespace engine::widget
