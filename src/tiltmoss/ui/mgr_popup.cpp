/*
 * Loads popups from registered modules, shows them on a layer above the scenes, and takes them
 * down again. A show goes through a replaceable slot to show_popup; there loadScene builds the
 * popup, delivers on_create and stacks it, then come on_will_enter, the effect and on_enter. hide
 * delivers on_exit and starts the leaving effect, whose completion delivers on_did_exit and calls
 * unloadScene, which unstacks the popup before on_destroy. These steps share the stack, the cache
 * of loaded popups, the advert marks and the pending hand-over.
 */
#include "tiltmoss/ui/mgr_popup.h"

#include <algorithm>
#include <vector>

#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/transition.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/ui/popup_effects.h"

namespace tiltmoss::mgr_popup {

namespace {

using engine::json;

struct Entry {
  std::string name;
  DlgScenePtr scene;
};

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mgr_popup";
  State() : popup_layer(engine::Group::create()) {
    // Above every scene: the scene layer sits at the bottom of the stage.
    engine::display::getCurrentStage().root()->insert(popup_layer);
  }
  // The layer leaves the stage with its state, so a newly made state does not add a second one
  // beside it.
  ~State() override { popup_layer->removeSelf(); }

  engine::GroupPtr popup_layer;
  // Ordered by loading: the back entry is the top popup.
  std::vector<Entry> popScenes;
  // The name last asked for, set even when its load then fails. Every hide clears it, also with
  // other popups still open, so it can differ from the top of the stack.
  std::optional<std::string> latest;
  std::map<std::string, json> noads;  // the is_noads last given per popup name
  std::map<std::string, PopupModule> modules;
  // The hand-over of the show running now, for the popup of that name.
  std::optional<std::pair<std::string, Handover>> pending_handover;
};

State& st() {
  return tk_require<State>();
}

// The replaceable show call, apart from the manager's state: installing a wrapper does not
// make the manager, so a manager the host made before start-up stays as it is.
struct ShowSlot : ModuleState {
  static constexpr const char* kName = "tiltmoss.mgr_popup.show";
  ShowFn show;
};

ShowSlot& show_slot() {
  return tk_require<ShowSlot>();
}

// A loaded popup module: what its body built, kept until the popup is unloaded.
struct LoadedPopup : ModuleState {
  DlgScenePtr scene;
};

// The cast gives null for a name that is not loaded and also for one that belongs to another kind
// of module state.
LoadedPopup* loaded(const std::string& name) {
  return dynamic_cast<LoadedPopup*>(Run::current().get(name));
}

// A value of the wrong type counts as absent: a time given as the text "200" yields the fallback
// of 400. bool_or and text_or work the same way.
double number_or(const json& options, const char* key, double fallback) {
  const json& v = engine::field(options, key);
  return v.is_number() ? v.get<double>() : fallback;
}
bool bool_or(const json& options, const char* key, bool fallback) {
  const json& v = engine::field(options, key);
  return v.is_boolean() ? v.get<bool>() : fallback;
}
std::string text_or(const json& options, const char* key, const std::string& fallback) {
  const json& v = engine::field(options, key);
  return v.is_string() ? v.get<std::string>() : fallback;
}

engine::TweenParams tween_to(const popup_effects::Values& v, double time, const std::string& curve) {
  engine::TweenParams p;
  p.time = time;
  p.transition = curve;
  // Only the properties the effect names become targets; the others stay as they are.
  if (v.x) p.set("x", *v.x);
  if (v.y) p.set("y", *v.y);
  if (v.xScale) p.set("xScale", *v.xScale);
  if (v.yScale) p.set("yScale", *v.yScale);
  if (v.rotation) p.set("rotation", *v.rotation);
  if (v.alpha) p.set("alpha", *v.alpha);
  return p;
}

// Null when there is no runtime, scene manager or current scene, so callers test the result before
// delivering to it.
engine::ScenePtr scene_underneath() {
  auto* rt = engine::Runtime::current_or_null();
  if (!rt) return nullptr;
  auto* sm = rt->find_service<engine::SceneManager>();
  return sm ? sm->currentScene() : nullptr;
}

// The backdrop group fades between 0.01 and its own opacity with the content's effect.
engine::TweenParams bg_fade(double time, const std::string& curve) {
  engine::TweenParams fade;
  fade.time = time;
  fade.transition = curve;
  fade.set("alpha", 0.01);
  return fade;
}

void make_backdrop(const DlgScenePtr& scene, double alpha) {
  auto& stage = engine::display::getCurrentStage();
  auto rect = engine::Rect::create(stage.contentWidth() + 2, stage.contentHeight() + 2);
  rect->set_anchorX(0);
  rect->set_anchorY(0);
  rect->setFillColor({0, 0, 0, 1});
  rect->set_alpha(alpha);
  rect->set_isHitTestable(true);
  // Nothing below a modal popup reacts, however transparent the backdrop.
  rect->add_touch_listener([](const engine::TouchEvent&) { return true; });
  rect->add_tap_listener([](const engine::TapEvent&) { return true; });
  scene->bg->insert(rect);
}

}  // namespace

