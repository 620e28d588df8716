/*
 * Keeps the tree of display objects: a group owns its children through shared pointers, and each
 * child points back with a plain parent_ pointer. insert and remove change both sides together, so
 * an object stands in one group at a time. Bounds are computed from the children on each call,
 * except in a container, whose box is fixed by its size.
 */
#include "engine/display_group.h"

#include <algorithm>

namespace engine {

Group::~Group() {
  for (const auto& c : children_)
    if (c && c->parent_ == this) c->parent_ = nullptr;
}

std::shared_ptr<Group> Group::create() {
  return std::shared_ptr<Group>(new Group());
}

void Group::insert(const DisplayObjectPtr& child) {
  insert(numChildren(), child);
}

void Group::insert(int index, const DisplayObjectPtr& child) {
  // An ended object stays ended: it is not brought back into a tree.
  if (!child || child.get() == this || child->removed()) return;
  // A group cannot become its own descendant.
  for (const DisplayObject* p = this; p; p = p->parent_)
    if (p == child.get()) return;
  // child may refer to an element of the old parent's own vector, which remove erases; this copy
  // keeps the object alive and the pointer valid.
  auto keep = child;
  if (keep->parent_) keep->parent_->remove(keep);
  // Clamped after the removal, because a move within the same group has just shortened the list:
  // with three children, index 3 becomes 2.
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, keep);
  keep->parent_ = this;
}

bool Group::remove(const DisplayObjectPtr& child) {
  if (!child) return false;
  int i = indexOf(child.get());
  if (i < 0) return false;
  remove(i);
  return true;
}

DisplayObjectPtr Group::remove(int index) {
  if (index < 0 || index >= numChildren()) return nullptr;
  // Copied before the erase, which could otherwise drop the last reference before parent_ is
  // cleared.
  DisplayObjectPtr c = children_[index];
  children_.erase(children_.begin() + index);
  c->parent_ = nullptr;
  return c;
}

DisplayObjectPtr Group::child(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[index];
}

int Group::indexOf(const DisplayObject* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return static_cast<int>(i);
  return -1;
}

// All four corners of each child are transformed, since under rotation any of them can be the
// extreme one. The first point seeds the box, so the origin is not counted in by accident; an
// empty group returns a default Bounds.
Bounds Group::localBounds() const {
  bool any = false;
  Bounds out;
  for (const auto& c : children_) {
    Bounds b = c->localBounds();
    const Matrix& m = c->localTransform();
    Point pts[4] = {m.apply({b.xMin, b.yMin}), m.apply({b.xMax, b.yMin}), m.apply({b.xMin, b.yMax}),
                    m.apply({b.xMax, b.yMax})};
    for (const Point& p : pts) {
      if (!any) {
        out = {p.x, p.y, p.x, p.y};
        any = true;
      }
      out.xMin = std::min(out.xMin, p.x);
      out.yMin = std::min(out.yMin, p.y);
      out.xMax = std::max(out.xMax, p.x);
      out.yMax = std::max(out.yMax, p.y);
    }
  }
  return out;
}

void Group::on_removed() {
  // Children stay in the group (whoever holds it may still read them), but they end too.
  for (const auto& c : children_)
    if (!c->removed_) c->mark_removed_tree();
}

// A 100 x 40 bitmap centred at (10, 0) covers -40 to 60 across and -20 to 20 down.
Bounds Group::Mask::box() const {
  double w = bitmap ? bitmap->width : 0, h = bitmap ? bitmap->height : 0;
  return {x - w / 2, y - h / 2, x + w / 2, y + h / 2};
}

bool Group::setMask(const std::string& path, double x, double y) {
  auto bitmap = image::load(path);
  if (!bitmap) return false;
  setMask(std::move(bitmap), x, y);
  return true;
}

void Group::setMask(std::shared_ptr<const image::Bitmap> bitmap, double x, double y) {
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) {
    mask_.reset();
    return;
  }
  mask_ = std::make_unique<Mask>(Mask{std::move(bitmap), x, y});
}

std::shared_ptr<Container> Container::create(double width, double height) {
  return std::shared_ptr<Container>(new Container(width, height));
}

Bounds Container::localBounds() const {
  // Children reaching outside the box do not enlarge it.
  return clipBox();
}

Point Container::anchorOffset() const {
  // With anchorX 0 and width 100 the offset is 50, which brings the box's left edge from -50 to
  // the origin.
  return {(0.5 - anchorX()) * width_, (0.5 - anchorY()) * height_};
}

}  // namespace engine
