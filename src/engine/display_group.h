// Groups, masks and clipping containers.
//
// A group's anchor does not move its content: the children stand around the group's origin
// whatever anchorX and anchorY say. A container is a group with a box of its own, measured
// from its centre, that clips what it draws and what can be touched inside it; its anchor
// moves the box and the children with it.
//
// A group may carry a mask: a picture whose luminance scales the opacity of what the group
// draws (white shows, black hides), standing at its own size in content units with its centre
// at a point of the group's coordinates. Outside the mask's box nothing of the group draws or
// can be touched. A group without a mask pays nothing for it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/display_object.h"
#include "engine/image.h"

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

  struct Mask {
    std::shared_ptr<const image::Bitmap> bitmap;
    double x = 0, y = 0;  // the centre, in the group's coordinates
    // The box the mask covers, in the group's coordinates.
    Bounds box() const;
  };
  // The mask read from an image file (a path as Image::create takes it). False, and the group
  // left as it was, when the file cannot be read.
  bool setMask(const std::string& path, double x, double y);
  // A null bitmap takes the mask off.
  void setMask(std::shared_ptr<const image::Bitmap> bitmap, double x, double y);
  void clearMask() { mask_.reset(); }
  const Mask* mask() const { return mask_.get(); }  // null without a mask

 protected:
  explicit Group(Kind kind = Kind::Group) : DisplayObject(kind) {}
  Point anchorOffset() const override { return {0, 0}; }
  void on_removed() override;

 private:
  friend class DisplayObject;
  std::vector<DisplayObjectPtr> children_;
  std::unique_ptr<Mask> mask_;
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
