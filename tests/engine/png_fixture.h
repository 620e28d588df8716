// Small PNG files for fixtures, made in the test: stored (uncompressed) deflate blocks, so any
// PNG reader decodes them and no image library is needed to write them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace fixture {

// rgba(x, y) gives 0xRRGGBBAA for each pixel.
inline std::string make_png(int w, int h, const std::function<uint32_t(int, int)>& rgba) {
  auto crc32 = [](const std::string& s) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  auto be32 = [](uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    return s;
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc32(type + data));
  };
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back('\0');  // filter: none
    for (int x = 0; x < w; ++x) {
      uint32_t p = rgba(x, y);
      for (int i = 3; i >= 0; --i) raw.push_back(static_cast<char>((p >> (8 * i)) & 0xFF));
    }
  }
  std::string z = "\x78\x01";
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  for (size_t i = 0; i < raw.size() || i == 0; i += 65535) {
    size_t n = std::min<size_t>(65535, raw.size() - i);
    bool last = i + n >= raw.size();
    z.push_back(last ? '\1' : '\0');
    z.push_back(static_cast<char>(n & 0xFF));
    z.push_back(static_cast<char>(n >> 8));
    z.push_back(static_cast<char>(~n & 0xFF));
    z.push_back(static_cast<char>((~n >> 8) & 0xFF));
    z += raw.substr(i, n);
    if (last) break;
  }
  z += be32((b << 16) | a);
  std::string ihdr =
      be32(static_cast<uint32_t>(w)) + be32(static_cast<uint32_t>(h)) + std::string("\x08\x06\0\0\0", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", z) + chunk("IEND", "");
}

inline std::string solid_png(int w, int h, uint32_t rgba) {
  return make_png(w, h, [rgba](int, int) { return rgba; });
}

}  // namespace fixture
