#include "screens/registry.h"

#include "map/pop_map_play.h"
#include "map/scn_map.h"
#include "main/pop_stage_levels.h"
#include "main/scn_stage_levels.h"

namespace game::screens {

void register_all() {
  // One line per screen or popup, in any order:
  //   add_scene<ScnMainmenu>("scn_mainmenu");
  //   add_popup<PopHowtoplay>("pop_howtoplay");
  add_scene<map::ScnMap>(map::kMapScene);
  add_popup<map::PopMapPlay>(map::kStartPopup);
  add_scene<scn_stage_levels::ScnStageLevels>(scn_stage_levels::kName);
  add_popup<pop_stage_levels::PopStageLevels>(pop_stage_levels::kName);
}

}  // namespace game::screens
