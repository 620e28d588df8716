// The stage and level catalogue and the player's saved progress.
//
// The catalogue ("tiltmoss_app/level/stages.jsn", "levels.jsn", "params.jsn") is read once by
// init and merged with the saved progress record (section "levels", key "level_config"). Every
// setter writes the record at once unless it is asked not to. Wherever an operation takes a level
// id, an absent id means the current level; an absent stage id means the current level's stage.
// Ids the catalogue does not hold give the defaults below and change and write nothing.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/scene.h"

namespace tiltmoss::mgr_level {

using Id = std::optional<int>;

struct StageRecord {
  int id = 0;
  std::optional<int> prev_stageid;  // absent for the first stage
  std::optional<int> next_stageid;  // absent for the last stage
  int unlocked = 0;
  std::string title;
  int levelcount = 0;
  std::vector<int> levelids;    // in play order
  std::optional<int> _levelid;  // the level most recently made current in this stage
  engine::json jsninfo;         // the stage's whole catalogue entry
};

struct LevelRecord {
  int id = 0;
  int stageid = 0;
  int sub_index = 0;                // place in its stage, from 1
  std::optional<int> prev_levelid;  // one chain through all stages in play order
  std::optional<int> next_levelid;
  int star = 0;  // best stars won
  int clear = 0;
  std::string title;
  int unlocked = 0;
  engine::json jsninfo;  // the level's catalogue entry; null without one
};

// A copy of a stage record; with its levels asked for, `levels` maps each level id to the live
// level record, which lives as long as the run's mgr_level.
struct StageInfo : StageRecord {
  std::map<int, const LevelRecord*> levels;
};

void init();

int get_current_levelid();
std::optional<int> get_current_stageid();
std::optional<int> get_stageid(Id level = std::nullopt);
// Makes the level current, unlocking it and then its stage when locked; writes the record.
void set_current_levelid(Id level);
// False (and nothing changes) when the current level has no next level.
bool set_current_levelid_to_next();
bool set_current_levelid_to_prev();
// The stage's last current level, else its first level.
std::optional<int> get_stage_current_levelid(Id stage = std::nullopt);
std::optional<int> get_next_levelid(Id level = std::nullopt);
std::optional<int> get_prev_levelid(Id level = std::nullopt);
int get_total_level_count();
int get_total_stage_count();
int get_stage_level_count(Id stage = std::nullopt);
std::vector<int> get_stage_ids();
// The stage's live list of level ids (empty for an unknown stage); callers only read it.
const std::vector<int>& get_stage_levelids(Id stage = std::nullopt);
int get_stage_levelid_index(Id level = std::nullopt);
std::string get_stage_name(Id stage = std::nullopt);
std::string get_level_name(Id level = std::nullopt);

void set_stage_unlock(Id stage, bool with_levels = false, bool nosave = false);
void set_level_unlock(Id level, bool nosave = false);
void set_all_unlock();
// True while locked; an unknown id counts as locked.
bool get_stage_locked(Id stage = std::nullopt);
bool get_level_locked(Id level = std::nullopt);

// Runs the level-clear hook, keeps the best stars, marks the level cleared and unlocks level
// id + 1. True when the level is the last one.
bool set_level_clear(Id level, int stars, bool nosave = false);
bool get_level_clear(Id level = std::nullopt);
int get_level_star_count(Id level = std::nullopt);
int get_stage_star_count(Id stage = std::nullopt);
int get_stage_clear_count(Id stage = std::nullopt);
// True when every level of the stage is cleared (a stage without levels included).
bool get_stage_clear(Id stage = std::nullopt);

// The live record; null for an unknown level.
const LevelRecord* get_level_info(Id level = std::nullopt);
std::optional<StageInfo> get_stage_info(Id stage = std::nullopt, bool with_levels = false);

void set_params(const engine::json& params);
const engine::json& get_params();

// Hooks: level start, level clear (called by set_level_clear), hint use.
void level_begin();
void level_complete(Id level);
void click_hint();
void show_level_end_ad();

// Writes the saved record (after changes made without a save).
void save();

// Set by every tool use; read and cleared by the rating prompt.
bool clicked();
void set_clicked(bool value);

// ---- hooks: filled by the advert module when the program loads (docs/architecture.md) ----
struct Hooks {
  // The level end's advert or rating message at position ("levelend") over scene.
  void (*show_rate_message_screen_ad)(const engine::ScenePtr& scene, const std::string& position) = nullptr;
};
Hooks& hooks();

}  // namespace tiltmoss::mgr_level
