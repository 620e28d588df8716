/*
 * Builds display objects and hangs them in the tree in one call. Each factory creates the object,
 * sets its position where it takes one, and passes it to place, which picks the parent. capture
 * and save instead start from an existing object and turn its pixels into a new image or a PNG
 * file.
 */
#include "engine/display.h"

#include "engine/runtime.h"

namespace engine::display {

namespace {
template <class T>
std::shared_ptr<T> place(const GroupPtr& parent, std::shared_ptr<T> obj) {
  // A given parent wins over the stage. With neither a parent nor a current runtime the object is
  // returned unattached, and the caller's pointer is its only owner.
  if (parent) {
    parent->insert(obj);
  } else if (Runtime* rt = Runtime::current_or_null()) {
    rt->service<Stage>().root()->insert(obj);
  }
  return obj;
}

template <class T>
std::shared_ptr<T> at(std::shared_ptr<T> obj, double x, double y) {
  obj->set_x(x);
  obj->set_y(y);
  return obj;
}

// The pointer is borrowed from the runtime, which keeps ownership of the clock.
const Clock* clock_or_null() {
  Runtime* rt = Runtime::current_or_null();
  return rt ? &rt->clock() : nullptr;
}
}  // namespace

Stage& getCurrentStage() {
  return Runtime::current().service<Stage>();
}
double contentWidth() {
  return getCurrentStage().contentWidth();
}
double contentHeight() {
  return getCurrentStage().contentHeight();
}
double contentCenterX() {
  return getCurrentStage().contentCenterX();
}
double contentCenterY() {
  return getCurrentStage().contentCenterY();
}

GroupPtr newGroup(const GroupPtr& parent) {
  return place(parent, Group::create());
}

ContainerPtr newContainer(const GroupPtr& parent, double width, double height) {
  return place(parent, Container::create(width, height));
}

RectPtr newRect(const GroupPtr& parent, double x, double y, double width, double height) {
  return place(parent, at(Rect::create(width, height), x, y));
}

RectPtr newRoundedRect(const GroupPtr& parent, double x, double y, double width, double height,
                       double cornerRadius) {
  return place(parent, at(Rect::create(width, height, cornerRadius), x, y));
}

CirclePtr newCircle(const GroupPtr& parent, double x, double y, double radius) {
  return place(parent, at(Circle::create(radius), x, y));
}

LinePtr newLine(const GroupPtr& parent, double x1, double y1, double x2, double y2) {
  // Points are relative to the start: a line from (10, 20) to (40, 60) stands at (10, 20) with
  // points (0, 0) and (30, 40).
  return place(parent, at(Line::create({{0, 0}, {x2 - x1, y2 - y1}}), x1, y1));
}

ImagePtr newImage(const GroupPtr& parent, const std::string& path, double x, double y) {
  return place(parent, at(Image::create(path), x, y));
}

ImagePtr newImage(const GroupPtr& parent, const std::shared_ptr<ImageSheet>& sheet, int frame, double x,
                  double y) {
  return place(parent, at(Image::create(sheet, frame), x, y));
}

ImagePtr newImageRect(const GroupPtr& parent, const std::string& path, double width, double height) {
  return place(parent, Image::create(path, width, height));
}

ImagePtr newImageRect(const GroupPtr& parent, const std::shared_ptr<ImageSheet>& sheet, int frame,
                      double width, double height) {
  return place(parent, Image::create(sheet, frame, width, height));
}

SpritePtr newSprite(const GroupPtr& parent, const std::shared_ptr<ImageSheet>& sheet,
                    std::vector<SpriteSequence> sequences) {
  // Without a runtime the clock is null; the sprite then reads time 0 and stays on its starting
  // frame.
  return place(parent, Sprite::create(sheet, std::move(sequences), clock_or_null()));
}

TextPtr newText(const GroupPtr& parent, const TextOptions& options, double x, double y) {
  return place(parent, at(Text::create(options), x, y));
}

TextPtr newEmbossedText(const GroupPtr& parent, TextOptions options, double x, double y) {
  // options is a by-value copy, so the caller's own options keep their setting.
  options.embossed = true;
  return newText(parent, options, x, y);
}

SnapshotPtr newSnapshot(const GroupPtr& parent, double width, double height) {
  return place(parent, Snapshot::create(width, height));
}

ImagePtr capture(const DisplayObjectPtr& obj) {
  if (!obj) return nullptr;
  Bounds box = obj->contentBounds();
  // The size comes from the bounds and not from the bitmap, so it holds even when capture_bitmap
  // gives null.
  auto img = Image::create(capture_bitmap(*obj), box.width(), box.height());
  // The image is placed by its centre: bounds from 10 to 30 put x at 20.
  img->set_x((box.xMin + box.xMax) / 2);
  img->set_y((box.yMin + box.yMax) / 2);
  return place(nullptr, img);
}

bool save(const DisplayObjectPtr& obj, const std::string& name, Folder folder) {
  if (!obj) return false;
  Runtime* rt = Runtime::current_or_null();
  if (!rt) return false;
  auto path = rt->files().path_for(name, folder);
  if (!path) return false;
  auto bitmap = capture_bitmap(*obj);
  if (!bitmap) return false;
  if (!image::save_png(*bitmap, *path)) return false;
  // Reached only after the write succeeded, so that the path's new contents are not hidden by an
  // earlier load.
  image::forget(*path);
  return true;
}

}  // namespace engine::display
