// The hidden debug console for testers. A display object armed here (the main menu's
// "btn_admin") opens a text prompt after a quick burst of touches: 30 begun within less than
// 10 s (2 in the simulator, and 2 for the rest of the run once any command has run). The typed
// text, lower-cased, is a command: the framework runs the ones it knows, confirms each with a
// native alert, and always announces the text as the framework event phase "backdoor" so that
// the game can run its own for the texts the framework did not know.
//
// Commands change only test flags and overrides in sections "sys" and "appparams", the debug
// mode and run-time switches; none runs outside code or opens a path taken from the text.
#pragma once

#include <string>

#include "engine/display_object.h"

namespace tiltmoss::mod_backdoor {

// Arms obj as the console's touch target and starts a fresh touch window; a null obj does
// nothing. Arming another object disarms the previous one.
void dbg_set_back_door_button(const engine::DisplayObjectPtr& obj);
// Runs one command (already lower-cased) and announces it.
void inputCallback(const std::string& text);
// Sends {name "tiltmossEvent", phase "backdoor", type text, is_error} to the framework's
// listeners, the open popups and the current scene.
void dispatch_tad(bool is_error, const std::string& text);

// Touches needed within the window to open the prompt (30, then 2).
int total_should_nums();

}  // namespace tiltmoss::mod_backdoor
