/*
 * Steps every playing timeline from one frame listener and writes the resulting values to display
 * objects. Tracks, targets and length are set up first, since those calls are refused during play;
 * play then puts the timeline in the run-wide list and sets the clock. On each frame on_frame
 * turns the clock into a time within the loop, render_ani picks the keyframes around that time in
 * each track, and render_track computes and writes the value. Completion and cancelling both leave
 * the list through stop before the callback runs.
 */
#include "tiltmoss/ui/c_timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>

#include "engine/easing.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"

namespace tiltmoss {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.c_timeline";
  ~State() override {
    // The state may outlive the runtime, so the runtime is looked up in the form that can give
    // null.
    if (tick != 0)
      if (auto* rt = engine::Runtime::current_or_null()) rt->remove_frame_listener(tick);
  }
  std::vector<c_timeline_ptr> playing;  // in the order play was called
  std::function<void(const c_timeline::Target&)> remover;
  engine::ListenerId tick = 0;  // one per-frame tick steps every playing timeline in that order
};
State& st() {
  return tk_require<State>();
}

// ---- what the class needs of the framework ----

void log_error(const std::string& line) {
  log::error(line);
}

template <class Fn>
void scall(Fn&& fn) {
  mod_utils::scall(std::forward<Fn>(fn));
}

double now_ms() {
  return engine::Runtime::current().now_ms();
}

// ---- values on targets ----

// Properties every display object has are reached directly; any other name goes through the
// object's named properties, then its attached fields.
enum Field { kOther = -1, kX, kY, kXScale, kYScale, kRotation, kAlpha, kVisible };

// Runs once per property when a track is added, so frames switch on a number instead of comparing
// names. The order of kNames must match the Field enum, as the array index is the result.
int resolve(const std::string& name) {
  static const char* const kNames[] = {"x", "y", "xScale", "yScale", "rotation", "alpha", "isVisible"};
  for (int i = 0; i < 7; ++i)
    if (name == kNames[i]) return i;
  return kOther;
}

std::optional<double> get_direct(const engine::DisplayObject& t, int f) {
  switch (f) {
    case kX:
      return t.x();
    case kY:
      return t.y();
    case kXScale:
      return t.xScale();
    case kYScale:
      return t.yScale();
    case kRotation:
      return t.rotation();
    case kAlpha:
      return t.alpha();
    default:
      return std::nullopt;
  }
}

// Written only when the value differs.
void set_direct(engine::DisplayObject& t, int f, double d) {
  // The optional is read unchecked: callers may pass only kX to kAlpha, because kVisible and
  // kOther give no value here.
  if (*get_direct(t, f) == d) return;
  switch (f) {
    case kX:
      t.set_x(d);
      break;
    case kY:
      t.set_y(d);
      break;
    case kXScale:
      t.set_xScale(d);
      break;
    case kYScale:
      t.set_yScale(d);
      break;
    case kRotation:
      t.set_rotation(d);
      break;
    case kAlpha:
      t.set_alpha(d);
      break;
  }
}

engine::json read_field(const c_timeline::Target& t, const std::string& name, int f) {
  if (f == kVisible) return t->isVisible();
  if (auto v = get_direct(*t, f)) return *v;
  if (auto v = t->get_property(name)) return *v;
  return engine::field(t->fields, name);
}

void write_field(const c_timeline::Target& t, const std::string& name, int f, const engine::json& v) {
  if (f == kVisible) {
    bool on = engine::truthy(v);
    if (t->isVisible() != on) t->set_isVisible(on);
    return;
  }
  if (f != kOther && v.is_number()) {
    set_direct(*t, f, v.get<double>());
    return;
  }
  if (read_field(t, name, f) == v) return;
  // A name the object does not accept as a numeric property, or a value that is no number, ends up
  // in the attached fields.
  if (v.is_number() && t->set_property(name, v.get<double>())) return;
  t->fields[name] = v;
}

engine::json ease_number(const engine::json& a, const engine::json& b, engine::easing::Fn fn, double elapsed,
                         double duration) {
  if (!a.is_number() || !b.is_number()) return a;  // only numbers move; the rest holds
  double start = a.get<double>(), change = b.get<double>() - start;
  // A zero duration counts as finished, which also avoids dividing by zero.
  double f = duration > 0 ? elapsed / duration : 1.0;
  return start + change * fn(f);
}

