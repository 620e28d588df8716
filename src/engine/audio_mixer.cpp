// SDL_mixer behind engine::Audio. Effects are chunks on mixer channels numbered as ours;
// a stream is SDL_mixer's one music, whatever channel number our bookkeeping gives it.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "engine/audio_output.h"

namespace engine {

namespace {

class MixerOutput final : public AudioOutput {
 public:
  ~MixerOutput() override {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  std::shared_ptr<void> load(const std::string& path, bool stream) override {
    if (stream) {
      Mix_Music* m = Mix_LoadMUS(path.c_str());
      if (!m) return nullptr;
      return std::shared_ptr<void>(m, [](void* p) { Mix_FreeMusic(static_cast<Mix_Music*>(p)); });
    }
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) return nullptr;
    return std::shared_ptr<void>(c, [](void* p) { Mix_FreeChunk(static_cast<Mix_Chunk*>(p)); });
  }

  bool play(int channel, const std::shared_ptr<void>& data, bool stream, int loops) override {
    if (stream) {
      // Mix_PlayMusic counts passes, not repeats; -1 is for ever in both.
      music_ = data;
      return Mix_PlayMusic(static_cast<Mix_Music*>(data.get()), loops < 0 ? -1 : loops + 1) == 0;
    }
    return Mix_PlayChannel(channel, static_cast<Mix_Chunk*>(data.get()), loops) == channel;
  }

  void stop(int channel, bool stream) override {
    if (stream) {
      Mix_HaltMusic();
      music_.reset();
    } else {
      Mix_HaltChannel(channel);
    }
  }
  void pause(int channel, bool stream) override { stream ? Mix_PauseMusic() : Mix_Pause(channel); }
  void resume(int channel, bool stream) override { stream ? Mix_ResumeMusic() : Mix_Resume(channel); }
  bool busy(int channel, bool stream) const override {
    return stream ? Mix_PlayingMusic() != 0 || Mix_PausedMusic() != 0 : Mix_Playing(channel) != 0;
  }

 private:
  std::shared_ptr<void> music_;
};

}  // namespace

std::unique_ptr<AudioOutput> make_mixer_output(int channels) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // Our channels count from 1; mixer channel 0 stays unused.
  Mix_AllocateChannels(channels + 1);
  return std::make_unique<MixerOutput>();
}

}  // namespace engine
