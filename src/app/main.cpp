/*
 * Starts the game on the current runtime and then passes later events on to it. start() hands
 * migrate() to the framework's init, initialises the game modules and analytics, registers the
 * screens and asks for the scene that first_scene() picks. migrate() sorts an older save into one
 * of two formats and replays its unlocks, clears and current level through the level manager. The
 * order matters: first_scene() reads "_tour_finish", which a migration can set, so the framework's
 * init has to come before it.
 */
#include "app/main.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "app/game_console.h"
#include "app/registry.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "game/info_game.h"
#include "game/mod_game_utils.h"
#include "game/roundwork.h"
#include "game/scn_game_scene.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/online/mod_facebook.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/tiltmoss_public.h"

namespace game::main {
namespace {

namespace lv = tiltmoss::mgr_level;

std::optional<double> number(const engine::json& v) {
  return engine::to_number(v);
}

// Keys of a saved object map ("12" -> n) as level or stage ids; others are skipped.
template <class F>
void each_positive(const engine::json& map, F fn) {
  // Anything but an object is treated as an empty map. An entry needs a numeric key and a value
  // above zero: {"12": 1, "13": 0, "x": 5} calls fn for 12 alone.
  if (!map.is_object()) return;
  for (const auto& [key, value] : map.items()) {
    auto id = engine::to_int(key);
    auto n = number(value);
    if (id && n && *n > 0) fn(*id, *n);
  }
}

// Carries over the hint count, the counters and the sound setting first, each only if the save has
// it, so that a missing key leaves the framework's own value in place.
void migrate_first_format(const engine::json& old) {
  if (!old.is_object()) return;
  if (old.contains("hint")) {
    const double n = number(old["hint"]).value_or(0);
    // A hint count that is not a number becomes 0, and a negative one is raised to 0.
    tiltmoss::bag_set_var("hint", std::max(0.0, n));
  }
  if (old.contains("firsttime")) tiltmoss::bag_set_var("appstarttime", old["firsttime"]);
  if (old.contains("opentimes")) tiltmoss::bag_set_var("open_times", old["opentimes"]);
  if (old.contains("Settings.Sound")) tiltmoss::set_app_value("Settings.Sound", old["Settings.Sound"]);

  const bool progress = old.contains("Map.UnlockLevel") || old.contains("Map.StageData") ||
                        old.contains("Map.LevelData") || old.contains("LevelStar") ||
                        old.contains("Map.CurrentLevel");
  // A save with settings but no progress stops here, before the "backdoorclear" flag is touched.
  if (!progress) return;
  // The flag stays set while unlocks and clears are replayed and is removed at the end. There is
  // no return in between; a new early exit would have to remove it too.
  tiltmoss::set_app_value("backdoorclear", 1);
  if (auto n = engine::to_int(engine::field(old, "Map.UnlockLevel"))) {
    // The saved number is capped at the levels that exist: 50 saved with 40 levels unlocks 1 to
    // 40. Zero or less unlocks nothing.
    const int last = std::min(*n, lv::get_total_level_count());
    for (int id = 1; id <= last; ++id) lv::set_level_unlock(id);
  }
  each_positive(engine::field(old, "Map.StageData"), [](int id, double) { lv::set_stage_unlock(id); });
  each_positive(engine::field(old, "Map.LevelData"), [](int id, double) { lv::set_level_unlock(id); });
  bool cleared = false;
  each_positive(engine::field(old, "LevelStar"), [&](int id, double stars) {
    // A star count that does not fit an int is stored as 0 stars, and the level still counts as
    // cleared.
    lv::set_level_clear(id, engine::checked_int(stars).value_or(0));
    cleared = true;
  });
  if (auto cur = engine::to_int(engine::field(old, "Map.CurrentLevel"))) lv::set_current_levelid(*cur);
  // One cleared level is enough to mark the tour as finished, which makes first_scene() choose the
  // main menu.
  if (cleared) tiltmoss::set_app_value("_tour_finish", 1);
  tiltmoss::set_app_value("backdoorclear", nullptr);
}

// The entries of a saved progress collection with their ids. The collection is a list of
// entries, each naming its id in id_field, or (as the level catalogue also reads it) an object
// keyed by the id's text, where the key names the entry as it does for the catalogue; an entry
// under a key that is not a number falls back to its own id field.
template <class F>
void each_saved_entry(const engine::json& coll, const char* id_field, F fn) {
  auto visit = [&](const engine::json& e, std::optional<int> key_id) {
    if (!e.is_object()) return;
    // A numeric key wins over the entry's own id field; list entries have no key and depend on the
    // field. An entry with neither is skipped.
    auto id = key_id ? key_id : engine::to_int(engine::field(e, id_field));
    if (id) fn(*id, e);
  };
  if (coll.is_array()) {
    for (const auto& e : coll) visit(e, std::nullopt);
  } else if (coll.is_object()) {
    for (const auto& [key, e] : coll.items()) visit(e, engine::to_int(engine::json(key)));
  }
}

// Reads the level and stage entries below "level_config" and replays them under the same flag as
// the first format. Without that object nothing is changed.
void migrate_second_format(const engine::json& old) {
  const engine::json& config = engine::field(old, "level_config");
  if (!config.is_object()) return;
  tiltmoss::set_app_value("backdoorclear", 1);
  bool cleared = false;
  each_saved_entry(engine::field(config, "levels"), "id", [&](int level, const engine::json& e) {
    if (number(engine::field(e, "unlocked")).value_or(0) != 0) lv::set_level_unlock(level);
    if (number(engine::field(e, "clear")).value_or(0) != 0) {
      // A cleared level whose star count is missing or unreadable is stored with 0 stars.
      lv::set_level_clear(level, engine::to_int(engine::field(e, "star")).value_or(0));
      cleared = true;
    }
  });
  each_saved_entry(engine::field(config, "stages"), "stageid", [](int stage, const engine::json& e) {
    if (number(engine::field(e, "unlocked")).value_or(0) != 0) lv::set_stage_unlock(stage);
  });
  if (cleared) tiltmoss::set_app_value("_tour_finish", 1);
  if (auto cur = engine::to_int(engine::field(config, "_level"))) lv::set_current_levelid(*cur);
  // The old section is dropped from the app values only after everything needed has been read from
  // config.
  tiltmoss::set_app_value("level_config", nullptr);
  tiltmoss::set_app_value("backdoorclear", nullptr);
}

bool tour_types() {
  const std::string& type = info_game::game_type();
  return type == "rainglass" || type == "sagelight";
}

void on_system(const engine::SystemEvent& event) {
  tiltmoss::mod_utils::scall([&] {
    if (event.type == "applicationSuspend") {
      // The cast gives null when the current scene is not a game scene, so a suspend on a menu
      // does nothing here.
      auto scene = std::dynamic_pointer_cast<roundwork::GameScene>(engine::scene::manager().currentScene());
      if (scene) scene->sys_suspend();
    } else if (event.type == "applicationOpen") {
      tiltmoss::mod_facebook::on_application_open(event.url);
    }
  });
}

// Gives strings without quotes and absent values as empty text; other values come as their JSON
// text, so the number 5 becomes "5".
std::string text_of(const engine::json& v) {
  if (v.is_string()) return v.get<std::string>();
  return engine::is_absent(v) ? std::string() : v.dump();
}

// The framework's notifications that the game acts on: console commands the framework did not
// know, and redeemed actions it left to the game.
void on_framework_event(const engine::json& event) {
  const engine::json& phase = engine::field(event, "phase");
  if (phase == "backdoor") {
    // Without is_error the command is not run here.
    if (engine::truthy(engine::field(event, "is_error")))
      tiltmoss::mod_utils::scall([&] { game_console::run_command(text_of(engine::field(event, "type"))); });
  } else if (phase == "redeem") {
    tiltmoss::mod_utils::scall([&] {
      info_game::handle_redeem(text_of(engine::field(event, "action")),
                               text_of(engine::field(event, "reward_name")),
                               engine::field(event, "reward_count"));
    });
  }
}

}  // namespace

void migrate(const engine::json& last_version, const engine::json& old_settings) {
  if (engine::is_absent(old_settings)) return;
  if (engine::is_absent(last_version)) {
    migrate_first_format(old_settings);
    return;
  }
  const double last = number(last_version).value_or(0);
  tiltmoss::set_app_value("last_ver", last);
  // A save from a newer version than the running app is not migrated: with 3 saved and 2 running,
  // only "last_ver" is written. A version that is not a number counts as 0 on either side.
  if (number(tiltmoss::get_app_info("ver")).value_or(0) < last) return;
  migrate_second_format(old_settings);
  tiltmoss::set_sys_value("old_setting_transfered", true);
  tiltmoss::set_sys_value("rated", nullptr);
  tiltmoss::set_sys_value("noshow_msgbox_rate", nullptr);
}

// The tour types open straight into the game scene until "_tour_finish" has a value; other types,
// and finished tours, get the main menu.
std::string first_scene() {
  if (tour_types() && engine::is_absent(tiltmoss::get_app_value("_tour_finish")))
    return roundwork::game_path() + ".scn_game";
  return kMainMenu;
}

void start() {
  // The start changes the analytics parameters and several sections again and again: each file
  // is written once, when the first scene has been asked for.
  engine::WriteGroup writes;
  auto& rt = engine::Runtime::current();
  rt.service<engine::Stage>().setStatusBarHidden(true);
  auto& sm = engine::scene::manager();
  sm.purgeOnSceneChange = true;
  const auto secs =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  // The seed has a resolution of one second, so two starts within the same second draw the same
  // random sequence.
  rt.service<engine::Random>().set_seed(static_cast<uint64_t>(secs.count()));

  const tiltmoss::Facade& tk = tiltmoss::load_root();
  tk.init(migrate);

  roundwork::init();
  mod_game_utils::init();
  info_game::init();
  tiltmoss::mgr_gta::init(info_game::get_gta_init_params());

  screens::register_all();
  const std::string game_scene = roundwork::game_path() + ".scn_game";
  // A module already registered under this name is kept, as the registry's helpers also do.
  if (!sm.has_module(game_scene))
    sm.register_scene(game_scene, [](const std::string& name) { return ScnGame::make(name); });
  const std::string first = first_scene();
  if (first != kMainMenu) {
    mod_game_utils::show_scene_bg();
    // A first scene other than the menu is the tour, which begins at level 1 whatever current
    // level the save held.
    lv::set_current_levelid(1);
  }
  // A scene name without a module is logged and replaced by the main menu, so that the start still
  // asks for a scene.
  if (sm.has_module(first)) {
    sm.gotoScene(first, engine::json());
  } else {
    tiltmoss::log::error("first scene has no module:", first);
    sm.gotoScene(kMainMenu, engine::json());
  }

  // The listeners are added last, so on_system and on_framework_event see no event sent during the
  // initialisation above.
  rt.add_system_listener(on_system);
  rt.service<engine::Events>().add_listener("tiltmossEvent", on_framework_event);
}

}  // namespace game::main
