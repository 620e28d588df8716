/*
 * Ties each popup and scene class to the name it is opened by, through add_popup and add_scene,
 * which store a factory rather than build the object. A name that is already taken is skipped, so
 * registering twice does no harm.
 */
#include "app/registry.h"

#include "main/pop_stage_levels.h"
#include "main/scn_stage_levels.h"
#include "map/pop_map_play.h"
#include "map/scn_map.h"
#include "screens/pop_game_all_clear.h"
#include "screens/pop_game_buyhint.h"
#include "screens/pop_game_level_clear.h"
#include "screens/pop_game_level_failed.h"
#include "screens/pop_game_pause.h"
#include "screens/pop_game_settings.h"
#include "screens/pop_game_stage_clear.h"
#include "screens/pop_howtoplay.h"
#include "screens/scn_mainmenu.h"

namespace game::screens {

void register_all() {
  // These names are plain strings here, so a renamed popup must be changed wherever it is opened
  // as well.
  add_popup<PopGameLevelClear>("pop_game_level_clear");
  add_popup<PopGameStageClear>("pop_game_stage_clear");
  add_popup<PopGameAllClear>("pop_game_all_clear");
  add_popup<PopGameCongratulations>("pop_game_congratulations");
  add_popup<PopGameLevelFailed>("pop_game_level_failed");
  // One line per screen or popup, in any order:
  //   add_scene<ScnMainmenu>("scn_mainmenu");
  //   add_popup<PopHowtoplay>("pop_howtoplay");
  add_scene<map::ScnMap>(map::kMapScene);
  add_popup<map::PopMapPlay>(map::kStartPopup);
  add_scene<scn_stage_levels::ScnStageLevels>(scn_stage_levels::kName);
  add_popup<pop_stage_levels::PopStageLevels>(pop_stage_levels::kName);
  add_popup<PopGamePause>(PopGamePause::kName);
  add_popup<PopHowToPlay>(PopHowToPlay::kName);
  add_popup<PopGameBuyhint>(PopGameBuyhint::kName);
  add_popup<PopGameSettings>(PopGameSettings::kName);
  // This text has to equal main::kMainMenu, which start() falls back on when the first scene has
  // no module.
  add_scene<ScnMainmenu>("scn_mainmenu");
}

}  // namespace game::screens
