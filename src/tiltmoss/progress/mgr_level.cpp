/*
 * Builds the stage and level tables from the catalogue, lays the player's saved progress over
 * them, and serves lookups and progress changes from the result. init has to run first: until then
 * the tables are empty and lookups give their defaults. Lookups go through level_of or stage_of,
 * which turn an absent id into the current level or its stage and give null for an unknown one.
 * Progress setters change the live record and its twin in the saved record together, then hand the
 * whole saved record to the settings store. Clearing a level also passes through the level
 * helper's counters before the next id is unlocked.
 */
#include "tiltmoss/progress/mgr_level.h"

#include <cmath>
#include <limits>

#include "engine/runtime.h"
#include "engine/scene.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/online/mgr_gamenetworks.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/progress/mgr_levelhelper.h"
#include "tiltmoss/ui/mgr_res.h"

namespace tiltmoss::mgr_level {
namespace {

// Analytics reads the levels through its hooks.
[[maybe_unused]] const bool gta_hooked = [] {
  // Runs while the program loads, before any State exists, so it only stores function pointers.
  // The lock query needs a lambda because get_level_locked takes an optional id while the hook
  // passes a plain int.
  mgr_gta::Hooks& h = mgr_gta::hooks();
  h.get_current_levelid = &get_current_levelid;
  h.get_total_level_count = &get_total_level_count;
  h.get_level_locked = [](int id) { return get_level_locked(id); };
  return true;
}();

// A range in the catalogue's level text wider than this is taken as damaged rather than expanded.
constexpr int kMaxLevelIds = 100000;

// Progress is held twice: in the typed records that lookups read, and in `saved`, the only part
// that is written out. A setter that changes one without the other would show progress that is
// lost on the next start, or save progress the game does not show.
struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mgr_level";
  int _level = 1;
  int stage_count = 0;
  int level_count = 0;
  std::map<int, StageRecord> stages;
  std::map<int, LevelRecord> levels;
  engine::json params = engine::json::object();
  std::vector<int> stage_order;  // stage ids in the order read
  // The saved progress record: {_level, stages, levels}; each collection an array (entry of id i
  // at position i - 1) or, from an older save, an object keyed by the id's text.
  engine::json saved = engine::json::object();
  // True only while set_stage_unlock walks a stage's levels; it keeps set_level_unlock from
  // writing the record once per level.
  bool save_busy = false;
  bool clicked = false;
};

State& st() {
  return tk_require<State>();
}

// ---- the edges to the settings store, the resources and the level counters ----
engine::json edge_read_catalogue(const std::string& name) {
  // A table that cannot be read comes back as null, which init tests for before it builds
  // anything.
  auto table = mgr_res::readObjfromFile(mgr_res::getFileName("tiltmoss_app/level/" + name));
  return table ? *table : engine::json();
}

engine::json edge_load_progress() {
  return mod_data::get("levels", "level_config");
}

void edge_save_progress(const engine::json& record) {
  mod_data::set("levels", "level_config", record);
}

void edge_report_level_reached(int id) {
  mgr_gta::trackevent_set_max_level(id);
}
bool edge_backdoor_clear() {
  return engine::truthy(mod_data::get("app", "backdoorclear"));
}
void edge_report_level_complete(int id, int score) {
  mgr_gamenetworks::onLevelComplete(id);
  mgr_gamenetworks::setScore(score);
}
void edge_show_level_end_ad() {
  if (auto hook = hooks().show_rate_message_screen_ad)
    hook(engine::Runtime::current().service<engine::SceneManager>().currentScene(), "levelend");
}

// Gives a value only when it is a whole number that fits an int: 5.0 gives 5, 5.5 gives nothing.
// NaN fails the floor test because it never equals itself, and infinity fails the range test. The
// range is checked before the cast because casting a double outside int's range is undefined.
std::optional<int> whole(const engine::json& v) {
  auto d = engine::to_number(v);
  if (!d || std::floor(*d) != *d || *d < std::numeric_limits<int>::min() ||
      *d > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*d);
}

int number_or(const engine::json& v, int fallback) {
  return whole(v).value_or(fallback);
}

// ---- the saved record's collections ----
bool is_collection(const engine::json& c) {
  return c.is_array() || c.is_object();
}

// Finds an entry in either form of the collection without creating one. In an array of three, id 3
// is read at position 2 and id 4 gives null. The null padding that put_saved_entry leaves is not
// an object, so it also counts as missing.
engine::json* saved_entry(engine::json& coll, int id) {
  if (id < 1) return nullptr;
  if (coll.is_array()) {
    if (static_cast<size_t>(id) > coll.size()) return nullptr;
    engine::json& e = coll[static_cast<size_t>(id - 1)];
    return e.is_object() ? &e : nullptr;
  }
  if (coll.is_object()) {
    auto it = coll.find(std::to_string(id));
    if (it == coll.end() || !it->is_object()) return nullptr;
    return &*it;
  }
  return nullptr;
}

// Stores an entry in whichever form the collection already has, so an older keyed save keeps its
// shape. An array is padded with nulls up to the id's position: putting id 3 into an empty array
// gives null, null, entry. The collection must already be an array or object, which init ensures.
engine::json& put_saved_entry(engine::json& coll, int id, engine::json entry) {
  if (coll.is_object()) return coll[std::to_string(id)] = std::move(entry);
  while (coll.size() < static_cast<size_t>(id)) coll.push_back(nullptr);
  return coll[static_cast<size_t>(id - 1)] = std::move(entry);
}

// Returns the stage's saved entry, first making one from the live record if there is none. Pass
// only ids of stages already found: indexing the map with an unknown id would add an empty stage
// to the catalogue.
engine::json& saved_stage(int id) {
  State& s = st();
  if (engine::json* e = saved_entry(s.saved["stages"], id)) return *e;
  return put_saved_entry(s.saved["stages"], id, {{"stageid", id}, {"unlocked", s.stages[id].unlocked}});
}

// Works as saved_stage does, with the same need for a known id. A new entry copies the live stars,
// clear and unlock values, so a caller that compares against the old values must call this before
// changing the live record.
engine::json& saved_level(int id) {
  State& s = st();
  if (engine::json* e = saved_entry(s.saved["levels"], id)) return *e;
  const LevelRecord& r = s.levels[id];
  return put_saved_entry(s.saved["levels"], id,
                         {{"id", id}, {"star", r.star}, {"clear", r.clear}, {"unlocked", r.unlocked}});
}

// ---- catalogue parsing ----
// "1-10", "3-5,8": pieces separated by ",", each one id or an inclusive ascending range.
std::vector<int> parse_level_ids(const std::string& text) {
  // "3-5,8" gives 3, 4, 5, 8. A piece that is not a number, starts below 1 or runs downwards is
  // dropped, and the pieces after it are still read.
  std::vector<int> ids;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // The search starts at the second character, so a leading minus is read as a sign and the
    // piece then fails the test for at least 1.
    size_t dash = piece.find('-', 1);
    auto first = whole(engine::json(piece.substr(0, dash)));
    auto last = dash == std::string::npos ? first : whole(engine::json(piece.substr(dash + 1)));
    // The limit covers the whole text, not each range. With 99990 ids collected, "1-10" still fits
    // (9 is below 10), while "1-11" is dropped (10 is not).
    if (first && last && *first >= 1 && *last >= *first &&
        static_cast<long>(*last) - *first < kMaxLevelIds - static_cast<long>(ids.size())) {
      for (int id = *first; id <= *last; ++id) ids.push_back(id);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return ids;
}

// Lets a catalogue field be text or a bare value: a "levels" field holding the number 7 becomes
// "7", which parse_level_ids reads as one level.
std::string text_of(const engine::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (engine::is_absent(v)) return "";
  return v.dump();
}

// ---- lookups ----
LevelRecord* level_of(Id level) {
  // The current id may come from a save and be unknown to the catalogue, so even an absent id can
  // give null.
  State& s = st();
  auto it = s.levels.find(level.value_or(s._level));
  return it == s.levels.end() ? nullptr : &it->second;
}

StageRecord* stage_of(Id stage) {
  State& s = st();
  if (!stage) {
    LevelRecord* cur = level_of(std::nullopt);
    if (!cur) return nullptr;
    stage = cur->stageid;
  }
  auto it = s.stages.find(*stage);
  return it == s.stages.end() ? nullptr : &it->second;
}

void write_saved() {
  edge_save_progress(st().saved);
}

}  // namespace

// Resets the run's tables and rebuilds them. It only changes memory: entries added to the saved
// record here reach the store with the next write.
void init() {
  State& s = st();
  s._level = 1;
  s.stage_count = 0;
  s.level_count = 0;
  s.stages.clear();
  s.levels.clear();
  s.stage_order.clear();
  s.params = engine::json::object();

  engine::json saved = edge_load_progress();
  if (!saved.is_object()) saved = engine::json::object();
  if (auto cur = whole(engine::field(saved, "_level"))) s._level = *cur;
  bool had_stages = is_collection(engine::field(saved, "stages"));
  bool had_levels = is_collection(engine::field(saved, "levels"));
  if (!had_stages) saved["stages"] = engine::json::array();
  if (!had_levels) saved["levels"] = engine::json::array();
  // The record is kept before the catalogue is read, so if that fails a later save writes the
  // player's progress back instead of an empty record.
  s.saved = std::move(saved);

  engine::json stages = edge_read_catalogue("stages.jsn");
  engine::json levels = edge_read_catalogue("levels.jsn");
  engine::json params = edge_read_catalogue("params.jsn");
  if (engine::is_absent(stages) || engine::is_absent(levels) || engine::is_absent(params)) {
    log::error("mgr_level: the level catalogue cannot be read; no stages or levels");
    return;
  }

  // Stages are looked up by the keys "1", "2" and so on up to the number of entries, which gives
  // numeric order however the object orders its keys; in text order "10" would come before "2".
  size_t n = stages.is_object() ? stages.size() : 0;
  std::optional<int> prev_stage;
  LevelRecord* prev_level = nullptr;
  for (size_t i = 1; i <= n; ++i) {
    const engine::json& entry = engine::field(stages, std::to_string(i));
    auto sid = whole(engine::field(entry, "stageid"));
    // An entry without a usable id, or repeating one, is skipped before it touches the chain, so
    // its neighbours link directly to each other.
    if (!sid || s.stages.count(*sid)) continue;

    StageRecord& sr = s.stages[*sid];
    sr.id = *sid;
    sr.unlocked = number_or(engine::field(entry, "unlocked"), 0);
    sr.title = text_of(engine::field(entry, "title"));
    sr.jsninfo = entry;
    if (prev_stage) {
      s.stages[*prev_stage].next_stageid = *sid;
      sr.prev_stageid = prev_stage;
    }
    prev_stage = *sid;
    s.stage_order.push_back(*sid);

    // A saved unlock state overrides the catalogue's, which remains the fallback when the saved
    // value is missing or not a whole number. A stage new to the save gets an entry with the
    // catalogue's default.
    engine::json* se = had_stages ? saved_entry(s.saved["stages"], *sid) : nullptr;
    if (!se) {
      put_saved_entry(s.saved["stages"], *sid, {{"stageid", *sid}, {"unlocked", sr.unlocked}});
    } else {
      sr.unlocked = number_or(engine::field(*se, "unlocked"), sr.unlocked);
      sr._levelid = whole(engine::field(*se, "_levelid"));
    }

    // Counts only levels the stage really receives. If stage 1 lists "1-3" and stage 2 "3-5",
    // level 3 stays in stage 1, and levels 4 and 5 take places 1 and 2 in stage 2.
    int place = 1;
    for (int lid : parse_level_ids(text_of(engine::field(entry, "levels")))) {
      // A level listed twice belongs to the stage that lists it first.
      if (s.levels.count(lid)) continue;
      // A level listed by a stage but absent from the level table still gets a record.
      const engine::json& lentry = engine::field(levels, std::to_string(lid));
      LevelRecord& lr = s.levels[lid];
      lr.id = lid;
      lr.stageid = *sid;
      lr.sub_index = place++;
      lr.unlocked = number_or(engine::field(lentry, "unlocked"), 0);
      lr.title = text_of(engine::field(lentry, "title"));
      lr.jsninfo = lentry;
      // prev_level is carried over from the stage before, which makes one chain through all
      // stages. Holding the pointer while more levels are inserted is sound because std::map never
      // moves its elements.
      if (prev_level) {
        prev_level->next_levelid = lid;
        lr.prev_levelid = prev_level->id;
      }
      prev_level = &lr;
      sr.levelids.push_back(lid);

      engine::json* le = had_levels ? saved_entry(s.saved["levels"], lid) : nullptr;
      if (!le) {
        put_saved_entry(s.saved["levels"], lid,
                        {{"id", lid}, {"star", 0}, {"clear", 0}, {"unlocked", lr.unlocked}});
      } else {
        lr.star = number_or(engine::field(*le, "star"), 0);
        lr.clear = number_or(engine::field(*le, "clear"), 0);
        lr.unlocked = number_or(engine::field(*le, "unlocked"), lr.unlocked);
      }
      ++s.level_count;
    }
    sr.levelcount = static_cast<int>(sr.levelids.size());
    ++s.stage_count;
  }

  // Parameters come as a list of name and value pairs; when a name repeats, the later value wins.
  if (params.is_array()) {
    for (const engine::json& p : params) {
      const engine::json& name = engine::field(p, "name");
      if (name.is_string()) s.params[name.get<std::string>()] = engine::field(p, "value");
    }
  }
}

int get_current_levelid() {
  return st()._level;
}

std::optional<int> get_current_stageid() {
  return get_stageid(std::nullopt);
}

std::optional<int> get_stageid(Id level) {
  LevelRecord* r = level_of(level);
  return r ? std::optional<int>(r->stageid) : std::nullopt;
}

// Unlocking may already write the record, but the new current level is stored only by the last
// write, after both `_levelid` and `_level` are set.
void set_current_levelid(Id level) {
  LevelRecord* r = level_of(level);
  if (!r) return;
  State& s = st();
  s._level = r->id;
  if (r->unlocked == 0) set_level_unlock(r->id);
  StageRecord* sr = stage_of(r->stageid);
  if (!sr) return;
  // Opens the stage alone; its other levels keep their own lock state.
  if (sr->unlocked == 0) set_stage_unlock(sr->id, false);
  sr->_levelid = r->id;
  saved_stage(sr->id)["_levelid"] = r->id;
  s.saved["_level"] = r->id;
  write_saved();
}

bool set_current_levelid_to_next() {
  auto next = get_next_levelid(std::nullopt);
  if (!next) return false;
  set_current_levelid(*next);
  return true;
}

bool set_current_levelid_to_prev() {
  auto prev = get_prev_levelid(std::nullopt);
  if (!prev) return false;
  set_current_levelid(*prev);
  return true;
}

std::optional<int> get_stage_current_levelid(Id stage) {
  StageRecord* sr = stage_of(stage);
  if (!sr) return std::nullopt;
  if (sr->_levelid) return sr->_levelid;
  if (sr->levelids.empty()) return std::nullopt;
  return sr->levelids.front();
}

std::optional<int> get_next_levelid(Id level) {
  LevelRecord* r = level_of(level);
  return r ? r->next_levelid : std::nullopt;
}

std::optional<int> get_prev_levelid(Id level) {
  LevelRecord* r = level_of(level);
  return r ? r->prev_levelid : std::nullopt;
}

int get_total_level_count() {
  return st().level_count;
}
int get_total_stage_count() {
  return st().stage_count;
}

int get_stage_level_count(Id stage) {
  StageRecord* sr = stage_of(stage);
  return sr ? sr->levelcount : 0;
}

// Follows the next links from the first stage read. The size bound ends the walk even if the links
// ever formed a loop.
std::vector<int> get_stage_ids() {
  State& s = st();
  std::vector<int> ids;
  if (s.stage_order.empty()) return ids;
  std::optional<int> id = s.stage_order.front();
  while (id && ids.size() < s.stages.size()) {
    ids.push_back(*id);
    id = s.stages[*id].next_stageid;
  }
  return ids;
}

const std::vector<int>& get_stage_levelids(Id stage) {
  // The function returns a reference, so the empty answer has to outlive the call.
  static const std::vector<int> none;
  StageRecord* sr = stage_of(stage);
  return sr ? sr->levelids : none;
}

int get_stage_levelid_index(Id level) {
  LevelRecord* r = level_of(level);
  return r ? r->sub_index : 0;
}

std::string get_stage_name(Id stage) {
  StageRecord* sr = stage_of(stage);
  return sr ? sr->title : "";
}

std::string get_level_name(Id level) {
  LevelRecord* r = level_of(level);
  return r ? r->title : "";
}

// With levels asked for, a stage of 20 costs one write at the end instead of 20, or none with
// nosave. Each level is still reported as reached.
void set_stage_unlock(Id stage, bool with_levels, bool nosave) {
  StageRecord* sr = stage_of(stage);
  if (!sr) return;
  State& s = st();
  sr->unlocked = 1;
  saved_stage(sr->id)["unlocked"] = 1;
  if (with_levels) {
    s.save_busy = true;
    for (int lid : sr->levelids) set_level_unlock(lid);
    s.save_busy = false;
  }
  if (!nosave) write_saved();
}

void set_level_unlock(Id level, bool nosave) {
  LevelRecord* r = level_of(level);
  if (!r) return;
  r->unlocked = 1;
  saved_level(r->id)["unlocked"] = 1;
  // Either the caller's nosave or a running stage unlock holds back the write, but not the report
  // below.
  if (!nosave && !st().save_busy) write_saved();
  edge_report_level_reached(r->id);
}

// Each stage saves once, so five stages give five writes.
void set_all_unlock() {
  for (int sid : get_stage_ids()) set_stage_unlock(sid, true);
}

bool get_stage_locked(Id stage) {
  StageRecord* sr = stage_of(stage);
  return !sr || sr->unlocked == 0;
}

bool get_level_locked(Id level) {
  LevelRecord* r = level_of(level);
  return !r || r->unlocked == 0;
}

// The best result is kept: with 2 stars saved, a 3 replaces them and a 1 changes nothing. The
// clear mark is set whatever the stars.
bool set_level_clear(Id level, int stars, bool nosave) {
  LevelRecord* r = level_of(level);
  if (!r) return false;
  int id = r->id;
  // Runs before the saved entry is fetched and before the level is marked, so the reports see the
  // progress as it stood before this clear.
  level_complete(id);
  engine::json& e = saved_level(id);
  if (number_or(engine::field(e, "star"), 0) < stars) {
    r->star = stars;
    e["star"] = stars;
  }
  r->clear = 1;
  e["clear"] = 1;
  if (!nosave) write_saved();
  // The next level is chosen by number, not by the next link. With 40 levels, clearing 39 unlocks
  // 40 and returns false; clearing 40 returns true.
  if (id < st().level_count) {
    set_level_unlock(id + 1);
    return false;
  }
  return true;
}

bool get_level_clear(Id level) {
  LevelRecord* r = level_of(level);
  return r && r->clear == 1;
}

int get_level_star_count(Id level) {
  LevelRecord* r = level_of(level);
  return r ? r->star : 0;
}

int get_stage_star_count(Id stage) {
  StageRecord* sr = stage_of(stage);
  if (!sr) return 0;
  int sum = 0;
  for (int lid : sr->levelids) sum += get_level_star_count(lid);
  return sum;
}

int get_stage_clear_count(Id stage) {
  StageRecord* sr = stage_of(stage);
  if (!sr) return 0;
  int n = 0;
  for (int lid : sr->levelids) n += get_level_clear(lid) ? 1 : 0;
  return n;
}

bool get_stage_clear(Id stage) {
  StageRecord* sr = stage_of(stage);
  if (!sr) return false;
  return get_stage_clear_count(sr->id) == sr->levelcount;
}

const LevelRecord* get_level_info(Id level) {
  return level_of(level);
}

// The stage fields are a snapshot that later changes do not reach, while the level pointers show
// live values. The level map is sorted by id, so take play order from levelids.
std::optional<StageInfo> get_stage_info(Id stage, bool with_levels) {
  StageRecord* sr = stage_of(stage);
  if (!sr) return std::nullopt;
  StageInfo info;
  static_cast<StageRecord&>(info) = *sr;
  if (with_levels) {
    for (int lid : sr->levelids) info.levels[lid] = level_of(lid);
  }
  return info;
}

// Merges by key: given keys are added or replaced and the others stay. The values last until the
// next init and are not saved.
void set_params(const engine::json& params) {
  if (!params.is_object()) return;
  for (auto it = params.begin(); it != params.end(); ++it) st().params[it.key()] = it.value();
}

const engine::json& get_params() {
  return st().params;
}

void level_begin() {
  mgr_levelhelper::on_level_start(get_current_levelid());
}

void level_complete(Id level) {
  LevelRecord* r = level_of(level);
  if (!r) return;
  int id = r->id;
  if (!edge_backdoor_clear()) {
    State& s = st();
    int score = 0;
    // Ten points per cleared level, with the one being completed counted once whether or not it is
    // marked yet. With four cleared, finishing a fifth reports 50; replaying one of the four
    // reports 40.
    for (int lid = 1; lid <= s.level_count; ++lid) score += get_level_clear(lid) ? 10 : 0;
    if (!get_level_clear(id)) score += 10;
    edge_report_level_complete(id, score);
  }
  // Runs even when the clear came through the backdoor setting, which holds back only the report
  // above.
  mgr_levelhelper::on_level_complete(id);
}

void click_hint() {
  mgr_levelhelper::click_tools(nullptr, "hint");
}

void show_level_end_ad() {
  edge_show_level_end_ad();
}

void save() {
  write_saved();
}

bool clicked() {
  return st().clicked;
}
void set_clicked(bool value) {
  st().clicked = value;
}

// The table is built on first call, so another module can fill it during program load whatever the
// initialization order.
Hooks& hooks() {
  static Hooks slots;
  return slots;
}

}  // namespace tiltmoss::mgr_level
