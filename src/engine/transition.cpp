/*
 * Runs property tweens once per frame: add stores a Tween, run starts, advances and completes it,
 * and sweep erases the ended ones. Tweens live by value in tweens_, so adding or sweeping may move
 * them; handles carry an id that index_ turns into a place, and by_object_ lists the ids for each
 * object. Ending a tween just marks it done through finish, because callbacks may add, cancel or
 * drop while run walks the vector. A Tween pointer or reference must therefore not be used after a
 * callback or a sweep.
 */
#include "engine/transition.h"

#include <algorithm>

#include "engine/runtime.h"

namespace engine {

struct Transitions::Tween {
  uint64_t id = 0;
  std::weak_ptr<DisplayObject> target;
  const DisplayObject* key = nullptr;  // for lookups by object; never dereferenced
  double begin_ms = 0;                 // when the delay is over
  double time = 0;
  easing::Fn ease = easing::linear;
  struct Value {
    std::string name;
    double given = 0;  // as the caller gave it
    double start = 0, end = 0;
  };
  std::vector<Value> values;
  bool delta = false;
  bool fixed = false;  // "from": start and end were fixed when it was made
  bool started = false;
  bool paused = false;
  double paused_at = 0;
  bool done = false;  // completed or cancelled; swept after the pass
  std::function<void(const DisplayObjectPtr&)> onStart, onComplete, onCancel;
};

Transitions::Transitions(Runtime& rt) : rt_(rt) {
  phase_id_ = rt_.add_frame_phase(Runtime::kPhaseTransitions, [this](const FrameEvent& fe) { run(fe); });
}

Transitions::~Transitions() {
  // The phase callback captures this, so it must go before the object does.
  rt_.remove_frame_phase(phase_id_);
}

TransitionHandle Transitions::to(const DisplayObjectPtr& obj, TweenParams params) {
  return add(obj, std::move(params), false);
}

TransitionHandle Transitions::from(const DisplayObjectPtr& obj, TweenParams params) {
  return add(obj, std::move(params), true);
}

TransitionHandle Transitions::add(const DisplayObjectPtr& obj, TweenParams p, bool from) {
  if (!obj || obj->removed()) return {};
  Tween t;
  t.id = next_id_++;
  t.target = obj;
  t.key = obj.get();
  t.begin_ms = rt_.now_ms() + std::max(0.0, p.delay);
  t.time = std::max(0.0, p.time);
  t.ease = easing::by_name(p.transition);
  t.delta = p.delta;
  t.fixed = from;
  t.onStart = std::move(p.onStart);
  t.onComplete = std::move(p.onComplete);
  t.onCancel = std::move(p.onCancel);
  for (auto& [name, v] : p.values) {
    auto cur = obj->get_property(name);
    if (!cur) continue;  // a property the object lacks is not animated
    Tween::Value val{name, v, 0, 0};
    if (from) {
      // The object shows the given values at once and comes back to the ones it had.
      val.start = p.delta ? *cur + v : v;
      val.end = *cur;
      obj->set_property(name, val.start);
    }
    t.values.push_back(std::move(val));
  }
  const uint64_t id = t.id;
  // The current size is the place that push_back fills below, so the index entry must be made
  // first.
  index_[id] = tweens_.size();
  by_object_[t.key].push_back(id);
  tweens_.push_back(std::move(t));
  return {id};
}

void Transitions::finish(Tween& t) {
  // A tween can be ended from several paths; this check keeps ended_ from counting it twice, which
  // the sweep threshold depends on.
  if (t.done) return;
  t.done = true;
  ++ended_;
}

void Transitions::sweep() {
  // run walks tweens_ by position, and erasing would shift elements under it. It sweeps by itself
  // once the pass is over.
  if (running_) return;
  std::erase_if(tweens_, [](const Tween& t) { return t.done; });
  ended_ = 0;
  index_.clear();
  by_object_.clear();
  for (size_t i = 0; i < tweens_.size(); ++i) {
    index_[tweens_[i].id] = i;
    by_object_[tweens_[i].key].push_back(tweens_[i].id);
  }
}

void Transitions::maybe_sweep() {
  // With 129 tweens the 65th ended one triggers a sweep (130 > 129); with 130 it takes 66. Up to
  // 64 ended ones wait for the next frame.
  if (!running_ && ended_ > 64 && ended_ * 2 > tweens_.size()) sweep();
}

// Returns a copy, since callers end tweens while looping over it and a sweep rebuilds by_object_.
std::vector<uint64_t> Transitions::ids_of(const DisplayObject* obj) const {
  auto it = by_object_.find(obj);
  return it == by_object_.end() ? std::vector<uint64_t>{} : it->second;
}

void Transitions::run(const FrameEvent& fe) {
  running_ = true;
  double now = fe.time_ms;
  // Transitions made by callbacks of this pass wait for the next frame.
  size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    if (tweens_[i].done || tweens_[i].paused) continue;
    if (now < tweens_[i].begin_ms) continue;
    auto obj = tweens_[i].target.lock();
    if (!obj || obj->removed()) {
      finish(tweens_[i]);
      continue;
    }
    if (!tweens_[i].started) {
      Tween& t = tweens_[i];
      t.started = true;
      // For x at 100 and a given value of 30, the end is 30, or 130 with delta. Reading the start
      // here and not in add lets a delayed tween pick up changes made while it waited.
      if (!t.fixed) {
        for (auto& v : t.values) {
          v.start = obj->get_property(v.name).value_or(0);
          v.end = t.delta ? v.start + v.given : v.given;
        }
      }
      if (t.onStart) {
        // Called through a copy: if the callback adds transitions, tweens_ may reallocate and
        // destroy the std::function held in the Tween while it is still running.
        auto cb = t.onStart;
        cb(obj);  // may add transitions: tweens_ may move, so t is not used after this
        // The callback may have cancelled or paused this very tween. started is already set, so a
        // later resume does not call onStart again.
        if (tweens_[i].done || tweens_[i].paused || obj->removed()) continue;
      }
    }
    Tween& t = tweens_[i];
    double elapsed = now - t.begin_ms;
    // The test for a time of 0 also keeps the division by t.time below from being reached with it.
    bool finished = t.time <= 0 || elapsed >= t.time;
    if (finished) {
      for (auto& v : t.values) obj->set_property(v.name, v.end);
      // Marked done before onComplete, so inside the callback active is false for this handle and
      // cancel finds nothing to act on.
      finish(t);
      if (t.onComplete) {
        auto cb = std::move(t.onComplete);
        cb(obj);
      }
    } else {
      double k = t.ease(elapsed / t.time);
      for (auto& v : t.values) obj->set_property(v.name, v.start + (v.end - v.start) * k);
    }
  }
  running_ = false;
  if (ended_ > 0) sweep();
}

