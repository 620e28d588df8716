// A seedable multiply-with-carry random generator (base 65536, multiplier 214013), as objects
// and as one shared object of the module. Loaded by the framework root; nothing calls it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tiltmoss::mod_random {

class RandomObj {
 public:
  // Seeds with seed, or with the clock time in seconds when absent.
  explicit RandomObj(std::optional<int64_t> seed = std::nullopt);

  // A fraction from 0 up to, not including, 1.
  double random();
  // n 0: the raw state, below 65536; otherwise 1 + (state mod n).
  int64_t random(int64_t n);
  // lo + (state mod (hi - lo + 1)); lo when hi is below lo.
  int64_t random(int64_t lo, int64_t hi);
  // Restarts the sequence from seed (the clock time in seconds when absent).
  void randomseed(std::optional<int64_t> seed = std::nullopt);
  // count distinct whole numbers of lo..hi (all of them, ascending, when there are no more).
  std::vector<int64_t> random_unique_int_array(int64_t lo, int64_t hi, int64_t count);

  static constexpr int64_t a = 214013, m = 65536, ic = 2531011;
  int64_t c = ic;
  int64_t x = 0;

 private:
  void step();
};
using RandomObjPtr = std::shared_ptr<RandomObj>;

// Seeded with seed, or with a random whole number 1 .. 9,898,988 of the platform's generator.
RandomObjPtr newRandomObj(std::optional<int64_t> seed = std::nullopt);

// The same operations on the module's shared object, made on first use.
double random();
int64_t random(int64_t n);
int64_t random(int64_t lo, int64_t hi);
void randomseed(std::optional<int64_t> seed = std::nullopt);

}  // namespace tiltmoss::mod_random
