/*
 * Keeps the play counters in the "sys" settings and logs level starts, level completions and tool
 * uses. mgr_level calls in when a level begins or completes or a hint is used, and click_tools
 * calls back to set mgr_level's clicked flag.
 */
#include "tiltmoss/progress/mgr_levelhelper.h"

#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/mod_log_event.h"
#include "tiltmoss/progress/mgr_level.h"

namespace tiltmoss::mgr_levelhelper {
namespace {

// ---- the edges to the settings store and the event log ----
engine::json edge_sys_get(const std::string& key) {
  return mod_data::get("sys", key);
}
void edge_sys_set(const std::string& key, const engine::json& value) {
  mod_data::set("sys", key, value);
}
double edge_sys_inc(const std::string& key) {
  return mod_data::inc("sys", key);
}
double edge_max_level() {
  return mod_utils::get_max_level();
}
void edge_log_event(const std::string& name, const engine::json& params) {
  mod_log_event::log_event(name, params);
}
void edge_log_use_tools(const std::string& item) {
  mod_log_event::log_use_tools(item);
}
void edge_rate_after_use(const engine::ScenePtr& scene, const engine::json& extra) {
  // Does nothing until the hook is filled. The position is "usehint" whichever tool was used.
  if (auto hook = hooks().show_rate_after_use) hook(scene, "usehint", extra);
}

}  // namespace

void on_level_start(int level_id) {
  edge_sys_inc("level_begins");
  edge_log_event("LevelStart", {{"level_id", level_id}});
}

void on_level_complete(int level_id) {
  edge_sys_inc("level_completes");
  engine::json times = edge_sys_get("timesoflevel");
  // A missing or damaged table starts again as an empty one.
  if (!times.is_object()) times = engine::json::object();
  std::string key = std::to_string(level_id);
  auto n = engine::to_number(engine::field(times, key));
  int count = n && *n > 0 ? engine::checked_int(*n).value_or(std::numeric_limits<int>::max()) : 0;
  // A level with no positive stored count logs the first-time event as well, with times 1. A
  // stored count of 2 logs only the ordinary event, with times 3, and 3 is saved.
  if (count == 0) edge_log_event("LevelCompleteFT", {{"level_id", level_id}});
  edge_log_event("LevelComplete", {{"level_id", level_id}, {"times", count + 1}});
  times[key] = count + 1;
  edge_sys_set("timesoflevel", times);
  // The highest level only rises: completing 5 after 8 leaves 8.
  if (edge_max_level() < level_id) edge_sys_set("max_level", level_id);
}

void click_tools(const engine::ScenePtr& scene, const std::string& item, bool no_rate,
                 const engine::json& extra) {
  // Set even when no_rate is given, which skips only the rating hook.
  mgr_level::set_clicked(true);
  edge_log_use_tools(item);
  if (!no_rate) edge_rate_after_use(scene, extra);
}

Hooks& hooks() {
  static Hooks slots;
  return slots;
}

}  // namespace tiltmoss::mgr_levelhelper
