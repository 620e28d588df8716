// SDL_mixer behind engine::Audio: the process's one mixer, which decodes files, and the output
// that makes them heard in the window. Only audio.cpp, audio_mixer.cpp and the audio fuzz target
// see it.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace engine {

class AudioOutput;

// What the mixer made of a file: its playing time and, when asked to keep it, the decoded data
// an output plays (a Mix_Chunk for an effect, a Mix_Music for a stream).
struct MixerClip {
  double duration_ms = 0;  // one pass
  std::shared_ptr<void> native;
};

// SDL_mixer decodes nothing until a mixer is open, so every Audio that loads a file holds the
// process's one mixer: heard (the default audio device) on the real clock, silent (SDL's "dummy"
// driver, no device) in headless runs. The first holder opens it and the last one to let go
// closes it; a holder that finds one open shares it, whichever kind it is.
class Mixer {
 public:
  // nullptr when it cannot open.
  static std::shared_ptr<Mixer> hold(bool heard);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  bool heard() const { return heard_; }

  // A file's bytes as an effect (decoded whole, its length is the decoded samples') or a stream
  // (decoded as it plays, its length is what the decoder reports). nullopt when no decoder takes
  // the bytes or the length is unknown, and for what the checks of engine/sound_check.h refuse
  // (a format the engine does not play, a header the decoders cannot survive, an effect too long
  // to decode whole). keep: hold the decoded data for an output to play.
  std::optional<MixerClip> decode(std::string bytes, bool stream, bool keep) const;

 private:
  explicit Mixer(bool heard) : heard_(heard) {}
  bool heard_ = false;
};

// The sound device of a heard mixer.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // loops: repeats after the first pass, -1 for ever.
  virtual bool play(int channel, const std::shared_ptr<void>& data, bool stream, int loops) = 0;
  virtual void stop(int channel, bool stream) = 0;
  virtual void pause(int channel, bool stream) = 0;
  virtual void resume(int channel, bool stream) = 0;
  // Still playing or paused.
  virtual bool busy(int channel, bool stream) const = 0;
};

// nullptr when the mixer is a silent one.
std::unique_ptr<AudioOutput> make_mixer_output(std::shared_ptr<Mixer> mixer, int channels);

}  // namespace engine
