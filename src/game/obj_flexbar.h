// The horizontal three-slice bar: a body image stretched along x between two end caps that
// keep their size. The body's centre is the bar's origin; all three lie on y = 0.
#pragma once

#include <memory>
#include <string>

#include "engine/display_group.h"
#include "engine/display_image.h"

namespace game {

class obj_flexbar : public engine::Group {
 public:
  struct Images {
    std::string left, right, body;  // looked up as "images/" + name
  };
  // Built at the body's natural width.
  static std::shared_ptr<obj_flexbar> create(const Images& images);

  // The body spans w px (its image is scaled by w); the caps touch its ends.
  void setWidth(double w);

  const engine::ImagePtr& body() const { return body_; }
  const engine::ImagePtr& left() const { return left_; }
  const engine::ImagePtr& right() const { return right_; }

 protected:
  obj_flexbar() = default;

 private:
  void place();
  engine::ImagePtr body_, left_, right_;
};

using FlexbarPtr = std::shared_ptr<obj_flexbar>;

}  // namespace game
