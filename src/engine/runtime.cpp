#include "engine/runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/alert.h"

namespace engine {

namespace {
Runtime* g_current = nullptr;

template <class V>
void compact(V& v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](const auto& s) { return s.removed; }), v.end());
}
}  // namespace

Runtime::Runtime(Options options) : options_(std::move(options)), files_(options_.folders) {
  if (options_.virtual_time) {
    auto vc = std::make_unique<VirtualClock>(options_.start_epoch_seconds);
    virtual_clock_ = vc.get();
    clock_ = std::move(vc);
  } else {
    clock_ = std::make_unique<RealClock>();
  }
  add_frame_phase(kPhaseTimers, [this](const FrameEvent& fe) { run_timers(fe); });
  add_frame_phase(kPhaseFrameListeners, [this](const FrameEvent& fe) { run_frame_listeners(fe); });
}

Runtime::~Runtime() {
  // Services go first, newest first, while the clock and the lists they may touch still exist.
  while (!service_order_.empty()) service_order_.pop_back();
  services_.clear();
  Files::sync();
  if (g_current == this) g_current = nullptr;
}

Runtime& Runtime::current() {
  if (!g_current) {
    std::fprintf(stderr, "engine: no current runtime\n");
    std::abort();
  }
  return *g_current;
}

Runtime* Runtime::current_or_null() {
  return g_current;
}

RuntimeScope::RuntimeScope(Runtime& rt) : previous_(g_current) {
  g_current = &rt;
}
RuntimeScope::~RuntimeScope() {
  g_current = previous_;
}

void Runtime::step_frame() {
  if (virtual_clock_) {
    // 33333, 33333, 33334 microseconds: three frames are exactly 100 ms.
    int64_t us = (frame_ % 3 == 2) ? 33334 : 33333;
    virtual_clock_->advance_us(us);
  }
  ++frame_;
  FrameEvent fe{now_ms(), frame_};
  // A frame's saves are written once each, when the frame ends.
  WriteGroup writes;
  ++dispatch_depth_;
  std::stable_sort(phases_.begin(), phases_.end(),
                   [](const auto& a, const auto& b) { return a.order < b.order; });
  for (size_t i = 0; i < phases_.size(); ++i) {
    if (phases_[i].removed) continue;
    auto fn = phases_[i].fn;  // a phase may add phases
    fn(fe);
  }
  --dispatch_depth_;
  if (dispatch_depth_ == 0) compact(phases_);
}

void Runtime::advance_ms(double ms) {
  if (!virtual_clock_) return;
  double target = now_ms() + ms - 1e-6;
  while (now_ms() < target) step_frame();
}

ListenerId Runtime::add_frame_phase(int phase, std::function<void(const FrameEvent&)> fn) {
  ListenerId id = next_id_++;
  phases_.push_back({id, phase, std::move(fn)});
  return id;
}

void Runtime::remove_frame_phase(ListenerId id) {
  for (auto& p : phases_)
    if (p.id == id) p.removed = true;
  if (dispatch_depth_ == 0) compact(phases_);
}

void Runtime::report(const std::string& what) {
  if (report_error)
    report_error(what);
  else
    std::fprintf(stderr, "engine: callback failed: %s\n", what.c_str());
}

// ---- timers ----

TimerId Runtime::perform_with_delay(double delay_ms, std::function<void(const TimerEvent&)> fn,
                                    int iterations) {
  Timer t;
  t.id = next_id_++;
  t.delay_ms = std::max(0.0, delay_ms);
  t.due_ms = now_ms() + t.delay_ms;
  t.iterations = iterations;
  t.fn = std::move(fn);
  new_timers_.push_back(std::move(t));
  return new_timers_.back().id;
}

bool Runtime::cancel_timer(TimerId id) {
  for (auto* list : {&timers_, &new_timers_})
    for (auto& t : *list)
      if (t.id == id && !t.removed) {
        t.removed = true;
        return true;
      }
  return false;
}

bool Runtime::pause_timer(TimerId id) {
  for (auto* list : {&timers_, &new_timers_})
    for (auto& t : *list)
      if (t.id == id && !t.removed && !t.paused) {
        t.paused = true;
        t.remaining_ms = std::max(0.0, t.due_ms - now_ms());
        return true;
      }
  return false;
}

bool Runtime::resume_timer(TimerId id) {
  for (auto* list : {&timers_, &new_timers_})
    for (auto& t : *list)
      if (t.id == id && !t.removed && t.paused) {
        t.paused = false;
        t.due_ms = now_ms() + t.remaining_ms;
        return true;
      }
  return false;
}

bool Runtime::timer_active(TimerId id) const {
  for (auto* list : {&timers_, &new_timers_})
    for (auto& t : *list)
      if (t.id == id) return !t.removed;
  return false;
}

