// Image files: their real pixel sizes, read from the file headers so that a headless run
// (no renderer, no pixels) lays images out exactly as the window does.
#pragma once

#include <optional>
#include <string>

namespace engine::image {

struct Size {
  int width = 0;
  int height = 0;
};

// Pixel size of a PNG or JPEG file (any other format SDL_image reads is decoded to find
// out). nullopt for a missing or unreadable file. Sizes are cached by path for the process:
// resource images do not change while the program runs.
std::optional<Size> read_size(const std::string& path);

// Forgets a cached size (a file in the temporary folder that was written again).
void forget_size(const std::string& path);

}  // namespace engine::image
