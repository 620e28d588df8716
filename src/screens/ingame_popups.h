// Registers the in-game menus with the popup manager: the pause popup, and the pages it and the
// main menu open.
#pragma once

namespace game::screens {

void register_ingame_popups();

}  // namespace game::screens
