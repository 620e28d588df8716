#include "engine/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace engine::image {

namespace {

constexpr uint32_t kAdlerBase = 65521;

struct Code {
  uint32_t bits = 0;  // in the order they are written (the first bit lowest)
  int length = 0;
};

uint32_t reversed(uint32_t code, int length) {
  uint32_t r = 0;
  for (int i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
  return r;
}

// The fixed literal/length code of deflate's block type 1.
Code fixed_symbol(int s) {
  if (s < 144) return {reversed(0x30 + s, 8), 8};
  if (s < 256) return {reversed(0x190 + (s - 144), 9), 9};
  if (s < 280) return {reversed(s - 256, 7), 7};
  return {reversed(0xC0 + (s - 280), 8), 8};
}

struct Tables {
  std::array<Code, 257> literal{};  // bytes, and 256 for the block's end
  std::array<Code, 259> copy{};     // a copy of `length` bytes from distance 1, for 3..258
  Tables() {
    for (int s = 0; s < 257; ++s) literal[s] = fixed_symbol(s);
    static constexpr int kBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int kExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    for (int length = 3; length <= 258; ++length) {
      int i = 28;
      while (kBase[i] > length) --i;
      const Code sym = fixed_symbol(257 + i);
      // The length's symbol, its extra bits, then distance code 0 (distance 1): five zero bits.
      copy[length] = {sym.bits | (static_cast<uint32_t>(length - kBase[i]) << sym.length),
                      sym.length + kExtra[i] + 5};
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

class BitWriter {
 public:
  explicit BitWriter(std::string& out) : out_(out) {}
  void put(const Code& c) { put(c.bits, c.length); }
  // n <= 32
  void put(uint32_t bits, int n) {
    acc_ |= static_cast<uint64_t>(bits) << count_;
    count_ += n;
    if (count_ >= 32) {
      const char b[4] = {static_cast<char>(acc_), static_cast<char>(acc_ >> 8), static_cast<char>(acc_ >> 16),
                         static_cast<char>(acc_ >> 24)};
      out_.append(b, 4);
      acc_ >>= 32;
      count_ -= 32;
    }
  }
  // Pads to a whole byte.
  void finish() {
    for (; count_ > 0; count_ -= 8) {
      out_.push_back(static_cast<char>(acc_));
      acc_ >>= 8;
    }
    count_ = 0;
  }

 private:
  std::string& out_;
  uint64_t acc_ = 0;
  int count_ = 0;
};

// The filtered bytes, coded as they come: a byte equal to the one before extends a run, which
// is written as copies of the byte before (distance 1) when it ends. Keeps the stream's
// Adler-32, a run counted in one step.
class RunCoder {
 public:
  explicit RunCoder(BitWriter& w) : w_(w), t_(tables()) {}

  void byte(uint8_t v) {
    if (v == last_) {
      ++run_;
      return;
    }
    end_run();
    w_.put(t_.literal[v]);
    a_ += v;
    b_ += a_;
    if (++unreduced_ == 1 << 16) reduce();
    last_ = v;
  }
  // n copies of v.
  void bytes(uint8_t v, uint64_t n) {
    if (n == 0) return;
    if (v != last_) {
      byte(v);
      --n;
    }
    run_ += n;
  }
  // Ends the data: the block's end code, then the checksum (zlib's trailer) is adler().
  void finish() {
    end_run();
    reduce();
    w_.put(t_.literal[256]);
    w_.finish();
  }
  uint32_t adler() const { return static_cast<uint32_t>(b_ << 16 | a_); }

 private:
  void reduce() {
    a_ %= kAdlerBase;
    b_ %= kAdlerBase;
    unreduced_ = 0;
  }
  void end_run() {
    if (run_ == 0) return;
    uint64_t n = run_;
    run_ = 0;
    reduce();
    // n more bytes of value v: a grows by n v, b by n a + v n (n + 1) / 2.
    const uint64_t v = static_cast<uint64_t>(last_);
    const uint64_t tri = n % 2 == 0 ? (n / 2 % kAdlerBase) * ((n + 1) % kAdlerBase)
                                    : (n % kAdlerBase) * ((n + 1) / 2 % kAdlerBase);
    b_ = (b_ + (n % kAdlerBase) * a_ + v * (tri % kAdlerBase)) % kAdlerBase;
    a_ = (a_ + (n % kAdlerBase) * v) % kAdlerBase;
    for (; n >= 3; n -= std::min<uint64_t>(n, 258)) w_.put(t_.copy[std::min<uint64_t>(n, 258)]);
    for (; n > 0; --n) w_.put(t_.literal[static_cast<size_t>(last_)]);
  }

  BitWriter& w_;
  const Tables& t_;
  // Before the first byte no byte is equal to "the one before".
  int last_ = -1;
  uint64_t run_ = 0;
  uint64_t a_ = 1, b_ = 0;
  uint32_t unreduced_ = 0;
};

void put_be32(std::string& s, uint32_t v) {
  const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
  s.append(b, 4);
}

// The chunk's length and type; end_chunk adds its checksum.
size_t begin_chunk(std::string& s, const char* type) {
  put_be32(s, 0);
  const size_t start = s.size();
  s.append(type, 4);
  return start;
}
void end_chunk(std::string& s, size_t start) {
  const size_t length = s.size() - start - 4;
  for (int i = 0; i < 4; ++i) s[start - 4 + i] = static_cast<char>(length >> (24 - 8 * i));
  put_be32(s, static_cast<uint32_t>(
                  crc32(0, reinterpret_cast<const Bytef*>(s.data() + start), static_cast<uInt>(length + 4))));
}

uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Pixel x of a row as R, G, B, A in the low to high bytes.
uint32_t rgba_at(const uint8_t* row, int x, PixelLayout layout) {
  const uint8_t* p = row + static_cast<size_t>(x) * 4;
  if (layout == PixelLayout::Rgba)
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  const uint32_t w = load32(p);
  return (w >> 16 & 0xFFu) | (w & 0xFF00u) | (w & 0xFFu) << 16 | (w & 0xFF000000u);
}

// One row behind the SUB filter: each byte less the same channel of the pixel on its left.
void code_row(RunCoder& coder, const uint8_t* row, int width, PixelLayout layout) {
  coder.byte(1);  // the row's filter: SUB
  uint32_t left = 0;
  int x = 0;
  while (x < width) {
    if (x > 0 && load32(row + static_cast<size_t>(x) * 4) == load32(row + static_cast<size_t>(x - 1) * 4)) {
      // Pixels equal to their left neighbours filter to zeros, whatever the byte order.
      int end = x + 1;
      while (end + 1 < width &&
             load64(row + static_cast<size_t>(end) * 4) == load64(row + static_cast<size_t>(end - 1) * 4))
        end += 2;
      while (end < width &&
             load32(row + static_cast<size_t>(end) * 4) == load32(row + static_cast<size_t>(end - 1) * 4))
        ++end;
      coder.bytes(0, static_cast<uint64_t>(end - x) * 4);
      x = end;
      continue;
    }
    const uint32_t p = rgba_at(row, x, layout);
    for (int shift = 0; shift < 32; shift += 8)
      coder.byte(static_cast<uint8_t>((p >> shift) - (left >> shift)));
    left = p;
    ++x;
  }
}

}  // namespace

std::string encode_png(const uint8_t* pixels, int width, int height, size_t pitch, PixelLayout layout) {
  if (!pixels || width <= 0 || height <= 0) return {};
  const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
  if (bytes > (uint64_t{1} << 30) || pitch < static_cast<size_t>(width) * 4) return {};

  std::string out("\x89PNG\r\n\x1a\n", 8);
  size_t chunk = begin_chunk(out, "IHDR");
  put_be32(out, static_cast<uint32_t>(width));
  put_be32(out, static_cast<uint32_t>(height));
  // 8 bits a channel, RGBA, deflate, adaptive filtering, no interlacing.
  out.append("\x08\x06\x00\x00\x00", 5);
  end_chunk(out, chunk);

  chunk = begin_chunk(out, "IDAT");
  out.append("\x78\x01", 2);  // zlib: deflate with a 32 KB window, fastest
  {
    BitWriter w(out);
    w.put(0b011, 3);  // the last block, fixed codes
    RunCoder coder(w);
    for (int y = 0; y < height; ++y) code_row(coder, pixels + pitch * static_cast<size_t>(y), width, layout);
    coder.finish();
    put_be32(out, coder.adler());
  }
  end_chunk(out, chunk);

  end_chunk(out, begin_chunk(out, "IEND"));
  return out;
}

}  // namespace engine::image
