// Keyframe timelines: tracks of timed keyframes for properties of display objects, evaluated
// once per frame at the timeline's time, with easing, loops, speed, pause and cancel. Layout
// sequences and the button pulse are timelines.
//
// A timeline holds its targets weakly: a target that is gone or removed is skipped. While it
// plays, the run's list of playing timelines keeps it alive.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_object.h"
#include "engine/json.h"
#include "engine/runtime.h"

namespace tiltmoss {

class c_timeline : public std::enable_shared_from_this<c_timeline> {
 public:
  struct Keyframe {
    double time = 0;     // ms from the timeline's start
    engine::json value;  // null: taken from the target when first needed
    std::string easing;  // curve name; "" holds the previous value
  };
  using Target = engine::DisplayObjectPtr;
  using PropertyFn = std::function<void(const Target&, const engine::json&)>;
  struct Track {
    // The property, one of: a field name (or "_remove": a value of 1 removes the target),
    // a list of field names set together from a list value, or a function.
    std::string property;
    std::vector<std::string> properties;
    PropertyFn property_fn;
    std::vector<Keyframe> keyframes;
    // Called with the target once per loop at the first keyframe; such a track animates nothing.
    std::function<void(const Target&)> kfcall;
  };
  struct Event {
    std::string type;  // "completed" or "canceled"
  };
  using Callback = std::function<void(const Event&)>;

  // "new": a timeline in its initial state.
  static std::shared_ptr<c_timeline> create();
  ~c_timeline();

  void reset();
  // Deep copies of the tracks, keyframes sorted by time. Refused (false) while playing.
  bool add_obj_ani(const Target& target, std::vector<Track> tracks);
  // The function is called once, when the target is first needed.
  bool add_obj_ani(std::function<Target()> target_fn, std::vector<Track> tracks);
  bool set_length(double ms);
  void set_speed(double factor);  // ignored unless above 0
  // loops: 0 for ever. Refused while playing.
  bool play(int loops = 0, Callback callback = nullptr);
  bool pause();
  bool resume();
  // Stops in any state and calls the callback with "canceled".
  void cancel();
  // cancel on every playing timeline of the run, the most recently started first.
  static void cancel_all();
  void render_ani(double t_ms);

  // Runs before a "_remove" track takes its target out of the display: the layout builder
  // installs one that runs a layout node's own removal.
  static void set_remover(std::function<void(const Target&)> remover);

  bool playing() const { return playing_; }
  bool paused() const { return paused_; }
  double length() const { return length_; }
  double speed() const { return speed_; }
  int current_loop() const { return current_loop_; }
  // The time on_frame renders at now.
  double time_ms() const;

 private:
  c_timeline() = default;
  struct TrackState {
    Track track;
    bool last_applied = false;
    bool kf_called = false;
    std::vector<int> fields;                 // resolved property names (see c_timeline.cpp)
    std::vector<double (*)(double)> curves;  // per keyframe, its easing curve or null
  };
  struct Entry {
    std::weak_ptr<engine::DisplayObject> target;
    std::function<Target()> target_fn;
    bool target_fn_called = false;
    bool forgotten = false;
    std::vector<TrackState> tracks;
  };

  void add_entry(Entry entry, std::vector<Track> tracks);
  void on_frame();
  void stop();
  void render_track(Entry& e, TrackState& ts, const Target& target, double t, size_t prev, size_t next,
                    bool past);
  void clear_flags();
  void finish(const char* type);

  double length_ = 0;
  std::vector<Entry> entries_;
  bool playing_ = false, paused_ = false;
  int loops_ = 0, current_loop_ = 0;
  double speed_ = 1, start_ms_ = 0, pause_start_ms_ = 0, paused_total_ms_ = 0;
  Callback callback_;
  friend struct TimelineTicker;
};

using c_timeline_ptr = std::shared_ptr<c_timeline>;

// The easing code of a layout keyframe: 1 "linear" ... 13 "outInBack"; any other gives "" (hold).
std::string timeline_easing_for_code(int code);

}  // namespace tiltmoss
