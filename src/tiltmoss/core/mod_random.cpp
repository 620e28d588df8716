#include "tiltmoss/core/mod_random.h"

#include <algorithm>
#include <unordered_set>

#include "engine/random.h"
#include "engine/runtime.h"
#include "tiltmoss/core/run.h"

namespace tiltmoss::mod_random {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_random";
  RandomObjPtr shared_obj;
};

RandomObj& shared() {
  State& s = tk_require<State>();
  if (!s.shared_obj) s.shared_obj = newRandomObj();
  return *s.shared_obj;
}

// The remainder with the sign of the divisor (floored modulo), on which the sequence's ranges rest.
int64_t floor_mod(int64_t v, int64_t d) {
  int64_t r = v % d;
  return (r != 0 && ((r < 0) != (d < 0))) ? r + d : r;
}

// Redraws allowed for one number before the generator is taken to give no new ones in range.
constexpr int kMaxRedraws = 1 << 20;

}  // namespace

RandomObj::RandomObj(std::optional<int64_t> seed) {
  randomseed(seed);
}

void RandomObj::randomseed(std::optional<int64_t> seed) {
  int64_t s = seed ? *seed : engine::Runtime::current().clock().epoch_seconds();
  c = ic;
  x = floor_mod(s, int64_t{1} << 31);
}

void RandomObj::step() {
  int64_t t = a * x + c;
  x = t % m;
  c = t / m;
}

double RandomObj::random() {
  step();
  return static_cast<double>(x) / static_cast<double>(m);
}

int64_t RandomObj::random(int64_t n) {
  step();
  return n == 0 ? x : 1 + floor_mod(x, n);
}

int64_t RandomObj::random(int64_t lo, int64_t hi) {
  step();
  // An empty range has nothing to draw from; its modulo would divide by zero.
  if (hi < lo) return lo;
  return lo + floor_mod(x, hi - lo + 1);
}

std::vector<int64_t> RandomObj::random_unique_int_array(int64_t lo, int64_t hi, int64_t count) {
  std::vector<int64_t> out;
  int64_t size = hi - lo + 1;
  if (size <= count) {
    for (int64_t v = lo; v <= hi; ++v) out.push_back(v);
    return out;
  }
  if (size > 10 * count) {
    std::unordered_set<int64_t> taken;
    for (int64_t i = 0; i < count; ++i) {
      // One draw reaches at most 65536 numbers: a count above that would never finish.
      bool found = false;
      for (int tries = 0; tries < kMaxRedraws && !found; ++tries) {
        int64_t v = random(lo, hi);
        if (taken.insert(v).second) {
          out.push_back(v);
          found = true;
        }
      }
      if (!found) break;
    }
    return out;
  }
  std::vector<int64_t> pool;
  for (int64_t v = lo; v <= hi; ++v) pool.push_back(v);
  for (int64_t i = 0; i < count; ++i) {
    int64_t at = random(1, static_cast<int64_t>(pool.size()));
    out.push_back(pool[static_cast<size_t>(at - 1)]);
    pool.erase(pool.begin() + (at - 1));
  }
  return out;
}

RandomObjPtr newRandomObj(std::optional<int64_t> seed) {
  int64_t s = seed ? *seed : engine::Runtime::current().service<engine::Random>().range(1, 9898988);
  return std::make_shared<RandomObj>(s);
}

double random() {
  return shared().random();
}
int64_t random(int64_t n) {
  return shared().random(n);
}
int64_t random(int64_t lo, int64_t hi) {
  return shared().random(lo, hi);
}
void randomseed(std::optional<int64_t> seed) {
  shared().randomseed(seed);
}

}  // namespace tiltmoss::mod_random
