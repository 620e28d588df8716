// PNG files of pictures the processor drew: screenshots, captures, share pictures.
//
// Such pictures are mostly flat colour and gradients, so the writer codes each pixel that
// equals its left neighbour as part of a run and every other pixel as literal bytes, in one
// pass over the pixels: one deflate block with the format's fixed codes, runs as copies of the
// byte before. That is several times faster than zlib at its fastest level on a screen, for a
// file somewhat larger; any PNG reader decodes it to the same pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine::image {

enum class PixelLayout {
  Rgba,    // 4 bytes a pixel: R, G, B, A
  Argb32,  // one 32-bit word a pixel, 0xAARRGGBB in the machine's byte order
};

// The pixels as an 8-bit RGBA PNG file, rows top to bottom, each pitch bytes after the one
// before. Empty for an empty picture or one too large to code (over 2^30 bytes of pixels).
std::string encode_png(const uint8_t* pixels, int width, int height, size_t pitch, PixelLayout layout);

}  // namespace engine::image
