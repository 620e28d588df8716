// A seedable random generator that gives the same sequence on every machine and compiler:
// PCG32 (64-bit state, 32-bit output) with our own range arithmetic, never the standard
// library's distributions, whose results differ between implementations. Levels, hint picks
// and anything else whose result must be reproducible from a seed draw from it.
#pragma once

#include <cstdint>

namespace engine {

class Runtime;

class Random {
 public:
  explicit Random(uint64_t seed = 0) { set_seed(seed); }
  // As a runtime service (rt.service<Random>()): one generator for the whole run, seeded 0
  // until the program seeds it.
  explicit Random(Runtime&) : Random(0) {}

  void set_seed(uint64_t seed);

  // The next 32 random bits.
  uint32_t next_u32();

  // A whole number drawn uniformly from lo..hi, both included; lo when hi <= lo. Unbiased:
  // draws that would favour the low end of the range are thrown away and drawn again.
  int64_t range(int64_t lo, int64_t hi);

  // A number drawn uniformly from [0, 1), with 53 bits of precision.
  double unit();

 private:
  uint64_t next_u64();

  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

}  // namespace engine
