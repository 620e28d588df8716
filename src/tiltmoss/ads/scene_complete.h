// The completion popup "tiltmoss.scene_complete": a full-screen page for a player who has
// finished the game, with a title, a line of thanks and, when the completion list has records,
// a line introducing them and one row per promoted app (picture, name, description) whose
// released press opens the app's link. The close button hides the popup, then runs the opener's
// callback; the back key hides it.
//
// Laid out in a scroll view of the screen's size (no background, no bounce) that scrolls when
// the rows run below the screen: title at y 100, first line at y 150, second line at y 275,
// rows from y 325 down, each next one lower by half a row's height plus 60. Without records the
// second line is hidden and the title and first line stand at the screen's middle.
#pragma once

namespace tiltmoss::scene_complete {

inline constexpr const char* kName = "tiltmoss.scene_complete";

// Registers the popup module (once). It is opened by mod_complete::show, whose params
// (appname_font_size, 30; appdesc_font_size, 26) it reads and whose callback arrives as the
// hand-over's "call_back_func".
void register_module();

}  // namespace tiltmoss::scene_complete
