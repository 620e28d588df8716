// The base of every display object: position, scale, rotation, anchor, opacity, visibility,
// hit testing, the touch and tap listeners it owns, and its place in the tree.
//
// Objects are shared (std::shared_ptr). A group holds its children strongly; a child knows
// its parent by a plain pointer that the group clears when the child leaves it, so a parent
// always outlives the pointer its children keep. Transforms are lazy: setters only mark the
// local transform dirty, and it is rebuilt when something asks for it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"

namespace engine {

class Group;
class DisplayObject;
using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

struct Color {
  double r = 1, g = 1, b = 1, a = 1;  // 0 .. 1
};

struct Point {
  double x = 0, y = 0;
};

struct Bounds {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  double width() const { return xMax - xMin; }
  double height() const { return yMax - yMin; }
};

// A 2D affine transform: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Matrix operator*(const Matrix& o) const;  // this after o
  Matrix inverse() const;                   // identity for a singular transform
};

// Erase clears what lies beneath in proportion to the object's own opacity (destination times
// one minus source alpha): drawn into a snapshot, an opaque shape cuts a hole in it.
enum class BlendMode { Normal, Add, Multiply, Screen, Erase };

// "began", "moved", "ended", "cancelled"; coordinates in content units.
struct TouchEvent {
  std::string phase;
  double x = 0, y = 0;
  double xStart = 0, yStart = 0;
  double time = 0;          // ms on the runtime's clock
  uint64_t id = 0;          // one id per finger for the life of the touch
  DisplayObjectPtr target;  // the object whose listener is called
};

struct TapEvent {
  double x = 0, y = 0;
  int numTaps = 1;
  double time = 0;
  DisplayObjectPtr target;
};

