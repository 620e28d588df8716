// The vertical three-slice bar: a body stretched along y with a bottom cap in the bar group,
// and a top cap in a group of its own, so that the caller can keep the top cap above
// content that covers the bar. Every image hangs from the middle of its top edge.
#pragma once

#include <memory>
#include <string>

#include "engine/display_group.h"
#include "engine/display_image.h"

namespace common::flexbar {

class VerticalBar : public engine::Group {
 public:
  struct Images {
    std::string body, top, bottom;  // looked up as "images/" + name
  };
  // The bar; its cap group is cap(). Insert both into the same parent.
  static std::shared_ptr<VerticalBar> create(const Images& images);

  // The body spans h + 20 px; the top cap overlaps its first 11 px, the bottom cap hangs
  // from its lower end.
  void setHeight(double h);
  // Moves the bar and its cap group together.
  void setPosition(double x, double y);
  // The cap group to the front of its parent, the bar to the back.
  void setBack();

  const engine::GroupPtr& cap() const { return cap_; }
  const engine::ImagePtr& body() const { return body_; }
  const engine::ImagePtr& top() const { return top_; }
  const engine::ImagePtr& bottom() const { return bottom_; }

 protected:
  VerticalBar() = default;

 private:
  engine::GroupPtr cap_;
  engine::ImagePtr body_, top_, bottom_;
};

using VerticalBarPtr = std::shared_ptr<VerticalBar>;

// The bar and its cap group, in that order.
std::pair<VerticalBarPtr, engine::GroupPtr> newVertical(const VerticalBar::Images& images);

}  // namespace common::flexbar