void register_popup(const std::string& name, PopupModule module) {
  st().modules[name] = std::move(module);
}
bool has_popup_module(const std::string& name) {
  return st().modules.count(name) != 0;
}

DlgScenePtr newDlgScene() {
  return DlgScene::create();
}

void show(const std::string& name, const json& options) {
  ShowSlot& s = show_slot();
  if (s.show) {
    // The copy stays valid if the wrapper installs another one while it runs.
    ShowFn fn = s.show;
    fn(name, options);
  } else {
    show_popup(name, options);
  }
}

void show(const std::string& name, const json& options, Handover handover) {
  State& s = st();
  // Shows can nest, so the outer hand-over is set aside and put back afterwards. One that no load
  // has claimed, for instance because the popup was already open, is dropped here and cannot reach
  // a later show.
  auto outer = std::move(s.pending_handover);
  s.pending_handover.emplace(name, std::move(handover));
  show(name, options);
  st().pending_handover = std::move(outer);
}

ShowFn replace_show(ShowFn wrapper) {
  ShowSlot& s = show_slot();
  // The caller gets what was in place before, show_popup at first, so a wrapper can pass the call
  // on and wrappers can be stacked.
  ShowFn old = s.show ? s.show : ShowFn(&show_popup);
  s.show = std::move(wrapper);
  return old;
}

