/*
 * Picks the configuration and option sets of the running game type, loads level records, looks up
 * words and applies redeemed unlocks. A single State, reached through st(), holds all of this
 * along with caches filled on first use; the type and its configuration are read once, when State
 * is built. init() then has to run to fill the option sets, since until it does
 * get_scene_change_options hands out its default. get_level_data turns a level number into a file
 * number and a variant by the index and tail of the configuration, while handle_redeem parses a
 * reward name and opens stages and levels through mgr_level.
 */
#include "game/info_game.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "engine/digest.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/sqlite.h"
#include "engine/stage.h"
#include "game/roundwork.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_res.h"

namespace game::info_game {
namespace {

using engine::json;

// ---- the edges to app info, settings, resources and the device id ----
json edge_app_info(const std::string& key) {
  return tiltmoss::get_app_info(key);
}
json edge_app_params(const std::string& key) {
  return tiltmoss::get_app_params(key);
}
json edge_app_value(const std::string& key) {
  return tiltmoss::get_app_value(key);
}
json edge_sys_value(const std::string& key) {
  return tiltmoss::get_sys_value(key);
}
// Level files and the dictionary are game resources: the game folder's copies win.
std::optional<std::string> edge_resource_path(const std::string& name) {
  return engine::Runtime::current().files().path_for(tiltmoss::mgr_res::getFileName(name),
                                                     engine::Folder::Resource);
}
// An unreadable file comes back as null json, which get_level_data tests with is_absent, either to
// fall back from the first-run file or to log the failure.
json edge_read_resource(const std::string& name) {
  auto table = tiltmoss::mgr_res::readObjfromFile(tiltmoss::mgr_res::getFileName(name));
  return table ? *table : json();
}
std::string edge_device_id() {
  return tiltmoss::mod_utils::get_device_id();
}
double edge_hint_count() {
  return roundwork::get_hint();
}
double edge_framework_banner_height() {
  return tiltmoss::mod_utils::get_smartbanner_height();
}

// ---- per-type configuration and option sets ----
json make_config(const std::string& type) {
  // The types fall into two families that differ in how levels are packed: ten levels a file with
  // ten variants each, or fifty levels a file with two variants. A type outside both gets an empty
  // object, so get_level_data finds no index or tail and returns a null record for it, the
  // first-run level aside.
  bool sb = type == "stonebloom" || type == "bellpath";
  bool wide = type == "rainglass" || type == "shellcove";
  if (!sb && !wide) return json::object();
  json c = {
      {"info__level_jsn", sb ? json{{"tail", 10}, {"index", 10}} : json{{"tail", 2}, {"index", 50}}},
      {"game__text__width", 25},
      {"game__stage_clear_hint_plus", 3},
  };
  if (sb) {
    c["map__stage_title__alpha"] = 0.8;
    c["map__stage_name_locked__color"] = {136.0 / 255, 119.0 / 255, 78.0 / 255};
    c["map__stage_name_unlock__color"] = {0, 0, 0};
  } else if (type == "shellcove") {
    c["map__stage_title__alpha"] = 0.6;
  }
  return c;
}

// Builds the whole table anew from the type. Null for an unlisted type is a working value:
// get_scene_change_options then uses its default for each name asked.
json make_scene_params(const std::string& type) {
  bool sb = type == "stonebloom" || type == "bellpath";
  bool shell = type == "shellcove";
  bool rain = type == "rainglass";
  if (!sb && !shell && !rain) return nullptr;
  auto slide = [](const char* effect, int time) { return json{{"effect", effect}, {"time", time}}; };
  // These two sets are copied into several entries below, so a change here alters each popup that
  // uses them.
  json modal = {{"isModal", true}, {"bgalpha", 0.8}};
  json modal_slide = {{"isModal", true}, {"bgalpha", 0.8}, {"time", 500}, {"effect", "slideLeft"}};
  json p = {
      {"pop_game_pause", modal},
      {"pop_game_level_clear", modal_slide},
      {"pop_game_level_failed", modal},
      {"pop_game_stageclear", modal_slide},
      {"pop_game_all_clear",
       {{"isModal", !rain},
        {"bgalpha", 0.8},
        {"time", 500},
        {"effect", "slideLeft"},
        {"transition", "outQuad"},
        {"is_noads", 1}}},
      {"pop_game_stage_clear",
       {{"isModal", false},
        {"bgalpha", 0.8},
        {"time", 500},
        {"effect", "slideLeft"},
        {"transition", "outQuad"}}},
      {"pop_game_congratulations",
       {{"isModal", true}, {"bgalpha", 0.8}, {"time", 100}, {"effect", "slideLeft"}}},
      {"pop_game_settings",
       {{"isModal", false},
        {"bgalpha", 1},
        {"time", 500},
        {"effect", "fromLeft"},
        {"transition", "outQuad"}}},
      {"pop_howtoplay",
       {{"isModal", !rain}, {"bgalpha", 0.8}, {"time", 500}, {"effect", "slideLeft"}, {"is_noads", 1}}},
      {"pop_game_buyhint",
       rain ? json{{"isModal", false}, {"bgalpha", 0.8}, {"effect", "fromRight"}, {"transition", "outQuad"}}
            : json{{"isModal", true}, {"bgalpha", 0.8}, {"effect", "fromTop"}}},
      {"pop_map_play", {{"isModal", true}, {"bgalpha", 0.8}, {"time", 100}}},
      {"scn_mainmenu", slide("slideRight", 500)},
      {"scn_map__1", shell ? slide("slideRight", 500) : slide("fade", 0)},
      {"scn_map__2", slide("slideLeft", 500)},
      {"scn_map__3", slide("slideRight", 500)},
      {"scn_game", sb ? slide("fade", 100) : slide("slideLeft", 500)},
      {"scn_stage_levels__1", slide("slideLeft", 500)},
      {"scn_stage_levels__2", slide("slideRight", 500)},
      {"hide__pop_game_level_clear", shell ? slide("slideLeft", 500) : slide("fade", 0)},
  };
  return p;
}

struct State : tiltmoss::ModuleState {
  static constexpr const char* kName = "game.info_game";
  // Reads app info and parameters at construction, so both must be available before the first call
  // of st(). Later changes to them are not picked up by this object.
  State() {
    // From here on the scene manager keeps a scene when another replaces it.
    engine::Runtime::current().service<engine::SceneManager>().purgeOnSceneChange = false;
    json type = edge_app_info("gametype");
    game_type = type.is_string() ? type.get<std::string>() : "";
    config = make_config(game_type);
    auto hint = engine::to_number(edge_app_params("bag_vd_hint"));
    init_hint_num = hint ? *hint : 5;
  }
  std::string game_type;
  json config;
  double init_hint_num = 5;
  // Null until init() runs, because the constructor leaves it unfilled.
  json scene_params;
  std::optional<double> exh;
  bool onekey = false;
  // Decoded level files by file number; a file that could not be read is kept as null so that
  // it is not tried again.
  std::map<int, json> level_jsn_cache;
  std::string device_id_md5;
  // Stays null when opening failed; word_db_tried tells that case from not having tried yet.
  std::unique_ptr<engine::SqliteReader> word_db;
  bool word_db_tried = false;
};

State& st() {
  return tiltmoss::tk_require<State>();
}

}  // namespace

const std::string& game_type() {
  return st().game_type;
}
const engine::json& config() {
  return st().config;
}
double init_hint_num() {
  return st().init_hint_num;
}
const engine::json& scene_params() {
  return st().scene_params;
}
std::optional<double> exh() {
  return st().exh;
}
void set_exh(std::optional<double> value) {
  st().exh = value;
}
bool onekey() {
  return st().onekey;
}
void set_onekey(bool value) {
  st().onekey = value;
}

void init() {
  st().scene_params = make_scene_params(st().game_type);
}

engine::json get_scene_change_options(const std::string& name, const engine::json& params) {
  // scene_params may be null here, before init() or for a type without sets. The is_object test
  // sends that case and an unlisted name to the same default.
  const json& set = engine::field(st().scene_params, name);
  json options = set.is_object() ? set : json{{"isModal", true}, {"bgalpha", 0.8}};
  options["params"] = engine::is_absent(params) ? json::object() : params;
  return options;
}

int get_level_steps() {
  return 0;
}

int get_level_stars() {
  return get_level_steps() == 0 ? 1 : 3;
}

// A positive stored height wins outright, even over the framework's banner height. Otherwise the
// height grows linearly from 100 to 140 as the screen ratio goes from 1.333 to 1.775, rounded up,
// and the framework's height is the lower bound. A ratio of 1.5 gives 0.167 * 40 / 0.442 + 100 =
// 115.1, so 116; a ratio of 2 is clamped and gives 140.
double get_smartbanner_height() {
  auto stored = engine::to_number(edge_sys_value("banner_height"));
  if (stored && *stored > 0) return *stored;
  auto& stage = engine::Runtime::current().service<engine::Stage>();
  double r = std::clamp(stage.contentHeight() / stage.contentWidth(), 1.333, 1.775);
  double h = std::ceil((r - 1.333) * (140 - 100) / (1.775 - 1.333) + 100);
  return std::max(h, edge_framework_banner_height());
}

engine::json get_gta_init_params() {
  return {{"items", {{"hint", edge_hint_count()}}}};
}

std::pair<engine::json, int> get_level_data(int level_id) {
  State& s = st();
  // Until the tour is finished, level 1 comes from its own file, which is read on each call and
  // not cached. If that file cannot be read, level 1 goes on through the normal lookup below.
  if (engine::is_absent(edge_app_value("_tour_finish")) && level_id == 1) {
    json first = edge_read_resource("level/level_1.jsn");
    if (!engine::is_absent(first)) return {first, 0};
  }
  const json& lj = engine::field(s.config, "info__level_jsn");
  auto index = engine::to_number(engine::field(lj, "index"));
  auto tail = engine::to_number(engine::field(lj, "tail"));
  // Rejecting an index or tail below 1 keeps the division and the remainder below away from zero.
  if (!index || !tail || *index < 1 || *tail < 1 || level_id < 1) return {nullptr, 0};

  // index is a double, so the division keeps its fraction and ceil rounds up to a file number
  // counted from 1. With index 10, level 10 is in file 1 and level 11 in file 2.
  auto file_number = engine::checked_int(std::ceil(level_id / *index));
  if (!file_number) return {nullptr, 0};
  int n = *file_number;
  int v = 0;
  // A numeric levelswitch forces one variant for all levels and is not limited to tail; a number
  // that does not fit an int becomes 0. Without it the variant comes from the device id, so the
  // same device gets the same variant of a level each time.
  auto sw = engine::to_number(edge_sys_value("levelswitch"));
  if (sw) {
    v = engine::checked_int(*sw).value_or(0);
  } else {
    if (s.device_id_md5.empty()) s.device_id_md5 = engine::digest::md5_hex(edge_device_id());
    // Each level picks a digit of the hash by its number: level 30 takes digit 31, level 31 goes
    // back to digit 1. The digit's value, 0 to 15, is reduced to a variant from 1 to tail, so a
    // 'c' (12) gives variant 3 with tail 10 and variant 1 with tail 2.
    size_t p = static_cast<size_t>(level_id % 31) + 1;
    int d = 0;
    if (p <= s.device_id_md5.size()) {
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s.device_id_md5[p - 1])));
      d = c >= 'a' && c <= 'f' ? c - 'a' + 10 : (c >= '0' && c <= '9' ? c - '0' : 0);
    }
    // A tail too large for an int keeps every variant of the first 16 within reach.
    v = d % engine::checked_int(*tail).value_or(std::numeric_limits<int>::max()) + 1;
  }

  auto it = s.level_jsn_cache.find(n);
  // The result is stored even when null, so a missing file is logged once and not on each request.
  if (it == s.level_jsn_cache.end()) {
    std::string name = "level/levels-" + std::to_string(n) + ".jsn";
    it = s.level_jsn_cache.emplace(n, edge_read_resource(name)).first;
    if (engine::is_absent(it->second)) tiltmoss::log::error("info_game: cannot read the level file", name);
  }
  // Records are keyed by level and variant: level 12 in variant 3 is "12-3". A missing key leaves
  // the record null, though the variant is still returned.
  json record = engine::field(it->second, std::to_string(level_id) + "-" + std::to_string(v));
  return {record, v};
}

