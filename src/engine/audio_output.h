// The device behind engine::Audio that makes sound heard: SDL_mixer in the window.
// Only audio.cpp and audio_mixer.cpp see it.
#pragma once

#include <memory>
#include <string>

namespace engine {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual std::shared_ptr<void> load(const std::string& path, bool stream) = 0;  // null on failure
  // loops: repeats after the first pass, -1 for ever.
  virtual bool play(int channel, const std::shared_ptr<void>& data, bool stream, int loops) = 0;
  virtual void stop(int channel, bool stream) = 0;
  virtual void pause(int channel, bool stream) = 0;
  virtual void resume(int channel, bool stream) = 0;
  // Still playing or paused.
  virtual bool busy(int channel, bool stream) const = 0;
};

// nullptr when no audio device can be opened.
std::unique_ptr<AudioOutput> make_mixer_output(int channels);

}  // namespace engine
