#include "tiltmoss/core/run_timers.h"

#include <algorithm>
#include <utility>

#include "tiltmoss/core/mod_utils.h"

namespace tiltmoss {

RunTimers::~RunTimers() {
  if (auto* rt = engine::Runtime::current_or_null())
    for (auto id : ids_) rt->cancel_timer(id);
}

engine::TimerId RunTimers::later(double ms, std::function<void()> fn) {
  // The owner outlives every timer it still holds: the destructor cancels them.
  const engine::TimerId id =
      engine::timer::performWithDelay(ms, [this, fn = std::move(fn)](const engine::TimerEvent& e) {
        std::erase(ids_, e.id);
        mod_utils::scall(fn);
      });
  ids_.push_back(id);
  return id;
}

}  // namespace tiltmoss