// Eases lists and objects one level deep; the shape of the result comes from a. Entries without a
// partner in b hold: [0, 5] towards [10], linear and halfway, gives [5, 5]. Keys found only in b
// are ignored.
engine::json ease_value(const engine::json& a, const engine::json& b, engine::easing::Fn fn, double elapsed,
                        double duration) {
  if (a.is_array() && b.is_array()) {
    engine::json out = engine::json::array();
    for (size_t i = 0; i < a.size(); ++i)
      out.push_back(i < b.size() ? ease_number(a[i], b[i], fn, elapsed, duration) : a[i]);
    return out;
  }
  if (a.is_object() && b.is_object()) {
    engine::json out = a;
    for (auto it = a.begin(); it != a.end(); ++it) {
      const engine::json& other = engine::field(b, it.key());
      if (!engine::is_absent(other)) out[it.key()] = ease_number(it.value(), other, fn, elapsed, duration);
    }
    return out;
  }
  return ease_number(a, b, fn, elapsed, duration);
}

}  // namespace

std::string timeline_easing_for_code(int code) {
  static const char* const kNames[] = {"linear",     "inSine",       "outSine",  "inOutSine", "inElastic",
                                       "outElastic", "inOutElastic", "inBounce", "outBounce", "inOutBounce",
                                       "inBack",     "outBack",      "outInBack"};
  // Codes start at 1 and the table at 0, so code 4 gives "inOutSine". The empty name becomes a
  // null curve in add_entry.
  return code >= 1 && code <= 13 ? kNames[code - 1] : "";
}

c_timeline_ptr c_timeline::create() {
  // play and cancel use shared_from_this, so the object must be owned by a shared_ptr from the
  // start; the constructor is private, which rules out make_shared.
  c_timeline_ptr t(new c_timeline());
  t->reset();
  return t;
}

c_timeline::~c_timeline() = default;

// Drops the callback without calling it, unlike cancel, and forgets all entries and the length.
void c_timeline::reset() {
  if (playing_) stop();
  length_ = 0;
  entries_.clear();
  playing_ = paused_ = false;
  loops_ = current_loop_ = 0;
  speed_ = 1;
  start_ms_ = pause_start_ms_ = paused_total_ms_ = 0;
  callback_ = nullptr;
}

