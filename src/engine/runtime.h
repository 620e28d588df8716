// The runtime of one run of the program: clock, frame loop, timers, per-frame listeners,
// system and key events, folders, the device profile, and the engine services that attach to it.
//
// One thread: everything is delivered from step_frame() (or from the dispatch calls the
// backend makes between frames), one callback after another. A callback is never run from
// inside the call that scheduled it. Listeners and timers added or removed during a dispatch
// take effect after it.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/clock.h"
#include "engine/files.h"
#include "engine/json.h"
#include "engine/profile.h"

namespace engine {

constexpr int kFramesPerSecond = 30;

using TimerId = uint64_t;
using ListenerId = uint64_t;

struct TimerEvent {
  TimerId id = 0;
  int count = 0;  // how many times this timer has fired, this one included
  double time_ms = 0;
};

struct FrameEvent {
  double time_ms = 0;  // clock time of this frame
  uint64_t frame = 0;  // frame number, from 1
};

// "applicationStart", "applicationSuspend", "applicationResume", "applicationExit", "applicationOpen".
struct SystemEvent {
  std::string type;
  std::string url;  // for "applicationOpen"
};

// keyName "back" is the Android back key (Escape in the window); phase "down" or "up".
struct KeyEvent {
  std::string keyName;
  std::string phase;
};

class Runtime {
 public:
  struct Options {
    DeviceProfile profile = DeviceProfile::desktop_default();
    FolderRoots folders;
    bool virtual_time = true;                  // headless: the clock moves only with step_frame/advance
    int64_t start_epoch_seconds = 1798286400;  // 2026-12-26 12:00:00 UTC on the virtual clock
  };

  explicit Runtime(Options options);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime of the running program. Set by RuntimeScope; aborts when there is none.
  static Runtime& current();
  static Runtime* current_or_null();

  const Clock& clock() const { return *clock_; }
  VirtualClock* virtual_clock() { return virtual_clock_; }  // null with real time
  double now_ms() const { return clock_->now_ms(); }
  // The process's processor time in ms (virtual in headless runs: moved only by tests).
  double process_ms() const { return clock_->process_ms(); }
  const DeviceProfile& profile() const { return options_.profile; }
  DeviceProfile& mutable_profile() { return options_.profile; }
  Files& files() { return files_; }

  // ---- frame loop ----
  // One frame: with virtual time the clock first moves by one frame (1000/30 ms, whole
  // microseconds, exact over every 3 frames); then every frame phase runs in order.
  void step_frame();
  // Virtual time only: runs frames until the clock has moved by at least ms.
  void advance_ms(double ms);
  uint64_t frame_count() const { return frame_; }

  // Frame phases run in ascending order each frame. The engine's own services register here
  // (touch delivery, timers, transitions, per-frame listeners, network polling, rendering).
  enum Phase : int {
    kPhaseInput = 0,
    kPhaseTimers = 100,
    kPhaseTransitions = 200,
    kPhaseFrameListeners = 300,
    kPhaseNetwork = 400,
    kPhaseAudio = 500,
    kPhaseLate = 900,
    kPhaseRender = 1000,
  };
  ListenerId add_frame_phase(int phase, std::function<void(const FrameEvent&)> fn);
  void remove_frame_phase(ListenerId id);

  // ---- timers (delivered in kPhaseTimers) ----
  // iterations: 1 for one shot; 0 or negative repeats until cancelled.
  // A timer fires in the first frame whose time is at least its due time; a repeating timer's
  // next due time counts from the previous due time, not from the late frame.
  TimerId perform_with_delay(double delay_ms, std::function<void(const TimerEvent&)> fn, int iterations = 1);
  bool cancel_timer(TimerId id);
  bool pause_timer(TimerId id);
  bool resume_timer(TimerId id);
  bool timer_active(TimerId id) const;

  // ---- per-frame listeners ("enterFrame", delivered in kPhaseFrameListeners) ----
  ListenerId add_frame_listener(std::function<void(const FrameEvent&)> fn);
  void remove_frame_listener(ListenerId id);

