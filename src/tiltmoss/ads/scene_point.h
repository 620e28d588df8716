// The point screens, two framework popups built from framework layouts (press guard 100 ms):
//
// - the point shop "tiltmoss.scene_point" ("tiltmoss_point_bg.tui"): the player's point
//   counter, btn_close and the container item_content, which holds the free-points row
//   ("tiltmoss_point_free.tui", btn_free) when app parameter "at_point_free_button" is 1 and
//   the task wall has tasks. A granted task reward (framework event "tad" / "task_done") closes
//   it. btn_close and the back key close it and open the task wall at "pointclose"; btn_free
//   opens the task wall at "pointfree".
// - the free-points page "tiltmoss.scene_point_pagefree" ("tiltmoss_point_pagefree.tui"): a
//   tile per share task ("tfs" Facebook, "tts" Twitter in the task list), with its reward, or
//   "Shared" and the tile disabled once that share was rewarded. A tile runs its share task
//   through the task wall and closes the page (200 ms later on stores other than Apple's).
//   btn_close opens the task wall at "pointclose" after closing; the back key only closes.
#pragma once

namespace tiltmoss::scene_point {

inline constexpr const char* kShopName = "tiltmoss.scene_point";
inline constexpr const char* kFreeName = "tiltmoss.scene_point_pagefree";

// Registers both popups with the popup manager (once per run).
void register_modules();

// Closes the open shop / free page and resumes the banner. Nothing in the system calls them.
void hide_shop();
void hide_free_page();

// The free page's tiles made to match the shared flags and the task records again.
void update_share_button();

}  // namespace tiltmoss::scene_point
