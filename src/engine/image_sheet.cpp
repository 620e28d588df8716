/*
 * Builds a table of frames over one image, either from an explicit list or by cutting an equal
 * grid. create() is the only way to get a sheet, and it returns one only with a known image size,
 * positive content size and at least one frame. Frames are stored from index 0 but looked up by
 * number from 1.
 */
#include "engine/image_sheet.h"

namespace engine {

namespace {
// A missing key and a value that is not numeric both give the fallback.
double num(const json& v, const char* key, double fallback) {
  const json& f = field(v, key);
  auto n = to_number(f);
  return n ? *n : fallback;
}
}  // namespace

std::shared_ptr<ImageSheet> ImageSheet::create(const std::string& image_path, const json& options) {
  auto size = image::read_size(image_path);
  if (!size || !options.is_object()) return nullptr;
  auto sheet = std::shared_ptr<ImageSheet>(new ImageSheet());
  sheet->image_path_ = image_path;
  sheet->pixels_ = *size;
  sheet->content_width_ = num(options, "sheetContentWidth", size->width);
  sheet->content_height_ = num(options, "sheetContentHeight", size->height);
  if (sheet->content_width_ <= 0 || sheet->content_height_ <= 0) return nullptr;

  const json& frames = field(options, "frames");
  if (frames.is_array()) {
    for (const json& f : frames) {
      SheetFrame fr;
      fr.x = num(f, "x", 0);
      fr.y = num(f, "y", 0);
      fr.width = num(f, "width", 0);
      fr.height = num(f, "height", 0);
      fr.sourceX = num(f, "sourceX", 0);
      fr.sourceY = num(f, "sourceY", 0);
      fr.sourceWidth = num(f, "sourceWidth", fr.width);
      fr.sourceHeight = num(f, "sourceHeight", fr.height);
      sheet->frames_.push_back(fr);
    }
  } else {
    // A grid of equal frames, row by row.
    double w = num(options, "width", 0), h = num(options, "height", 0);
    int count = checked_int(num(options, "numFrames", 0)).value_or(0);
    if (w > 0 && h > 0) {
      // Partial cells at the right and bottom edges are dropped. A 100 x 64 sheet with 32 x 32
      // frames has 3 columns and 2 rows; index 4 is column 1, row 1, so it starts at (32, 32).
      int cols = static_cast<int>(sheet->content_width_ / w);
      int rows = static_cast<int>(sheet->content_height_ / h);
      // A missing, negative or too large numFrames means the whole grid.
      if (count <= 0 || count > cols * rows) count = cols * rows;
      for (int i = 0; i < count; ++i)
        sheet->frames_.push_back({(i % cols) * w, (i / cols) * h, w, h, 0, 0, w, h});
    }
  }
  if (sheet->frames_.empty()) return nullptr;
  return sheet;
}

const SheetFrame* ImageSheet::frame(int number) const {
  if (number < 1 || number > frame_count()) return nullptr;
  return &frames_[static_cast<size_t>(number - 1)];
}

}  // namespace engine
