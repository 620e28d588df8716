/*
 * Plays effects and music through the audio module and checks the outcome on the engine's side:
 * which channels are active, which clip sits on them and how many plays were started. Effects use
 * channels from 2 up and are tracked in a list, while music has channel 1 and an id of its own.
 * The fixture writes silent clips into a temporary resource folder, starts a harness on it and
 * initialises the module. The last tests use the default resources instead, to check the session
 * mode per platform and the shipped clips.
 */
#include "tiltmoss/ui/mgr_audio.h"

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/files.h"
#include "support/harness.h"
#include "support/wav_fixture.h"
#include "tiltmoss/core/mod_data.h"

namespace {

namespace audio = tiltmoss::mgr_audio;

// A silent WAV of the given length; the engine reads any audio file whatever its name ends in.
using harness::wav;

// Members are destroyed in reverse order, so the harness is gone before the temporary folder it
// reads from is removed.
class MgrAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An id turns into a file name by a prefix: playSound("short") finds s_short.mp3 and
    // playMusic("game") finds m_game.mp3. The lengths matter too, as the tests below step time
    // past some clips and not past others.
    put("res/audio/s_short.mp3", wav(100));
    put("res/audio/s_long.mp3", wav(1000));
    put("tiltmoss/audio/s_fw.mp3", wav(100));
    put("res/audio/m_game.mp3", wav(2000));
    put("res/audio/m_other.mp3", wav(2000));
    harness::Options o;
    o.resource_dir = res.path();
    h = std::make_unique<harness::Harness>(o);
    audio::init();
  }
  void put(const std::string& name, const std::string& bytes) {
    // Expects a name with a folder in it. Without a slash, rfind gives npos and the whole name
    // would become a directory.
    engine::Files::make_dirs(res.path() + "/" + name.substr(0, name.rfind('/')));
    engine::Files::write_atomic(res.path() + "/" + name, bytes);
  }
  engine::Audio& engine_audio() { return h->rt().service<engine::Audio>(); }

  harness::TempDir res;
  std::unique_ptr<harness::Harness> h;
};

TEST_F(MgrAudioTest, EffectsTakeTheLowestFreeChannelFromTwo) {
  audio::playSound("long");
  audio::playSound("short");
  audio::playSound("long");
  EXPECT_EQ(audio::sound_channels(), (std::vector<int>{2, 3, 4}));
  // Four frames are about 133 ms: past the end of the 100 ms clip, well short of the 1000 ms ones.
  h->frames(4);  // the short effect on 3 ends and leaves the list
  EXPECT_EQ(audio::sound_channels(), (std::vector<int>{2, 4}));
  audio::playSound("fw");  // found under tiltmoss/
  // The list is in order of starting, not of channel number, so the freed channel 3 comes back at
  // the end.
  EXPECT_EQ(audio::sound_channels(), (std::vector<int>{2, 4, 3}));
  audio::playSound("missing");
  EXPECT_EQ(audio::sound_channels().size(), 3u);
  audio::stopSound();
  EXPECT_TRUE(audio::sound_channels().empty());
  EXPECT_FALSE(engine_audio().is_active(2));
}

TEST_F(MgrAudioTest, WhenAllEffectChannelsAreBusyChannelTwoIsReused) {
  // 31 effects fill channels 2 to 32.
  for (int i = 0; i < 31; ++i) audio::playSound("long");
  EXPECT_EQ(audio::sound_channels().size(), 31u);
  audio::playSound("short");
  // Channel 2 changes its clip but is listed once, so the count stays at 31.
  EXPECT_EQ(audio::sound_channels().size(), 31u);
  EXPECT_EQ(engine_audio().clip_on(2)->path(), res.path() + "/res/audio/s_short.mp3");
  // Even with all effect channels taken, the music channel is not borrowed.
  EXPECT_FALSE(engine_audio().is_active(1));
}

TEST_F(MgrAudioTest, MusicPlaysOnceByIdAndStops) {
  audio::playMusic("game");
  int ch = audio::music_channel();
  EXPECT_EQ(ch, 1);
  EXPECT_EQ(audio::music_id(), "game");
  audio::playMusic("game");
  // Asking for the music already playing starts no second play.
  EXPECT_EQ(engine_audio().plays().size(), 1u);
  audio::stopMusic();
  EXPECT_EQ(audio::music_channel(), -1);
  EXPECT_EQ(audio::music_id(), "");
  EXPECT_FALSE(engine_audio().is_active(ch));
  // Stopping with no music on is harmless, and the same id can start anew afterwards because the
  // stop forgot it.
  audio::stopMusic();
  audio::playMusic("game");
  EXPECT_EQ(engine_audio().plays().size(), 2u);
  audio::playMusic("other");  // replaces
  // Index 1 is the second play of "game", the one running when "other" came in.
  EXPECT_TRUE(engine_audio().plays()[1].stopped);
  audio::playMusic("none");  // missing: the old music stops and nothing plays
  EXPECT_EQ(audio::music_id(), "");
  EXPECT_EQ(audio::music_channel(), -1);
}