void show_popup(const std::string& name, const json& options) {
  State& s = st();
  // A popup still playing its exit counts as open, because it leaves the stack only in
  // unloadScene.
  if (getScene(name)) {
    log::error("popup scene already exists ", name);
    return;
  }
  s.latest = name;
  const json& params = engine::field(options, "params");
  double time = number_or(options, "time", 400);
  double delay = number_or(options, "delay", 33);
  std::string effect = text_or(options, "effect", "");
  bool modal = bool_or(options, "isModal", false);
  double bgalpha = number_or(options, "bgalpha", 0.5);
  bool hidebg = bool_or(options, "isHidebg", false);
  std::string curve = text_or(options, "transition", "outQuad");
  const json& noads = engine::field(options, "is_noads");
  // Without the option, a mark already stored for this name stays in force.
  if (!engine::is_absent(noads)) s.noads[name] = noads;

  // on_create runs inside this call, before the popup joins the layer or has a backdrop.
  DlgScenePtr scene = loadScene(name, params);
  if (!scene) return;
  s.popup_layer->insert(scene);
  // isHidebg matters only together with isModal: the backdrop still takes the touches, but at
  // alpha 0.01.
  if (modal) make_backdrop(scene, hidebg ? 0.01 : bgalpha);

  json with_params = json::object();
  if (!engine::is_absent(params)) with_params["params"] = params;
  scene->deliver("on_will_enter", with_params);
  if (auto under = scene_underneath()) under->deliver("on_overlay_began", json{{"sceneName", name}});

  auto& stage = engine::display::getCurrentStage();
  // The completion must not keep the popup alive, and removed() catches one that left the display
  // but is still held elsewhere. Either way on_enter is not delivered to a popup that has gone.
  std::weak_ptr<DlgScene> weak = scene;
  auto enter = [weak, with_params]() {
    auto sc = weak.lock();
    if (sc && !sc->removed()) sc->deliver("on_enter", with_params);
  };
  if (auto fx = popup_effects::find(effect, stage.contentWidth(), stage.contentHeight())) {
    // The content stands at the effect's show values from the start and moves to its own
    // values after the delay.
    engine::TweenParams p;
    // The resting value must be read before it is overwritten. For example, with the content at y
    // 100 and a show value of 900, the target becomes 100, the view jumps to 900 and then travels
    // back.
    auto set_rest = [&](const char* prop, const std::optional<double>& from) {
      if (!from) return;
      p.set(prop, *scene->view->get_property(prop));
      scene->view->set_property(prop, *from);
    };
    set_rest("x", fx->show_from.x);
    set_rest("y", fx->show_from.y);
    set_rest("xScale", fx->show_from.xScale);
    set_rest("yScale", fx->show_from.yScale);
    set_rest("rotation", fx->show_from.rotation);
    set_rest("alpha", fx->show_from.alpha);
    p.time = time;
    p.delay = delay;
    p.transition = curve;
    p.onComplete = [enter](const engine::DisplayObjectPtr&) { enter(); };
    engine::transition::to(scene->view, p);
    // The backdrop rises from 0.01 to its present opacity, and starts at once because bg_fade sets
    // no delay.
    engine::transition::from(scene->bg, bg_fade(time, curve));
  } else {
    // Without an effect on_enter still comes later, after 50 ms, so the caller of show has
    // normally finished by then.
    engine::timer::performWithDelay(50, [enter](const engine::TimerEvent&) { enter(); });
  }
  // A popup that suppresses adverts holds the timed full-screen promotion and the banner.
  auto mark = s.noads.find(name);
  if (mark != s.noads.end() && mark->second == 1)
    if (auto hook = hooks().hold_adverts) hook();
}

void hide(const std::string& name, const json& options) {
  st().latest.reset();
  DlgScenePtr scene = getScene(name);
  if (!scene) {
    log::error("mgr_popup.hide scene not found");
    return;
  }
  hide(scene, options);
}

void hide(const DlgScenePtr& popup, const json& options) {
  st().latest.reset();
  if (!popup) {
    log::error("mgr_popup.hide dlgScene==nil ");
    return;
  }
  if (popup->sceneName.empty()) {
    log::error("mgr_popup.hide dlgScene.sceneName == nil");
    return;
  }
  double time = number_or(options, "time", 400);
  std::string effect = text_or(options, "effect", "");
  std::string curve = text_or(options, "transition", "outQuad");
  popup->deliver("on_exit");

  std::weak_ptr<DlgScene> weak = popup;
  // The name is copied because the popup may be gone when the exit ends; the overlay event and the
  // unload need only the name.
  std::string name = popup->sceneName;
  auto exited = [weak, name]() {
    auto sc = weak.lock();
    // Both events come before the unload, so getScene still finds the popup while their handlers
    // run.
    if (sc && !sc->removed()) sc->deliver("on_did_exit");
    if (auto under = scene_underneath()) under->deliver("on_overlay_ended", json{{"sceneName", name}});
    unloadScene(name);
  };
  auto& stage = engine::display::getCurrentStage();
  if (auto fx = popup_effects::find(effect, stage.contentWidth(), stage.contentHeight())) {
    // The tween names end values only, so a popup hidden halfway through its entry leaves from
    // where it stands.
    engine::TweenParams p = tween_to(fx->hide_to, time, curve);
    p.onComplete = [exited](const engine::DisplayObjectPtr&) { exited(); };
    engine::transition::to(popup->view, p);
    engine::transition::to(popup->bg, bg_fade(time, curve));
  } else {
    engine::timer::performWithDelay(50, [exited](const engine::TimerEvent&) { exited(); });
  }
  // Right away, not after the exit: what the popup held back comes back, the scene's banner
  // included when the scene declares one. A mark other than 1 stays for the next show.
  State& s = st();
  auto mark = s.noads.find(name);
  if (mark != s.noads.end() && mark->second == 1) {
    if (auto hook = hooks().release_adverts) hook(scene_underneath());
    s.noads.erase(mark);
  }
}

