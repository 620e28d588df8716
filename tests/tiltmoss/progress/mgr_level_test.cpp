/*
 * Exercises the level catalogue and the player's progress laid over it: locks, stars, clears, and
 * the current level and stage. Each test builds a harness over a data directory and calls start(),
 * which adds the sections and then loads the catalogue with any saved progress, so a saved record
 * has to be written between those two steps. Changes then go through the setters and are checked
 * twice over, in memory through the getters and on disk through saved_record(). The fixture holds
 * levels 1 to 3 in stage 1, 4 to 6 in stage 2, and 7 and 8 in stage 3, with only levels 1 and 2
 * open.
 */
#include "tiltmoss/progress/mgr_level.h"

#include <gtest/gtest.h>

#include "support/harness.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/progress_sections.h"

namespace {

using tiltmoss::mgr_level::Id;
namespace ml = tiltmoss::mgr_level;

// The fixture directory is static, so it is built on the first call and shared by later tests.
// Passing the same reuse directory to two harnesses lets the second find what the first saved.
harness::Options catalogue_options(const std::string& reuse = "") {
  static const progress_test::FixtureResources catalogue("tiltmoss/fixtures/catalogue");
  harness::Options o;
  o.resource_dir = catalogue.path();
  o.reuse_data_dir = reuse;
  return o;
}

// The saved progress record as it stands on disk.
engine::json saved_record(const harness::Harness&) {
  // The file is read anew on each call, so a test sees what was really written and not the state
  // in memory.
  return engine::field(tiltmoss::mod_utils::read_file_jsnobj("levels.jsn", engine::Folder::Documents),
                       "level_config");
}

// The start-up of the framework, as far as the catalogue needs it.
void start() {
  progress_test::add_sections();
  ml::init();
}

// Call this before start(): the saved record is merged in while init runs.
void write_saved_record(const harness::Harness& h, const engine::json& record) {
  h.write_document("levels.jsn", engine::json{{"level_config", record}}.dump());
}

TEST(MgrLevelCatalogue, BuildsStageAndLevelRecords) {
  harness::Harness h(catalogue_options());
  start();
  EXPECT_EQ(ml::get_total_stage_count(), 3);
  EXPECT_EQ(ml::get_total_level_count(), 8);
  EXPECT_EQ(ml::get_stage_ids(), (std::vector<int>{1, 2, 3}));

  auto s2 = ml::get_stage_info(2);
  ASSERT_TRUE(s2);
  EXPECT_EQ(s2->levelids, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(s2->levelcount, 3);
  EXPECT_EQ(s2->prev_stageid, 1);
  EXPECT_EQ(s2->next_stageid, 3);
  EXPECT_EQ(s2->title, "Brook");
  EXPECT_EQ(s2->unlocked, 0);
  EXPECT_FALSE(ml::get_stage_info(1)->prev_stageid);
  EXPECT_FALSE(ml::get_stage_info(3)->next_stageid);
  EXPECT_EQ(ml::get_stage_info(1)->jsninfo["star"], 9);

  struct Row {
    int id, stage, sub_index, unlocked;
    std::optional<int> prev, next;
    const char* title;
  };
  // Previous and next run through the whole catalogue and cross stage borders, while sub_index
  // starts again at 1 in each stage. Level 4 is thus first in stage 2, yet its previous level is
  // 3. Only the two ends, levels 1 and 8, lack a neighbour.
  for (const Row& r : std::vector<Row>{{1, 1, 1, 1, std::nullopt, 2, "First"},
                                       {2, 1, 2, 1, 1, 3, "Second"},
                                       {3, 1, 3, 0, 2, 4, ""},
                                       {4, 2, 1, 0, 3, 5, "Fourth"},
                                       {6, 2, 3, 0, 5, 7, ""},
                                       {8, 3, 2, 0, 7, std::nullopt, ""}}) {
    SCOPED_TRACE(r.id);
    const ml::LevelRecord* l = ml::get_level_info(r.id);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->stageid, r.stage);
    EXPECT_EQ(l->sub_index, r.sub_index);
    EXPECT_EQ(l->unlocked, r.unlocked);
    EXPECT_EQ(l->prev_levelid, r.prev);
    EXPECT_EQ(l->next_levelid, r.next);
    EXPECT_EQ(l->title, r.title);
    EXPECT_EQ(l->star, 0);
    EXPECT_EQ(l->clear, 0);
  }
  EXPECT_EQ(ml::get_level_info(4)->jsninfo["hint"], "rain");
  // A level without details of its own still gets a record, with null details and an empty title.
  EXPECT_TRUE(ml::get_level_info(3)->jsninfo.is_null());
  EXPECT_EQ(ml::get_params()["theme"], "green");
  // init writes nothing.
  EXPECT_FALSE(h.read_document("levels.jsn"));
}

TEST(MgrLevelProgress, FirstRunEntriesCarryCatalogueLocksAndSurviveARestart) {
  // Declared outside the inner block so that the directory outlives both harnesses. The block ends
  // the first one before the second starts, which stands for a restart.
  harness::TempDir data;
  {
    harness::Harness h(catalogue_options(data.path()));
    start();
    // This one change writes the full record, with entries for all eight levels and not just level
    // 2.
    ml::set_current_levelid(2);
    engine::json rec = saved_record(h);
    ASSERT_TRUE(rec.is_object());
    EXPECT_EQ(rec["_level"], 2);
    ASSERT_EQ(rec["levels"].size(), 8u);
    for (int id = 1; id <= 8; ++id) {
      SCOPED_TRACE(id);
      // The saved list counts from 0, so level n sits at index n - 1. The same shift applies to
      // stages.
      EXPECT_EQ(rec["levels"][id - 1]["id"], id);
      EXPECT_EQ(rec["levels"][id - 1]["unlocked"], id <= 2 ? 1 : 0);
    }
    EXPECT_EQ(rec["stages"][0]["_levelid"], 2);
    EXPECT_EQ(rec["stages"][1]["unlocked"], 0);
  }
  harness::Harness h(catalogue_options(data.path()));
  start();
  EXPECT_EQ(ml::get_current_levelid(), 2);
  EXPECT_EQ(ml::get_stage_current_levelid(1), 2);
  for (int id = 1; id <= 8; ++id) EXPECT_EQ(ml::get_level_locked(id), id > 2) << id;
  EXPECT_TRUE(ml::get_stage_locked(2));
}

TEST(MgrLevelProgress, SavedStateMergesOverAGrownCatalogue) {
  harness::Harness h(catalogue_options());
  // Saved when the catalogue had two stages and six levels, and by a build whose catalogue held
  // a level 10 that this one lacks.
  engine::json levels = engine::json::array();
  // All six are saved as open although the catalogue locks 3 to 6, so an open level 6 after
  // start() can only come from the saved record.
  for (int id = 1; id <= 6; ++id) levels.push_back({{"id", id}, {"star", 0}, {"clear", 0}, {"unlocked", 1}});
  levels[1] = {{"id", 2}, {"star", 3}, {"clear", 1}, {"unlocked", 1}};
  // Three nulls hold the places of levels 7, 8 and 9, so that level 10 lands at index 9 where its
  // number puts it.
  levels.push_back(nullptr);
  levels.push_back(nullptr);
  levels.push_back(nullptr);
  levels.push_back({{"id", 10}, {"star", 2}, {"clear", 1}, {"unlocked", 1}});
  engine::json old = {
      {"_level", 5},
      {"stages", {{{"stageid", 1}, {"unlocked", 1}}, {{"stageid", 2}, {"unlocked", 1}, {"_levelid", 5}}}},
      {"levels", levels}};
  write_saved_record(h, old);
  start();
  EXPECT_EQ(ml::get_current_levelid(), 5);
  // The saved record names only level 5 as current; the stage follows from the catalogue, where
  // level 5 belongs to stage 2.
  EXPECT_EQ(ml::get_current_stageid(), 2);
  EXPECT_EQ(ml::get_stage_current_levelid(2), 5);
  EXPECT_EQ(ml::get_level_star_count(2), 3);
  EXPECT_TRUE(ml::get_level_clear(2));
  EXPECT_FALSE(ml::get_level_locked(6));
  EXPECT_FALSE(ml::get_stage_locked(2));
  // The new stage and its levels come in at their catalogue locks.
  EXPECT_TRUE(ml::get_stage_locked(3));
  // A null entry counts as absent, so the lock comes from the catalogue.
  EXPECT_TRUE(ml::get_level_locked(8));
  EXPECT_TRUE(ml::get_level_locked(7));

  // The save that follows must write more than level 8: level 7 gets a full entry in place of its
  // null, the three stars of level 2 stay, and the unknown level 10 is carried along unchanged.
  // Dropping it would lose progress for a build that has that level.
  ml::set_level_unlock(8);
  engine::json rec = saved_record(h);
  EXPECT_EQ(rec["levels"][7], (engine::json{{"id", 8}, {"star", 0}, {"clear", 0}, {"unlocked", 1}}));
  EXPECT_EQ(rec["levels"][1]["star"], 3);
  EXPECT_EQ(rec["levels"][6], (engine::json{{"id", 7}, {"star", 0}, {"clear", 0}, {"unlocked", 0}}));
  EXPECT_EQ(rec["levels"][9], levels[9]);
  EXPECT_EQ(rec["stages"][2], (engine::json{{"stageid", 3}, {"unlocked", 0}}));
}

TEST(MgrLevelProgress, ReadsCollectionsKeyedByText) {
  harness::Harness h(catalogue_options());
  // Here both collections are objects with the number as a text key, and the star count is text as
  // well. Both must read like the usual list with plain numbers.
  write_saved_record(h, {{"stages", {{"2", {{"stageid", 2}, {"unlocked", 1}}}}},
                         {"levels", {{"4", {{"id", 4}, {"star", "2"}, {"clear", 1}, {"unlocked", 1}}}}}});
  start();
  EXPECT_FALSE(ml::get_stage_locked(2));
  EXPECT_EQ(ml::get_level_star_count(4), 2);
  EXPECT_TRUE(ml::get_stage_locked(3));
  ml::set_level_clear(4, 3);
  // Saving keeps the keyed form it was given, so the entry is still found under "4" and not at
  // index 3.
  EXPECT_EQ(saved_record(h)["levels"]["4"]["star"], 3);
}

TEST(MgrLevelProgress, EveryChangeIsSavedAtOnce) {
  harness::Harness h(catalogue_options());
  start();
  ml::set_level_unlock(3);
  EXPECT_EQ(saved_record(h)["levels"][2]["unlocked"], 1);
  // Without the second argument only the stage opens; level 7, at index 6, stays locked.
  ml::set_stage_unlock(3);
  EXPECT_EQ(saved_record(h)["stages"][2]["unlocked"], 1);
  EXPECT_EQ(saved_record(h)["levels"][6]["unlocked"], 0);
  // With true as second argument the stage's levels open too: indexes 3, 4 and 5 are levels 4, 5
  // and 6.
  ml::set_stage_unlock(2, true);
  for (int i : {3, 4, 5}) EXPECT_EQ(saved_record(h)["levels"][i]["unlocked"], 1);
  ml::set_level_clear(1, 1);
  EXPECT_EQ(saved_record(h)["levels"][0]["clear"], 1);
  ml::set_current_levelid(7);
  EXPECT_EQ(saved_record(h)["_level"], 7);
  // Making a level current is noted in two places, for the whole game and in the entry of its
  // stage.
  EXPECT_EQ(saved_record(h)["stages"][2]["_levelid"], 7);
}

TEST(MgrLevelProgress, ChangesWithoutSaveWaitForSave) {
  harness::Harness h(catalogue_options());
  start();
  // The last argument of these three setters holds back the write. For the stage it is the third,
  // as the second already asks for its levels to be opened.
  ml::set_level_unlock(3, true);
  ml::set_stage_unlock(2, true, true);
  ml::set_level_clear(8, 1, true);  // the last level: no next level to unlock and write
  EXPECT_FALSE(h.read_document("levels.jsn"));
  ml::save();
  engine::json rec = saved_record(h);
  EXPECT_EQ(rec["levels"][7]["clear"], 1);
  EXPECT_EQ(rec["levels"][4]["unlocked"], 1);
  EXPECT_EQ(rec["stages"][1]["unlocked"], 1);
  // The marker used around saving must not end up in the stored record.
  EXPECT_FALSE(rec.contains("save_busy"));
}

TEST(MgrLevelProgress, ClearKeepsBestStarsAndUnlocksByNumber) {
  harness::Harness h(catalogue_options());
  start();
  EXPECT_FALSE(ml::set_level_clear(3, 3));
  // A poorer second run with one star must not lower the three already earned.
  EXPECT_FALSE(ml::set_level_clear(3, 1));
  EXPECT_EQ(ml::get_level_star_count(3), 3);
  EXPECT_EQ(saved_record(h)["levels"][2]["star"], 3);
  // Level 4 opens though it lies in the next stage, which stays locked until play reaches it.
  EXPECT_FALSE(ml::get_level_locked(4));
  EXPECT_TRUE(ml::get_stage_locked(2));
  // Stage totals are sums over its levels: 3 + 0 + 0 stars, and one clear out of three, which is
  // too few for the stage to count as clear.
  EXPECT_EQ(ml::get_stage_star_count(1), 3);
  EXPECT_EQ(ml::get_stage_clear_count(1), 1);
  EXPECT_FALSE(ml::get_stage_clear(1));

  // True reports that the last level of the catalogue was cleared, not that the game is complete:
  // six other levels are still uncleared here. No level 9 is added, and level 7 is not opened
  // backwards.
  EXPECT_TRUE(ml::set_level_clear(8, 1));
  EXPECT_EQ(ml::get_total_level_count(), 8);
  EXPECT_TRUE(ml::get_level_locked(7));
}

TEST(MgrLevelProgress, MakingALevelOfALockedStageCurrentOpensTheStage) {
  harness::Harness h(catalogue_options());
  start();
  // A stage with no saved choice answers with its first level.
  EXPECT_EQ(ml::get_stage_current_levelid(3), 7);
  ml::set_current_levelid(7);
  EXPECT_FALSE(ml::get_level_locked(7));
  EXPECT_FALSE(ml::get_stage_locked(3));
  EXPECT_TRUE(ml::get_level_locked(8));  // the stage opens without its other levels
  EXPECT_EQ(ml::get_current_stageid(), 3);
  EXPECT_EQ(ml::get_stage_current_levelid(3), 7);
  engine::json rec = saved_record(h);
  EXPECT_EQ(rec["stages"][2]["unlocked"], 1);
  EXPECT_EQ(rec["levels"][6]["unlocked"], 1);

  EXPECT_TRUE(ml::set_current_levelid_to_next());
  EXPECT_EQ(ml::get_current_levelid(), 8);
  // At the end of the catalogue the step is refused and the current level stays where it was.
  EXPECT_FALSE(ml::set_current_levelid_to_next());
  EXPECT_EQ(ml::get_current_levelid(), 8);
  EXPECT_TRUE(ml::set_current_levelid_to_prev());
  EXPECT_EQ(ml::get_current_levelid(), 7);
}

// The reported maximum follows the unlocks and not the clears. Clearing level 4 opens level 5 and
// so reports 5, and opening stage 3 with its levels 7 and 8 reports 8.
TEST(MgrLevelProgress, EveryUnlockReportsTheLevelReached) {
  harness::Harness h(catalogue_options());
  start();
  ml::set_level_unlock(2);  // already open: reported all the same
  EXPECT_EQ(tiltmoss::mgr_gta::trackevent_get_max_level(), 2);
  ml::set_level_clear(4, 1);
  EXPECT_EQ(tiltmoss::mgr_gta::trackevent_get_max_level(), 5);
  ml::set_stage_unlock(3, true);
  EXPECT_EQ(tiltmoss::mgr_gta::trackevent_get_max_level(), 8);
}

TEST(MgrLevelQueries, AbsentIdsMeanTheCurrentLevelAndStage) {
  harness::Harness h(catalogue_options());
  start();
  ml::set_current_levelid(5);
  ml::set_level_clear(std::nullopt, 2);
  EXPECT_TRUE(ml::get_level_clear(5));
  EXPECT_EQ(ml::get_level_star_count(), 2);
  EXPECT_EQ(ml::get_level_info()->id, 5);
  EXPECT_EQ(ml::get_stageid(), 2);
  EXPECT_EQ(ml::get_stage_level_count(), 3);
  EXPECT_EQ(ml::get_stage_levelids(), (std::vector<int>{4, 5, 6}));
  // The position within the stage counts from 1: level 5 is second in 4, 5, 6.
  EXPECT_EQ(ml::get_stage_levelid_index(), 2);
  EXPECT_EQ(ml::get_stage_name(), "Brook");
  EXPECT_EQ(ml::get_level_name(4), "Fourth");
  EXPECT_EQ(ml::get_next_levelid(), 6);
  EXPECT_EQ(ml::get_prev_levelid(), 4);
  EXPECT_EQ(ml::get_stage_star_count(), 2);
  // The second argument also fills the map from level id to level record. Those entries point at
  // the catalogue's own records, whereas the list of ids belongs to the returned copy.
  auto info = ml::get_stage_info(std::nullopt, true);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->id, 2);
  ASSERT_EQ(info->levels.size(), 3u);
  EXPECT_EQ(info->levels.at(5), ml::get_level_info(5));  // live records
  info->levelids.clear();                                // a copy: the catalogue keeps its list
  EXPECT_EQ(ml::get_stage_level_count(2), 3);
  EXPECT_EQ(ml::get_stage_levelids(2).size(), 3u);
}

