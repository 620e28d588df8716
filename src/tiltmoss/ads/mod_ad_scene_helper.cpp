/*
 * Swaps the scene manager's change call and the popup manager's show for wrappers, then rewrites
 * the handlers of the scenes and popups that pass through. init() does the swap and must run once
 * per run. From then on a scene arrives through change_started and a popup through mgr_popup_show,
 * and both end in hook_object, which puts a promotion step in front of the object's own handlers.
 * The overlay steps share the covering list in State, and its size decides when a hidden banner
 * may return. The scene names kept in the same State are read by analytics.
 */
#include "tiltmoss/ads/mod_ad_scene_helper.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace tiltmoss::mod_ad_scene_helper {

namespace {

// Analytics reads the scene names through its hooks.
[[maybe_unused]] const bool gta_hooked = [] {
  // This runs while static objects are set up, before init(). Only the function addresses are
  // stored here; the state is looked up when analytics calls them.
  mgr_gta::hooks().get_current_scene_name = &getCurrentSceneName;
  mgr_gta::hooks().get_previous_scene_name = &getPreviousSceneName;
  return true;
}();

using engine::json;

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_ad_scene_helper";
  bool installed = false;
  engine::SceneManager::ChangeFn kept_change;    // the scene change the wrapper calls
  engine::SceneManager::StartedFn kept_started;  // a start notice installed before ours
  mgr_popup::ShowFn kept_show;                   // the popup show the wrapper calls
  std::string current_name, previous_name;
  // The open popups whose overlay began over a hooked scene and has not ended.
  std::vector<std::pair<std::string, std::weak_ptr<DlgScene>>> covering;

  ~State() override {
    // The scene manager belongs to the runtime, which may outlive this run: give its calls back.
    // The popup manager lives and dies with the run, like this state.
    auto* rt = engine::Runtime::current_or_null();
    // Without init() the kept calls are empty, and writing them back would wipe the scene
    // manager's own.
    if (!installed || !rt) return;
    if (auto* scenes = rt->find_service<engine::SceneManager>()) {
      scenes->gotoScene = kept_change;
      scenes->onChangeStarted = kept_started;
    }
  }
};

State& st() {
  return tk_require<State>();
}

// One promotion declaration of an object's fields ("tk_banner", "tk_morecorner", "tk_xbar").
struct Wish {
  bool on = false;
  std::string tag;
  json params;
};

// Reads one declaration afresh from the fields. Only a JSON true switches it on, so a 1 or a
// "true" string leaves it off. For kind "tk_banner" the tag comes from "tk_banner_ad_tag" and the
// parameters from "tk_banner_params"; a tag that is not a string stays empty.
Wish wish(const json& fields, const std::string& kind) {
  Wish w;
  w.on = engine::field(fields, kind) == true;
  const json& tag = engine::field(fields, kind + "_ad_tag");
  if (tag.is_string()) w.tag = tag.get<std::string>();
  const json& params = engine::field(fields, kind + "_params");
  w.params = engine::is_absent(params) ? json(nullptr) : params;
  return w;
}

// Drops the covering popups that are gone or were replaced by a new popup of the same name.
void prune(State& s) {
  // Both tests are needed: the weak pointer catches a popup that was freed, and the comparison
  // catches one that something still holds although its name now belongs to another popup.
  std::erase_if(s.covering, [](const auto& entry) {
    auto popup = entry.second.lock();
    return !popup || mgr_popup::getScene(entry.first) != popup;
  });
}

std::string popup_name_of(const json& event) {
  const json& name = engine::field(event, "sceneName");
  return name.is_string() ? name.get<std::string>() : std::string();
}

void overlay_began(const json& event) {
  State& s = st();
  // Pruning comes first, because a stale entry of the same name would make the new popup look
  // counted already.
  prune(s);
  std::string name = popup_name_of(event);
  DlgScenePtr popup = name.empty() ? nullptr : mgr_popup::getScene(name);
  if (!popup) return;
  bool counted = std::any_of(s.covering.begin(), s.covering.end(),
                             [&](const auto& entry) { return entry.first == name; });
  // The same overlay can be reported through more than one hooked object, so a name enters the
  // list once.
  if (!counted) s.covering.emplace_back(name, popup);
}

void overlay_ended(const json& event) {
  State& s = st();
  std::string name = popup_name_of(event);
  // Removal goes by name alone, so it works whichever hooked object reports the end, and a name
  // that was never counted changes nothing.
  std::erase_if(s.covering, [&](const auto& entry) { return entry.first == name; });
  prune(s);
}

