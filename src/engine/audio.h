// Audio: music streams and sound effects on numbered channels (1..32), completion callbacks,
// pause, resume and stop. An engine service of the runtime (rt.service<Audio>()).
//
// In the window (real time) the sound goes out through SDL_mixer. In headless runs nothing is
// heard, but the same bookkeeping runs: a play holds its channel until its real duration (what
// SDL_mixer decodes of the file) has passed on the clock, so tests see what a player would hear
// and when.
// Completions are delivered in the runtime's audio phase, never from inside play().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Runtime;
class AudioOutput;
class Mixer;

// A loaded sound effect or music stream. Shared: a channel keeps its clip alive while it plays.
class AudioClip {
 public:
  const std::string& path() const { return path_; }
  double duration_ms() const { return duration_ms_; }  // one pass
  bool is_stream() const { return stream_; }

 private:
  friend class Audio;
  std::string path_;
  double duration_ms_ = 0;
  bool stream_ = false;
  std::shared_ptr<void> native_;  // the output's decoded data, when there is an output
};
using AudioHandle = std::shared_ptr<const AudioClip>;

struct AudioCompletion {
  int channel = 0;
  AudioHandle clip;
};

struct AudioPlayOptions {
  int channel = 0;  // 0: the lowest free channel; a busy channel is stopped first
  int loops = 0;    // repeats after the first pass; -1 for ever
  std::function<void(const AudioCompletion&)> on_complete;  // when the play ends by itself
};

class Audio {
 public:
  static constexpr int kChannels = 32;

  explicit Audio(Runtime& rt);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Full file paths. nullptr when the file is missing or is not audio.
  AudioHandle load_sound(const std::string& path);
  AudioHandle load_stream(const std::string& path);

  // The channel the clip plays on, or 0 when it cannot play.
  int play(const AudioHandle& clip, AudioPlayOptions options = {});
  // stop ends a play without its completion callback. Each returns false when the channel
  // was not in the state the call needs.
  bool stop(int channel);
  bool pause(int channel);
  bool resume(int channel);
  void stop_all();

  bool is_active(int channel) const;  // playing or paused
  bool is_paused(int channel) const;
  AudioHandle clip_on(int channel) const;
  int free_channel() const;  // lowest free channel, 0 when none

  // "ambient": mix with other apps' audio (the Apple store's audio mode); recorded.
  void set_session_mode(const std::string& mode) { session_mode_ = mode; }
  const std::string& session_mode() const { return session_mode_; }

  // Every play so far, in order: what a listener would have heard (the newest outside tests,
  // engine/call_record.h).
  struct Play {
    std::string path;
    int channel = 0;
    int loops = 0;
    bool stream = false;
    double start_ms = 0;
    double end_ms = -1;  // -1 while it plays
    bool stopped = false;
  };
  const std::vector<Play>& plays() const { return plays_; }
  bool has_output() const { return output_ != nullptr; }

 private:
  struct Channel {
    AudioHandle clip;
    int loops = 0;
    double start_ms = 0;
    bool paused = false;
    double pause_start_ms = 0;
    double paused_total_ms = 0;
    size_t play_index = 0;  // counted over every play of the run
    std::function<void(const AudioCompletion&)> on_complete;
  };

  AudioHandle load(const std::string& path, bool stream);
  void release(int channel, bool stopped);
  void update();
  bool finished(int channel) const;

  Runtime& rt_;
  std::shared_ptr<Mixer> mixer_;  // opened by the first load when there is no output
  std::unique_ptr<AudioOutput> output_;
  Channel channels_[kChannels + 1];  // [0] unused
  std::vector<Play> plays_;
  size_t plays_dropped_ = 0;  // plays that have left the record
  std::string session_mode_;
  uint64_t phase_id_ = 0;
};

}  // namespace engine
