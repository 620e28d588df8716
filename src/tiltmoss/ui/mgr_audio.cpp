/*
 * Plays one music stream and a set of short effects through the engine's audio service, choosing
 * channels so that an effect does not cut the music off. The state holds the music's channel,
 * handle and id, and the list of channels that playSound has started; the stop, pause and resume
 * calls work from it. An effect's completion takes its channel off that list, unless the
 * generation counter has moved on since the effect began.
 */
#include "tiltmoss/ui/mgr_audio.h"

#include <algorithm>
#include <map>

#include "engine/audio.h"
#include "engine/runtime.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/ui/mgr_res.h"

namespace tiltmoss::mgr_audio {

namespace {

constexpr int kFirstEffectChannel = 2;
constexpr int kLastEffectChannel = 32;

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mgr_audio";
  int music_channel = -1;
  engine::AudioHandle music_handle;
  std::string music_id;
  std::vector<int> sound_channels;
  std::map<std::string, engine::AudioHandle> event_sounds;
  // Bumped by init and stopSound: a completion from an earlier play must not unlist a
  // channel that a later effect took.
  uint64_t generation = 0;
};
State& st() {
  return tk_require<State>();
}

engine::Audio& audio() {
  return engine::Runtime::current().service<engine::Audio>();
}

// ---- what the module needs of the framework ----

// The player's switch: 0 turns the kind off; any other value, or none, leaves it on.
bool switch_on(const std::string& name) {
  if (!mod_data::section("app")) return true;
  auto v = engine::to_number(mod_data::get("app", name));
  return !(v && *v == 0);
}

// ---- the module ----

bool listed(int ch) {
  const auto& l = st().sound_channels;
  return std::find(l.begin(), l.end(), ch) != l.end();
}

void unlist(int ch) {
  auto& l = st().sound_channels;
  l.erase(std::remove(l.begin(), l.end(), ch), l.end());
}

}  // namespace

void init() {
  State& s = st();
  s.music_channel = -1;
  s.music_handle.reset();
  s.music_id.clear();
  s.sound_channels.clear();
  ++s.generation;
  if (engine::Runtime::current().profile().store_target == "apple") audio().set_session_mode("ambient");
}

void playMusic(const std::string& id, int loops) {
  State& s = st();
  // The engine counts repeats after the first pass: loops 3 gives 2, loops 1 gives 0, and 0 or
  // less gives -1, which is endless.
  int repeats = loops > 0 ? loops - 1 : -1;
  if (!switch_on("Settings.Music")) return;
  // Asking again for the current id neither restarts nor resumes it.
  if (id == s.music_id) return;
  // The old music stops before the load, so a stream that cannot be loaded leaves silence.
  stopMusic();
  auto stream = mgr_res::loadStream("audio/m_" + id + ".mp3");
  if (!stream) return;
  s.music_id = id;
  s.music_handle = stream;
  s.music_channel = audio().play(stream, {0, repeats, nullptr});
  // The engine may pick a channel still listed for an effect; left there, stopSound and pauseSound
  // would act on the music.
  unlist(s.music_channel);
}

namespace {
// The channel still carries our stream: once a finite music has ended, the engine may have
// given its channel to another play, which must not be touched.
bool music_held() {
  State& s = st();
  return s.music_channel > 0 && s.music_handle && audio().clip_on(s.music_channel) == s.music_handle;
}
}  // namespace

void stopMusic() {
  State& s = st();
  if (s.music_channel <= 0) return;
  // Only the stop is conditional: the fields below are reset even when the channel has passed to
  // another play.
  if (music_held()) audio().stop(s.music_channel);
  s.music_handle.reset();
  s.music_channel = -1;
  s.music_id.clear();
}

void pauseMusic() {
  State& s = st();
  if (music_held() && !audio().is_paused(s.music_channel)) audio().pause(s.music_channel);
}

void resumeMusic() {
  State& s = st();
  if (music_held() && audio().is_paused(s.music_channel)) audio().resume(s.music_channel);
}

void playSound(const std::string& id) {
  State& s = st();
  if (!switch_on("Settings.Sound")) return;
  std::string path = "audio/s_" + id + ".mp3";
  const auto& profile = engine::Runtime::current().profile();
  // A preloaded clip plays without being listed, so stopSound, pauseSound and resumeSound do not
  // reach it.
  if (profile.is_android()) {
    auto it = s.event_sounds.find(path);
    if (it != s.event_sounds.end()) {
      audio().play(it->second, {0, 0, nullptr});
      return;
    }
  }
  auto clip = mgr_res::loadSound(path);
  if (!clip) return;
  // When no channel from 2 to 32 is free, the request stays on channel 2 and the engine's answer
  // decides.
  int ch = kFirstEffectChannel;
  for (int c = kFirstEffectChannel; c <= kLastEffectChannel; ++c) {
    // The music's channel is skipped too: an effect must not cut the music off.
    if (!listed(c) && c != s.music_channel) {
      ch = c;
      break;
    }
  }
  // Example: an effect starts on channel 5 in generation 3, stopSound moves to 4, and a new effect
  // takes channel 5. The first completion still carries 3, so the new effect stays listed.
  uint64_t generation = s.generation;
  int played = audio().play(clip, {ch, 0, [generation](const engine::AudioCompletion& done) {
                                     if (st().generation == generation) unlist(done.channel);
                                   }});
  // Channel 0 means that nothing was started, so there is nothing to list.
  if (played == 0) return;
  if (!listed(played)) s.sound_channels.push_back(played);
}

void stopSound() {
  State& s = st();
  for (int ch : s.sound_channels) audio().stop(ch);
  s.sound_channels.clear();
  ++s.generation;
}

void pauseSound() {
  for (int ch : st().sound_channels)
    if (audio().is_active(ch) && !audio().is_paused(ch)) audio().pause(ch);
}

void resumeSound() {
  for (int ch : st().sound_channels)
    if (audio().is_paused(ch)) audio().resume(ch);
}

void stopAudio() {
  stopSound();
  stopMusic();
}

void pauseAudio() {
  pauseSound();
  pauseMusic();
}

void resumeAudio() {
  resumeSound();
  resumeMusic();
}

// Clips are stored under the path as given, not the resolved one, because playSound looks them up
// as "audio/s_<id>.mp3". A path that is found but gives no clip is passed over.
void preloadEventSounds(const std::vector<std::string>& paths) {
  State& s = st();
  for (const auto& p : paths) {
    auto found = mgr_res::get_audio_path(p);
    if (!found) return;
    auto full = engine::Runtime::current().files().path_for(*found, engine::Folder::Resource);
    if (auto clip = full ? audio().load_sound(*full) : nullptr) s.event_sounds[p] = clip;
  }
}

int music_channel() {
  return st().music_channel;
}
const std::string& music_id() {
  return st().music_id;
}
const std::vector<int>& sound_channels() {
  return st().sound_channels;
}

}  // namespace tiltmoss::mgr_audio
