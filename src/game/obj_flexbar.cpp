/*
 * Stretches a body image between two end caps and puts the caps back against its ends after each
 * width change.
 */
#include "game/obj_flexbar.h"

#include "tiltmoss/ui/mgr_res.h"

namespace game {

namespace {
// make_shared cannot reach the protected constructor; this derived type can.
struct Made : obj_flexbar {};
}  // namespace

std::shared_ptr<obj_flexbar> obj_flexbar::create(const Images& images) {
  std::shared_ptr<obj_flexbar> bar = std::make_shared<Made>();
  auto self = std::static_pointer_cast<engine::Group>(bar);
  bar->body_ = tiltmoss::mgr_res::newImage("images/" + images.body, self);
  bar->left_ = tiltmoss::mgr_res::newImage("images/" + images.left, self);
  bar->right_ = tiltmoss::mgr_res::newImage("images/" + images.right, self);
  bar->place();
  return bar;
}

void obj_flexbar::setWidth(double w) {
  // Spans w px when the body image is 1 px wide.
  body_->set_xScale(w);
  place();
}

void obj_flexbar::place() {
  body_->set_x(0);
  body_->set_y(0);
  // The scaled width counts, since width() alone leaves out the stretch.
  const double half = body_->width() * body_->xScale() / 2;
  left_->set_x(-half - left_->width() / 2);
  left_->set_y(0);
  right_->set_x(half + right_->width() / 2);
  right_->set_y(0);
}

}  // namespace game
