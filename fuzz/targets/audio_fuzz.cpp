// The input as a sound file for SDL_mixer's decoders: straight through the silent mixer as an
// effect and as a stream, then loaded from disk by the audio service, played and left to end.
#include <cmath>

#include "engine/audio.h"
#include "engine/audio_output.h"
#include "engine/files.h"
#include "fuzz_target.h"
#include "run_folder.h"
#include "support/harness.h"

namespace {

const std::string& folder() {
  static const fuzz::RunFolder dir("audio", [](const std::string&) {});
  return dir.path();
}

bool sane(double ms) {
  return std::isfinite(ms) && ms >= 0;
}

}  // namespace

FUZZ_TARGET(audio) {
  // Held for the whole run, so that each input's harness shares it instead of opening its own.
  static const std::shared_ptr<engine::Mixer> mixer = engine::Mixer::hold(false);
  FUZZ_CHECK(mixer != nullptr);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (bool stream : {false, true}) {
    auto clip = mixer->decode(bytes, stream, true);
    if (clip) FUZZ_CHECK(sane(clip->duration_ms) && clip->native != nullptr);
  }

  const std::string path = folder() + "/input.mp3";
  engine::Files::write_atomic(path, bytes);
  harness::Harness h;
  auto& audio = h.rt().service<engine::Audio>();
  for (bool stream : {false, true}) {
    auto clip = stream ? audio.load_stream(path) : audio.load_sound(path);
    if (!clip) continue;
    FUZZ_CHECK(sane(clip->duration_ms()));
    int ch = audio.play(clip, {0, 1, nullptr});
    FUZZ_CHECK(ch >= 1);
    // Two passes, then the channel is free; longer clips are stopped instead.
    if (clip->duration_ms() < 1000) {
      h.advance_ms(2 * clip->duration_ms() + 100);
      FUZZ_CHECK(!audio.is_active(ch));
    } else {
      FUZZ_CHECK(audio.stop(ch));
    }
  }
  return 0;
}
