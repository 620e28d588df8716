/*
 * Runs the game's typed console commands: run_command matches the text, then changes the shared
 * roundwork flags, info_game's settings or the saved level progress. Most commands confirm with an
 * alert, and some act only for certain game types. The flag commands only set state here; nothing
 * in them touches a running round.
 */
#include "app/game_console.h"

#include <optional>

#include "engine/alert.h"
#include "engine/json.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "game/info_game.h"
#include "game/roundwork.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/mod_facebook.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"

namespace game::game_console {

namespace {

using engine::json;
namespace lv = tiltmoss::mgr_level;

void alert(const std::string& title, const std::string& message) {
  engine::native::showAlert(title, message, {"OK"});
}

bool is_type(std::initializer_list<const char*> types) {
  const std::string& type = info_game::game_type();
  for (const char* t : types)
    if (type == t) return true;
  return false;
}

// Searching backwards from position 0 can match only at the start of the text.
bool begins(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// What follows the first occurrence of prefix, read as a number.
std::optional<double> number_after(const std::string& text, const std::string& prefix) {
  // The prefix must be present, which callers ensure by testing begins() first; "art12" then
  // yields the text "12" for conversion. The result is empty when that text does not convert.
  return engine::to_number(json(text.substr(text.find(prefix) + prefix.size())));
}

// Strings are taken out directly because dump() would put quotes around them.
std::string shown_value(const json& v) {
  if (engine::is_absent(v)) return "nil";
  if (v.is_number()) return engine::number_text(v);
  return v.is_string() ? v.get<std::string>() : v.dump();
}

void all_clear() {
  lv::set_all_unlock();
  if (is_type({"rainglass", "sagelight"}))
    // The main menu, from which the console opens, lists every stage again by its lock state.
    if (auto scene = engine::scene::manager().currentScene()) scene->deliver("remove_puzzle_list");
  alert("all stages clear!", "allclear");
}

// The loop stops before count, so the last level is left to be cleared by hand: with 50 levels, 1
// to 49 are cleared. "backdoorclear" has to be set before the first clear and reset only after the
// save.
void last_level() {
  if (!is_type({"stonebloom"})) return;
  tiltmoss::set_app_value("backdoorclear", 1);
  lv::set_all_unlock();
  const int count = lv::get_total_level_count();
  // Counted and logged like any clear, kept from the game network by "backdoorclear"; the
  // record is written once at the end.
  for (int id = 1; id < count; ++id) lv::set_level_clear(id, 1, true);
  lv::save();
  tiltmoss::set_app_value("backdoorclear", nullptr);
  alert("lastlevel", "Lastlevel need clear!");
}

// Without a usable number nothing is written, and the alert shows the same value twice. The second
// value is read back from the store, not taken from the text.
void art(const std::string& text) {
  const json before = tiltmoss::get_sys_value("ar_levelend_times");
  if (auto n = number_after(text, "art")) tiltmoss::set_sys_value("ar_levelend_times", *n);
  const json after = tiltmoss::get_sys_value("ar_levelend_times");
  alert("art", "ar_levelend_times before:" + shown_value(before) + " afetr:" + shown_value(after));
}

}  // namespace

// Returns false only for text that matches no command; true means recognised, even if the game
// type made it do nothing. Names are compared exactly, case included, except "exh" and "art",
// which match as prefixes so a number can follow.
bool run_command(const std::string& text) {
  roundwork::Flags& flags = roundwork::flags();
  if (text == "allclear") {
    all_clear();
  } else if (text == "map") {
    flags.test_map = 1;
    alert("map", "map test!");
  } else if (text == "showcon") {
    flags.show_congratulation = true;
    alert("showcon", "show congratulations when finish one level");
  } else if (text == "lastlevel") {
    last_level();
  } else if (text == "showlv") {
    // A game type without this command gets no alert and no flag, yet the text still counts as
    // handled.
    if (!is_type({"vinecanopy", "sagelight"})) return true;
    flags.show_whitch_level = true;
    alert("showlv", "show whitch level you used now");
  } else if (text == "showdbg") {
    if (!is_type({"vinecanopy", "sagelight"})) return true;
    flags.show_dbg = true;
    alert("showdbg",
          "show debug button in game scene.\n!!WARNING!!\nplease press debug button when level animation "
          "finish!");
  } else if (begins(text, "exh")) {
    // "exh40" sets 40; a missing or unreadable number sets 0, unlike "art", which then keeps the
    // old value.
    info_game::set_exh(number_after(text, "exh").value_or(0));
    alert("exh", "Set exheight in stage clear");
  } else if (text == "fbconn") {
    // The command returns at once; the connection starts two seconds later and its outcome goes
    // only to the debug log.
    engine::timer::performWithDelay(2000, [](const engine::TimerEvent&) {
      tiltmoss::mod_facebook::connect([](bool ok) { tiltmoss::log::debug("fbconn: connected", ok); });
    });
  } else if (begins(text, "art")) {
    art(text);
  } else if (text == "onekey") {
    info_game::set_onekey(true);
    alert("onekey", "tap level-title to pass level!");
  } else {
    return false;
  }
  return true;
}

}  // namespace game::game_console
