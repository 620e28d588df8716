// Registers the level-end popups: level clear, stage clear, all clear, congratulations and
// level failed.
#pragma once

namespace game::level_end {

void register_popups();

}  // namespace game::level_end
