/*
 * Holds what screens and popups have in common: free functions that reach scenes and popups by
 * name, and the Shape with its layout, input guard and life token. Input from the layout goes
 * through onTUIEvent to on_click, and the back key through goBack to on_back, both stopped by
 * b_click_disable. The token alive_ exists between begin_life and end_life; callbacks keep a weak
 * pointer to it and so fall silent once that life is over.
 */
#include "screens/shape.h"

#include "engine/display_image.h"
#include "engine/runtime.h"
#include "engine/transition.h"
#include "game/info_game.h"
#include "game/scn_game_scene.h"
#include "screens/screen.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace game::screens {

namespace tui = tiltmoss::mgr_tui;
using engine::json;

namespace {
constexpr const char* kFrameworkEvent = "tiltmossEvent";
}

json options(const std::string& key, const json& params) {
  return info_game::get_scene_change_options(key, params);
}

void show_popup(const std::string& name, const std::string& key, const json& params, Handover handover) {
  tiltmoss::mgr_popup::show(name, options(key, params), std::move(handover));
}

void goto_scene(const std::string& name, const std::string& key, const json& params, Handover handover) {
  tiltmoss::gotoScene(name, options(key, params), std::move(handover));
}

engine::ScenePtr scene_named(const std::string& name) {
  // Without a current runtime or a scene manager the lookup gives null, which the guard functions
  // below accept as a scene.
  auto* rt = engine::Runtime::current_or_null();
  auto* sm = rt ? rt->find_service<engine::SceneManager>() : nullptr;
  return sm ? sm->getScene(name) : nullptr;
}

void set_click_disable(const engine::ScenePtr& scene, bool disabled) {
  if (!scene) return;
  if (auto* s = dynamic_cast<Screen*>(scene.get()))
    s->b_click_disable = disabled;
  else
    scene->fields["b_click_disable"] = disabled;
}

bool click_disable(const engine::ScenePtr& scene) {
  if (!scene) return false;
  if (auto* s = dynamic_cast<Screen*>(scene.get())) return s->b_click_disable;
  return engine::truthy(engine::field(scene->fields, "b_click_disable"));
}

void slide_to_other(const engine::ScenePtr& scene, const engine::DisplayObjectPtr& popup) {
  if (auto* s = dynamic_cast<Screen*>(scene.get()))
    s->slide_to_other(popup);
  else if (auto* g = dynamic_cast<ScnGame*>(scene.get()))
    g->slide_to_other(popup);
}

void slide_from_other(const engine::ScenePtr& scene) {
  if (auto* s = dynamic_cast<Screen*>(scene.get()))
    s->slide_from_other();
  else if (auto* g = dynamic_cast<ScnGame*>(scene.get()))
    g->slide_from_other();
}

void cancel_view_slide(const engine::DisplayObjectPtr& view) {
  if (!view) return;
  // A missing, non-numeric or zero id means there is nothing to cancel; the field is erased all
  // the same, so a stale id is not cancelled later.
  auto id = engine::to_number(engine::field(view->fields, "_trans"));
  if (id && *id > 0)
    engine::Runtime::current().service<engine::Transitions>().cancel({static_cast<uint64_t>(*id)});
  if (view->fields.is_object()) view->fields.erase("_trans");
}

void keep_view_slide(const engine::DisplayObjectPtr& view, engine::TransitionHandle h) {
  if (!view) return;
  // Fields that are not yet an object are replaced by an empty one, because the id is written by
  // key.
  if (!view->fields.is_object()) view->fields = json::object();
  view->fields["_trans"] = h.id;
}

Shape::~Shape() = default;

engine::DisplayObjectPtr Shape::node(const std::string& id) const {
  return root_ ? tui::tui_all(root_, id) : nullptr;
}

bool Shape::onTUIEvent(const tui::TuiEvent& event) {
  if (b_click_disable || event.phase != "ended") return true;
  on_click(event.target_id(), event);
  return true;
}

void Shape::goBack() {
  if (b_click_disable) return;
  // Blocked before on_back runs, so a second press during the way out is ignored. A member that
  // stays open after on_back has to clear the flag itself.
  b_click_disable = true;
  on_back();
}

Handover::Call Shape::bind(Handover::Call fn) const {
  // The function is tied to the life running now: begin_life makes a new token, so a function
  // bound before a rebuild stays dead afterwards.
  return tiltmoss::guarded(std::weak_ptr<const void>(alive_), std::move(fn));
}

engine::DisplayObjectPtr Shape::load_layout(const std::string& path, double protectedms,
                                            const engine::GroupPtr& parent) {
  // The old layout goes before the new one is loaded, so root() is null after a failed load.
  remove_layout();
  auto opts = std::make_shared<tui::LoadOptions>();
  opts->protectedms = protectedms;
  // The handler captures a raw this, which is touched only after the token has proved to be alive.
  // begin_life must therefore run before a layout is loaded, or its events are swallowed.
  std::weak_ptr<const int> alive = alive_;
  auto root = tui::loadtui(
      path,
      [this, alive](const tui::TuiEvent& e) {
        // The layout may outlive its member for a moment (a picture, a running tween).
        if (alive.expired()) return true;
        return onTUIEvent(e);
      },
      opts);
  if (!root) return nullptr;
  if (parent) parent->insert(root);
  root_ = root;
  return root_;
}

void Shape::remove_layout() {
  if (root_) tui::tui_removeSelf(root_);
  root_.reset();
}

void Shape::listen_framework(bool on) {
  auto& table = handler_table();
  if (!on) {
    table.erase(kFrameworkEvent);
    return;
  }
  std::weak_ptr<const int> alive = alive_;
  // The handler sits under one key, so switching on twice still leaves a single listener.
  table[kFrameworkEvent] = [this, alive](const json& event) {
    if (!alive.expired()) tiltmossEvent(event);
  };
}

void Shape::begin_life() {
  // Replacing the token also expires callbacks left over from an earlier life.
  alive_ = std::make_shared<int>(0);
  b_click_disable = true;
}

void Shape::end_life() {
  listen_framework(false);
  remove_layout();
  // The token goes last, so guarded callbacks still count as alive while the layout is being
  // removed.
  alive_.reset();
}

}  // namespace game::screens
