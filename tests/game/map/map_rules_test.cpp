// The stage map's decisions: the scroll target and its duration, the free space above the
// map, the icon sheet's frames per stage, the look of a level item and where a level leads.
#include "map/map_rules.h"

#include <gtest/gtest.h>

namespace {

using engine::json;
namespace rules = game::map_rules;

// The item's y plus one and a half heights is subtracted from the bottom border, then the result
// is clamped. For y -10 the raw target is -1424 + 10 - 321 = -1735, held at -1424; for y -3000 it
// is 1255, held at 80. Item y -1825 lands on 80 exactly, without clamping.
TEST(MapRules, StageScrollIsHeldBetweenTheBorders) {
  struct Case {
    double item_y, item_h, want;
  };
  // border_bottom -1424, border_top 80: item y -897, height 214 aims at -1424 + 897 - 321.
  for (const Case& c :
       {Case{-897, 214, -848}, Case{-10, 214, -1424}, Case{-3000, 214, 80}, Case{-1825, 214, 80}}) {
    EXPECT_DOUBLE_EQ(rules::stage_scroll_y(c.item_y, c.item_h, -1424, 80), c.want) << c.item_y;
  }
}

// The distance is absolute, so both directions take equally long, and no distance gives zero. From
// -848 to 80 is 928 units, which would take 9280 ms without the cap.
TEST(MapRules, ScrollTakesTenMillisecondsAUnitUpTo800) {
  EXPECT_DOUBLE_EQ(rules::scroll_duration_ms(-100, -70), 300);
  EXPECT_DOUBLE_EQ(rules::scroll_duration_ms(-70, -100), 300);
  EXPECT_DOUBLE_EQ(rules::scroll_duration_ms(0, 0), 0);
  EXPECT_DOUBLE_EQ(rules::scroll_duration_ms(-848, 80), 800);
}

// A numeric configuration value wins over the other sources.
TEST(MapRules, BorderTopFromTheConfigurationTheComingSoonItemOrTheMask) {
  EXPECT_DOUBLE_EQ(rules::border_top({{"map__border_top", 40}}, rules::Later{95, 110}, 120), 40);
  // Half of the second Later value is added: 120 - 95 + 110 / 2 = 80.
  EXPECT_DOUBLE_EQ(rules::border_top(json::object(), rules::Later{95, 110}, 120), 120 - 95 + 55);
  EXPECT_DOUBLE_EQ(rules::border_top(json::object(), std::nullopt, 120), 120);
  // A value that is not a number counts as absent, so the last argument decides.
  EXPECT_DOUBLE_EQ(rules::border_top({{"map__border_top", "x"}}, std::nullopt, 120), 120);
}

TEST(MapRules, IconFramesPerStage) {
  struct Case {
    int frames, stages, per_stage, owned;
    // Empty when the frame number lies beyond the sheet.
    std::optional<int> gray3, normal3;  // of stage 3
  };
  // The gray frame is (stage - 1) * owned + 1 and the normal one follows it. With three owned,
  // stage 3 gets 7 and 8; with two, 5 and 6. A sheet of five frames therefore still has the gray
  // frame but not the normal one.
  for (const Case& c : {Case{20, 10, 2, 2, 5, 6}, Case{30, 10, 3, 3, 7, 8}, Case{40, 10, 4, 2, 5, 6},
                        Case{10, 10, 1, 2, 5, 6}, Case{5, 10, 0, 2, 5, std::nullopt},
                        Case{4, 10, 0, 2, std::nullopt, std::nullopt}}) {
    auto f = rules::icon_frames(c.frames, c.stages);
    EXPECT_EQ(f.per_stage, c.per_stage) << c.frames;
    EXPECT_EQ(f.owned, c.owned) << c.frames;
    EXPECT_EQ(rules::gray_frame(f, 3, c.frames), c.gray3) << c.frames;
    EXPECT_EQ(rules::normal_frame(f, 3, c.frames), c.normal3) << c.frames;
  }
}

TEST(MapRules, TitleAlphasAndColours) {
  EXPECT_DOUBLE_EQ(rules::stage_title_alpha(json::object()), 0.8);
  EXPECT_DOUBLE_EQ(rules::stage_title_alpha({{"map__stage_title__alpha", 0.6}}), 0.6);
  // Without its own key, the soon alpha falls back to the title's.
  EXPECT_DOUBLE_EQ(rules::stage_soon_alpha({{"map__stage_title__alpha", 0.6}}), 0.6);
  EXPECT_DOUBLE_EQ(
      rules::stage_soon_alpha({{"map__stage_soon__alpha", 0.3}, {"map__stage_title__alpha", 0.6}}), 0.3);
  EXPECT_FALSE(rules::colour(json::object(), "c"));
  // A colour needs three components, all numeric; otherwise there is none.
  EXPECT_FALSE(rules::colour({{"c", {1, 2}}}, "c"));
  EXPECT_FALSE(rules::colour({{"c", {1, "x", 2}}}, "c"));
  EXPECT_EQ(rules::colour({{"c", {0.5, 0, 1}}}, "c"), (json{0.5, 0, 1}));
}

// A lock overrides both stars and the current mark. On an open level, the unexpected count 7
// brings back the subitem look but keeps the highlight.
TEST(MapRules, LevelItemLooks) {
  using L = rules::ItemLook;
  struct Case {
    bool locked;
    int stars;
    bool current;
    L want;
  };
  const Case cases[] = {
      {true, 0, true, L{}},
      {true, 1, false, L{}},
      {false, 0, false, L{.subitem = false, .no_star = true}},
      {false, 0, true, L{.subitem = false, .no_star = true, .bright = true}},
      {false, 1, false, L{.subitem = false, .star1 = true}},
      {false, 2, true, L{.subitem = false, .star2 = true, .bright = true}},
      {false, 3, false, L{.subitem = false, .star3 = true}},
      {false, 7, true, L{.subitem = true, .bright = true}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rules::level_item_look(c.locked, c.stars, c.current), c.want)
        << c.locked << " " << c.stars << " " << c.current;
}

TEST(MapRules, ItemIndexAndRoutes) {
  EXPECT_EQ(rules::item_index("item7"), 7);
  EXPECT_EQ(rules::item_index("item10"), 10);
  EXPECT_FALSE(rules::item_index("item"));
  EXPECT_FALSE(rules::item_index("itemx"));
  EXPECT_FALSE(rules::item_index("level3"));
  // The number exceeds a 32-bit int, so the result is empty rather than a wrapped index.
  EXPECT_FALSE(rules::item_index("item99999999999"));
  EXPECT_EQ(rules::level_choice("stonebloom"), rules::LevelChoice::StartPopup);
  EXPECT_EQ(rules::level_choice("bellpath"), rules::LevelChoice::StartPopup);
  EXPECT_EQ(rules::level_choice("shellcove"), rules::LevelChoice::GameScene);
  EXPECT_TRUE(rules::has_panel("shellcove"));
  EXPECT_FALSE(rules::has_panel("rainglass"));
}

}  // namespace
