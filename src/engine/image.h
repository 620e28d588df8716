// Image files: their real pixel sizes, read from the file headers so that a headless run
// (no renderer, no pixels) lays images out exactly as the window does.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::image {

struct Size {
  int width = 0;
  int height = 0;
};

// Pixel size of a PNG or JPEG file (any other format SDL_image reads is decoded to find
// out). nullopt for a missing or unreadable file. Sizes are cached by path for the process:
// resource images do not change while the program runs.
std::optional<Size> read_size(const std::string& path);

// Decoded pixels, 4 bytes a pixel in the order R, G, B, A, rows top to bottom.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  // Unique for the process, so that a renderer can keep one texture per bitmap.
  uint64_t serial = 0;
};

// A bitmap with a fresh serial.
std::shared_ptr<Bitmap> make_bitmap(int width, int height);

// The decoded pixels of a PNG or JPEG file, cached by path for the process. Null for a missing
// or unreadable file.
std::shared_ptr<const Bitmap> load(const std::string& path);

// Writes a bitmap as PNG through a temporary file and a rename. False on failure.
bool save_png(const Bitmap& bitmap, const std::string& path);

// Forgets what is cached for a path (a file in the temporary folder written again).
void forget(const std::string& path);

}  // namespace engine::image
