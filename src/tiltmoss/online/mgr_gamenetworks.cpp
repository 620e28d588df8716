#include "tiltmoss/online/mgr_gamenetworks.h"

#include <vector>

#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"

namespace tiltmoss::mgr_gamenetworks {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mgr_gamenetworks";
  std::vector<engine::json> AchievementItems;
  std::string achievement_field = "achievement_apple";
  bool loggedIntoGC = false;
};

State& st() { return tk_require<State>(); }

}  // namespace

void init() {
  State& s = st();
  s.AchievementItems.clear();
  engine::json all = mod_data::get_all("achievement");
  if (all.is_object())
    for (auto& [key, record] : all.items())
      if (record.is_object()) s.AchievementItems.push_back(record);
  std::string target = mod_utils::get_target();
  s.achievement_field = (target == "google" || target == "amazon") ? "achievement_" + target : "achievement_apple";
}

bool onLevelComplete(const engine::json& level_id) {
  // Without a login nothing can be unlocked; the login itself comes with the platform's network.
  if (!st().loggedIntoGC) return false;
  return !achievement_for_level(level_id).empty();
}

bool setScore(const engine::json&) { return st().loggedIntoGC; }

const std::string& achievement_field() { return st().achievement_field; }

std::string achievement_for_level(const engine::json& level_id) {
  auto id = engine::to_number(level_id);
  if (!id) return "";
  State& s = st();
  for (const auto& r : s.AchievementItems) {
    auto level = engine::to_number(engine::field(r, "level"));
    const engine::json& ident = engine::field(r, s.achievement_field);
    if (level && *level == *id && ident.is_string()) return ident.get<std::string>();
  }
  return "";
}

}  // namespace tiltmoss::mgr_gamenetworks
