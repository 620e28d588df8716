#include "screens/registry.h"

namespace game::screens {

void register_all() {
  // One line per screen or popup, in any order:
  //   add_scene<ScnMainmenu>("scn_mainmenu");
  //   add_popup<PopHowtoplay>("pop_howtoplay");
}

}  // namespace game::screens
