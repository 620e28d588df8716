#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/audio.h"
#include "engine/runtime.h"
#include "support/harness.h"

namespace {

// On the real clock the sound goes out through SDL_mixer (the dummy driver in tests): the
// same calls, and a play ends when the mixer has played it.
TEST(AudioWindow, MixerPlaysAndFinishesShippedSounds) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card needed
  harness::TempDir data;
  engine::Runtime::Options o;
  o.folders = engine::make_folder_roots(harness::resource_dir(), data.path());
  o.virtual_time = false;
  engine::Runtime rt(o);
  engine::RuntimeScope scope(rt);
  auto& audio = rt.service<engine::Audio>();
  if (!audio.has_output()) GTEST_SKIP() << "no audio device";
  auto clip = audio.load_sound(harness::resource_dir() + "/res/audio/s_click.mp3");
  ASSERT_NE(clip, nullptr);
  bool done = false;
  int ch = audio.play(clip, {0, 0, [&](const engine::AudioCompletion&) { done = true; }});
  ASSERT_EQ(ch, 1);
  EXPECT_TRUE(audio.pause(ch));
  EXPECT_TRUE(audio.resume(ch));
  for (int i = 0; i < 300 && !done; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    rt.step_frame();
  }
  EXPECT_TRUE(done);
  auto music = audio.load_stream(harness::resource_dir() + "/res/audio/m_game.mp3");
  ASSERT_NE(music, nullptr);
  int mc = audio.play(music, {0, -1, nullptr});
  rt.step_frame();
  EXPECT_TRUE(audio.is_active(mc));
  EXPECT_TRUE(audio.stop(mc));
}

// Without a sound device the window still loads and times its sounds: a silent mixer decodes
// them and the plays end on the real clock.
TEST(AudioWindow, WithoutADeviceSoundsStillLoadAndEndOnTheClock) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  std::string saved = before ? before : "";
  ::setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
  {
    harness::TempDir data;
    engine::Runtime::Options o;
    o.folders = engine::make_folder_roots(harness::resource_dir(), data.path());
    o.virtual_time = false;
    engine::Runtime rt(o);
    engine::RuntimeScope scope(rt);
    auto& audio = rt.service<engine::Audio>();
    EXPECT_FALSE(audio.has_output());
    auto clip = audio.load_sound(harness::resource_dir() + "/res/audio/s_click.mp3");
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->duration_ms(), 60.0);
    bool done = false;
    int ch = audio.play(clip, {0, 0, [&](const engine::AudioCompletion&) { done = true; }});
    ASSERT_EQ(ch, 1);
    for (int i = 0; i < 300 && !done; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      rt.step_frame();
    }
    EXPECT_TRUE(done);
  }
  if (before)
    ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