Transitions::Tween* Transitions::find(TransitionHandle h) {
  if (!h) return nullptr;
  auto it = index_.find(h.id);
  if (it == index_.end()) return nullptr;
  Tween& t = tweens_[it->second];
  return t.done ? nullptr : &t;
}

const Transitions::Tween* Transitions::find(TransitionHandle h) const {
  return const_cast<Transitions*>(this)->find(h);
}

bool Transitions::cancel(TransitionHandle h) {
  Tween* t = find(h);
  if (!t) return false;
  finish(*t);
  // The callback and the object are taken out before maybe_sweep, which may erase the Tween that t
  // points to. onCancel then runs with the indexes consistent, and may itself start or cancel
  // transitions.
  auto cb = std::move(t->onCancel);
  auto obj = t->target.lock();
  maybe_sweep();
  if (cb && obj && !obj->removed()) cb(obj);
  return true;
}

bool Transitions::pause(TransitionHandle h) {
  Tween* t = find(h);
  if (!t || t->paused) return false;
  t->paused = true;
  t->paused_at = rt_.now_ms();
  return true;
}

bool Transitions::resume(TransitionHandle h) {
  Tween* t = find(h);
  if (!t || !t->paused) return false;
  t->paused = false;
  // Shifting the begin by the length of the pause keeps the progress: begun at 1000, paused at
  // 1200 and resumed at 1700, it now begins at 1500 and has still run 200 ms. A pause during the
  // delay preserves the remaining delay likewise.
  t->begin_ms += rt_.now_ms() - t->paused_at;
  return true;
}

