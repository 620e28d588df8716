// Reading the common kinds of PNG file straight into a bitmap, without SDL_image's surfaces and
// conversions (three copies of the pixels fewer for each picture a frame shows).
#pragma once

#include <memory>
#include <string_view>

#include "engine/image.h"

namespace engine::image {

// The pixels of a PNG file with 8 bits a channel, RGB, RGBA, grey, grey with alpha or a palette,
// and no transparency chunk (the pictures this program ships and draws). Null for any other
// file, damaged or not: the caller's general decoder takes those, so every file decodes as it did.
std::shared_ptr<Bitmap> decode_png(std::string_view bytes);

}  // namespace engine::image
