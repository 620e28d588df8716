// One-shot timers a module starts for its run. Each forgets itself when it fires; those still
// waiting are cancelled when their owner goes (a module state goes with its run or its unload),
// so no timer calls into a module that no longer exists.
#pragma once

#include <functional>
#include <vector>

#include "engine/runtime.h"

namespace tiltmoss {

class RunTimers {
 public:
  RunTimers() = default;
  RunTimers(const RunTimers&) = delete;
  RunTimers& operator=(const RunTimers&) = delete;
  ~RunTimers();

  // fn runs once, ms from now, in a protected call (a failure goes to the error log).
  engine::TimerId later(double ms, std::function<void()> fn);
  // The timers still waiting.
  const std::vector<engine::TimerId>& waiting() const { return ids_; }

 private:
  std::vector<engine::TimerId> ids_;
};

}  // namespace tiltmoss