void Runtime::run_timers(const FrameEvent& fe) {
  // Timers made before this frame began are due-checked; timers made while it runs wait.
  for (auto& t : new_timers_) timers_.push_back(std::move(t));
  new_timers_.clear();
  // Fire in due order so that two timers due in one frame keep the order of their due times.
  std::stable_sort(timers_.begin(), timers_.end(),
                   [](const Timer& a, const Timer& b) { return a.due_ms < b.due_ms; });
  const double now = fe.time_ms + 1e-6;
  size_t n = timers_.size();
  for (size_t i = 0; i < n; ++i) {
    Timer& t = timers_[i];
    if (t.removed || t.paused || t.due_ms > now) continue;
    ++t.count;
    bool last = t.iterations > 0 && t.count >= t.iterations;
    if (last) {
      t.removed = true;
    } else {
      t.due_ms += std::max(t.delay_ms, 1.0);
      if (t.due_ms <= now) t.due_ms = fe.time_ms + std::max(t.delay_ms, 1.0);
    }
    TimerEvent ev{t.id, t.count, fe.time_ms};
    auto fn = t.fn;  // the vector may grow while fn runs
    guarded([&] { fn(ev); });
  }
  compact(timers_);
}

// ---- per-frame listeners ----

ListenerId Runtime::add_frame_listener(std::function<void(const FrameEvent&)> fn) {
  ListenerId id = next_id_++;
  frame_listeners_.push_back({id, 0, std::move(fn)});
  return id;
}

void Runtime::remove_frame_listener(ListenerId id) {
  for (auto& l : frame_listeners_)
    if (l.id == id) l.removed = true;
}

void Runtime::run_frame_listeners(const FrameEvent& fe) {
  size_t n = frame_listeners_.size();  // listeners added during dispatch start next frame
  for (size_t i = 0; i < n; ++i) {
    if (frame_listeners_[i].removed) continue;
    auto fn = frame_listeners_[i].fn;
    guarded([&] { fn(fe); });
  }
  compact(frame_listeners_);
}

// ---- system events ----

ListenerId Runtime::add_system_listener(std::function<void(const SystemEvent&)> fn) {
  ListenerId id = next_id_++;
  system_listeners_.push_back({id, 0, std::move(fn)});
  return id;
}

void Runtime::remove_system_listener(ListenerId id) {
  for (auto& l : system_listeners_)
    if (l.id == id) l.removed = true;
}

void Runtime::dispatch_system_event(const SystemEvent& e) {
  {
    WriteGroup writes;
    size_t n = system_listeners_.size();
    for (size_t i = 0; i < n; ++i) {
      if (system_listeners_[i].removed) continue;
      auto fn = system_listeners_[i].fn;
      guarded([&] { fn(e); });
    }
  }
  compact(system_listeners_);
  // Past a suspend the system may end the process without a word, or the device lose power:
  // what is saved by now must be on the disk.
  if (e.type == "applicationSuspend" || e.type == "applicationExit") Files::sync();
  if (e.type == "applicationExit") request_quit();
}

// ---- key events ----

ListenerId Runtime::add_key_listener(std::function<bool(const KeyEvent&)> fn) {
  ListenerId id = next_id_++;
  key_listeners_.push_back({id, 0, std::move(fn)});
  return id;
}

void Runtime::remove_key_listener(ListenerId id) {
  for (auto& l : key_listeners_)
    if (l.id == id) l.removed = true;
}

bool Runtime::dispatch_key_event(const KeyEvent& e) {
  WriteGroup writes;
  // On Android an open native dialog has the back key before the program: its release cancels
  // the top alert (its listener hears "cancelled"), and neither edge reaches the listeners.
  if (e.keyName == "back" && options_.profile.is_android()) {
    if (Alerts* alerts = find_service<Alerts>(); alerts && alerts->top()) {
      if (e.phase == "up") alerts->cancelAlert(alerts->top()->id);
      return true;
    }
  }
  // Newest first; a listener removed by an earlier one in this dispatch is skipped, and one
  // added during it waits for the next event.
  std::vector<ListenerId> order;
  for (auto it = key_listeners_.rbegin(); it != key_listeners_.rend(); ++it)
    if (!it->removed) order.push_back(it->id);
  bool claimed = false;
  ++dispatch_depth_;
  for (ListenerId id : order) {
    auto it = std::find_if(key_listeners_.begin(), key_listeners_.end(),
                           [id](const auto& s) { return s.id == id && !s.removed; });
    if (it == key_listeners_.end()) continue;
    auto fn = it->fn;
    bool took = false;
    guarded([&] { took = fn(e); });
    if (took) {
      claimed = true;
      break;
    }
  }
  --dispatch_depth_;
  compact(key_listeners_);
  return claimed;
}

}  // namespace engine
