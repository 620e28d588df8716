// The scene manager: named scenes with a view group each, changed with an effect; the current
// and the previous scene; scenes kept when left (or purged, when switched on) and built again
// only after they were destroyed. An engine service of the runtime (rt.service<SceneManager>()).
//
// Lifecycle, delivered by calling the handler stored on the scene under the event's name at
// the moment of delivery (so a hook that replaces a handler takes effect for the next event):
//   "on_create" (once per build), "on_will_enter", "on_enter", "on_exit", "on_did_exit",
//   "on_destroy", and "on_overlay_began" / "on_overlay_ended" (delivered by the popup layer).
// A change from A to B runs: B "on_create" (when not built), A "on_exit", B "on_will_enter",
// the effect, A "on_did_exit" (A's view hidden), B "on_enter", then A destroyed when purging.
// Every event record carries "name" and, when the change was given params, "params" (absent
// params and empty params differ).
//
// A change asked while another runs is not started at once: a request for the scene being
// entered is dropped (a repeated press cannot change scenes twice); a request for another
// scene waits and runs when the running change has ended, the latest request winning. Both
// are logged through the log hook.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_group.h"
#include "engine/json.h"

namespace engine {

class Runtime;

class Scene {
 public:
  explicit Scene(std::string name);
  virtual ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  const GroupPtr& view() const { return view_; }

  using Handler = std::function<void(const json& event)>;
  // Lifecycle handlers by event name; absent ones are not delivered.
  std::map<std::string, Handler> handlers;
  // Fields other layers attach to the scene (hook marks, promotion declarations ...).
  json fields = json::object();

  // Calls the handler stored under event now, if any, with {name: event, ...extra}.
  void deliver(const std::string& event, json record = json::object());

 private:
  std::string name_;
  GroupPtr view_;
};

using ScenePtr = std::shared_ptr<Scene>;
using SceneFactory = std::function<ScenePtr(const std::string& name)>;

class SceneManager {
 public:
  explicit SceneManager(Runtime& rt);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // Scene modules: how a scene of that name is built.
  void register_scene(const std::string& name, SceneFactory factory);
  bool has_module(const std::string& name) const { return factories_.count(name) != 0; }

  // The scene-change call, replaceable by a wrapper (which keeps the old value and calls it).
  // options: {effect, time, params}; absent keys take the defaults (no effect, 500 ms, no params).
  using ChangeFn = std::function<void(const std::string& name, const json& options)>;
  ChangeFn gotoScene;
  // The manager's own change, which gotoScene calls unless replaced.
  void change(const std::string& name, const json& options);
  // Told as each change starts, once its scene is built and has had "on_create" (when new) and
  // "on_will_enter", before the effect: the point where a change that ran inside the
  // gotoScene call would have returned to its caller. A change never starts inside that call,
  // so this is where a wrapper of gotoScene sees the scene it asked for.
  using StartedFn = std::function<void(const std::string& name, const ScenePtr& scene)>;
  StartedFn onChangeStarted;

  // "current" or "previous": the scene's name, "" when there is none.
  std::string getSceneName(const std::string& which) const;
  ScenePtr currentScene() const;
  // A built scene of that name, or null.
  ScenePtr getScene(const std::string& name) const;
  // Destroys a built scene that is not current ("on_destroy", view removed); the next change
  // to it builds it again. Stands in for the platform destroying a scene to free memory.
  bool removeScene(const std::string& name);
  bool changing() const { return running_; }

  // Purging of the previous scene on scene change.
  bool purgeOnSceneChange = false;

  // The layer of every scene's view, lowest in the stage.
  const GroupPtr& layer() const { return layer_; }

  // Where the manager's notes go (the framework installs its debug log); stderr-free by default.
  std::function<void(const std::string&)> log;

 private:
  void start(const std::string& name, const json& options);
  void finish();
  ScenePtr build(const std::string& name);

  Runtime& rt_;
  GroupPtr layer_;
  std::map<std::string, SceneFactory> factories_;
  std::map<std::string, ScenePtr> built_;
  std::string current_, previous_;
  bool running_ = false;
  std::string entering_;
  bool has_pending_ = false;
  std::string pending_name_;
  json pending_options_;
  std::function<void()> on_finish_;
};

namespace scene {
// On the current runtime.
SceneManager& manager();
void gotoScene(const std::string& name, const json& options = json());
std::string getSceneName(const std::string& which);
}  // namespace scene

}  // namespace engine