TEST(MgrLevelQueries, UnknownIdsGiveDefaultsAndWriteNothing) {
  harness::Harness h(catalogue_options());
  start();
  // The ids lie just below the range, just above it and under zero.
  for (int id : {0, 9, -3}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(ml::get_level_info(id), nullptr);
    EXPECT_FALSE(ml::get_stage_info(id));
    EXPECT_TRUE(ml::get_level_locked(id));
    EXPECT_TRUE(ml::get_stage_locked(id));
    EXPECT_FALSE(ml::get_level_clear(id));
    EXPECT_FALSE(ml::get_stage_clear(id));
    EXPECT_EQ(ml::get_level_star_count(id), 0);
    EXPECT_EQ(ml::get_stage_star_count(id), 0);
    EXPECT_EQ(ml::get_stage_level_count(id), 0);
    EXPECT_TRUE(ml::get_stage_levelids(id).empty());
    EXPECT_EQ(ml::get_level_name(id), "");
    EXPECT_FALSE(ml::get_stageid(id));
    EXPECT_FALSE(ml::get_next_levelid(id));
    EXPECT_FALSE(ml::get_stage_current_levelid(id));
    // The setters must ignore such ids altogether. The checks after the loop prove it: level 1 is
    // still current and no file was written, although each of these calls saves when given a known
    // id.
    ml::set_current_levelid(id);
    ml::set_level_unlock(id);
    ml::set_stage_unlock(id, true);
    EXPECT_FALSE(ml::set_level_clear(id, 3));
  }
  EXPECT_EQ(ml::get_current_levelid(), 1);
  EXPECT_FALSE(h.read_document("levels.jsn"));
}

