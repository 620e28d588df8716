/*
 * Backend for runs without a window: it draws nothing, lets the loop continue on every pump, and
 * reports simulated time.
 */
#include "engine/backend.h"
#include "engine/runtime.h"

namespace engine {

namespace {
class HeadlessBackend final : public Backend {
 public:
  bool pump(Runtime&) override { return true; }
  void present(Runtime&) override {}
  bool real_time() const override { return false; }
};
}  // namespace

std::unique_ptr<Backend> make_headless_backend() {
  return std::make_unique<HeadlessBackend>();
}

}  // namespace engine
