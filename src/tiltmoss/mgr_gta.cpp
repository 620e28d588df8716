/*
 * Keeps progress values in params and a bounded list of event records, both in memory for the run.
 * init() builds params by layering, and trackevent_set_max_level() raises one of them. The level
 * and item calls shape their arguments into a JSON record and hand it to record(), which adds the
 * event name and level before storing it.
 */
#include "tiltmoss/mgr_gta.h"

#include "tiltmoss/mgr_level.h"
#include "tiltmoss/run.h"

namespace tiltmoss::mgr_gta {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mgr_gta";
  // Empty until init: an unlock during migration, before init, starts from an empty map.
  engine::json params = engine::json::object();
  bool started = false;
  engine::json events = engine::json::array();
};

constexpr size_t kKeptEvents = 256;

State& st() { return tk_require<State>(); }

}  // namespace

void init(const engine::json& init_params) {
  State& s = st();
  // Later layers win: these defaults, then values already in memory, then init_params. A max_level
  // of 5 raised earlier survives unless init_params carries its own.
  engine::json saved = {{"max_level", 1}, {"cur_level", 1}, {"coins", 0}, {"items", engine::json::object()}};
  // What was raised in memory before init (migration unlocks) is kept over the defaults.
  for (auto& [k, v] : s.params.items()) saved[k] = v;
  if (init_params.is_object())
    for (auto& [k, v] : init_params.items()) {
      // Items merge key by key, so {"a": 1} in memory and {"b": 2} passed in leave both; other
      // keys are replaced whole.
      if (k == "items" && v.is_object()) {
        if (!saved["items"].is_object()) saved["items"] = engine::json::object();
        for (auto& [ik, iv] : v.items()) saved["items"][ik] = iv;
      } else {
        saved[k] = v;
      }
    }
  s.params = std::move(saved);
  s.started = true;
}

void trackevent_set_max_level(const engine::json& level_id) {
  auto id = engine::to_number(level_id);
  if (!id) return;
  engine::json& params = st().params;
  auto current = engine::to_number(engine::field(params, "max_level"));
  // Only ever raises: with 7 stored, 5 changes nothing. A missing or non-numeric stored value is
  // replaced, and level_id is kept in the form it was given.
  if (!current || *current < *id) params["max_level"] = level_id;
}

namespace {

double number_or(const engine::json& v, double fallback) { return engine::to_number(v).value_or(fallback); }

void record(const char* name, engine::json values, const engine::json& tour) {
  State& s = st();
  const int level = mgr_level::get_current_levelid();
  values["event"] = name;
  // The sign marks a tour: level 12 is stored as -12 when tour is present.
  values["level"] = engine::is_absent(tour) ? level : -level;
  // Dropping the oldest record first keeps the list at 256 at most, so positions in it shift once
  // it is full.
  if (s.events.size() >= kKeptEvents) s.events.erase(s.events.begin());
  s.events.push_back(std::move(values));
}

}  // namespace

void trackevent_level_begin(const engine::json& difficulty, const engine::json& answer, const engine::json&,
                            const engine::json& tour) {
  record("level_begin", {{"v3", number_or(difficulty, 0)}, {"v5", answer.is_string() ? answer : engine::json("")}},
         tour);
}

void trackevent_level_end(const engine::json& result, const engine::json& difficulty, const engine::json& try_num,
                          const engine::json& score, const engine::json& tour) {
  record("level_end",
         {{"v1", number_or(result, 0)}, {"v3", difficulty}, {"v7", number_or(try_num, 0)}, {"v8", number_or(score, 0)}},
         tour);
}

void trackevent_item_use(const engine::json& item, const engine::json& count) {
  // A count that is not a number is recorded as 1, and the null tour keeps the level positive.
  record("item_use", {{"v1", item}, {"v2", number_or(count, 1)}}, nullptr);
}

// Refers to the live list, which later trackevent calls change; copy it to keep a snapshot.
const engine::json& events() { return st().events; }

engine::json trackevent_get_max_level() { return engine::field(st().params, "max_level"); }

}  // namespace tiltmoss::mgr_gta
