/*
 * Recognises sound bytes by their leading magic, walks a WAV's chunks as far as the data chunk,
 * and judges or mends the header found on the way. Both refusal and trim_wav_data go through
 * read_wav, which asks kind_of first, so other formats never enter the chunk walk. No state is
 * kept between calls, and only trim_wav_data changes the bytes it is given.
 */
#include "engine/sound_check.h"

#include <algorithm>

namespace engine::sound_check {

namespace {

// Little-endian; the caller makes sure that at + 1 is in range. The casts to uint8_t keep a byte
// of 0x80 or more from sign-extending into the high bits.
uint16_t u16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

uint32_t u32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(u16(b, at)) | static_cast<uint32_t>(u16(b, at + 2)) << 16;
}

bool begins(std::string_view bytes, std::string_view magic, size_t at = 0) {
  return bytes.size() >= at + magic.size() && bytes.substr(at, magic.size()) == magic;
}

}  // namespace

std::optional<Kind> kind_of(std::string_view bytes) {
  if (begins(bytes, "RIFF") && begins(bytes, "WAVE", 8)) return Kind::Wav;
  if (begins(bytes, "OggS")) return Kind::Ogg;
  if (begins(bytes, "fLaC")) return Kind::Flac;
  if (begins(bytes, "ID3")) return Kind::Mp3;
  // An MPEG audio frame's sync: eleven bits set.
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
      (static_cast<uint8_t>(bytes[1]) & 0xE0) == 0xE0)
    return Kind::Mp3;
  return std::nullopt;
}

std::optional<WavHeader> read_wav(std::string_view bytes) {
  if (kind_of(bytes) != Kind::Wav) return std::nullopt;
  WavHeader h;
  bool have_format = false;
  // Skips "RIFF", its length and "WAVE". kind_of has proved that 12 bytes exist, so the unsigned
  // subtraction below cannot wrap.
  size_t pos = 12;
  while (bytes.size() - pos >= 8) {
    const std::string_view id = bytes.substr(pos, 4);
    const uint32_t length = u32(bytes, pos + 4);
    const size_t body = pos + 8;
    const size_t left = bytes.size() - body;
    if (id == "data") {
      if (!have_format) return std::nullopt;
      // At least 16 whenever a data chunk is found, which leaves 0 free to mean none.
      h.data_offset = pos + 4;
      h.data_declared = length;
      h.data_present = std::min<size_t>(length, left);
      return h;
    }
    if (length > left) return std::nullopt;
    if (id == "fmt " && !have_format) {
      if (length < 16) return std::nullopt;
      h.format = u16(bytes, body);
      h.channels = u16(bytes, body + 2);
      h.rate = u32(bytes, body + 4);
      h.block_align = u16(bytes, body + 12);
      h.bits = u16(bytes, body + 14);
      have_format = true;
    }
    // Chunks are padded to an even length.
    const size_t next = body + length + (length & 1);
    // A last chunk of odd length may lack its pad byte. next then lies one past the end, and
    // taking it as pos would wrap the loop's subtraction.
    if (next > bytes.size()) break;
    pos = next;
  }
  if (!have_format) return std::nullopt;
  return h;
}

std::string refusal(std::string_view bytes) {
  const auto kind = kind_of(bytes);
  if (!kind) return "not a sound format the engine plays";
  if (*kind != Kind::Wav) return "";
  const auto h = read_wav(bytes);
  if (!h) return "a damaged WAV header";
  if (h->channels == 0 || h->channels > kMaxChannels)
    return "a WAV of " + std::to_string(h->channels) + " channels";
  if (h->rate < kMinRate || h->rate > kMaxRate) return "a WAV at " + std::to_string(h->rate) + " Hz";
  if (h->block_align == 0) return "a WAV with no block size";
  return "";
}

void trim_wav_data(std::string& bytes) {
  const auto h = read_wav(bytes);
  if (!h || h->data_offset == 0 || h->data_present >= h->data_declared) return;
  const auto n = static_cast<uint32_t>(h->data_present);
  for (int i = 0; i < 4; ++i) bytes[h->data_offset + i] = static_cast<char>(n >> (8 * i));
}

double wav_decoded_bytes(const WavHeader& h, double out_bytes_per_second) {
  if (h.channels == 0 || h.rate == 0) return 0;
  // Compressed forms (ADPCM) declare 4 bits a sample; no form holds a sample in fewer.
  const double bits = std::max<uint16_t>(h.bits, 4);
  // For example, 176400 bytes of 16-bit stereo are 44100 frames, which at 44100 Hz make one second
  // of output.
  const double frames = static_cast<double>(h.data_present) * 8 / (bits * h.channels);
  return frames / h.rate * out_bytes_per_second;
}

}  // namespace engine::sound_check
