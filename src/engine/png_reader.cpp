/*
 * Decodes 8-bit PNG data held in memory into four-byte RGBA rows, and gives null for what it does
 * not take or cannot finish. decode_png checks the signature and owns the libpng structures, while
 * read drives libpng, which pulls its input through read_bytes from the cursor in Decoding. An
 * error inside libpng jumps back into read, which then returns false, so the structures are
 * destroyed in one place on success and failure alike.
 */
#include "engine/png_reader.h"

#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

namespace engine::image {

namespace {

struct Source {
  std::string_view bytes;
  size_t at = 0;
};

void read_bytes(png_structp png, png_bytep out, png_size_t n) {
  auto* s = static_cast<Source*>(png_get_io_ptr(png));
  // The cursor never passes the end, so this subtraction cannot wrap; png_error does not return,
  // so the copy stays in bounds.
  if (n > s->bytes.size() - s->at) png_error(png, "truncated");
  std::memcpy(out, s->bytes.data() + s->at, n);
  s->at += n;
}

void on_error(png_structp png, png_const_charp) {
  // libpng requires its error handler not to return.
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

// What is read here; everything else goes to the general decoder.
bool handled(png_structp png, png_infop info) {
  if (png_get_bit_depth(png, info) != 8 || png_get_valid(png, info, PNG_INFO_tRNS)) return false;
  switch (png_get_color_type(png, info)) {
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_RGB_ALPHA:
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_PALETTE:
      return true;
    default:
      return false;
  }
}

struct Decoding {
  Source source;
  std::shared_ptr<Bitmap> bitmap;
  std::vector<png_bytep> rows;
};

// libpng's errors jump back here: what they leave behind lives in d, outside this frame.
bool read(png_structp png, png_infop info, Decoding& d) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &d.source, read_bytes);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  // The general decoder's surfaces are refused past these sizes too.
  if (!handled(png, info) || width == 0 || height == 0 || width > INT_MAX / 4 ||
      uint64_t{width} * height * 4 > INT_MAX)
    return false;
  const int type = png_get_color_type(png, info);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // Types without alpha get an opaque fourth byte after each pixel, so gray 80 ends as 80, 80, 80,
  // 255.
  if (!(type & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The row pointers below assume exactly this stride; a longer row would overrun the bitmap.
  if (png_get_rowbytes(png, info) != size_t{width} * 4) return false;
  try {
    d.bitmap = make_bitmap(static_cast<int>(width), static_cast<int>(height));
    d.rows.resize(height);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Rows point straight into the bitmap, so libpng writes the pixels in place, over several passes
  // when interlaced.
  for (png_uint_32 y = 0; y < height; ++y) d.rows[y] = d.bitmap->rgba.data() + size_t{y} * width * 4;
  png_read_image(png, d.rows.data());
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

std::shared_ptr<Bitmap> decode_png(std::string_view bytes) {
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
    return nullptr;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  Decoding d{Source{bytes}, nullptr, {}};
  const bool ok = info && read(png, info, d);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  return ok ? std::move(d.bitmap) : nullptr;
}

}  // namespace engine::image
