/*
 * Builds a vertical bar from three images and keeps its separate cap group in step. The sizes hang
 * together through setHeight(), which places both caps from the body's position.
 */
#include "common/flexbar.h"

#include "engine/display.h"
#include "tiltmoss/ui/mgr_res.h"

namespace common::flexbar {

namespace {
// VerticalBar's constructor is protected; this derived type gives make_shared one it can call.
struct Made : VerticalBar {};

engine::ImagePtr hanging(const std::string& name, const engine::GroupPtr& parent) {
  auto img = tiltmoss::mgr_res::newImage("images/" + name, parent);
  img->set_anchorX(0.5);
  img->set_anchorY(0);
  return img;
}
}  // namespace

std::shared_ptr<VerticalBar> VerticalBar::create(const Images& images) {
  std::shared_ptr<VerticalBar> bar = std::make_shared<Made>();
  auto self = std::static_pointer_cast<engine::Group>(bar);
  bar->cap_ = engine::display::newGroup();
  bar->body_ = hanging(images.body, self);
  bar->bottom_ = hanging(images.bottom, self);
  bar->top_ = hanging(images.top, bar->cap_);
  bar->body_->set_x(0);
  bar->body_->set_y(-bar->body_->height() / 2);
  bar->bottom_->set_x(0);
  bar->bottom_->set_y(bar->body_->y() + 11);
  bar->top_->set_x(0);
  bar->top_->set_y(0);
  return bar;
}

void VerticalBar::setHeight(double h) {
  // For a body image 1 px high, h = 100 scales it to 120 and puts its top at -60 + 10 = -50, so
  // the bottom cap starts at 70.
  const double hh = h + 20;
  body_->set_yScale(hh);
  body_->set_x(0);
  body_->set_y(-(body_->height() * body_->yScale()) / 2 + 10);
  top_->set_y(body_->y() - top_->height() + 11);
  bottom_->set_y(body_->y() + hh);
}

void VerticalBar::setPosition(double x, double y) {
  set_x(x);
  set_y(y);
  cap_->set_x(x);
  cap_->set_y(y);
}

void VerticalBar::setBack() {
  cap_->toFront();
  toBack();
}

std::pair<VerticalBarPtr, engine::GroupPtr> newVertical(const VerticalBar::Images& images) {
  auto bar = VerticalBar::create(images);
  return {bar, bar->cap()};
}

}  // namespace common::flexbar
