#include "common/transitionSP.h"

#include <algorithm>

#include "engine/runtime.h"

namespace game::transitionSP {

namespace {

bool has_timed_step(const Steps& steps) {
  return std::any_of(steps.begin(), steps.end(), [](const Step& s) { return s.time > 0; });
}

}  // namespace

HandlePtr to(const engine::DisplayObjectPtr& target, Steps steps, std::function<void()> onComplete,
             bool loop) {
  auto handle = std::make_shared<Handle>();
  auto shared = std::make_shared<const Steps>(std::move(steps));
  // A loop without a timed step would never give control back: it runs its steps once.
  if (loop && !has_timed_step(*shared)) loop = false, onComplete = nullptr;
  callTo(target, shared, handle, 1, onComplete, loop);
  return handle;
}

void callTo(const engine::DisplayObjectPtr& target, const std::shared_ptr<const Steps>& steps,
            const HandlePtr& handle, size_t index, const std::function<void()>& onComplete, bool loop) {
  if (!steps || !handle) return;
  // Instant steps run in this call, one after the other; the loop stands in for recursion.
  for (;;) {
    if (index > steps->size()) {
      if (loop && !steps->empty()) {
        index = 1;
      } else {
        if (onComplete) onComplete();
        return;
      }
    }
    const Step& step = (*steps)[index - 1];
    engine::DisplayObjectPtr obj = step.target ? step.target : target;
    if (step.time > 0) break;
    if (obj)
      for (const auto& [name, value] : step.values) obj->set_property(name, value);
    handle->tween = {};
    ++index;
  }
  const Step& step = (*steps)[index - 1];
  engine::DisplayObjectPtr obj = step.target ? step.target : target;
  engine::TweenParams p;
  p.time = step.time;
  if (!step.transition.empty()) p.transition = step.transition;
  if (step.delay) p.delay = *step.delay;
  if (step.delta) p.delta = *step.delta;
  p.onStart = step.onStart;
  p.values = step.values;
  size_t next = index + 1;
  // The chain's target is held weakly, like the transition's own.
  std::weak_ptr<engine::DisplayObject> weak_target = target;
  p.onComplete = [weak_target, steps, handle, next, onComplete, loop](const engine::DisplayObjectPtr&) {
    callTo(weak_target.lock(), steps, handle, next, onComplete, loop);
  };
  handle->tween = engine::transition::to(obj, std::move(p));
}

void cancel(const HandlePtr& handle) {
  if (!handle || !handle->tween) return;
  engine::transition::cancel(handle->tween);
  handle->tween = {};
}

}  // namespace game::transitionSP