TEST(MgrLevelCatalogue, UnreadableCatalogueLeavesItEmpty) {
  progress_test::FixtureResources empty;
  harness::Options o;
  o.resource_dir = empty.path();
  harness::Harness h(o);
  // Level 4 is saved as current but no catalogue entry backs it. The number is kept as it stands,
  // while the current stage, which has to be looked up through the level, comes back empty.
  write_saved_record(h, {{"_level", 4}});
  start();
  EXPECT_EQ(ml::get_total_level_count(), 0);
  EXPECT_EQ(ml::get_total_stage_count(), 0);
  EXPECT_TRUE(ml::get_stage_ids().empty());
  EXPECT_EQ(ml::get_current_levelid(), 4);
  EXPECT_FALSE(ml::get_current_stageid());
}

TEST(MgrLevelCatalogue, DamagedSavedRecordStartsFromTheCatalogue) {
  // Three depths of damage: a record that is no object, an object whose collections have the wrong
  // type, and text that doesn't parse at all. Each pass gets a new harness, so none inherits the
  // file of the one before.
  for (const char* text :
       {"{\"level_config\": 7}", "{\"level_config\": {\"levels\": 3, \"stages\": \"x\"}}", "not json"}) {
    SCOPED_TRACE(text);
    harness::Harness h(catalogue_options());
    h.write_document("levels.jsn", text);
    start();
    EXPECT_EQ(ml::get_total_level_count(), 8);
    EXPECT_FALSE(ml::get_level_locked(2));
    EXPECT_TRUE(ml::get_level_locked(3));
    // Progress must still be savable afterwards, with the damaged content replaced by a proper
    // list of levels.
    ml::set_level_clear(1, 1);
    EXPECT_EQ(saved_record(h)["levels"][0]["clear"], 1);
  }
}

}  // namespace
