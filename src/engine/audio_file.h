// What the engine knows about an audio file without decoding it: its playing time.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

// Playing time of one pass through an MP3 (MPEG audio layers I-III, an ID3v2 tag skipped,
// a Xing/Info frame not counted) or a PCM WAV file. nullopt when the bytes are neither.
std::optional<double> audio_duration_ms(std::string_view bytes);

}  // namespace engine
