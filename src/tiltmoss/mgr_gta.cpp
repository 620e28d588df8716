#include "tiltmoss/mgr_gta.h"

#include "tiltmoss/run.h"

namespace tiltmoss::mgr_gta {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mgr_gta";
  // Empty until init: an unlock during migration, before init, starts from an empty map.
  engine::json params = engine::json::object();
  bool started = false;
};

State& st() { return tk_require<State>(); }

}  // namespace

void init(const engine::json& init_params) {
  State& s = st();
  engine::json saved = {{"max_level", 1}, {"cur_level", 1}, {"coins", 0}, {"items", engine::json::object()}};
  // What was raised in memory before init (migration unlocks) is kept over the defaults.
  for (auto& [k, v] : s.params.items()) saved[k] = v;
  if (init_params.is_object())
    for (auto& [k, v] : init_params.items()) {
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
  if (!current || *current < *id) params["max_level"] = level_id;
}

void trackevent_level_begin(const engine::json&, const engine::json&, const engine::json&, const engine::json&) {}
void trackevent_level_end(const engine::json&, const engine::json&, const engine::json&, const engine::json&,
                          const engine::json&) {}
void trackevent_item_use(const engine::json&, const engine::json&) {}

engine::json trackevent_get_max_level() { return engine::field(st().params, "max_level"); }

}  // namespace tiltmoss::mgr_gta