void hideTop(const json& options) {
  if (auto top = getTopScene()) hide(top, options);
}

void hideAll() {
  // hide delivers on_exit at once, and that handler may change the stack, so the loop runs over a
  // copy.
  std::vector<Entry> open = st().popScenes;
  for (auto& e : open) hide(e.scene);
}

DlgScenePtr getScene(const std::string& name) {
  for (auto& e : st().popScenes)
    if (e.name == name) return e.scene;
  return nullptr;
}

DlgScenePtr getTopScene() {
  auto& stack = st().popScenes;
  return stack.empty() ? nullptr : stack.back().scene;
}

int popupCount() {
  return static_cast<int>(st().popScenes.size());
}

std::vector<std::string> popupNames() {
  std::vector<std::string> names;
  for (auto& e : st().popScenes) names.push_back(e.name);
  return names;
}

std::optional<std::string> getCurrentPopSceneName() {
  return st().latest;
}

void dispatchEventtoAllPopup(const json& event) {
  const json& name = engine::field(event, "name");
  if (!name.is_string()) return;
  // The copy keeps the loop valid and the popups alive while handlers open or close others; a
  // popup opened meanwhile does not get this event.
  std::vector<Entry> open = st().popScenes;
  for (auto& e : open) e.scene->deliver(name.get<std::string>(), event);
}

DlgScenePtr loadScene(const std::string& name, const json& params) {
  // A popup that is already loaded is returned as it is: params are ignored and on_create is not
  // delivered again.
  if (auto* m = loaded(name)) return m->scene;
  State& s = st();
  auto it = s.modules.find(name);
  DlgScenePtr scene;
  std::string error = "module '" + name + "' not found";
  if (it != s.modules.end()) {
    PopupModule body = it->second;
    auto r = mod_utils::scall(body, name);
    // The call can succeed and still return a null popup, which counts as a failed load with its
    // own error text.
    if (r.ok && *r.value)
      scene = *r.value;
    else
      error = r.ok ? "the module built no popup" : "the module failed while loading";
  }
  if (!scene) {
    std::string msg =
        "Failed to load scene '" + name + "' - Please check if the file exists and it is correct.";
    log::error(msg, error);
    log::debug(msg, error);
    return nullptr;
  }
  scene->sceneName = name;
  // Only the popup whose name it carries claims the hand-over, so another one loaded on the way
  // leaves it in place.
  if (s.pending_handover && s.pending_handover->first == name) {
    scene->handover = std::move(s.pending_handover->second);
    s.pending_handover.reset();
  }
  auto entry = std::make_unique<LoadedPopup>();
  entry->scene = scene;
  // Cached before on_create, so a handler that loads the same name gets this popup and does not
  // build a second.
  Run::current().put(name, std::move(entry));
  json record = json::object();
  if (!engine::is_absent(params)) record["params"] = params;
  scene->deliver("on_create", record);
  // Stacked after on_create: until then getScene does not find it, and a popup shown from that
  // handler takes the lower place.
  s.popScenes.push_back({name, scene});
  return scene;
}

void unloadScene(const std::string& name) {
  // A name that is not loaded is ignored, so unloading twice does nothing the second time.
  LoadedPopup* m = loaded(name);
  if (!m) return;
  // This pointer keeps the scene alive once the stack and the cache let go; m must not be used
  // after the unload.
  DlgScenePtr scene = m->scene;
  auto& stack = st().popScenes;
  stack.erase(std::remove_if(stack.begin(), stack.end(), [&](const Entry& e) { return e.name == name; }),
              stack.end());
  Run::current().unload(name);
  // Off the stack and out of the cache: on_destroy may open the follow-up popup, even this one.
  scene->deliver("on_destroy");
  // Removed last, so the popup is still on its layer when on_destroy starts.
  scene->removeSelf();
}

engine::GroupPtr popup_layer() {
  return st().popup_layer;
}

Hooks& hooks() {
  // Held outside the module state, so the hooks stay installed when that state is made anew.
  static Hooks slots;
  return slots;
}

}  // namespace tiltmoss::mgr_popup