bool find_word(const std::string& text) {
  State& s = st();
  if (!s.word_db_tried) {
    // Set before the attempt, so a failed open is not repeated and later lookups return false
    // without logging again.
    s.word_db_tried = true;
    auto path = edge_resource_path("dat/dict.sqlite");
    auto db = std::make_unique<engine::SqliteReader>();
    if (path && db->open(*path))
      s.word_db = std::move(db);
    else
      tiltmoss::log::error("info_game: cannot open the word database", path.value_or("dat/dict.sqlite"),
                           db->last_error());
  }
  if (!s.word_db) return false;
  const char* ws = " \t\n\v\f\r";
  size_t b = text.find_first_not_of(ws);
  // Text that is empty or all white space ends here without a query.
  if (b == std::string::npos) return false;
  size_t e = text.find_last_not_of(ws);
  std::string word = text.substr(b, e - b + 1);
  // The dictionary holds ASCII lower case; other bytes are looked up as they are.
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // The word is bound to ?1 and not joined into the statement, so a quote in it stays plain data.
  return s.word_db->has_row("select word from dictionary where word = ?1", word);
}

// ---- redeem restore ----

namespace {

namespace lv = tiltmoss::mgr_level;

// "S_N" as two whole numbers; nullopt for anything else.
std::optional<std::pair<int, int>> stage_and_count(const std::string& pair) {
  // "3_12" gives (3, 12), while "3", "3_1_2" and "3_1.5" give nullopt. Negative numbers pass, and
  // are stopped later by known_stage or by the n < 1 test in nth_level.
  auto parts = tiltmoss::mod_utils::split("_", pair);
  if (!parts || parts->size() != 2) return std::nullopt;
  auto s = engine::to_number(json((*parts)[0]));
  auto n = engine::to_number(json((*parts)[1]));
  if (!s || !n || *s != std::floor(*s) || *n != std::floor(*n)) return std::nullopt;
  auto si = engine::checked_int(*s), ni = engine::checked_int(*n);
  if (!si || !ni) return std::nullopt;
  return std::make_pair(*si, *ni);
}

// The N-th level id of the stage (its last one when N is beyond them); nullopt when N < 1 or
// the stage has no levels.
std::optional<int> nth_level(int stage, int n) {
  const std::vector<int>& ids = lv::get_stage_levelids(stage);
  if (ids.empty() || n < 1) return std::nullopt;
  // For a stage with levels 11, 12 and 13, n = 2 gives 12 and n = 9 is cut to 3 and gives 13.
  return ids[static_cast<size_t>(std::min<int>(n, static_cast<int>(ids.size()))) - 1];
}

bool known_stage(int stage) {
  const std::vector<int> ids = lv::get_stage_ids();
  return std::find(ids.begin(), ids.end(), stage) != ids.end();
}

// Handles each pair on its own, so a bad one is logged and the rest still apply. "5_3|7_0" opens
// stage 5 with its first three levels and stage 7 with no levels, as the stage is unlocked before
// N is looked at.
void restore_stages(const std::string& reward_name) {
  auto pairs = tiltmoss::mod_utils::split("|", reward_name);
  if (!pairs) return;
  for (const std::string& text : *pairs) {
    auto pair = stage_and_count(text);
    if (!pair || !known_stage(pair->first)) {
      tiltmoss::log::error("restore_level: no such stage pair", text);
      continue;
    }
    const auto [stage, n] = *pair;
    lv::set_stage_unlock(stage, false, true);
    if (auto scene = engine::scene::manager().currentScene())
      scene->deliver("reload_puzzle_list", json{{"locked_stageid", stage}, {"unlock_stageid", stage}});
    const std::vector<int>& ids = lv::get_stage_levelids(stage);
    auto last = nth_level(stage, n);
    if (!last) continue;
    // Counts through the ids from the stage's first to the N-th, which relies on a stage's level
    // ids being consecutive and rising. front() is valid because nth_level returns nothing for a
    // stage without levels.
    for (int id = ids.front(); id <= *last; ++id) lv::set_level_unlock(id, true);
  }
}

// Takes the whole reward name as one pair and changes nothing if it is bad. If stage 3 holds
// levels 21 to 30, "3_4" opens stages 1 to 3 and levels 1 to 24, those of the earlier stages
// included.
void restore_up_to(const std::string& reward_name) {
  auto pair = stage_and_count(reward_name);
  if (!pair || !known_stage(pair->first)) {
    tiltmoss::log::error("restore_level: no such stage pair", reward_name);
    return;
  }
  const auto [stage, n] = *pair;
  for (int id = 1; id <= stage; ++id) lv::set_stage_unlock(id, false, true);
  if (auto last = nth_level(stage, n))
    for (int id = 1; id <= *last; ++id) lv::set_level_unlock(id, true);
}

}  // namespace

void handle_redeem(const std::string& action, const std::string& reward_name, const engine::json&) {
  tiltmoss::set_app_value("backdoorclear", 1);
  if (action == "restore_level") {
    // Whatever happens inside, the mark must not outlive the restore: later clears by play
    // would no longer reach the game network.
    tiltmoss::mod_utils::scall([&] {
      if (game_type() == "rainglass")
        restore_stages(reward_name);
      else
        restore_up_to(reward_name);
      // Comes after either restore has returned, so an exception thrown inside one leaves the
      // lambda before this save.
      lv::save();
    });
  }
  tiltmoss::set_app_value("backdoorclear", nullptr);
}

}  // namespace game::info_game