void c_timeline::add_entry(Entry entry, std::vector<Track> tracks) {
  for (auto& tr : tracks) {
    // Stable, so keyframes with equal times keep the order given. Of two at 100 ms the later one
    // is the start value from 100 ms on, which makes a jump possible.
    std::stable_sort(tr.keyframes.begin(), tr.keyframes.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    TrackState ts{std::move(tr), false, false, {}, {}};
    if (!ts.track.properties.empty())
      for (const auto& n : ts.track.properties) ts.fields.push_back(resolve(n));
    else
      ts.fields.push_back(resolve(ts.track.property));
    // Built after the sort, because curves is indexed in step with the sorted keyframes.
    for (const auto& k : ts.track.keyframes)
      ts.curves.push_back(k.easing.empty() ? nullptr : engine::easing::find(k.easing));
    entry.tracks.push_back(std::move(ts));
  }
  entries_.push_back(std::move(entry));
}

bool c_timeline::add_obj_ani(const Target& target, std::vector<Track> tracks) {
  if (playing_) {
    log_error("c_timeline:add_animated_properties  while playing");
    return false;
  }
  Entry e;
  e.target = target;
  // There is no function to ask, so the lookup in render_ani is marked as done; a null target
  // makes the entry skipped from the start.
  e.target_fn_called = true;
  e.forgotten = !target;
  add_entry(std::move(e), std::move(tracks));
  return true;
}

bool c_timeline::add_obj_ani(std::function<Target()> target_fn, std::vector<Track> tracks) {
  if (playing_) {
    log_error("c_timeline:add_animated_properties  while playing");
    return false;
  }
  Entry e;
  e.target_fn = std::move(target_fn);
  add_entry(std::move(e), std::move(tracks));
  return true;
}

bool c_timeline::set_length(double ms) {
  if (playing_) {
    log_error("c_timeline:add_animated_properties  while playing");
    return false;
  }
  length_ = ms;
  return true;
}

void c_timeline::set_speed(double factor) {
  if (factor > 0) speed_ = factor;
}

// Both flags mean "done for this loop". Without clearing them, a track that had reached its end
// would stay still in later loops and replays.
void c_timeline::clear_flags() {
  for (auto& e : entries_)
    for (auto& t : e.tracks) t.last_applied = t.kf_called = false;
}

bool c_timeline::play(int loops, Callback callback) {
  if (playing_) {
    log_error("_timeline:play  while playing");
    return false;
  }
  clear_flags();
  callback_ = std::move(callback);
  st().playing.push_back(shared_from_this());
  // A length that was not set becomes the latest keyframe time: tracks ending at 300 and 500 give
  // 500. It is kept for later plays, so tracks added afterwards do not extend it unless the length
  // is set to 0 or the timeline is reset.
  if (length_ <= 0) {
    double longest = 0;
    for (const auto& e : entries_)
      for (const auto& t : e.tracks)
        for (const auto& k : t.track.keyframes) longest = std::max(longest, k.time);
    length_ = longest;
  }
  playing_ = true;
  paused_ = false;
  loops_ = loops;
  current_loop_ = 0;
  start_ms_ = now_ms();
  paused_total_ms_ = 0;
  State& s = st();
  // Registered by the first play and kept while the list is empty, until the state is destroyed.
  if (s.tick == 0) {
    s.tick = engine::Runtime::current().add_frame_listener([](const engine::FrameEvent&) {
      // A copy: timelines stop, start and cancel each other from their callbacks.
      auto playing = st().playing;
      // The playing_ test skips a timeline stopped earlier in the same tick; one started during
      // the tick is not in the copy and takes its first step on the next frame.
      for (auto& tl : playing)
        if (tl->playing_) tl->on_frame();
    });
  }
  return true;
}

// Started at 1000, paused for 200 in all, now 1700 at speed 2: (1700 - 1000 - 200) * 2 = 1000.
// During a pause the open part grows as fast as the clock, so the result stands still.
double c_timeline::time_ms() const {
  // Pause time is wall time: it comes off before the speed scales what is left.
  double paused = paused_total_ms_ + (paused_ ? now_ms() - pause_start_ms_ : 0);
  return (now_ms() - start_ms_ - paused) * speed_;
}

// Leaves callback_ alone. Erasing the list entry can release the last reference, which is why
// finish and cancel hold one of their own.
void c_timeline::stop() {
  playing_ = paused_ = false;
  auto& list = st().playing;
  auto it =
      std::find_if(list.begin(), list.end(), [this](const c_timeline_ptr& p) { return p.get() == this; });
  if (it != list.end()) list.erase(it);
}

void c_timeline::finish(const char* type) {
  auto keep = shared_from_this();  // the list may have held the last reference
  // Comes before the callback, so that the callback can call play again without being refused.
  stop();
  if (callback_) {
    // Called through a copy, since a play or reset inside the callback replaces callback_ while it
    // is running.
    Callback cb = callback_;
    Event e{type};
    scall([&] { cb(e); });
  }
}

void c_timeline::on_frame() {
  if (!playing_ || paused_) return;
  double t = time_ms();
  // With no length there is nothing to divide by: time 0 is rendered once and the timeline
  // completes, whatever the loop count.
  if (length_ <= 0) {
    render_ani(0);
    finish("completed");
    return;
  }
  // The last frame usually overshoots, so the exact end is rendered. With length 500 and 2 loops,
  // t = 1010 would otherwise wrap to 10 and show the beginning again.
  if (loops_ > 0 && t >= loops_ * length_) {
    render_ani(length_);
    finish("completed");
    return;
  }
  // For t = 1250 and length 500, n is 2 and the time rendered is 250. The flags are cleared only
  // when n moves on, so once per loop.
  int n = static_cast<int>(std::floor(t / length_));
  if (n > current_loop_ && (n < loops_ || loops_ == 0)) {
    current_loop_ = n;
    clear_flags();
  }
  render_ani(std::fmod(t, length_));
}

bool c_timeline::pause() {
  if (!playing_) {
    log_error("c_timeline:pause while not playing");
    return false;
  }
  // A second pause must not move pause_start_ms_, or the time already spent paused would count as
  // playing time.
  if (paused_) return false;
  paused_ = true;
  pause_start_ms_ = now_ms();
  return true;
}

bool c_timeline::resume() {
  if (!playing_ || !paused_) {
    log_error("c_timeline:resume while not playing");
    return false;
  }
  paused_total_ms_ += now_ms() - pause_start_ms_;
  paused_ = false;
  return true;
}

void c_timeline::cancel() {
  auto keep = shared_from_this();
  if (playing_) stop();
  playing_ = paused_ = false;
  // Not tied to playing: a callback kept from an earlier play is also told "canceled".
  if (callback_) {
    Callback cb = callback_;
    Event e{"canceled"};
    scall([&] { cb(e); });
  }
}

void c_timeline::cancel_all() {
  // From the end: a cancel takes its timeline out of the list, and a callback may start or
  // cancel others.
  auto& list = st().playing;
  while (!list.empty()) {
    c_timeline_ptr last = list.back();
    last->cancel();
    // A callback may play its own timeline again, which puts it back at the end; taking it out
    // here keeps the loop from cancelling it for ever.
    if (!list.empty() && list.back() == last) list.pop_back();
  }
}

void c_timeline::set_remover(std::function<void(const Target&)> remover) {
  st().remover = std::move(remover);
}

void c_timeline::render_ani(double t) {
  // Only reported; rendering goes on with the time as given.
  if (t < 0 || t > length_) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", t);
    log_error(std::string(" c_timeline:render_ani out of range ") + buf);
  }
  for (auto& e : entries_) {
    if (e.forgotten) continue;
    Target target;
    bool looked = false;
    for (auto& ts : e.tracks) {
      auto& kfs = ts.track.keyframes;
      if (kfs.empty()) continue;
      // Finds the first keyframe later than t; one exactly at t counts as reached. With keyframes
      // at 0, 100 and 200, t = 150 gives next 2 and prev 1, while t = 200 gives next 3, past the
      // end.
      size_t next = 0;
      while (next < kfs.size() && kfs[next].time <= t) ++next;
      bool past = next == kfs.size();
      if (past) {
        // The end value is written once per loop; after that the property is free for other code
        // to change.
        if (ts.last_applied) continue;
        ts.last_applied = true;
      } else if (next == 0) {
        continue;  // before the first keyframe
      }
      size_t prev = past ? kfs.size() - 1 : next - 1;
      if (past) next = prev;

      // The target is looked up only when a track is due, so target_fn does not run before the
      // first keyframe is reached. The locked pointer then serves the entry's remaining tracks.
      if (!looked) {
        looked = true;
        if (!e.target_fn_called) {
          e.target_fn_called = true;
          if (e.target_fn) e.target = e.target_fn();
        }
        target = e.target.lock();
      }
      // Tested again for each track, because a callback of the previous one may have removed the
      // target.
      if (!target || target->removed()) break;
      render_track(e, ts, target, t, prev, next, past);
      if (e.forgotten) break;
    }
  }
}

