/*
 * Builds the alert popup and reports the player's choice once. The completion function waits in
 * the module state from hand_over until build moves it into the new popup's own Alert. The scene's
 * on_create then loads the layout and decides which buttons count, and a button release or the
 * back key ends in complete, which hides the popup and calls the function. hand_over must
 * therefore come before the show it belongs to.
 */
#include "tiltmoss/ui/scene_alert.h"

#include <map>
#include <memory>
#include <string>

#include "engine/json.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace tiltmoss::scene_alert {

namespace {

using engine::json;

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.scene_alert.module";
  OnComplete pending;
};

State& st() {
  return tk_require<State>();
}

// What one open alert popup keeps.
struct Alert {
  // Weak because the scene's handlers own this Alert; a strong pointer back would keep both alive
  // for good.
  std::weak_ptr<DlgScene> scene;
  engine::DisplayObjectPtr layout;
  int buttons_num = 0;
  std::map<std::string, int> index_of;  // button id -> the index it reports
  OnComplete onComplete;
  bool completed = false;
};

// Entries that are not strings appear as their JSON text, so the number 5 reads 5; an index past
// the end gives an empty label.
std::string text_at(const json& list, size_t i) {
  if (!list.is_array() || i >= list.size()) return "";
  const json& v = list[i];
  return v.is_string() ? v.get<std::string>() : v.dump();
}

void complete(const std::shared_ptr<Alert>& a, int index) {
  // Once: a press after the guard time, or the back key, while the popup is leaving.
  if (a->completed) return;
  // Set before hiding and calling out, so that a second call made from within either one stops at
  // the check above.
  a->completed = true;
  if (auto scene = a->scene.lock()) mgr_popup::hide(scene);
  engine::AlertEvent record;
  record.index = index;
  mod_utils::scall(a->onComplete, record);
}

void on_create(const std::shared_ptr<Alert>& a, const json& event) {
  auto scene = a->scene.lock();
  if (!scene) return;
  const json& params = engine::field(event, "params");
  auto opts = std::make_shared<mgr_tui::LoadOptions>();
  opts->protectedms = 500;
  // The Alert owns the layout and the layout's listener would own the Alert, so the listener takes
  // a weak pointer to avoid a cycle.
  std::weak_ptr<Alert> weak = a;
  a->layout = mgr_tui::loadtui(
      mod_utils::get_tiltmoss_tui_path("tiltmoss_alert.tui"),
      [weak](const mgr_tui::TuiEvent& e) {
        auto self = weak.lock();
        if (!self || e.phase != "ended") return true;
        auto it = self->index_of.find(e.target_id());
        // Ids not in index_of, such as those of other layout objects, are ignored without a sound.
        if (it == self->index_of.end()) return true;
        mgr_audio::playSound("tiltmoss_click");
        complete(self, it->second);
        return true;
      },
      opts);
  if (!a->layout) return;
  scene->view->insert(a->layout);
  auto text_of = [&](const char* key) {
    const json& v = engine::field(params, key);
    return v.is_string() ? v.get<std::string>() : std::string();
  };
  mgr_tui::set_child_text(a->layout, "lbl_title", text_of("title"));
  mgr_tui::set_child_text(a->layout, "lbl_content", text_of("content"));
  const json& buttons = engine::field(params, "buttons");
  a->buttons_num = mod_utils::table_size(buttons);
  // A single button uses btn_3 and its label, yet reports index 1. Reported indexes count from 1,
  // while text_at counts from 0.
  if (a->buttons_num == 1) {
    mgr_tui::set_child_visible(a->layout, "btn_1", false);
    mgr_tui::set_child_visible(a->layout, "btn_2", false);
    a->index_of = {{"btn_3", 1}};
    mgr_tui::set_child_text(a->layout, "lbl_3", text_at(buttons, 0));
  } else if (a->buttons_num == 2) {
    mgr_tui::set_child_visible(a->layout, "btn_3", false);
    a->index_of = {{"btn_1", 1}, {"btn_2", 2}};
    mgr_tui::set_child_text(a->layout, "lbl_1", text_at(buttons, 0));
    mgr_tui::set_child_text(a->layout, "lbl_2", text_at(buttons, 1));
  }
}

DlgScenePtr build(const std::string&) {
  auto scene = mgr_popup::newDlgScene();
  auto a = std::make_shared<Alert>();
  a->scene = scene;
  a->onComplete = std::move(st().pending);
  // A moved-from function has no defined content; clearing it keeps the next popup from inheriting
  // this one's completion.
  st().pending = nullptr;
  // The handlers hold the alert's state; the scene holds the handlers, and is dropped by the
  // popup manager after hiding.
  scene->handlers["on_create"] = [a](const json& e) { on_create(a, e); };
  scene->goBack = [a] {
    // The back key answers as the first button does. buttons_num is 0 until on_create has loaded
    // the layout, so the key does nothing before that.
    if (a->buttons_num == 1 || a->buttons_num == 2) complete(a, 1);
  };
  return scene;
}

}  // namespace

void register_module() {
  if (!mgr_popup::has_popup_module(kName)) mgr_popup::register_popup(kName, build);
}

void hand_over(OnComplete fn) {
  // A second call before a popup is built replaces the first function, which is then never called.
  st().pending = std::move(fn);
}

}  // namespace tiltmoss::scene_alert
