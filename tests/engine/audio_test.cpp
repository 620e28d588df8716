#include "engine/audio.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/audio_output.h"
#include "engine/files.h"
#include "support/harness.h"
#include "support/wav_fixture.h"

namespace {

// A silent mono 16-bit PCM WAV of the given length.
using harness::wav;

std::string shipped(const std::string& name) {
  return harness::resource_dir() + "/res/audio/" + name;
}

// Lengths as SDL_mixer decodes them: an effect is its decoded samples, a stream what its
// decoder reports. A file no decoder takes, or none at all, loads as nothing either way.
TEST(AudioFile, LengthsOfEffectsAndStreams) {
  harness::TempDir dir;
  harness::Harness h;
  auto& audio = h.rt().service<engine::Audio>();
  auto put = [&](const std::string& name, const std::string& bytes) {
    engine::Files::write_atomic(dir.path() + "/" + name, bytes);
    return dir.path() + "/" + name;
  };
  std::string whole = wav(1000);
  struct Case {
    std::string what;
    std::string path;
    double effect_min, effect_max;  // ms; a negative minimum: does not load
    double stream_min, stream_max;
  };
  const Case cases[] = {
      {"250 ms WAV", put("a.wav", wav(250)), 250, 250, 250, 250},
      {"2 s WAV", put("b.wav", wav(2000)), 2000, 2000, 2000, 2000},
      // 956 of the 16000 data bytes: the effect holds 59.75 ms; the stream goes by the header.
      {"truncated WAV", put("cut.wav", whole.substr(0, 1000)), 59.7, 59.8, 1000, 1000},
      // A 60 ms tone in five MP3 frames of 26.1 ms: the decoder's delay is in the samples.
      {"shipped MP3 effect", shipped("s_click.mp3"), 60, 135, 125, 135},
      {"shipped MP3 music", shipped("m_game.mp3"), 15000, 16500, 15000, 16500},
      {"not audio", put("text.mp3", "not audio at all"), -1, 0, -1, 0},
      {"a few bytes of junk", put("junk.mp3", "garbage"), -1, 0, -1, 0},
      {"empty file", put("empty.mp3", ""), -1, 0, -1, 0},
      {"WAV header alone", put("head.wav", whole.substr(0, 12)), -1, 0, -1, 0},
      {"MP3 tag without frames",
       put("tag.mp3", std::string("ID3\x03\0\0\0\0\0\x05"
                                  "abcde",
                                  15)),
       -1, 0, -1, 0},
      {"missing", dir.path() + "/none.mp3", -1, 0, -1, 0},
  };
  for (const Case& c : cases) {
    auto effect = audio.load_sound(c.path);
    auto stream = audio.load_stream(c.path);
    if (c.effect_min < 0) {
      EXPECT_EQ(effect, nullptr) << c.what;
      EXPECT_EQ(stream, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(effect, nullptr) << c.what;
    ASSERT_NE(stream, nullptr) << c.what;
    EXPECT_FALSE(effect->is_stream());
    EXPECT_TRUE(stream->is_stream());
    EXPECT_GE(effect->duration_ms(), c.effect_min - 1e-6) << c.what;
    EXPECT_LE(effect->duration_ms(), c.effect_max + 1e-6) << c.what;
    EXPECT_GE(stream->duration_ms(), c.stream_min - 1e-6) << c.what;
    EXPECT_LE(stream->duration_ms(), c.stream_max + 1e-6) << c.what;
  }
}

// Headless runs open SDL_mixer on the dummy driver whatever the environment names, share one
// mixer between holders, and close it (and SDL's audio) after the last.
TEST(AudioFile, OneSilentMixerSharedAndClosedAfterItsLastHolder) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  std::string saved = before ? before : "";
  ::setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
  ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  {
    auto a = engine::Mixer::hold(false);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->heard());
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_AUDIODRIVER), "nosuchdriver");  // the choice of later starts
    auto b = engine::Mixer::hold(true);
    EXPECT_EQ(a, b);
    a.reset();
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(engine::make_mixer_output(b, 4), nullptr);  // nothing is heard through it
    EXPECT_TRUE(b->decode(wav(100), false, false));
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  auto again = engine::Mixer::hold(false);
  EXPECT_NE(again, nullptr);
  again.reset();
  if (before)
    ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    ::unsetenv("SDL_AUDIODRIVER");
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
