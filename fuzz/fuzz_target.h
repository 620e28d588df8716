// A fuzz target: a function from bytes to 0, registered under its name. Under libFuzzer each
// target is its own program (fuzz_libfuzzer_main.cpp); in the test build one program replays
// saved inputs through every target (fuzz_replay_main.cpp). A target reports a broken
// invariant with FUZZ_CHECK, which aborts so that either driver sees the fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace fuzz {

using Target = int (*)(const uint8_t* data, size_t size);

inline std::map<std::string, Target>& targets() {
  static std::map<std::string, Target> all;
  return all;
}

struct Registration {
  Registration(const char* name, Target t) { targets()[name] = t; }
};

[[noreturn]] inline void check_failed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "fuzz check failed: %s at %s:%d\n", what, file, line);
  std::fflush(stderr);
  std::abort();
}

// The input split into a selector byte and the rest.
struct Input {
  Input(const uint8_t* data, size_t size) : bytes(reinterpret_cast<const char*>(data), size) {}
  std::string_view bytes;
  uint8_t take_byte() {
    if (bytes.empty()) return 0;
    uint8_t b = static_cast<uint8_t>(bytes.front());
    bytes.remove_prefix(1);
    return b;
  }
  std::string rest() const { return std::string(bytes); }
};

}  // namespace fuzz

#define FUZZ_CHECK(cond)                                          \
  do {                                                            \
    if (!(cond)) ::fuzz::check_failed(#cond, __FILE__, __LINE__); \
  } while (0)

#define FUZZ_TARGET(name)                                                                \
  static int fuzz_target_##name(const uint8_t* data, size_t size);                       \
  static const ::fuzz::Registration fuzz_registration_##name(#name, fuzz_target_##name); \
  static int fuzz_target_##name(const uint8_t* data, size_t size)