template <class T>
void hook_object(const std::shared_ptr<T>& object) {
  if (!object) return;
  // Fields must be a JSON object before a key is written, since indexing another kind of value by
  // name throws.
  if (!object->fields.is_object()) object->fields = json::object();
  if (engine::truthy(engine::field(object->fields, "hooked"))) return;
  // The mark is set before any wrapping. A second pass would wrap the wrappers, and the promotion
  // steps would then run twice per event.
  object->fields["hooked"] = true;

  // The wrappers are stored inside the object they serve, so a shared pointer here would form a
  // cycle and the object would never be freed.
  std::weak_ptr<T> weak = object;
  using Step = void (*)(const std::shared_ptr<T>&, const json&);
  auto wrap = [&](const char* event, Step step) {
    auto it = object->handlers.find(event);
    if (it == object->handlers.end() || !it->second) return;
    // The capture copies the old handler before the assignment replaces it, so kept is the
    // object's own handler and not the wrapper itself. A null step leaves a plain pass-through,
    // and if the object is already gone the step is skipped while kept still runs.
    it->second = [weak, step, kept = it->second](const json& e) {
      if (step) {
        if (auto self = weak.lock()) mod_utils::scall([&] { step(self, e); });
      }
      kept(e);
    };
  };

  wrap("on_create", nullptr);
  // The declarations are read again at the event, so fields changed after hooking still count.
  wrap("on_enter", [](const std::shared_ptr<T>& self, const json&) {
    if (Wish w = wish(self->fields, "tk_banner"); w.on) mod_ads::ad_banner_show(self, w.tag, w.params);
    if (Wish w = wish(self->fields, "tk_morecorner"); w.on)
      mod_ads::ad_morecorner_show(self, w.tag, w.params);
    if (Wish w = wish(self->fields, "tk_xbar"); w.on) mod_ads::ad_xbar_show(self, w.tag, w.params);
  });
  wrap("on_exit", [](const std::shared_ptr<T>& self, const json&) {
    if (wish(self->fields, "tk_banner").on) mod_ads::ad_banner_hide();
    if (wish(self->fields, "tk_xbar").on) mod_ads::ad_xbar_hide(self);
  });
  wrap("on_did_exit", nullptr);
  wrap("on_destroy", nullptr);
  wrap("on_overlay_began", [](const std::shared_ptr<T>& self, const json& e) {
    if (wish(self->fields, "tk_banner").on) mod_ads::ad_banner_hide();
    overlay_began(e);
  });
  wrap("on_overlay_ended", [](const std::shared_ptr<T>& self, const json& e) {
    // The ended popup leaves the list before the count is taken. With popups A and B open, the end
    // of B leaves 1 and the banner stays hidden; the end of A leaves 0 and the banner returns.
    overlay_ended(e);
    Wish w = wish(self->fields, "tk_banner");
    if (w.on && layer_show_num() <= 0) mod_ads::ad_banner_show(self, w.tag, w.params);
  });
}

// A change has built its scene and is about to run its effect.
void change_started(const std::string& name, const engine::ScenePtr& scene) {
  if (!scene) return;
  if (!scene->fields.is_object()) scene->fields = json::object();
  scene->fields["_tk_scene_name"] = name;
  // The names move on before the event is sent, because analytics reads them through its hooks and
  // would otherwise report the old scene. Hooking comes last but still ahead of the effect.
  set_scene_name(name);
  mgr_gta::trackevent_screen_enter();
  hook_scene(scene);
}

}  // namespace

void init() {
  State& s = st();
  // A second pass would keep our own wrapper as kept_change, and scene_change would then call
  // itself without end.
  if (s.installed) {
    log::error("mod_ad_scene_helper: init called twice; the hooks are installed already");
    return;
  }
  s.installed = true;
  s.covering.clear();
  auto& scenes = engine::Runtime::current().service<engine::SceneManager>();
  s.kept_change = scenes.gotoScene;
  s.kept_started = scenes.onChangeStarted;
  scenes.gotoScene = [](const std::string& name, const json& options) { scene_change(name, options); };
  // An earlier start notice is chained and runs first. It is captured by copy, so the chain does
  // not depend on the state.
  scenes.onChangeStarted = [earlier = s.kept_started](const std::string& name,
                                                      const engine::ScenePtr& scene) {
    if (earlier) earlier(name, scene);
    change_started(name, scene);
  };
  s.kept_show = mgr_popup::replace_show(
      [](const std::string& name, const json& options) { mgr_popup_show(name, options); });
}

void scene_change(const std::string& name, const json& options) {
  // The function is copied out before the call, so the call does not rely on the state staying
  // unchanged. It is empty when init() has not run, and the manager's change is then called
  // directly.
  engine::SceneManager::ChangeFn kept = st().kept_change;
  if (kept)
    kept(name, options);
  else
    engine::Runtime::current().service<engine::SceneManager>().change(name, options);
}

void mgr_popup_show(const std::string& name, const json& options) {
  mgr_popup::ShowFn kept = st().kept_show;
  if (kept)
    kept(name, options);
  else
    mgr_popup::show_popup(name, options);
  // Also when the show was refused because a popup of that name is open: that one is found,
  // already hooked, and nothing changes.
  DlgScenePtr popup = mgr_popup::getScene(name);
  // No popup of that name exists when the show did not open one, so there is nothing to hook.
  if (!popup) return;
  if (!popup->fields.is_object()) popup->fields = json::object();
  popup->fields["_tk_scene_name"] = name;
  hook_scene(popup);
}

void set_scene_name(const std::string& name) {
  State& s = st();
  // Starting from two empty names, "menu" gives previous "" and current "menu"; "game" then gives
  // "menu" and "game". Changing to the same scene again makes both names equal.
  s.previous_name = std::move(s.current_name);
  s.current_name = name;
}

// The reference points into the state and its text changes with the next scene change, so copy it
// to keep it.
const std::string& getCurrentSceneName() {
  return st().current_name;
}

const std::string& getPreviousSceneName() {
  return st().previous_name;
}

void hook_scene(const engine::ScenePtr& scene) {
  hook_object(scene);
}

void hook_scene(const DlgScenePtr& popup) {
  hook_object(popup);
}

int layer_show_num() {
  State& s = st();
  // Popups that vanished without an end event are dropped here, so reading the count also corrects
  // it.
  prune(s);
  return static_cast<int>(s.covering.size());
}

}  // namespace tiltmoss::mod_ad_scene_helper
