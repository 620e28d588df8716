/*
 * Holds named scenes and moves the display from one to another, one change at a time. A request
 * goes through the replaceable gotoScene hook to change(), which either queues it or marks a
 * change as running and leaves the work to a zero-delay timer. That timer calls start(), which
 * builds the scene if needed, delivers the lifecycle events and sets up the tweens. Both the
 * instant and the animated path end in the same closure, whose last act is finish(), where a
 * waiting request is taken up.
 */
#include "engine/scene.h"

#include "engine/runtime.h"
#include "engine/stage.h"
#include "engine/transition.h"

namespace engine {

Scene::Scene(std::string name) : name_(std::move(name)), view_(Group::create()) {}

Scene::~Scene() = default;

// The name is written after the caller's record is taken, so it replaces any "name" already there.
// With a current runtime, a throwing handler is reported and the change carries on; without one
// the exception reaches the caller.
void Scene::deliver(const std::string& event, json record) {
  auto it = handlers.find(event);
  if (it == handlers.end() || !it->second) return;
  Handler h = it->second;  // the handler may replace itself
  record["name"] = event;
  if (auto* rt = Runtime::current_or_null())
    rt->guarded([&] { h(record); });
  else
    h(record);
}

namespace {

// How the two views move during a change. Offsets are in content units; the entering view
// goes from its "from" values to rest, the leaving one from rest to its "to" values.
struct Motion {
  double in_x = 0, in_y = 0, out_x = 0, out_y = 0;
  bool fade_in = false, fade_out = false;
  bool sequential = false;  // the leaving view fades out before the entering one fades in
};

// Fills m and returns true for a known effect; for any other name m stays untouched and the change
// is made at once. With w = 320, "slideLeft" starts the entering view at x = 320 and sends the
// leaving one to x = -320. The "from..." effects move only the entering view.
bool motion_for(const std::string& effect, double w, double h, Motion& m) {
  if (effect == "fade") {
    m.fade_in = m.fade_out = m.sequential = true;
  } else if (effect == "crossFade") {
    m.fade_in = m.fade_out = true;
  } else if (effect == "slideLeft") {
    m.in_x = w;
    m.out_x = -w;
  } else if (effect == "slideRight") {
    m.in_x = -w;
    m.out_x = w;
  } else if (effect == "slideUp") {
    m.in_y = h;
    m.out_y = -h;
  } else if (effect == "slideDown") {
    m.in_y = -h;
    m.out_y = h;
  } else if (effect == "fromRight") {
    m.in_x = w;
  } else if (effect == "fromLeft") {
    m.in_x = -w;
  } else if (effect == "fromTop") {
    m.in_y = -h;
  } else if (effect == "fromBottom") {
    m.in_y = h;
  } else {
    return false;
  }
  return true;
}

json event_record(const json& options) {
  json r = json::object();
  const json& params = field(options, "params");
  if (!is_absent(params)) r["params"] = params;
  return r;
}

}  // namespace

SceneManager::SceneManager(Runtime& rt) : rt_(rt), layer_(Group::create()) {
  // Index 0 puts the layer beneath whatever the stage root already holds.
  rt_.service<Stage>().root()->insert(0, layer_);
  gotoScene = [this](const std::string& name, const json& options) { change(name, options); };
}

SceneManager::~SceneManager() = default;

void SceneManager::register_scene(const std::string& name, SceneFactory factory) {
  factories_[name] = std::move(factory);
}

std::string SceneManager::getSceneName(const std::string& which) const {
  if (which == "current") return current_;
  if (which == "previous") return previous_;
  return "";
}

ScenePtr SceneManager::currentScene() const {
  return getScene(current_);
}

ScenePtr SceneManager::getScene(const std::string& name) const {
  auto it = built_.find(name);
  return it == built_.end() ? nullptr : it->second;
}

bool SceneManager::removeScene(const std::string& name) {
  auto it = built_.find(name);
  // The current scene is refused only while no change runs. Between change() and start() the scene
  // about to be left may be removed, and start() then finds no leaving scene. The entering scene
  // is refused throughout.
  if (it == built_.end() || (name == current_ && !running_) || name == entering_) return false;
  ScenePtr s = it->second;
  // Erased before "on_destroy", so a lookup from that handler no longer finds the scene; s keeps
  // it alive until the return.
  built_.erase(it);
  s->deliver("on_destroy");
  s->view()->removeSelf();
  return true;
}

// A null result from the factory is not stored, so a later request calls the factory again.
ScenePtr SceneManager::build(const std::string& name) {
  if (auto s = getScene(name)) return s;
  auto f = factories_.find(name);
  if (f == factories_.end()) return nullptr;
  ScenePtr s = f->second(name);
  if (!s) return nullptr;
  built_[name] = s;
  return s;
}

void SceneManager::change(const std::string& name, const json& options) {
  if (running_) {
    if (name == entering_) {
      if (log) log("scene change to " + name + " dropped: that change is running");
      return;
    }
    if (log) log("scene change to " + name + " waits for the change to " + entering_);
    // One slot, overwritten each time: if C and then D are asked for while B is entering, only D
    // follows.
    has_pending_ = true;
    pending_name_ = name;
    pending_options_ = options;
    return;
  }
  if (!has_module(name) && !getScene(name)) {
    if (log) log("scene change to " + name + ": no such scene");
    return;
  }
  // Set here and not in start(), so a second request made before the timer fires is already
  // dropped or queued.
  running_ = true;
  entering_ = name;
  // The change starts with the next frame, never inside the call that asked for it.
  rt_.perform_with_delay(0, [this, name, options](const TimerEvent&) { start(name, options); });
}

void SceneManager::start(const std::string& name, const json& options) {
  json record = event_record(options);
  // Must be read before build(), which stores the scene and would make it look old.
  bool fresh = !getScene(name);
  ScenePtr in = build(name);
  if (!in) {
    if (log) log("scene " + name + " could not be built");
    finish();
    return;
  }
  if (fresh) in->deliver("on_create", record);
  // Changing to the scene that is already current leaves out null: no exit events are delivered
  // and previous_ keeps its value, but the enter events run again.
  ScenePtr out = (current_ != name) ? getScene(current_) : nullptr;
  if (out) out->deliver("on_exit", record);

  layer_->insert(in->view());  // on top of the leaving view
  in->view()->set_isVisible(true);
  in->view()->set_x(0);
  in->view()->set_y(0);
  in->view()->set_alpha(1);
  if (current_ != name) {
    previous_ = current_;
    current_ = name;
  }
  in->deliver("on_will_enter", record);
  if (onChangeStarted) {
    StartedFn told = onChangeStarted;  // it may replace itself
    rt_.guarded([&] { told(name, in); });
  }

  auto& stage = rt_.service<Stage>();
  Motion m;
  double time = to_number(field(options, "time")).value_or(500);
  std::string effect =
      field(options, "effect").is_string() ? field(options, "effect").get<std::string>() : "";
  bool animated = time > 0 && motion_for(effect, stage.contentWidth(), stage.contentHeight(), m);

  // Captures both scenes by value, so they outlive the effect even if dropped from built_. The
  // leaving view is put back to rest because a kept scene is shown again later.
  auto end = [this, in, out, record]() {
    if (out) {
      out->view()->set_isVisible(false);
      out->view()->set_x(0);
      out->view()->set_y(0);
      out->view()->set_alpha(1);
      out->deliver("on_did_exit", record);
    }
    in->deliver("on_enter", record);
    if (out && purgeOnSceneChange && out->name() != current_) {
      built_.erase(out->name());
      out->deliver("on_destroy");
      out->view()->removeSelf();
    }
    finish();
  };
  if (!animated) {
    end();
    return;
  }

  auto& tr = rt_.service<Transitions>();
  // A "fade" of 500 ms spends 250 on the leaving view, then 250 on the entering one, whose tween
  // is delayed by the same half.
  double half = m.sequential ? time / 2 : time;
  if (m.fade_in) in->view()->set_alpha(0);
  in->view()->set_x(m.in_x);
  in->view()->set_y(m.in_y);
  if (out && (m.out_x != 0 || m.out_y != 0 || m.fade_out)) {
    TweenParams p;
    p.time = half;
    if (m.out_x != 0) p.set("x", m.out_x);
    if (m.out_y != 0) p.set("y", m.out_y);
    if (m.fade_out) p.set("alpha", 0);
    tr.to(out->view(), p);
  }
  TweenParams p;
  p.time = half;
  p.delay = m.sequential ? half : 0;
  p.set("x", 0).set("y", 0).set("alpha", 1);
  // Only the entering view's tween ends the change; it is always made, while the leaving one may
  // not be.
  p.onComplete = [end](const DisplayObjectPtr&) { end(); };
  // A view removed meanwhile ends its tween without callbacks; the change must end anyway.
  p.onCancel = [end](const DisplayObjectPtr&) { end(); };
  tr.to(in->view(), p);
}

void SceneManager::finish() {
  // Cleared before gotoScene is called, or change() would queue the waiting request again.
  running_ = false;
  entering_.clear();
  if (has_pending_) {
    has_pending_ = false;
    // Moved to a local first, so that a request made during the call can refill pending_options_
    // without altering the options being passed.
    json options = std::move(pending_options_);
    gotoScene(pending_name_, options);
  }
}

namespace scene {
SceneManager& manager() {
  return Runtime::current().service<SceneManager>();
}
void gotoScene(const std::string& name, const json& options) {
  manager().gotoScene(name, options);
}
std::string getSceneName(const std::string& which) {
  return manager().getSceneName(which);
}
}  // namespace scene

}  // namespace engine