namespace {
// A template because Tween is a private type that a free function cannot name. Handles are
// gathered first, as acting on them may sweep or, through onCancel, grow tweens_.
template <class V>
std::vector<TransitionHandle> all_handles(const V& tweens) {
  std::vector<TransitionHandle> out;
  out.reserve(tweens.size());
  for (const auto& t : tweens)
    if (!t.done) out.push_back({t.id});
  return out;
}
}  // namespace

// By object: the object's own transitions, looked up in the index, while the object lives
// (a new object at a freed address is not the old one).
int Transitions::cancel(const DisplayObject* obj) {
  int n = 0;
  for (uint64_t id : ids_of(obj))
    if (const Tween* t = find({id}); t && !t->target.expired()) n += cancel(TransitionHandle{id});
  return n;
}

int Transitions::pause(const DisplayObject* obj) {
  int n = 0;
  for (uint64_t id : ids_of(obj))
    if (const Tween* t = find({id}); t && !t->target.expired()) n += pause(TransitionHandle{id});
  return n;
}

int Transitions::resume(const DisplayObject* obj) {
  int n = 0;
  for (uint64_t id : ids_of(obj))
    if (const Tween* t = find({id}); t && !t->target.expired()) n += resume(TransitionHandle{id});
  return n;
}

void Transitions::cancelAll() {
  for (auto h : all_handles(tweens_)) cancel(h);
}

void Transitions::pauseAll() {
  for (auto h : all_handles(tweens_)) pause(h);
}

void Transitions::resumeAll() {
  for (auto h : all_handles(tweens_)) resume(h);
}

bool Transitions::active(TransitionHandle h) const {
  return find(h) != nullptr;
}

int Transitions::count() const {
  return static_cast<int>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.done; }));
}

void Transitions::drop(const DisplayObject* obj) {
  // No check for an expired target here, unlike in cancel, so tweens are ended even when the
  // object's last reference is already gone.
  for (uint64_t id : ids_of(obj))
    if (Tween* t = find({id})) finish(*t);
  maybe_sweep();
}

namespace transition {
namespace {
Transitions& svc() {
  return Runtime::current().service<Transitions>();
}
}  // namespace
TransitionHandle to(const DisplayObjectPtr& obj, TweenParams params) {
  return svc().to(obj, std::move(params));
}
TransitionHandle from(const DisplayObjectPtr& obj, TweenParams params) {
  return svc().from(obj, std::move(params));
}
bool cancel(TransitionHandle h) {
  return svc().cancel(h);
}
int cancel(const DisplayObjectPtr& obj) {
  return obj ? svc().cancel(obj.get()) : 0;
}
void cancelAll() {
  svc().cancelAll();
}
bool pause(TransitionHandle h) {
  return svc().pause(h);
}
int pause(const DisplayObjectPtr& obj) {
  return obj ? svc().pause(obj.get()) : 0;
}
void pauseAll() {
  svc().pauseAll();
}
bool resume(TransitionHandle h) {
  return svc().resume(h);
}
int resume(const DisplayObjectPtr& obj) {
  return obj ? svc().resume(obj.get()) : 0;
}
void resumeAll() {
  svc().resumeAll();
}
}  // namespace transition

}  // namespace engine
