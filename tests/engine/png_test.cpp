// PNG files: the writer's files decode (through libpng, a reader of its own) to exactly the
// pixels given, in both pixel layouts and whatever runs the pixels make; the screenshot written
// from the drawn surface is the frame's pixels; the reader decodes every kind it takes to what
// SDL_image decodes, and leaves every other kind to it.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <random>

#include "engine/display.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/png_fixture.h"
#include "engine/png_reader.h"
#include "engine/png_writer.h"
#include "engine/render.h"
#include "engine/stage.h"
#include "support/harness.h"

namespace {

using engine::image::PixelLayout;

struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// libpng's own simplified reader, to RGBA.
std::optional<Decoded> libpng_decode(const std::string& file) {
  png_image im{};
  // libpng refuses to begin on a png_image whose version is not set, and expects the other fields
  // to be zero.
  im.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&im, file.data(), file.size())) return std::nullopt;
  // The call above filled in the file's own format. Replacing it makes the finishing call convert
  // to four bytes a pixel, and it must come before PNG_IMAGE_SIZE, which sizes the buffer from
  // this field.
  im.format = PNG_FORMAT_RGBA;
  Decoded d{static_cast<int>(im.width), static_cast<int>(im.height),
            std::vector<uint8_t>(PNG_IMAGE_SIZE(im))};
  if (!png_image_finish_read(&im, nullptr, d.rgba.data(), 0, nullptr)) return std::nullopt;
  return d;
}

// What the program decoded before it read PNG files itself: SDL_image, converted to RGBA.
std::optional<Decoded> sdl_decode(const std::string& file) {
  // The final 1 hands the stream to SDL_image, which closes it whether or not the load succeeds.
  // The stream only points at the bytes of file.
  SDL_Surface* raw = IMG_Load_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
  if (!raw) return std::nullopt;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return std::nullopt;
  Decoded d{s->w, s->h, {}};
  for (int y = 0; y < s->h; ++y) {
    // The surface's pitch may be more than four bytes a pixel, so rows are copied one by one and
    // any padding is left out.
    const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    d.rgba.insert(d.rgba.end(), row, row + s->w * 4);
  }
  SDL_FreeSurface(s);
  return d;
}

// Pixels whose SUB-filtered bytes are runs: of random values and lengths (long ones around the
// 258 bytes a single copy can take included), or with seed 0 of every length from 1 to 600 in
// turn. The filtered stream is drawn first, the pixels are its running sums.
std::vector<uint8_t> pixels_from_runs(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> filtered(static_cast<size_t>(w) * h * 4);
  static constexpr int kLengths[] = {1, 2, 3, 4, 5, 257, 258, 259, 260, 261, 516, 517, 518, 1000};
  size_t sweep = 0;
  for (size_t i = 0; i < filtered.size();) {
    // With seed 0 the values alternate between 0 and 7, so neighbouring runs never merge into a
    // longer one. Otherwise about a third of the runs are forced to zero.
    const uint8_t value = seed == 0        ? static_cast<uint8_t>(sweep % 2 * 7)
                          : rng() % 3 == 0 ? 0
                                           : static_cast<uint8_t>(rng());
    // The sweep gives lengths 1, 2, 3 and so on, starting over after 600. One full sweep takes
    // 180300 bytes, so a 300 by 151 picture, with 181200, holds every length.
    size_t n = seed == 0   ? 1 + sweep++ % 600
               : rng() % 2 ? kLengths[rng() % std::size(kLengths)]
                           : 1 + rng() % 40;
    n = std::min(n, filtered.size() - i);
    std::memset(filtered.data() + i, value, n);
    i += n;
  }
  std::vector<uint8_t> px(filtered.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 4; ++x) {
      const size_t i = static_cast<size_t>(y) * w * 4 + x;
      // This undoes SUB: each byte adds the one four places back, modulo 256, and the first pixel
      // of a row starts from zero. Filtered bytes that are all 7 give 7, 14, 21 in one channel.
      px[i] = static_cast<uint8_t>(filtered[i] + (x >= 4 ? px[i - 4] : 0));
    }
  return px;
}

std::vector<uint8_t> noise(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (auto& b : px) b = static_cast<uint8_t>(rng());
  return px;
}

// Rows of flat colour, a few pixels changed here and there.
std::vector<uint8_t> screen_like(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      // At 1080 by 96 the button covers x from 271 to 809 and y from 33 to 47.
      const bool button = x > w / 4 && x < 3 * w / 4 && y > h / 3 && y < h / 2;
      p[0] = button ? 0x10 : static_cast<uint8_t>(0xF0 - y / 8);
      p[1] = button ? 0x8A : 0xE8;
      p[2] = button ? 0xB4 : static_cast<uint8_t>(0xD8 + (x % 97 == 0));
      p[3] = button && x % 5 == 0 ? 253 : 255;
    }
  return px;
}

