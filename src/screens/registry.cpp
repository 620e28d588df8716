#include "screens/registry.h"

#include "map/pop_map_play.h"
#include "map/scn_map.h"

namespace game::screens {

void register_all() {
  // One line per screen or popup, in any order:
  //   add_scene<ScnMainmenu>("scn_mainmenu");
  //   add_popup<PopHowtoplay>("pop_howtoplay");
  add_scene<map::ScnMap>(map::kMapScene);
  add_popup<map::PopMapPlay>(map::kStartPopup);
}

}  // namespace game::screens
