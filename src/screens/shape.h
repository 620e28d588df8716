// The shape every game screen and popup shares: the layout under "ccb/" with its handler
// onTUIEvent, the input guard b_click_disable, the back key goBack, the framework-event
// listener span, the hand-over of functions and popups, and the option sets by name.
//
// A screen is a Screen (screen.h), a popup a Popup (popup.h); both carry a Shape. A member
// says only what is its own: its layout, its objects, its texts, timings and routes
// (docs/screens.md).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/display_group.h"
#include "engine/display_object.h"
#include "engine/json.h"
#include "engine/scene.h"
#include "engine/transition.h"
#include "tiltmoss/ui/handover.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace game::screens {

using tiltmoss::Handover;

// The option set of key for the current game type with params (an empty record when absent).
engine::json options(const std::string& key, const engine::json& params = nullptr);
// The popup name through the popup manager, with the option set of key and params; handover
// goes with it.
void show_popup(const std::string& name, const std::string& key, const engine::json& params = nullptr,
                Handover handover = {});
// A scene change to name with the option set of key and params; handover goes with it.
void goto_scene(const std::string& name, const std::string& key, const engine::json& params = nullptr,
                Handover handover = {});

// The scene below the popups by name; null when it is not built.
engine::ScenePtr scene_named(const std::string& name);
// Sets the input guard of a scene: a Screen's own flag; any other scene keeps it in its fields.
void set_click_disable(const engine::ScenePtr& scene, bool disabled);
bool click_disable(const engine::ScenePtr& scene);
// A scene through which a popup leaves: the popup's picture stands in for its content, and back.
// Screens and the game scene have them; on any other scene nothing happens.
void slide_to_other(const engine::ScenePtr& scene, const engine::DisplayObjectPtr& popup);
void slide_from_other(const engine::ScenePtr& scene);
// The running slide of a scene's view (its "_trans"): cancelled by every slide that starts.
void cancel_view_slide(const engine::DisplayObjectPtr& view);
void keep_view_slide(const engine::DisplayObjectPtr& view, engine::TransitionHandle h);

class Shape {
 public:
  using Handler = std::function<void(const engine::json& event)>;
  virtual ~Shape();

  // While true every layout event and the back key are ignored. True from on_create until the
  // member enables it in on_enter, and again from its first action on.
  bool b_click_disable = true;

  // The layout's root between on_create and on_destroy; null otherwise.
  const engine::DisplayObjectPtr& root() const { return root_; }
  // tui_all(root, id): the first layout node of that id, or null.
  engine::DisplayObjectPtr node(const std::string& id) const;

  // The layout handler. Ignores everything while b_click_disable is true; otherwise hands the
  // "ended" phase to on_click by the target's id. Always consumes the event.
  bool onTUIEvent(const tiltmoss::mgr_tui::TuiEvent& event);
  // The back key: when input is enabled, blocks it and runs on_back (the main way out).
  virtual void goBack();

  // fn, made to do nothing once this member has been destroyed (its on_destroy ran, or it is
  // gone): what a member hands to another screen or popup in a Handover.
  Handover::Call bind(Handover::Call fn) const;
  // The hand-over of the showing or entry now running (see handover.h).
  const Handover& handed_over() const { return handover_; }

 protected:
  // Loads the layout at path with onTUIEvent as its handler and press guard protectedms,
  // into parent. Null (and nothing kept) when the file cannot be built.
  engine::DisplayObjectPtr load_layout(const std::string& path, double protectedms,
                                       const engine::GroupPtr& parent);
  void remove_layout();

  // What a member does on a release of one of its buttons (input enabled).
  virtual void on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent& event) {
    (void)id;
    (void)event;
  }
  // The main way out, run by goBack.
  virtual void on_back() {}
  // The framework event ("tiltmossEvent"), delivered while the listener is on.
  virtual void tiltmossEvent(const engine::json& event) { (void)event; }
  // Adds or removes the member as listener of "tiltmossEvent" (its span is the member's own).
  void listen_framework(bool on);

  // The lifecycle handlers' table of the scene object (engine::Scene or tiltmoss::DlgScene).
  virtual std::map<std::string, Handler>& handler_table() = 0;

  // Called by Screen and Popup around the member's own handlers.
  void begin_life();
  void end_life();
  Handover handover_;

 private:
  engine::DisplayObjectPtr root_;
  std::shared_ptr<int> alive_;
};

}  // namespace game::screens