TEST(PngWriter, FilesDecodeToThePixelsGiven) {
  struct Case {
    const char* name;
    int w, h;
    std::vector<uint8_t> rgba;
  };
  std::vector<Case> cases = {
      {"one pixel", 1, 1, {1, 2, 3, 4}},
      {"one column", 1, 9, noise(1, 9, 1)},
      {"one row", 300, 1, pixels_from_runs(300, 1, 2)},
      {"all transparent black", 64, 16, std::vector<uint8_t>(64 * 16 * 4, 0)},
      {"noise", 37, 23, noise(37, 23, 3)},
      {"runs", 203, 61, pixels_from_runs(203, 61, 4)},
      {"runs of every length", 300, 151, pixels_from_runs(300, 151, 0)},
      {"more runs", 640, 40, pixels_from_runs(640, 40, 5)},
      {"screen-like", 1080, 96, screen_like(1080, 96)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = engine::image::encode_png(c.rgba.data(), c.w, c.h, c.w * 4u, PixelLayout::Rgba);
    auto d = libpng_decode(file);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->width, c.w);
    EXPECT_EQ(d->height, c.h);
    EXPECT_TRUE(d->rgba == c.rgba);

    // The same pixels as 0xAARRGGBB words, rows padded: the same file.
    const size_t pitch = c.w * 4u + 12;
    // The padding is filled with a value that is not zero, so an encoder that took it for pixels
    // would give a different file.
    std::vector<uint8_t> words(pitch * c.h, 0xA5);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const uint8_t* p = &c.rgba[(static_cast<size_t>(y) * c.w + x) * 4];
        // The pixel {1, 2, 3, 4} becomes 0x04010203, stored in the machine's own byte order.
        const uint32_t v = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        std::memcpy(&words[pitch * y + x * 4u], &v, 4);
      }
    EXPECT_EQ(engine::image::encode_png(words.data(), c.w, c.h, pitch, PixelLayout::Argb32), file);
  }
}

TEST(PngWriter, RefusesWhatItCannotCode) {
  const uint8_t px[8] = {};
  EXPECT_EQ(engine::image::encode_png(px, 0, 1, 4, PixelLayout::Rgba), "");
  EXPECT_EQ(engine::image::encode_png(px, 1, 0, 4, PixelLayout::Rgba), "");
  EXPECT_EQ(engine::image::encode_png(nullptr, 1, 1, 4, PixelLayout::Rgba), "");
  EXPECT_EQ(engine::image::encode_png(px, 2, 1, 4, PixelLayout::Rgba), "");  // rows overlap
  // These rows do not overlap, but the picture would be 2^31 bytes while px holds 8, so the
  // refusal has to come before any pixel is read.
  EXPECT_EQ(engine::image::encode_png(px, 1 << 15, 1 << 14, 1 << 17, PixelLayout::Rgba), "");
}

TEST(PngWriter, AScreenshotIsTheFrameDrawn) {
  harness::Harness h;
  auto& stage = h.rt().service<engine::Stage>();
  stage.set_content_size(640, 1136);
  harness::TempDir dir;
  const std::string pic = dir.path() + "/pic.png";
  ASSERT_TRUE(engine::Files::write_atomic(pic, fixture::make_png(90, 50, [](int x, int y) {
                                            // Only the top byte, red, changes from pixel to pixel.
                                            // It passes 255 towards the right and wraps, the carry
                                            // falling off the 32-bit word, so green, blue and
                                            // alpha stay as they are.
                                            return 0x204080FFu + (static_cast<uint32_t>(x * 3 + y) << 24);
                                          })));
  namespace display = engine::display;
  auto bg = display::newRect(nullptr, 320, 568, 640, 1136);
  bg->setFillColor(engine::Color{0.96, 0.93, 0.89, 1});
  auto image = display::newImage(nullptr, pic, 200, 300);
  image->set_rotation(12);
  image->set_alpha(0.7);
  engine::TextOptions words;
  words.text = "Start";
  words.fontSize = 64;
  auto text = display::newText(nullptr, words, 320, 700);
  h.frames(1);

  // The output is larger than the 640 by 1136 content. Both the pixels read back and the saved
  // file come from the single draw below, so they must agree exactly.
  engine::render::Offscreen out(750, 1334);
  ASSERT_TRUE(out.ok());
  out.draw(h.rt());
  auto drawn = out.pixels();
  ASSERT_TRUE(drawn);
  const std::string shot = dir.path() + "/shot.png";
  ASSERT_TRUE(out.save_png(shot));
  auto file = engine::Files::read(shot);
  ASSERT_TRUE(file);
  auto d = libpng_decode(*file);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->width, 750);
  EXPECT_EQ(d->height, 1334);
  EXPECT_TRUE(d->rgba == drawn->rgba);
}

// A PNG file made by libpng's writer, for the kinds the fixture helper does not make.
struct Kind {
  const char* name;
  int colour_type;
  int bit_depth;
  bool interlaced = false;
  bool transparency = false;  // a tRNS chunk
  bool gamma = false;         // a gAMA chunk
};

