// An image sheet: one image file cut into numbered frames by a frame table.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/json.h"

namespace engine {

// One frame, in the sheet's content coordinates (sheetContentWidth x sheetContentHeight,
// or the image's pixels when the table gives no content size). A trimmed frame stands in a
// larger source box: sourceX, sourceY place it there and the box is what objects measure.
struct SheetFrame {
  double x = 0, y = 0, width = 0, height = 0;
  double sourceX = 0, sourceY = 0;
  double sourceWidth = 0, sourceHeight = 0;  // equal to width, height when untrimmed
};

class ImageSheet {
 public:
  // options: {frames = [{x, y, width, height[, sourceX, sourceY, sourceWidth, sourceHeight]}...],
  // sheetContentWidth, sheetContentHeight}; or {width, height, numFrames} for a grid of equal
  // frames. Null when the image file cannot be read or the table gives no usable frame.
  static std::shared_ptr<ImageSheet> create(const std::string& image_path, const json& options);

  const std::string& image_path() const { return image_path_; }
  image::Size pixel_size() const { return pixels_; }
  double content_width() const { return content_width_; }
  double content_height() const { return content_height_; }
  int frame_count() const { return static_cast<int>(frames_.size()); }
  // Frames are numbered from 1; null outside 1 .. frame_count().
  const SheetFrame* frame(int number) const;

 private:
  std::string image_path_;
  image::Size pixels_;
  double content_width_ = 0, content_height_ = 0;
  std::vector<SheetFrame> frames_;
};

}  // namespace engine
