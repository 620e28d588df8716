// SDL_mixer behind engine::Audio. Effects are chunks on mixer channels numbered as ours;
// a stream is SDL_mixer's one music, whatever channel number our bookkeeping gives it.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "engine/audio_output.h"
#include "engine/sound_check.h"

namespace engine {

namespace {

// The silent mixer's device buffer, in sample frames. Nothing is heard, but the dummy driver's
// thread still wakes once a buffer and closing waits for it: a short buffer closes quickly.
constexpr int kSilentBuffer = 128;
constexpr int kHeardBuffer = 1024;

std::mutex& mixer_mutex() {
  static std::mutex m;
  return m;
}
std::weak_ptr<Mixer>& open_mixer() {
  static std::weak_ptr<Mixer> m;
  return m;
}

// Starts SDL's audio, on the dummy driver for a silent mixer unless audio is already running.
bool start_sdl_audio(bool heard) {
  if (heard || SDL_WasInit(SDL_INIT_AUDIO) != 0) return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // back to the environment's choice for later starts
  return ok;
}

bool open_sdl_mixer(bool heard) {
  if (!start_sdl_audio(heard)) return false;
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, heard ? kHeardBuffer : kSilentBuffer) == 0) return true;
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

// Bytes per second of the open mixer's samples; 0 when it cannot tell.
double mixer_bytes_per_second() {
  int rate = 0;
  int channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&rate, &format, &channels) == 0) return 0;
  return static_cast<double>(rate) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
}

class MixerOutput final : public AudioOutput {
 public:
  explicit MixerOutput(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
  ~MixerOutput() override {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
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
  std::shared_ptr<Mixer> mixer_;  // open while the output plays
  std::shared_ptr<void> music_;
};

}  // namespace

std::shared_ptr<Mixer> Mixer::hold(bool heard) {
  std::lock_guard lock(mixer_mutex());
  if (auto open = open_mixer().lock()) return open;
  if (!open_sdl_mixer(heard)) {
    std::fprintf(stderr, "audio: %s: %s\n", heard ? "no audio device" : "no silent mixer", Mix_GetError());
    return nullptr;
  }
  std::shared_ptr<Mixer> m(new Mixer(heard));
  open_mixer() = m;
  return m;
}

Mixer::~Mixer() {
  std::lock_guard lock(mixer_mutex());
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace {

// The playing time of bytes the music decoders take, in seconds; nullopt when none takes them.
std::optional<double> stream_seconds(const std::string& bytes) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return std::nullopt;
  Mix_Music* music = Mix_LoadMUS_RW(rw, 0);
  std::optional<double> seconds;
  if (music) {
    const double s = Mix_MusicDuration(music);
    if (std::isfinite(s) && s >= 0) seconds = s;
    Mix_FreeMusic(music);
  }
  SDL_RWclose(rw);
  return seconds;
}

// Whether an effect decoded whole stays within kMaxEffectBytes, told before it is decoded: a WAV
// by its header, a compressed file by its playing time.
bool effect_fits(const std::string& bytes) {
  const double out = mixer_bytes_per_second();
  if (out <= 0) return false;
  if (auto wav = sound_check::read_wav(bytes))
    return sound_check::wav_decoded_bytes(*wav, out) <= sound_check::kMaxEffectBytes;
  auto seconds = stream_seconds(bytes);
  return seconds && *seconds * out <= sound_check::kMaxEffectBytes;
}

}  // namespace

std::optional<MixerClip> Mixer::decode(std::string bytes, bool stream, bool keep) const {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  if (!sound_check::refusal(bytes).empty()) return std::nullopt;
  MixerClip clip;
  // Readers are closed here, never by SDL_mixer: some of its failed loads (a few bytes of junk
  // as an effect) leave theirs open.
  if (stream) {
    // The music reads its bytes as it plays: they and their reader live as long as it does.
    auto data = std::make_shared<std::string>(std::move(bytes));
    SDL_RWops* rw = SDL_RWFromConstMem(data->data(), static_cast<int>(data->size()));
    if (!rw) return std::nullopt;
    Mix_Music* music = Mix_LoadMUS_RW(rw, 0);
    if (!music) {
      SDL_RWclose(rw);
      return std::nullopt;
    }
    std::shared_ptr<void> native(music, [data, rw](void* p) {
      Mix_FreeMusic(static_cast<Mix_Music*>(p));
      SDL_RWclose(rw);
    });
    double seconds = Mix_MusicDuration(music);
    if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
    clip.duration_ms = 1000.0 * seconds;
    if (keep) clip.native = std::move(native);
    return clip;
  }
  sound_check::trim_wav_data(bytes);
  if (!effect_fits(bytes)) return std::nullopt;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return std::nullopt;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);  // decoded and converted to the mixer's format
  SDL_RWclose(rw);
  if (!chunk) return std::nullopt;
  std::shared_ptr<void> native(chunk, [](void* p) { Mix_FreeChunk(static_cast<Mix_Chunk*>(p)); });
  double rate = mixer_bytes_per_second();
  if (rate <= 0) return std::nullopt;
  clip.duration_ms = 1000.0 * chunk->alen / rate;
  if (keep) clip.native = std::move(native);
  return clip;
}

std::unique_ptr<AudioOutput> make_mixer_output(std::shared_ptr<Mixer> mixer, int channels) {
  if (!mixer || !mixer->heard()) return nullptr;
  // Our channels count from 1; mixer channel 0 stays unused.
  Mix_AllocateChannels(channels + 1);
  return std::make_unique<MixerOutput>(std::move(mixer));
}

}  // namespace engine
