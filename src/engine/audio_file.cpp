/*
 * Works out playing time from headers alone, trying WAV first and then MPEG audio. A WAV is walked
 * chunk by chunk, and its data size is divided by the byte rate. An MPEG file is scanned for its
 * first believable frame, then followed from header to header while each frame's samples are added
 * up, so variable bit rates come out right.
 */
#include "engine/audio_file.h"

#include <cstdint>
#include <cstring>

namespace engine {

namespace {

// The caller makes sure four bytes exist at this offset. Bytes 44 AC 00 00 give 68 + 172 * 256 =
// 44100.
uint32_t le32(std::string_view b, size_t at) {
  auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24);
}

std::optional<double> wav_duration_ms(std::string_view b) {
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return std::nullopt;
  uint32_t byte_rate = 0;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    std::string_view id = b.substr(at, 4);
    uint32_t size = le32(b, at + 4);
    size_t body = at + 8;
    if (id == "fmt " && size >= 16 && body + 16 <= b.size()) byte_rate = le32(b, body + 8);
    if (id == "data") {
      // The format chunk has to come before the data, since the rate is needed here.
      if (byte_rate == 0) return std::nullopt;
      size_t avail = b.size() - body;
      size_t data = size < avail ? size : avail;  // a truncated file plays what it holds
      // 88200 bytes at 176400 bytes per second give 500 ms.
      return 1000.0 * static_cast<double>(data) / byte_rate;
    }
    // Chunks are padded to an even length: a size of 5 moves on by 6.
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

struct FrameHeader {
  int length = 0;   // bytes, header included
  int samples = 0;  // per channel
  int rate = 0;     // Hz
  int side_info = 0;
};

// Bit rates in kbit/s by [mpeg1 ? 0 : 1][layer - 1][index].
constexpr int kRates[2][3][16] = {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
                                   {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
                                   {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
                                  {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
                                   {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
                                   {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};

std::optional<FrameHeader> frame_at(std::string_view b, size_t at) {
  if (at + 4 > b.size()) return std::nullopt;
  auto u = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(b[at + i])); };
  if (u(0) != 0xFF || (u(1) & 0xE0) != 0xE0) return std::nullopt;
  unsigned version = (u(1) >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
  unsigned layer_bits = (u(1) >> 1) & 3;
  unsigned rate_index = u(2) >> 4;
  unsigned sr_index = (u(2) >> 2) & 3;
  unsigned padding = (u(2) >> 1) & 1;
  if (version == 1 || layer_bits == 0 || sr_index == 3) return std::nullopt;
  int layer = 4 - static_cast<int>(layer_bits);
  bool mpeg1 = version == 3;
  int kbps = kRates[mpeg1 ? 0 : 1][layer - 1][rate_index];
  if (kbps == 0) return std::nullopt;  // free format or invalid
  static constexpr int kBase[3] = {44100, 48000, 32000};
  // Index 0 gives 44100 for MPEG 1, 22050 for MPEG 2 and 11025 for 2.5.
  int rate = kBase[sr_index] / (version == 3 ? 1 : version == 2 ? 2 : 4);
  FrameHeader h;
  h.rate = rate;
  int bps = kbps * 1000;
  if (layer == 1) {
    h.samples = 384;
    h.length = (12 * bps / rate + static_cast<int>(padding)) * 4;
  } else if (layer == 2 || mpeg1) {
    h.samples = 1152;
    // Whole-number division: 128 kbit/s at 44100 Hz gives 417 bytes, or 418 with padding.
    h.length = 144 * bps / rate + static_cast<int>(padding);
  } else {
    h.samples = 576;
    h.length = 72 * bps / rate + static_cast<int>(padding);
  }
  bool mono = (u(3) >> 6) == 3;
  h.side_info = layer != 3 ? 0 : mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  if (h.length < 4) return std::nullopt;
  return h;
}

bool is_info_frame(std::string_view b, size_t at, const FrameHeader& h) {
  // The tag follows the header and side info, so in MPEG 1 stereo layer III it sits 4 + 32 = 36
  // bytes into the frame.
  size_t tag = at + 4 + static_cast<size_t>(h.side_info);
  if (tag + 4 > b.size()) return false;
  std::string_view t = b.substr(tag, 4);
  return t == "Xing" || t == "Info";
}

std::optional<double> mp3_duration_ms(std::string_view b) {
  size_t at = 0;
  if (b.size() >= 10 && b.substr(0, 3) == "ID3") {
    auto s = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(b[6 + i]) & 0x7F); };
    // Each size byte carries seven bits: 0, 0, 2, 1 means 2 * 128 + 1 = 257, so audio starts at
    // 267.
    at = 10 + ((s(0) << 21) | (s(1) << 14) | (s(2) << 7) | s(3));
    if (static_cast<unsigned char>(b[5]) & 0x10) at += 10;  // footer
  }
  // Find the first frame whose successor is also a frame: a stray sync pattern in junk
  // before the audio must not count.
  std::optional<FrameHeader> first;
  for (; at + 4 <= b.size(); ++at) {
    first = frame_at(b, at);
    if (!first) continue;
    size_t next = at + static_cast<size_t>(first->length);
    // A frame that ends exactly at the end of the file needs no successor, so a single-frame file
    // is accepted.
    if (next == b.size() || frame_at(b, next)) break;
    first.reset();
  }
  if (!first) return std::nullopt;
  double ms = 0;
  bool head = true;
  while (auto h = frame_at(b, at)) {
    // A last frame that is one byte short still counts.
    if (at + static_cast<size_t>(h->length) > b.size() + 1) break;  // truncated last frame
    // Only the first frame can be an info frame. A frame of 1152 samples at 44100 Hz adds about
    // 26.1 ms.
    if (!(head && is_info_frame(b, at, *h))) ms += 1000.0 * h->samples / h->rate;
    head = false;
    at += static_cast<size_t>(h->length);
  }
  return ms;
}

}  // namespace

std::optional<double> audio_duration_ms(std::string_view bytes) {
  // A WAV that yields no duration also goes on to the MPEG scan.
  if (auto w = wav_duration_ms(bytes)) return w;
  return mp3_duration_ms(bytes);
}

}  // namespace engine
