#include "engine/audio.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/audio_file.h"
#include "engine/files.h"
#include "support/harness.h"
#include "support/wav_fixture.h"

namespace {

// A silent mono 16-bit PCM WAV of the given length.
using harness::wav;

// MPEG-1 layer III frames at 128 kbit/s, 44.1 kHz, no padding: 417 bytes, 1152 samples each.
std::string mp3_frames(int n, bool info_frame = false) {
  std::string frame(417, '\0');
  frame[0] = '\xFF';
  frame[1] = '\xFB';
  frame[2] = '\x90';
  frame[3] = '\x44';  // joint stereo: 32 bytes of side info
  std::string s = "junk\xFF";
  if (info_frame) {
    std::string f = frame;
    f.replace(4 + 32, 4, "Info");
    s += f;
  }
  for (int i = 0; i < n; ++i) s += frame;
  return s;
}

TEST(AudioFile, DurationsOfWavAndMp3) {
  EXPECT_DOUBLE_EQ(*engine::audio_duration_ms(wav(250)), 250.0);
  EXPECT_NEAR(*engine::audio_duration_ms(mp3_frames(10)), 10 * 1152 * 1000.0 / 44100, 1e-9);
  // The Info frame carries no audio.
  EXPECT_NEAR(*engine::audio_duration_ms(mp3_frames(10, true)), 10 * 1152 * 1000.0 / 44100, 1e-9);
  // An ID3 tag before the audio is skipped.
  std::string tagged = std::string("ID3\x03\x00\x00\x00\x00\x00\x05", 10) + "abcde" + mp3_frames(2).substr(5);
  EXPECT_NEAR(*engine::audio_duration_ms(tagged), 2 * 1152 * 1000.0 / 44100, 1e-9);
  EXPECT_FALSE(engine::audio_duration_ms("not audio at all"));
  EXPECT_FALSE(engine::audio_duration_ms(""));
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Files::write_atomic(dir.path() + "/short.wav", wav(100));
    engine::Files::write_atomic(dir.path() + "/long.wav", wav(1000));
    engine::Files::write_atomic(dir.path() + "/bad.wav", "garbage");
  }
  engine::Audio& audio() { return h.rt().service<engine::Audio>(); }
  std::string file(const std::string& name) { return dir.path() + "/" + name; }

  harness::TempDir dir;
  harness::Harness h;
};

TEST_F(AudioTest, MissingOrUndecodableFilesDoNotLoad) {
  EXPECT_EQ(audio().load_sound(file("none.wav")), nullptr);
  EXPECT_EQ(audio().load_sound(file("bad.wav")), nullptr);
  EXPECT_EQ(audio().play(nullptr), 0);
  EXPECT_FALSE(audio().has_output());
}

TEST_F(AudioTest, PlayHoldsItsChannelForItsDurationThenCompletes) {
  auto clip = audio().load_sound(file("short.wav"));
  ASSERT_NE(clip, nullptr);
  std::vector<int> done;
  int ch = audio().play(clip, {0, 0, [&](const engine::AudioCompletion& c) { done.push_back(c.channel); }});
  EXPECT_EQ(ch, 1);
  EXPECT_EQ(audio().play(clip), 2);  // lowest free
  EXPECT_TRUE(done.empty());         // never from inside play
  h.frames(2);                       // 66.7 ms
  EXPECT_TRUE(audio().is_active(1));
  h.frames(1);  // 100 ms
  EXPECT_EQ(done, std::vector<int>{1});
  EXPECT_FALSE(audio().is_active(1));
  EXPECT_EQ(audio().free_channel(), 1);
  ASSERT_EQ(audio().plays().size(), 2u);
  EXPECT_FALSE(audio().plays()[0].stopped);
  EXPECT_GE(audio().plays()[0].end_ms, 100.0);
}

TEST_F(AudioTest, LoopsPauseResumeAndStop) {
  auto clip = audio().load_sound(file("short.wav"));
  int done = 0;
  int ch = audio().play(clip, {5, 2, [&](const engine::AudioCompletion&) { ++done; }});
  EXPECT_EQ(ch, 5);
  h.frames(7);  // 233 ms of the 300 that three passes take
  EXPECT_TRUE(audio().is_active(5));
  EXPECT_TRUE(audio().pause(5));
  EXPECT_FALSE(audio().pause(5));
  h.frames(15);  // paused time does not count
  EXPECT_TRUE(audio().is_paused(5));
  EXPECT_TRUE(audio().resume(5));
  EXPECT_FALSE(audio().resume(5));
  h.frames(1);
  EXPECT_EQ(done, 0);
  h.frames(1);
  EXPECT_EQ(done, 1);

  int forever = audio().play(clip, {0, -1, [&](const engine::AudioCompletion&) { ++done; }});
  h.advance_ms(5000);
  EXPECT_TRUE(audio().is_active(forever));
  EXPECT_TRUE(audio().stop(forever));
  EXPECT_FALSE(audio().stop(forever));
  h.frames(2);
  EXPECT_EQ(done, 1);  // a stopped play has no completion
  EXPECT_TRUE(audio().plays().back().stopped);
}

TEST_F(AudioTest, PlayingOnABusyChannelReplacesItAndCallbacksMayPlayAgain) {
  auto clip = audio().load_sound(file("short.wav"));
  auto other = audio().load_sound(file("long.wav"));
  int first_done = 0;
  audio().play(clip, {3, 0, [&](const engine::AudioCompletion&) { ++first_done; }});
  audio().play(other, {3, 0, nullptr});
  EXPECT_EQ(audio().clip_on(3), other);
  h.advance_ms(200);
  EXPECT_EQ(first_done, 0);

  int chain = 0;
  std::function<void(const engine::AudioCompletion&)> again = [&](const engine::AudioCompletion& c) {
    if (++chain < 3) audio().play(clip, {c.channel, 0, again});
  };
  audio().play(clip, {7, 0, again});
  h.advance_ms(400);
  EXPECT_EQ(chain, 3);
  EXPECT_FALSE(audio().is_active(7));
}

TEST_F(AudioTest, AllChannelsBusy) {
  auto clip = audio().load_sound(file("long.wav"));
  for (int i = 1; i <= engine::Audio::kChannels; ++i) EXPECT_EQ(audio().play(clip), i);
  EXPECT_EQ(audio().play(clip), 0);
  EXPECT_EQ(audio().play(clip, {33, 0, nullptr}), 0);
  audio().stop_all();
  EXPECT_EQ(audio().free_channel(), 1);
}

}  // namespace