TEST_F(MgrAudioTest, MusicLoops) {
  struct Case {
    int loops;
    int want_repeats;
  };
  // The module counts total plays and the engine repeats after the first, hence one less: 2 plays
  // are 1 repeat, and 0 becomes -1.
  for (Case c : {Case{1, 0}, Case{2, 1}, Case{0, -1}}) {
    // Without this stop the later rounds would ask for the id already playing and start nothing.
    audio::stopMusic();
    audio::playMusic("game", c.loops);
    EXPECT_EQ(engine_audio().plays().back().loops, c.want_repeats) << c.loops;
  }
  audio::stopMusic();
  audio::playMusic("game", 1);
  // One play of the 2000 ms clip is over by 2100 ms.
  h->advance_ms(2100);
  EXPECT_FALSE(engine_audio().is_active(1));
  audio::stopMusic();  // the ended music's channel is not touched
  EXPECT_EQ(audio::music_channel(), -1);
}

TEST_F(MgrAudioTest, PauseAndResumeEverything) {
  audio::playMusic("game");
  audio::playSound("long");
  audio::playSound("long");
  audio::pauseAudio();
  EXPECT_TRUE(engine_audio().is_paused(1));
  EXPECT_TRUE(engine_audio().is_paused(2));
  EXPECT_TRUE(engine_audio().is_paused(3));
  // Three times the length of the effects, yet both stay listed, because paused clips do not run
  // on.
  h->advance_ms(3000);
  EXPECT_EQ(audio::sound_channels(), (std::vector<int>{2, 3}));
  audio::resumeAudio();
  EXPECT_FALSE(engine_audio().is_paused(1));
  EXPECT_FALSE(engine_audio().is_paused(3));
  audio::stopAudio();
  EXPECT_EQ(audio::music_channel(), -1);
  EXPECT_TRUE(audio::sound_channels().empty());
}

TEST_F(MgrAudioTest, SwitchedOffNothingNewStarts) {
  tiltmoss::mod_data::add_setting("app", "app.jsn", engine::Folder::Documents, "");
  audio::playMusic("game");
  tiltmoss::mod_data::set("app", "Settings.Music", 0);
  tiltmoss::mod_data::set("app", "Settings.Sound", "0");  // numbers may come as texts
  audio::playMusic("other");                              // neither starts nor stops anything
  EXPECT_EQ(audio::music_id(), "game");
  EXPECT_TRUE(engine_audio().is_active(audio::music_channel()));
  audio::playSound("short");
  EXPECT_TRUE(audio::sound_channels().empty());
  EXPECT_EQ(engine_audio().plays().size(), 1u);
  tiltmoss::mod_data::set("app", "Settings.Sound", 1);
  tiltmoss::mod_data::set("app", "Settings.Music", false);  // only 0 switches off
  audio::playSound("short");
  audio::playMusic("other");
  EXPECT_EQ(audio::sound_channels().size(), 1u);
  EXPECT_EQ(audio::music_id(), "other");
}

TEST_F(MgrAudioTest, PreloadedEventSoundsPlayOutsideTheChannelList) {
  audio::preloadEventSounds({"audio/s_short.mp3", "audio/s_missing.mp3", "audio/s_long.mp3"});
  audio::playSound("short");  // preloaded: played as an event sound
  EXPECT_TRUE(audio::sound_channels().empty());
  // The event sound still counts as a play in the engine, though the module lists no channel for
  // it.
  EXPECT_EQ(engine_audio().plays().size(), 1u);
  audio::playSound("long");  // after the missing path: never preloaded
  EXPECT_EQ(audio::sound_channels(), (std::vector<int>{2}));
}

}  // namespace

namespace {

// On the Apple store the game's audio mixes with the user's own music; elsewhere the
// platform's mode stays.
TEST(AudioMode, AmbientOnlyOnTheAppleStore) {
  // An empty mode means that init left the engine's session mode unset.
  struct Case {
    const char* profile;
    const char* mode;
  } cases[] = {{"ios", "ambient"}, {"tablet", "ambient"}, {"android", ""}, {"amazon", ""}, {"simulator", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    harness::Options o;
    o.profile = c.profile;
    harness::Harness h(o);
    audio::init();
    EXPECT_EQ(h.rt().service<engine::Audio>().session_mode(), c.mode);
  }
}

// Every sound and music id the game plays is shipped and decodes to something audible.
TEST(ShippedSounds, EveryIdPlays) {
  harness::Harness h;
  audio::init();
  std::vector<std::string> ids = {"click",          "tiltmoss_click", "level_start", "level_pass",
                                  "level_complete", "level_failed",   "word_ok",     "word_error"};
  for (int n = 1; n <= 10; ++n) ids.push_back("touch_card_" + std::to_string(n));
  auto& engine_audio = h.rt().service<engine::Audio>();
  for (const auto& id : ids) {
    // Clears the previous id's clip, so that the list holds one channel and index 0 belongs to the
    // id under test.
    audio::stopSound();
    audio::playSound(id);
    ASSERT_EQ(audio::sound_channels().size(), 1u) << id;
    auto clip = engine_audio.clip_on(audio::sound_channels()[0]);
    // The bounds catch a clip that decodes to next to nothing, or a long track shipped under an
    // effect's name.
    EXPECT_GT(clip->duration_ms(), 30.0) << id;
    EXPECT_LT(clip->duration_ms(), 3000.0) << id;
  }
  audio::playMusic("game");
  // Asserted, not expected, because the next line looks up a clip by this channel number.
  ASSERT_GT(audio::music_channel(), 0);
  EXPECT_GT(engine_audio.clip_on(audio::music_channel())->duration_ms(), 10000.0);
}

}  // namespace
