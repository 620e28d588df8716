// A silent 16-bit mono PCM WAV file of ms milliseconds, for tests that need sounds of a known length.
// SDL_mixer converts an effect to its own rate: at the 8000 Hz default, whole multiples of 10 ms
// keep their exact length.
#pragma once

#include <cstdint>
#include <string>

namespace harness {

inline std::string wav(int ms, int rate = 8000) {
  uint32_t data = static_cast<uint32_t>(static_cast<uint64_t>(rate) * static_cast<uint64_t>(ms) / 1000 * 2);
  auto u32 = [](uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  auto u16 = [](uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
  std::string s = "RIFF" + u32(36 + data) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) +
                  u32(static_cast<uint32_t>(rate)) + u32(static_cast<uint32_t>(rate * 2)) + u16(2) + u16(16) +
                  "data" + u32(data);
  s.append(data, '\0');
  return s;
}

}  // namespace harness
