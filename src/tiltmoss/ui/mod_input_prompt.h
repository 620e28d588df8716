// The input prompt "tiltmoss.mod_input_prompt": a small popup with a title, a message, one text
// field and the buttons "Ok" and "Cancel". The chosen callback runs once the popup has left the
// screen: Ok with the text as typed, Cancel without arguments. It has no back-key action.
#pragma once

#include <functional>
#include <string>

#include "engine/display_object.h"
#include "engine/json.h"
#include "tiltmoss/ui/ui_text.h"

namespace tiltmoss::mod_input_prompt {

inline constexpr const char* kName = "tiltmoss.mod_input_prompt";

struct Callbacks {
  std::function<void(const std::string& text)> onOk;  // empty: the text goes to the debug log
  std::function<void()> onCancel;                     // empty: nothing
};

// Registers the popup module with the popup manager (once per run).
void register_module();
// Shows the prompt through the popup manager with options (params {title, msg}); the callbacks
// travel beside the params, which are JSON.
void show(const engine::json& options, Callbacks callbacks = {});

// The newest prompt's parts while it exists: its button "btn_ok" or "btn_cancel", and its text
// field until a button has been pressed (null otherwise), for whoever drives it from outside.
engine::DisplayObjectPtr button(const std::string& id);
ui_text::InputTextPtr field();

}  // namespace tiltmoss::mod_input_prompt
