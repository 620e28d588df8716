// Damaged sound files load as nothing, as effects and as streams, instead of reaching the
// decoders that cannot survive them; what a decoder is asked to allocate stays bounded.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/audio.h"
#include "engine/files.h"
#include "engine/sound_check.h"
#include "support/harness.h"
#include "support/wav_fixture.h"

namespace {

namespace check = engine::sound_check;

std::string le(uint64_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}
std::string be(uint64_t v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; --i) s += static_cast<char>(v >> (8 * i));
  return s;
}

struct Wav {
  uint16_t format = 1;
  uint16_t channels = 1;
  uint32_t rate = 8000;
  uint16_t bits = 16;
  int block_align = -1;  // -1: channels * bits / 8
  size_t data_bytes = 200;
  int64_t declared = -1;  // what the data chunk claims; -1: data_bytes
  std::string before_data;
  std::string bytes() const {
    const uint16_t align = block_align >= 0 ? static_cast<uint16_t>(block_align) : channels * bits / 8;
    std::string fmt = le(format, 2) + le(channels, 2) + le(rate, 4) + le(uint64_t{rate} * align, 4) +
                      le(align, 2) + le(bits, 2);
    std::string body = "WAVEfmt " + le(fmt.size(), 4) + fmt + before_data + "data" +
                       le(declared >= 0 ? static_cast<uint64_t>(declared) : data_bytes, 4) +
                       std::string(data_bytes, '\0');
    return "RIFF" + le(body.size(), 4) + body;
  }
};

// An AIFF file: 8000 Hz, 16-bit, its frames of silence.
std::string aiff(uint16_t channels, uint32_t frames) {
  // 8000 as an 80-bit extended number: exponent 16383 + 12, mantissa 8000 << 51.
  std::string comm =
      be(channels, 2) + be(frames, 4) + be(16, 2) + be(16383 + 12, 2) + be(uint64_t{8000} << 51, 8);
  std::string ssnd = be(0, 4) + be(0, 4) + std::string(200, '\0');
  std::string body = "AIFFCOMM" + be(comm.size(), 4) + comm + "SSND" + be(ssnd.size(), 4) + ssnd;
  return "FORM" + be(body.size(), 4) + body;
}

TEST(DamagedSound, WhatTheDecodersCannotSurviveLoadsAsNothing) {
  harness::TempDir dir;
  harness::Harness h;
  auto& audio = h.rt().service<engine::Audio>();
  struct Case {
    std::string what;
    std::string bytes;
    bool effect, stream;  // whether each loads
  };
  Wav no_channels;
  no_channels.channels = 0;
  no_channels.block_align = 2;
  Wav many_channels;
  many_channels.channels = 32799;
  many_channels.block_align = 2;
  Wav nine_channels;
  nine_channels.channels = 9;
  Wav one_hertz;
  one_hertz.rate = 1;
  Wav no_block;
  no_block.block_align = 0;
  Wav huge_claim;  // 80 bytes of samples in a file that claims 4 GiB of them
  huge_claim.data_bytes = 80;
  huge_claim.declared = 0xFFFFFFFF;
  Wav long_effect;  // 400 s of 8-bit mono at 1000 Hz: 67 MiB once decoded for the mixer
  long_effect.rate = 1000;
  long_effect.bits = 8;
  long_effect.data_bytes = 400000;
  Wav list_beyond_file;
  list_beyond_file.before_data = "LIST" + le(0xFFFFFFF0, 4) + "INFO";
  Wav stereo_22k;
  stereo_22k.channels = 2;
  stereo_22k.rate = 22050;
  const Case cases[] = {
      {"a WAV of 0 channels", no_channels.bytes(), false, false},
      {"a WAV of 32799 channels", many_channels.bytes(), false, false},
      {"a WAV of 9 channels", nine_channels.bytes(), false, false},
      {"a WAV at 1 Hz", one_hertz.bytes(), false, false},
      {"a WAV with no block size", no_block.bytes(), false, false},
      {"a chunk before the data that claims more than the file", list_beyond_file.bytes(), false, false},
      {"an AIFF of 0 channels", aiff(0, 100), false, false},
      {"an AIFF that claims 4 G frames", aiff(1, 0xFFFFFFFF), false, false},
      {"a whole AIFF", aiff(1, 100), false, false},
      // The samples that are there, as before; the effect's buffer is no larger than the file.
      {"a WAV whose data claims 4 GiB", huge_claim.bytes(), true, true},
      // Too long to decode whole; as a stream it is read as it plays.
      {"a WAV effect over the decoded bound", long_effect.bytes(), false, true},
      {"a stereo WAV at 22050 Hz", stereo_22k.bytes(), true, true},
      {"a 100 ms WAV", harness::wav(100), true, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.path() + "/s" + std::to_string(++n) + ".mp3";
    ASSERT_TRUE(engine::Files::write_atomic(path, c.bytes));
    EXPECT_EQ(audio.load_sound(path) != nullptr, c.effect);
    EXPECT_EQ(audio.load_stream(path) != nullptr, c.stream);
  }
}

TEST(DamagedSound, OnlyTheFormatsTheEnginePlaysReachTheDecoders) {
  struct Case {
    std::string what;
    std::string bytes;
    bool taken;
  };
  const Case cases[] = {
      {"WAV", harness::wav(10), true},
      {"MP3 with a tag", std::string("ID3\x03\0\0\0\0\0\0", 10), true},
      {"MP3 frame", std::string("\xFF\xFB\x90\x64", 4), true},
      {"Ogg", "OggS\0\x02", true},
      {"FLAC", "fLaC\0\0\0\x22", true},
      {"AIFF", aiff(1, 100), false},
      {"a RIFF that is no WAVE", "RIFF\x04\0\0\0AVI ", false},
      {"VOC", "Creative Voice File\x1A", false},
      {"MIDI", "MThd\0\0\0\x06", false},
      {"a tracker module", std::string(1080, '\0') + "M.K.", false},
      {"text", "not audio at all", false},
      {"one byte of a frame sync", "\xFF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(check::kind_of(c.bytes).has_value(), c.taken) << c.what;
}

TEST(DamagedSound, AnEffectsDataClaimIsCutToWhatTheFileHolds) {
  Wav w;
  w.data_bytes = 80;
  w.declared = 0xFFFFFFFF;
  std::string bytes = w.bytes();
  auto before = check::read_wav(bytes);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->data_declared, 0xFFFFFFFFu);
  EXPECT_EQ(before->data_present, 80u);
  check::trim_wav_data(bytes);
  auto after = check::read_wav(bytes);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->data_declared, 80u);
  EXPECT_EQ(bytes.size(), w.bytes().size());
  // A whole file is left as it is.
  std::string whole = harness::wav(100);
  std::string copy = whole;
  check::trim_wav_data(copy);
  EXPECT_EQ(copy, whole);
}

}  // namespace
