// The sequential tween runner: a list of tween steps run one after the other on a display
// object, optionally over and over, with a call when the list is done. One platform
// transition per timed step; a step of time 0 is applied at once. The caller keeps the
// handle (by convention in the object's field "_trans") and cancels it before it starts
// another chain on the same object.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/display_object.h"
#include "engine/transition.h"

namespace game::transitionSP {

struct Step {
  double time = 0;                // ms; 0 makes an instant step
  std::string transition{};       // easing name; "" eases linearly
  std::optional<double> delay{};  // passed to the platform transition as it is
  std::optional<bool> delta{};
  std::function<void(const engine::DisplayObjectPtr&)> onStart{};
  engine::DisplayObjectPtr target{};                     // animated instead of the chain's target when set
  std::vector<std::pair<std::string, double>> values{};  // property -> value to reach

  Step& set(const std::string& name, double value) {
    values.emplace_back(name, value);
    return *this;
  }
};

using Steps = std::vector<Step>;

// The platform transition of the timed step started last; an instant step clears it.
struct Handle {
  engine::TransitionHandle tween;
};
using HandlePtr = std::shared_ptr<Handle>;

// Starts the chain at step 1; returns once the first timed step has started, or once the
// chain has ended when it holds no timed step.
HandlePtr to(const engine::DisplayObjectPtr& target, Steps steps, std::function<void()> onComplete = nullptr,
             bool loop = false);

// Runs step number index (from 1) of a chain: the working step of to.
void callTo(const engine::DisplayObjectPtr& target, const std::shared_ptr<const Steps>& steps,
            const HandlePtr& handle, size_t index, const std::function<void()>& onComplete, bool loop);

// Nothing for a null handle or one without a running tween; otherwise cancels that tween,
// which ends the chain: no later step runs and onComplete is not called.
void cancel(const HandlePtr& handle);

}  // namespace game::transitionSP