void c_timeline::render_track(Entry& e, TrackState& ts, const Target& target, double t, size_t prev,
                              size_t next, bool past) {
  auto& kfs = ts.track.keyframes;
  if (ts.track.kfcall) {
    if (!ts.kf_called) {
      ts.kf_called = true;
      auto fn = ts.track.kfcall;
      scall([&] { fn(target); });
    }
    return;
  }
  const Track& tr = ts.track;
  engine::json value;
  if (past) {
    value = kfs[prev].value;
  } else {
    // A missing start value is read from the target and stored in the keyframe, so later frames
    // and loops start from the same value. Keyframes null at 0 and 50 at 100, with x at 10, give
    // 30 at t = 50 when linear. Function tracks have no field to read, so theirs stays null.
    Keyframe& pk = kfs[prev];
    if (!tr.property_fn) {
      if (!tr.properties.empty()) {
        if (!pk.value.is_array()) pk.value = engine::json::array();
        for (size_t i = 0; i < tr.properties.size(); ++i) {
          if (i >= pk.value.size()) pk.value.push_back(nullptr);
          if (engine::is_absent(pk.value[i]))
            pk.value[i] = read_field(target, tr.properties[i], ts.fields[i]);
        }
      } else if (engine::is_absent(pk.value)) {
        pk.value = read_field(target, tr.property, ts.fields[0]);
      }
    }
    const Keyframe& nk = kfs[next];
    // The curve belongs to the keyframe being approached, not to the one just left. A null curve
    // holds the previous value until that keyframe is reached.
    engine::easing::Fn fn = ts.curves[next];
    if (!fn) {
      value = pk.value;
    } else if (pk.value.is_number() && nk.value.is_number()) {
      double a = pk.value.get<double>(), b = nk.value.get<double>();
      double span = nk.time - pk.time;
      double d = a + (b - a) * fn(span > 0 ? (t - pk.time) / span : 1.0);
      if (tr.properties.empty() && !tr.property_fn && ts.fields[0] != kOther && ts.fields[0] != kVisible) {
        set_direct(*target, ts.fields[0], d);  // the common case, without a json value
        return;
      }
      value = d;
    } else {
      value = ease_value(pk.value, nk.value, fn, t - pk.time, nk.time - pk.time);
    }
  }
  // Reached, for example, when the last keyframe has no value: the target keeps what it has.
  if (engine::is_absent(value)) return;

  if (tr.property == "_remove") {
    if (value.is_number() && value.get<double>() == 1) {
      // The remover runs first and may already take the target out, hence the check before
      // removeSelf. Marking the entry forgotten ends its other tracks and keeps later loops and
      // replays from touching it.
      auto remover = st().remover;
      if (remover) scall([&] { remover(target); });
      if (!target->removed()) target->removeSelf();
      e.forgotten = true;
      e.target.reset();
    }
  } else if (tr.property_fn) {
    auto fn = tr.property_fn;
    scall([&] { fn(target, value); });
  } else if (!tr.properties.empty()) {
    if (!value.is_array()) return;
    // A list shorter than the properties, or with empty places, leaves the properties without a
    // value unchanged.
    for (size_t i = 0; i < tr.properties.size() && i < value.size(); ++i)
      if (!engine::is_absent(value[i])) write_field(target, tr.properties[i], ts.fields[i], value[i]);
  } else {
    write_field(target, tr.property, ts.fields[0], value);
  }
}

}  // namespace tiltmoss
