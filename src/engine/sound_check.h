// What a sound file must look like before SDL_mixer sees it. The library (2.6) trusts a file's
// header in places: a WAV or AIFF stream with 0 channels divides by zero, an AIFF effect sizes
// its buffer by the frame count it declares and a WAV effect by its data chunk's declared
// length, and a very low rate makes the resampler of a stream ask for hundreds of megabytes.
// These checks refuse what the library cannot survive and bound what a decoder is asked to
// allocate; they are no parser of their own, and the decoders refuse the rest as before.
//
// Only the formats the engine plays are handed over: WAV (RIFF/WAVE), MP3 (an ID3 tag or an
// MPEG audio frame first), Ogg (Vorbis, Opus) and FLAC. Anything else (AIFF, VOC, tracker
// modules, MIDI, junk) loads as nothing, so that the library's less used decoders never see
// outside data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::sound_check {

enum class Kind { Wav, Mp3, Ogg, Flac };

// The most a decoded effect may take in memory (samples in the mixer's own format), and the
// rates a WAV may declare.
inline constexpr double kMaxEffectBytes = 64.0 * 1024 * 1024;
inline constexpr uint32_t kMinRate = 1000;
inline constexpr uint32_t kMaxRate = 384000;
inline constexpr uint16_t kMaxChannels = 8;

// The fields of a WAV file's header that the checks read.
struct WavHeader {
  uint16_t format = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t block_align = 0;
  uint16_t bits = 0;
  size_t data_offset = 0;      // of the data chunk's length field
  uint32_t data_declared = 0;  // the length the data chunk claims
  size_t data_present = 0;     // what the file holds of it
};

// The format, when the bytes begin like one the engine plays.
std::optional<Kind> kind_of(std::string_view bytes);

// The header of a RIFF/WAVE file; nullopt when a chunk before the data claims more than the file
// holds or there is no whole format chunk before the data. A file without a data chunk has
// data_offset 0.
std::optional<WavHeader> read_wav(std::string_view bytes);

// Why the bytes are not handed to the decoders; empty when they may be.
std::string refusal(std::string_view bytes);

// Effects are decoded whole: SDL reads a WAV's data chunk into a buffer of the length it claims.
// A claim beyond the end of the file is cut to what the file holds (what SDL would have read),
// so the buffer is never larger than the file.
void trim_wav_data(std::string& bytes);

// The size of a WAV's samples once decoded into a format of out_bytes_per_second; 0 without
// a header.
double wav_decoded_bytes(const WavHeader& h, double out_bytes_per_second);

}  // namespace engine::sound_check
