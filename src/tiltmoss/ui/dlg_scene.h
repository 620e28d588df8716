// A popup scene: the display group a popup module builds and the popup manager shows. It holds
// the backdrop layer `bg` (first) and the content `view` (second); the popup adds its handlers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/display_group.h"
#include "engine/json.h"
#include "tiltmoss/ui/handover.h"

namespace tiltmoss {

class DlgScene : public engine::Group {
 public:
  static std::shared_ptr<DlgScene> create();

  engine::GroupPtr bg;
  engine::GroupPtr view;
  // The popup's name, set by the manager when it loads the popup.
  std::string sceneName;

  using Handler = std::function<void(const engine::json& event)>;
  // Lifecycle handlers ("on_create", "on_will_enter", "on_enter", "on_exit", "on_did_exit",
  // "on_destroy") and the framework events the popup listens to ("tiltmossEvent"), looked up
  // at the moment of delivery: a hook that replaces one takes effect for the next event.
  std::map<std::string, Handler> handlers;
  // The back key's handler on the top popup; absent: the key is swallowed all the same.
  std::function<void()> goBack;
  // The functions and popups its show handed over beside the params (see handover.h); set by
  // the manager before on_create.
  Handover handover;

  // Calls the handler stored under event now, if any, with {name: event, ...record}, through
  // the protected call.
  void deliver(const std::string& event, engine::json record = engine::json::object());

 protected:
  DlgScene();
};

using DlgScenePtr = std::shared_ptr<DlgScene>;

}  // namespace tiltmoss
