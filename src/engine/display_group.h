// Groups and clipping containers.
//
// A group's anchor does not move its content: the children stand around the group's origin
// whatever anchorX and anchorY say. A container is a group with a box of its own, measured
// from its centre, that clips what it draws and what can be touched inside it; its anchor
// moves the box and the children with it.
#pragma once

#include <memory>
#include <vector>

#include "engine/display_object.h"

namespace engine {

class Group : public DisplayObject {
 public:
  static std::shared_ptr<Group> create();
  // Children that outlive the group (held elsewhere) are left without a parent, so that a
  // later removeSelf does not reach the group while or after it is destroyed.
  ~Group() override;

  // Children are indexed from 0, the bottom of the drawing order. Inserting an object takes
  // it out of its previous parent first. insert(index, ...) clamps index to 0 .. numChildren.
  // A removed object, and the group itself or one of its ancestors, are not inserted.
  void insert(const DisplayObjectPtr& child);
  void insert(int index, const DisplayObjectPtr& child);
  // Takes the child out without ending it (it can be inserted elsewhere). False when the
  // object is not a child of this group.
  bool remove(const DisplayObjectPtr& child);
  DisplayObjectPtr remove(int index);
  int numChildren() const { return static_cast<int>(children_.size()); }
  // Null outside 0 .. numChildren - 1.
  DisplayObjectPtr child(int index) const;
  int indexOf(const DisplayObject* child) const;  // -1 when not a child
  const std::vector<DisplayObjectPtr>& children() const { return children_; }

  double width() const override { return localBounds().width(); }
  double height() const override { return localBounds().height(); }
  Bounds localBounds() const override;
  bool hitsLocal(Point) const override { return false; }

 protected:
  explicit Group(Kind kind = Kind::Group) : DisplayObject(kind) {}
  Point anchorOffset() const override { return {0, 0}; }
  void on_removed() override;

 private:
  friend class DisplayObject;
  std::vector<DisplayObjectPtr> children_;
};

class Container : public Group {
 public:
  static std::shared_ptr<Container> create(double width, double height);

  double width() const override { return width_; }
  double height() const override { return height_; }
  void set_width(double v) override { width_ = v, mark_dirty(); }
  void set_height(double v) override { height_ = v, mark_dirty(); }
  Bounds localBounds() const override;
  // The clip box in local coordinates: centred on the origin.
  Bounds clipBox() const { return {-width_ / 2, -height_ / 2, width_ / 2, height_ / 2}; }

 protected:
  Container(double w, double h) : Group(Kind::Container), width_(w), height_(h) {}
  Point anchorOffset() const override;

 private:
  double width_, height_;
};

using GroupPtr = std::shared_ptr<Group>;
using ContainerPtr = std::shared_ptr<Container>;

}  // namespace engine
