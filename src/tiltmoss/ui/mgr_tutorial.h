// The guide overlay: walks the player through a screen built from a layout, one step of a
// guide file (JSON) at a time. A tap step points at a layout object with a bouncing arrow and
// hands the player's tap on an invisible rectangle over it to the object; a drag step flies a
// hand and a ghost image of an object to its destination until the game reports the drag done
// through the destination's backFunction.
//
// Guide file: {"default": {"support_button": [ids of objects that stay usable]}, "1": step,
// "2": step, ...}; the guide ends at the first missing number. Step: {id, adjustType ("1" to
// "4": a tap step, the text choosing where its rectangle lies; "5": a drag step), delay (ms
// before the next step), tip (read, not shown), target, path (the ghost's image), flytime}.
#pragma once

#include <string>

#include "engine/display_group.h"
#include "engine/display_image.h"
#include "engine/json.h"
#include "tiltmoss/ui/dlg_scene.h"

namespace tiltmoss::mgr_tutorial {

// Starts the guide of the file at path (a resource path, read afresh every time) over the
// layout under root. options: isModal (a backdrop takes the touches the guide does not hand
// on), isHidebg (that backdrop is opaque black); the other popup show options are ignored. A
// guide already shown ends first. A missing or unreadable file does nothing.
void doGuide(const engine::DisplayObjectPtr& root, const std::string& path,
             const engine::json& options = engine::json::object());
// Ends the guide at once: the step's pieces and the guide group are removed.
void hide();
// Shows the next step, or ends the guide when there is none.
void doNextStep();
// Removes obj and everything in it, children before their parent, the last child first.
void destroyObj(const engine::DisplayObjectPtr& obj);
// Hands a touch on to the object of the shown tap step.
void recthandle1(const engine::TouchEvent& event);

// The drag target's backFunction, which the game calls once the player has made the drag of
// the shown drag step: false when target carries none (its step is no longer shown).
bool backFunction(const engine::DisplayObjectPtr& target);

// ---- state, for the game and tests ----
DlgScenePtr guide_group();
// Already the number of the next step while a step is shown.
int step_counter();
engine::ImagePtr arrow();
engine::ImagePtr hand();
engine::ImagePtr ghost();
// The arrow's leg time in ms: 300, or 200 for 2000 ms after a stray touch on the backdrop.
double leg_time_ms();

}  // namespace tiltmoss::mgr_tutorial