std::string write_kind(const Kind& k, int w, int h) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, where setjmp then returns a nonzero value and
  // the caller gets an empty string.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, k.bit_depth, k.colour_type,
               k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  if (k.colour_type == PNG_COLOR_TYPE_PALETTE) {
    // The palette has an entry for every index the bit depth can express, 256 or 4, so no row byte
    // can name a missing colour.
    for (int i = 0; i < (1 << k.bit_depth); ++i)
      palette.push_back(
          {static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11), static_cast<png_byte>(i * 5)});
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }
  png_byte alphas[2] = {0, 128};
  png_color_16 key{};
  key.gray = 3;
  key.red = 3;
  // The colour type decides which argument counts: a palette picture takes the two alphas for its
  // first two entries, while an RGB one takes the key, making the colour (3, 0, 0) transparent.
  if (k.transparency) png_set_tRNS(png, info, alphas, 2, &key);
  if (k.gamma) png_set_gAMA(png, info, 1.0);
  png_write_info(png, info);
  const int channels = png_get_channels(png, info);
  // Rows narrower than a byte per pixel are rounded up to whole bytes: 29 pixels take 8 bytes at 2
  // bits and 4 bytes at 1 bit.
  const size_t row_bytes = (static_cast<size_t>(w) * channels * k.bit_depth + 7) / 8;
  std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(row_bytes));
  for (int y = 0; y < h; ++y)
    for (size_t i = 0; i < row_bytes; ++i) rows[y][i] = static_cast<png_byte>((i * 7 + y * 13) % 251);
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  // This call makes the interlace passes itself, so it needs the pointers to all rows at once.
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(PngReader, DecodesAsSdlImageDoes) {
  const Kind kinds[] = {
      {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8},
      {"rgb", PNG_COLOR_TYPE_RGB, 8},
      {"grey", PNG_COLOR_TYPE_GRAY, 8},
      {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {"palette", PNG_COLOR_TYPE_PALETTE, 8},
      {"interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
      {"with gamma", PNG_COLOR_TYPE_RGB, 8, false, false, true},
      // Left to SDL_image:
      {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, false, true},
      {"rgb with a transparent colour", PNG_COLOR_TYPE_RGB, 8, false, true},
      {"16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16},
      {"2-bit palette", PNG_COLOR_TYPE_PALETTE, 2},
      {"1-bit grey", PNG_COLOR_TYPE_GRAY, 1},
  };
  harness::TempDir dir;
  int taken = 0;
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    const std::string file = write_kind(k, 29, 17);
    ASSERT_FALSE(file.empty());
    auto want = sdl_decode(file);
    ASSERT_TRUE(want);
    // An empty result is no failure here, as the reader may decline a kind. The load further down
    // must give the right pixels either way, and the count after the loop shows how many kinds
    // were taken.
    if (auto own = engine::image::decode_png(file)) {
      ++taken;
      EXPECT_EQ(own->width, want->width);
      EXPECT_EQ(own->height, want->height);
      EXPECT_TRUE(own->rgba == want->rgba);
    }
    const std::string path = dir.path() + "/" + std::to_string(taken) + k.name + ".png";
    ASSERT_TRUE(engine::Files::write_atomic(path, file));
    auto loaded = engine::image::load(path);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->rgba == want->rgba);
  }
  // Seven kinds stand above the note in the table. If the reader declines one of them, or takes
  // one more, the count changes.
  EXPECT_EQ(taken, 7);
}

TEST(PngReader, EveryShippedPictureDecodesAsBefore) {
  int pictures = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(harness::resource_dir())) {
    if (e.path().extension() != ".png") continue;
    SCOPED_TRACE(e.path().string());
    auto file = engine::Files::read(e.path().string());
    ASSERT_TRUE(file);
    auto own = engine::image::decode_png(*file);
    auto want = sdl_decode(*file);
    // Unlike the test above, this one lets the reader decline nothing: each shipped PNG has to be
    // of a kind it takes.
    ASSERT_TRUE(own && want);
    EXPECT_TRUE(own->width == want->width && own->height == want->height && own->rgba == want->rgba);
    ++pictures;
  }
  // Without this, an empty resource folder would pass with nothing compared.
  EXPECT_GT(pictures, 100);
}

TEST(PngReader, DamagedFilesDecodeToNothing) {
  const std::string good = fixture::solid_png(20, 10, 0x336699FFu);
  // The undamaged file must decode first, or the refusals below would prove nothing.
  ASSERT_TRUE(engine::image::decode_png(good));
  std::string bad_crc = good;
  // The header's fields fill bytes 16 to 28 and its checksum 29 to 32, so this flips a bit of the
  // checksum and leaves the fields intact.
  bad_crc[30] ^= 0x40;  // inside IHDR
  std::string huge = good;
  huge[16] = 0x7F;  // width about 2^31
  // Sixty bytes end inside the IDAT data, which starts at byte 41. The last case holds a whole
  // PNG, but its signature is not at the start.
  const std::string cases[] = {"", "\x89PNG", good.substr(0, 60), bad_crc, huge, "GIF89a" + good};
  for (const auto& c : cases) EXPECT_FALSE(engine::image::decode_png(c));
}

}  // namespace
