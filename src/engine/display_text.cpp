/*
 * Holds a text object's content, font and box, and measures it lazily. Setters that affect the
 * measurement mark layout_ stale; layout() recomputes it at the next read, and width(), height()
 * and localBounds() build on that, so several changes in a row cost one layout.
 */
#include "engine/display_text.h"

namespace engine {

std::shared_ptr<Text> Text::create(const TextOptions& o) {
  auto t = std::shared_ptr<Text>(new Text());
  t->text_ = o.text;
  t->font_ = o.font;
  t->size_ = o.fontSize;
  t->box_width_ = o.width;
  t->box_height_ = o.height;
  t->align_ = o.align;
  t->embossed_ = o.embossed;
  return t;
}

void Text::setText(const std::string& s) {
  // Equal text keeps the cached layout.
  if (s == text_) return;
  text_ = s;
  layout_dirty_ = true;
  mark_dirty();
}

void Text::setFont(const std::string& f) {
  font_ = f;
  layout_dirty_ = true;
  mark_dirty();
}

void Text::set_size(double s) {
  size_ = s;
  layout_dirty_ = true;
  mark_dirty();
}

const font::TextLayout& Text::layout() const {
  if (layout_dirty_) {
    layout_ = font::layout(font_, size_, text_, box_width_, box_height_);
    layout_dirty_ = false;
  }
  return layout_;
}

double Text::width() const {
  // A box width above 0 answers without measuring.
  return box_width_ > 0 ? box_width_ : layout().width;
}
double Text::height() const {
  return box_height_ > 0 ? box_height_ : layout().height;
}

Bounds Text::localBounds() const {
  double w = width(), h = height();
  // The origin is the centre: 100 by 20 gives -50, -10, 50, 10.
  return {-w / 2, -h / 2, w / 2, h / 2};
}

std::optional<double> Text::get_property(const std::string& name) const {
  if (name == "size") return size_;
  return DisplayObject::get_property(name);
}

bool Text::set_property(const std::string& name, double value) {
  if (name == "size") {
    set_size(value);
    return true;
  }
  // Both come from the box or the measurement, so a write is refused before the base class sees
  // it.
  if (name == "width" || name == "height") return false;
  return DisplayObject::set_property(name, value);
}

}  // namespace engine
