// Transitions: tweens of display properties over time, delivered in the runtime's
// kPhaseTransitions. An engine service of the runtime (rt.service<Transitions>()); the
// familiar calls in namespace transition act on the current runtime.
//
// A transition holds its object weakly: when the object is gone or removed, the transition
// ends quietly (no callback). Removing an object cancels its transitions the same way.
// Start values are read when the transition starts (after its delay); every frame sets
// start + (end - start) x easing(elapsed / time); the last frame sets the end values exactly.
// Callbacks never run inside the call that made the transition: a transition of time 0
// completes in the next frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/display_object.h"
#include "engine/easing.h"

namespace engine {

class Runtime;
struct FrameEvent;

struct TweenParams {
  double time = 500;                  // ms
  double delay = 0;                   // ms
  bool delta = false;                 // values are added to the start values
  std::string transition = "linear";  // easing name (easing.h); unknown names ease linearly
  std::vector<std::pair<std::string, double>> values{};  // property name -> value to reach
  // Every member has an initialiser, so designated initialisers may leave any out.
  std::function<void(const DisplayObjectPtr&)> onStart{}, onComplete{}, onCancel{};

  TweenParams& set(const std::string& name, double value) {
    values.emplace_back(name, value);
    return *this;
  }
};

// A handle of one transition. Empty (id 0) is no transition.
struct TransitionHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TransitionHandle&) const = default;
};

class Transitions {
 public:
  explicit Transitions(Runtime& rt);
  ~Transitions();
  Transitions(const Transitions&) = delete;
  Transitions& operator=(const Transitions&) = delete;

  // Tweens obj's properties from their values at the start to params.values.
  TransitionHandle to(const DisplayObjectPtr& obj, TweenParams params);
  // Sets obj's properties to params.values at once and tweens them back to the values they
  // had before.
  TransitionHandle from(const DisplayObjectPtr& obj, TweenParams params);

  // cancel calls onCancel; each returns false when there was nothing to act on.
  bool cancel(TransitionHandle h);
  bool pause(TransitionHandle h);
  bool resume(TransitionHandle h);
  int cancel(const DisplayObject* obj);  // every transition of obj; how many
  int pause(const DisplayObject* obj);
  int resume(const DisplayObject* obj);
  void cancelAll();
  void pauseAll();
  void resumeAll();

  // A transition that is waiting, running or paused (not completed or cancelled).
  bool active(TransitionHandle h) const;
  int count() const;

  // Ends obj's transitions without callbacks (the object was removed).
  void drop(const DisplayObject* obj);

 private:
  struct Tween;
  void run(const FrameEvent& fe);
  Tween* find(TransitionHandle h);
  const Tween* find(TransitionHandle h) const;
  TransitionHandle add(const DisplayObjectPtr& obj, TweenParams params, bool from);
  // Ends a transition; it is swept later. Constant time.
  void finish(Tween& t);
  std::vector<uint64_t> ids_of(const DisplayObject* obj) const;
  // Drops ended transitions and rebuilds the indexes: once per frame, or sooner when ended
  // ones outnumber the rest, so that ending n transitions costs O(n) in all.
  void sweep();
  void maybe_sweep();

  Runtime& rt_;
  std::vector<Tween> tweens_;
  std::unordered_map<uint64_t, size_t> index_;  // id -> place in tweens_
  std::unordered_map<const DisplayObject*, std::vector<uint64_t>> by_object_;
  size_t ended_ = 0;  // ended transitions not swept yet
  uint64_t next_id_ = 1;
  uint64_t phase_id_ = 0;
  bool running_ = false;
};

namespace transition {
TransitionHandle to(const DisplayObjectPtr& obj, TweenParams params);
TransitionHandle from(const DisplayObjectPtr& obj, TweenParams params);
bool cancel(TransitionHandle h);
int cancel(const DisplayObjectPtr& obj);
void cancelAll();
bool pause(TransitionHandle h);
int pause(const DisplayObjectPtr& obj);
void pauseAll();
bool resume(TransitionHandle h);
int resume(const DisplayObjectPtr& obj);
void resumeAll();
}  // namespace transition

}  // namespace engine