  // ---- system events ----
  ListenerId add_system_listener(std::function<void(const SystemEvent&)> fn);
  void remove_system_listener(ListenerId id);
  void dispatch_system_event(const SystemEvent& e);

  // ---- key events: listeners are called newest first until one claims the event ----
  ListenerId add_key_listener(std::function<bool(const KeyEvent&)> fn);
  void remove_key_listener(ListenerId id);
  bool dispatch_key_event(const KeyEvent& e);

  // ---- engine services: one instance of T per runtime, created on first use, destroyed
  // with the runtime in reverse order of creation ----
  template <class T>
  T& service() {
    auto it = services_.find(std::type_index(typeid(T)));
    if (it != services_.end()) return *static_cast<T*>(it->second);
    auto owned = std::make_unique<Holder<T>>(*this);
    T* ptr = &owned->value;
    services_.emplace(std::type_index(typeid(T)), ptr);
    service_order_.push_back(std::move(owned));
    return *ptr;
  }
  template <class T>
  T* find_service() {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // A callback that throws is stopped at the runtime's edge: the error goes to report_error
  // (the framework installs its error log; stderr until then) and delivery goes on.
  std::function<void(const std::string& what)> report_error;
  template <class F>
  void guarded(F&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      report(e.what());
    } catch (...) {
      report("unknown error");
    }
  }
  void report(const std::string& what);

  // Set by the program when it should stop (window closed, "applicationExit" asked for).
  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

 private:
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder final : HolderBase {
    explicit Holder(Runtime& rt) : value(rt) {}
    T value;
  };

  template <class Fn>
  struct Slot {
    ListenerId id;
    int order;
    Fn fn;
    bool removed = false;
  };
  struct Timer {
    TimerId id;
    double due_ms;
    double delay_ms;
    int iterations;
    int count = 0;
    bool paused = false;
    double remaining_ms = 0;  // while paused
    bool removed = false;
    std::function<void(const TimerEvent&)> fn;
  };

  void run_timers(const FrameEvent& fe);
  void run_frame_listeners(const FrameEvent& fe);

  Options options_;
  std::unique_ptr<Clock> clock_;
  VirtualClock* virtual_clock_ = nullptr;
  Files files_;
  uint64_t frame_ = 0;
  uint64_t next_id_ = 1;
  bool quit_requested_ = false;

  std::vector<Slot<std::function<void(const FrameEvent&)>>> phases_;
  std::vector<Slot<std::function<void(const FrameEvent&)>>> frame_listeners_;
  std::vector<Slot<std::function<void(const SystemEvent&)>>> system_listeners_;
  std::vector<Slot<std::function<bool(const KeyEvent&)>>> key_listeners_;
  std::vector<Timer> timers_;
  std::vector<Timer> new_timers_;
  int dispatch_depth_ = 0;

  std::unordered_map<std::type_index, void*> services_;
  std::vector<std::unique_ptr<HolderBase>> service_order_;
};

// Makes rt the current runtime for the lifetime of the scope (nesting restores the previous one).
class RuntimeScope {
 public:
  explicit RuntimeScope(Runtime& rt);
  ~RuntimeScope();
  RuntimeScope(const RuntimeScope&) = delete;
  RuntimeScope& operator=(const RuntimeScope&) = delete;

 private:
  Runtime* previous_;
};

// The familiar timer calls, on the current runtime.
namespace timer {
inline TimerId performWithDelay(double delay_ms, std::function<void(const TimerEvent&)> fn,
                                int iterations = 1) {
  return Runtime::current().perform_with_delay(delay_ms, std::move(fn), iterations);
}
inline bool cancel(TimerId id) {
  return Runtime::current().cancel_timer(id);
}
inline bool pause(TimerId id) {
  return Runtime::current().pause_timer(id);
}
inline bool resume(TimerId id) {
  return Runtime::current().resume_timer(id);
}
}  // namespace timer

}  // namespace engine
