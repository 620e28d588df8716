/*
 * Finds image sizes, decodes images to RGBA pixels and writes them as PNG, with two process-wide
 * caches keyed by the path text. read_size() tries the cheapest source first: cache, PNG header,
 * JPEG segments, then a full decode. load() fills both caches, so a later size query needs no file
 * access. Failures are not cached, so a file that appears later is found. save_png() drops both
 * entries for its path through forget() before it writes.
 */
#include "engine/image.h"

#include <SDL2/SDL_image.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <unordered_map>
#include <vector>

#include "engine/files.h"
#include "engine/png_reader.h"
#include "engine/png_writer.h"

namespace engine::render {
extern const bool kCaptureInstalled;
}

namespace engine::image {

namespace {

// Every program that shows images draws captures too: this reference links the renderer in,
// whose start-up installs the capture hook.
[[maybe_unused]] const bool* const kKeepRenderer = &render::kCaptureInstalled;

// The cache is built on first use, so code that runs during static initialisation in another
// source file can call it too.
std::unordered_map<std::string, Size>& size_cache() {
  static std::unordered_map<std::string, Size> cache;
  return cache;
}

std::unordered_map<std::string, std::shared_ptr<const Bitmap>>& bitmap_cache() {
  static std::unordered_map<std::string, std::shared_ptr<const Bitmap>> cache;
  return cache;
}

// Counting starts at 1, so make_bitmap() does not hand out the 0 of a default Bitmap.
std::atomic<uint64_t> g_serial{1};

uint32_t be32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t be16(const unsigned char* p) {
  return uint16_t((p[0] << 8) | p[1]);
}

std::optional<Size> png_size(std::ifstream& in) {
  // The 24 bytes are the signature (8), the chunk length (4), the type IHDR (4), then width and
  // height (4 each, big-endian).
  unsigned char h[24];
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return std::nullopt;
  static constexpr unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!std::equal(kSig, kSig + 8, h) || std::string(reinterpret_cast<char*>(h + 12), 4) != "IHDR")
    return std::nullopt;
  Size s{int(be32(h + 16)), int(be32(h + 20))};
  // A stored value of 2^31 or more turns negative in the int conversion and is refused here with
  // zero.
  if (s.width <= 0 || s.height <= 0) return std::nullopt;
  return s;
}

// Walks the JPEG segments to the first start-of-frame marker.
std::optional<Size> jpeg_size(std::ifstream& in) {
  unsigned char b[2];
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(b), 2) || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  // The guard caps the number of markers visited, so a damaged file cannot keep the walk going
  // without end.
  for (int guard = 0; guard < 10000; ++guard) {
    int c = in.get();
    if (c != 0xFF) return std::nullopt;
    int marker = in.get();
    while (marker == 0xFF) marker = in.get();
    if (marker < 0) return std::nullopt;
    // These markers stand alone, with no length or payload after them, so the next marker follows
    // at once.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
    unsigned char lenb[2];
    if (!in.read(reinterpret_cast<char*>(lenb), 2)) return std::nullopt;
    int len = be16(lenb);
    if (len < 2) return std::nullopt;
    // C4, C8 and CC lie inside the start-of-frame range but are not frame headers, so they are
    // skipped like other segments.
    bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      unsigned char f[5];
      if (!in.read(reinterpret_cast<char*>(f), 5)) return std::nullopt;
      // The payload starts with one byte of sample precision, then height before width. Bytes 08
      // 01 2C 01 90 give 400 wide and 300 high.
      Size s{int(be16(f + 3)), int(be16(f + 1))};
      if (s.width <= 0 || s.height <= 0) return std::nullopt;
      return s;
    }
    // The segment length counts its own two bytes, which are already read: a length of 16 leaves
    // 14 to skip.
    in.seekg(len - 2, std::ios::cur);
    if (!in) return std::nullopt;
  }
  return std::nullopt;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  if (size <= 0) return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size)) return {};
  return bytes;
}

std::optional<Size> decoded_size(const std::string& path) {
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) return std::nullopt;
  Size out{s->w, s->h};
  SDL_FreeSurface(s);
  return out;
}

}  // namespace

std::optional<Size> read_size(const std::string& path) {
  auto& cache = size_cache();
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::optional<Size> s = png_size(in);
  if (!s) {
    // A file too short for the PNG header leaves the stream in a failed state, in which the JPEG
    // reader's seek and reads would fail too.
    in.clear();
    s = jpeg_size(in);
  }
  if (!s) s = decoded_size(path);
  if (s) cache[path] = *s;
  return s;
}

std::shared_ptr<Bitmap> make_bitmap(int width, int height) {
  auto b = std::make_shared<Bitmap>();
  b->width = width < 0 ? 0 : width;
  b->height = height < 0 ? 0 : height;
  // Both factors are widened before multiplying, so large sizes do not overflow int. A 2 x 3
  // bitmap gets 24 zero bytes, that is transparent black.
  b->rgba.assign(static_cast<size_t>(b->width) * static_cast<size_t>(b->height) * 4, 0);
  b->serial = g_serial++;
  return b;
}

std::shared_ptr<const Bitmap> load(const std::string& path) {
  auto& cache = bitmap_cache();
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  if (auto b = decode_png(read_all(path))) {
    size_cache()[path] = Size{b->width, b->height};
    cache[path] = b;
    return b;
  }
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return nullptr;
  // RGBA32 names the byte order in memory, R first on either endianness, which is the order Bitmap
  // promises.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return nullptr;
  auto b = make_bitmap(s->w, s->h);
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    // Rows are copied singly because pitch, the bytes from one row to the next, may include
    // padding beyond width * 4.
    const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    std::copy(row, row + s->w * 4, b->rgba.begin() + static_cast<ptrdiff_t>(y) * s->w * 4);
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  size_cache()[path] = Size{b->width, b->height};
  cache[path] = b;
  return b;
}

bool save_png(const Bitmap& bitmap, const std::string& path) {
  if (bitmap.width <= 0 || bitmap.height <= 0) return false;
  if (bitmap.rgba.size() < static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height) * 4)
    return false;
  // Encoded in memory first, so that the file is written whole or not at all.
  std::string bytes = encode_png(bitmap.rgba.data(), bitmap.width, bitmap.height,
                                 static_cast<size_t>(bitmap.width) * 4, PixelLayout::Rgba);
  if (bytes.empty()) return false;
  forget(path);
  return Files::write_atomic(path, bytes, /*durable=*/false);
}

// Bitmaps already handed out stay valid, since their holders share ownership; only the next load()
// reads the file again.
void forget(const std::string& path) {
  size_cache().erase(path);
  bitmap_cache().erase(path);
}

}  // namespace engine::image