// Listeners return true to claim an event; false passes it on to what lies beneath.
using TouchListener = std::function<bool(const TouchEvent&)>;
using TapListener = std::function<bool(const TapEvent&)>;
using ListenerToken = uint64_t;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  enum class Kind { Group, Container, Rect, Circle, Line, Image, Sprite, Text, Snapshot };

  virtual ~DisplayObject();
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  Kind kind() const { return kind_; }
  bool isGroup() const { return kind_ == Kind::Group || kind_ == Kind::Container; }

  // ---- properties, with the familiar names ----
  double x() const { return x_; }
  double y() const { return y_; }
  double xScale() const { return xScale_; }
  double yScale() const { return yScale_; }
  double rotation() const { return rotation_; }  // degrees, clockwise on screen
  double alpha() const { return alpha_; }
  bool isVisible() const { return isVisible_; }
  bool isHitTestable() const { return isHitTestable_; }
  double anchorX() const { return anchorX_; }
  double anchorY() const { return anchorY_; }
  BlendMode blendMode() const { return blendMode_; }

  void set_x(double v);
  void set_y(double v);
  void set_xScale(double v);
  void set_yScale(double v);
  void set_rotation(double v);
  void set_alpha(double v);  // clamped to 0 .. 1
  void set_isVisible(bool v) { isVisible_ = v; }
  void set_isHitTestable(bool v) { isHitTestable_ = v; }
  void set_anchorX(double v);
  void set_anchorY(double v);
  void set_blendMode(BlendMode m) { blendMode_ = m; }
  void translate(double dx, double dy);
  void scale(double fx, double fy);  // multiplies the scales
  void rotate(double degrees);

  // Unscaled size of the object's own geometry (for a group: the box of its children in
  // its own coordinates). Shapes and images take a new size; text and groups ignore it.
  virtual double width() const { return 0; }
  virtual double height() const { return 0; }
  virtual void set_width(double) {}
  virtual void set_height(double) {}

  // Axis-aligned box of the object in content coordinates, all transforms applied.
  Bounds contentBounds() const;
  double contentWidth() const { return contentBounds().width(); }
  double contentHeight() const { return contentBounds().height(); }

  // Local coordinates are those of the object's geometry: a shape's centre is (0, 0), a
  // group's origin is (0, 0).
  Point localToContent(double lx, double ly) const;
  Point contentToLocal(double cx, double cy) const;

  // Transitions and timelines reach properties by name: x, y, xScale, yScale, rotation,
  // alpha, width, height, anchorX, anchorY, and what a subclass adds. nullopt / false for
  // a name the object does not have.
  virtual std::optional<double> get_property(const std::string& name) const;
  virtual bool set_property(const std::string& name, double value);

  // ---- tree ----
  Group* parent() const { return parent_; }
  // Removes the object from its parent and stops everything it owns: its transitions, its
  // listeners and those of its children, and any touch focus on it. The object stays valid
  // for whoever still holds it, but is no longer drawn, hit or animated.
  void removeSelf();
  bool removed() const { return removed_; }
  void toFront();
  void toBack();

  // ---- listeners ----
  ListenerToken add_touch_listener(TouchListener fn);
  ListenerToken add_tap_listener(TapListener fn);
  void remove_listener(ListenerToken token);
  // Drops every touch and tap listener of the object at once.
  void remove_all_listeners();
  bool has_touch_listeners() const;
  bool has_tap_listeners() const;
  // Runs the listeners in order of addition until one claims the event. Listeners added or
  // removed during the dispatch take effect after it.
  bool dispatch_touch(const TouchEvent& e);
  bool dispatch_tap(const TapEvent& e);

  // Fill: the colour of a shape, the tint of an image or sprite, the colour of a text.
  // Objects without a fill (groups, snapshots) ignore it and report white.
  virtual Color fillColor() const { return {}; }
  virtual void setFillColor(const Color& c) { (void)c; }
  void setFillColor(double r, double g, double b, double a = 1) { setFillColor(Color{r, g, b, a}); }

  // Fields that the layers above attach to any object (a layout node's id and kind ...).
  json fields;
  // Objects the layers above attach by name (a node's running timeline ...). They live as
  // long as the object or until detached; removal does not drop them.
  void attach(const std::string& name, std::shared_ptr<void> value);
  void detach(const std::string& name);
  template <class T>
  std::shared_ptr<T> attachment(const std::string& name) const {
    for (const auto& [n, v] : attachments_)
      if (n == name) return std::static_pointer_cast<T>(v);
    return nullptr;
  }

  // ---- geometry for hit testing and drawing ----
  // The transform from the object's local coordinates to its parent's.
  const Matrix& localTransform() const;
  // The transform from local coordinates to content coordinates.
  Matrix contentTransform() const;
  // Opacity with every ancestor's applied.
  double contentAlpha() const;
  // True when the content point lies on the object itself (a group answers false: its
  // children are tested one by one).
  virtual bool hitsLocal(Point local) const;
  // Local box of the object's own geometry (a group's: of its children), before its transform.
  virtual Bounds localBounds() const;

 protected:
  explicit DisplayObject(Kind kind);
  // Subclasses call this when their size changes: the anchor offset depends on it.
  void mark_dirty() { transform_dirty_ = true; }
  // How far the anchor moves the geometry from the origin (0 for plain groups).
  virtual Point anchorOffset() const;
  virtual void on_removed();

 private:
  friend class Group;
  void mark_removed_tree();

  Kind kind_;
  double x_ = 0, y_ = 0, xScale_ = 1, yScale_ = 1, rotation_ = 0, alpha_ = 1;
  double anchorX_ = 0.5, anchorY_ = 0.5;
  bool isVisible_ = true, isHitTestable_ = false, removed_ = false;
  BlendMode blendMode_ = BlendMode::Normal;
  Group* parent_ = nullptr;

  mutable Matrix local_;
  mutable bool transform_dirty_ = true;

  struct Listener {
    ListenerToken token;
    TouchListener touch;
    TapListener tap;
    bool removed = false;
  };
  std::vector<Listener> listeners_;
  int dispatching_ = 0;
  std::vector<std::pair<std::string, std::shared_ptr<void>>> attachments_;
};

}  // namespace engine
