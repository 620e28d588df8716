// The level modules on the shipped content, started by the framework's own start-up.
#include <gtest/gtest.h>

#include "game/info_game.h"
#include "game/roundwork.h"
#include "support/harness.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"

namespace {

namespace ml = tiltmoss::mgr_level;
namespace ig = game::info_game;

TEST(ProgressStartUp, ShippedCatalogueAndLevelsLoadForEveryGameType) {
  for (const char* app : {"stonebloom", "bellpath", "rainglass", "shellcove"}) {
    SCOPED_TRACE(app);
    harness::Options o;
    o.app = app;
    harness::Harness h(o);
    // The test runs both set-ups itself, the framework before the game, because start_game is not
    // set in the options.
    tiltmoss::init(nullptr);
    ig::init();
    EXPECT_EQ(ig::game_type(), app);
    EXPECT_EQ(ig::get_gta_init_params(), (engine::json{{"items", {{"hint", game::roundwork::get_hint()}}}}));
    ASSERT_GT(ml::get_total_level_count(), 0);
    EXPECT_EQ(ml::get_stage_ids().size(), static_cast<size_t>(ml::get_total_stage_count()));
    EXPECT_FALSE(ml::get_level_locked(1));
    int last = ml::get_total_level_count();
    // The last level has no successor, so the result must be empty rather than wrap round to level
    // 1.
    EXPECT_FALSE(ml::get_next_levelid(last));
    // An early level and the very last one are read, which shows that the catalogue's end has data
    // behind it too.
    for (int level : {2, last}) {
      auto [record, variant] = ig::get_level_data(level);
      ASSERT_TRUE(record.is_object()) << level;
      EXPECT_EQ(record.value("map", "").size(), 88u) << level;
      EXPECT_GE(variant, 1);
    }
    // Setting the level must reach the disk at once: the file is read back straight away, with no
    // save call or frame between.
    ml::set_current_levelid(2);
    engine::json saved = tiltmoss::mod_utils::read_file_jsnobj("levels.jsn", engine::Folder::Documents);
    EXPECT_EQ(engine::field(engine::field(saved, "level_config"), "_level"), 2);
  }
}

}  // namespace
