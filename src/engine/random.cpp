#include "engine/random.h"

namespace engine {

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
// The stream is fixed; only the seed varies, so the same seed always gives the same run.
constexpr uint64_t kIncrement = 1442695040888963407ULL;
}  // namespace

void Random::set_seed(uint64_t seed) {
  // The reference PCG seeding: step once from zero, add the seed, step again.
  state_ = 0;
  inc_ = kIncrement;
  next_u32();
  state_ += seed;
  next_u32();
}

uint32_t Random::next_u32() {
  uint64_t old = state_;
  state_ = old * kMultiplier + inc_;
  uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

uint64_t Random::next_u64() {
  uint64_t hi = next_u32();
  return (hi << 32) | next_u32();
}

int64_t Random::range(int64_t lo, int64_t hi) {
  if (hi <= lo) return lo;
  // Width of the range less one; computed unsigned so that the full int64 span cannot overflow.
  uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
  if (span < 0xFFFFFFFFULL) {
    uint32_t n = static_cast<uint32_t>(span + 1);
    // Largest multiple of n that fits in 32 bits: draws at or above it would bias the result.
    uint32_t limit = static_cast<uint32_t>(0x100000000ULL - (0x100000000ULL % n));
    uint32_t r;
    do {
      r = next_u32();
    } while (limit != 0 && r >= limit);
    return lo + static_cast<int64_t>(r % n);
  }
  if (span == UINT64_MAX) return static_cast<int64_t>(static_cast<uint64_t>(lo) + next_u64());
  uint64_t n = span + 1;
  uint64_t limit = UINT64_MAX - (UINT64_MAX % n);
  uint64_t r;
  do {
    r = next_u64();
  } while (r >= limit);
  return static_cast<int64_t>(static_cast<uint64_t>(lo) + r % n);
}

double Random::unit() {
  return static_cast<double>(next_u64() >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace engine
