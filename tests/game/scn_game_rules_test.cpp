// The game scene's decisions: tracing sounds, word bar width, titles, the tour level and its
// steps, tour spotlight and hand placement, hint controls, and where leaving leads.
#include <gtest/gtest.h>

#include "game/scn_game.h"

namespace {

namespace sg = game::scn_game;
using engine::json;

// The number in the sound's name follows the count of traced blocks up to 10 and then holds, so
// the 11th block asks for touch_card_10 again and no touch_card_11 is needed.
TEST(SceneRules, TouchSoundsStopRisingAtTen) {
  const std::pair<int, const char*> cases[] = {{1, "touch_card_1"},
                                               {2, "touch_card_2"},
                                               {3, "touch_card_3"},
                                               {10, "touch_card_10"},
                                               {11, "touch_card_10"}};
  for (auto [n, want] : cases) EXPECT_EQ(sg::touch_sound(n), want) << n;
}

TEST(SceneRules, WordBarWidthIsBytesTimesLetterWidth) {
  // Seven letters at 25 each give 175; an empty word gives a width of zero, with no minimum.
  EXPECT_DOUBLE_EQ(sg::get_text_width("GARDENS", 25), 175);
  EXPECT_DOUBLE_EQ(sg::get_text_width("", 25), 0);
}

TEST(SceneRules, Titles) {
  struct Case {
    const char* type;
    bool tour;
    // Kept as json because the setting may be a number, a string or null: 7 and "7" must give the
    // same title, and null counts as unset.
    json levelswitch, showlevel;
    const char* want;
  };
  // With no switch, a true showlevel appends the last argument of the call, hence "#2". On the
  // tour level stonebloom and rainglass show "Tutorial" even with a switch of 7, while bellpath
  // and shellcove keep the level's name.
  const Case cases[] = {
      {"bellpath", false, nullptr, nullptr, "Level 3"},
      {"bellpath", false, 7, nullptr, "Level 3#7"},
      {"bellpath", false, "7", true, "Level 3#7"},  // the switch wins over showlevel
      {"bellpath", false, nullptr, true, "Level 3#2"},
      {"bellpath", false, nullptr, "true", "Level 3"},  // only a true value shows the variant
      {"stonebloom", true, nullptr, nullptr, "Tutorial"},
      {"rainglass", true, 7, nullptr, "Tutorial"},
      {"bellpath", true, nullptr, nullptr, "Level 3"},
      {"shellcove", true, nullptr, nullptr, "Level 3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sg::level_title(c.type, "Level 3", c.tour, c.levelswitch, c.showlevel, 2), c.want)
        << c.type << " " << c.levelswitch << " " << c.showlevel;
  // Twenty characters is the first length that shrinks the title, from 2 to 1.7; nineteen still
  // get the full scale passed in.
  EXPECT_DOUBLE_EQ(sg::title_scale(std::string(20, 'x'), 2), 1.7);
  EXPECT_DOUBLE_EQ(sg::title_scale(std::string(19, 'x'), 2), 2);
}

TEST(SceneRules, TourLevelAndSteps) {
  struct Case {
    const char* type;
    json tour_level;
    bool finished;
    int level;
    bool want;
  };
  // A finished tour rules out rainglass but not stonebloom. The tour level may be a numeric
  // string, while null or a word such as "first" matches no level.
  const Case cases[] = {
      {"rainglass", 1, false, 1, true},         {"rainglass", 1, true, 1, false},  // once per install
      {"stonebloom", 1, true, 1, true},                                            // every time
      {"stonebloom", "1", false, 1, true},      {"stonebloom", 1, false, 2, false},
      {"stonebloom", nullptr, false, 1, false}, {"stonebloom", "first", false, 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sg::on_tour_level(c.type, c.tour_level, c.finished, c.level), c.want)
        << c.type << " " << c.tour_level << " " << c.finished << " " << c.level;

  // Steps remain while the number done is strictly below the total: 2 of 3 still leads, 3 of 3 has
  // ended, and off the tour level even 0 of 3 does not count.
  EXPECT_TRUE(sg::on_tour_steps(true, 3, 2));
  EXPECT_FALSE(sg::on_tour_steps(true, 3, 3));
  EXPECT_FALSE(sg::on_tour_steps(false, 3, 0));
  EXPECT_TRUE(sg::on_tour_steps(true, "2", 1));
  EXPECT_FALSE(sg::on_tour_steps(true, nullptr, 0));  // absent counts as 0
  EXPECT_FALSE(sg::on_tour_steps(true, "many", 0));
}

TEST(SceneRules, HintControls) {
  struct Case {
    const char* type;
    bool tour, steps;
    bool hint, unlimit;
  };
  // Stonebloom hides the hint during the steps and offers the unlimited one afterwards; rainglass
  // and shellcove show neither on the tour level, even with the steps over.
  const Case cases[] = {
      {"rainglass", true, false, false, false}, {"shellcove", true, false, false, false},
      {"stonebloom", true, true, false, false}, {"stonebloom", true, false, false, true},
      {"rainglass", false, false, false, true},
  };
  for (const Case& c : cases) {
    auto h = sg::hint_controls(c.type, c.tour, c.steps);
    EXPECT_EQ(h.hint, c.hint) << c.type;
    EXPECT_EQ(h.hint_unlimit, c.unlimit) << c.type << c.tour << c.steps;
  }
}

TEST(SceneRules, TourHoleAndHandFollowTheWordsDirection) {
  // Layer at (353, 985), three blocks, centring shift 10, a 72 x 96 hand.
  struct Case {
    const char* name;
    double fx, fy, ex, ey;
    game::ui_focusedframe::Box hole;
    double sx, sy, tx, ty;
  };
  // Cells are 66 wide. In the first row the first block's centre is 353 - 264 + 10 = 99, so the
  // hole starts at 99 - 33 = 66 and spans 3 x 66 = 198. Along the word the hand lies half its size
  // past the cell's near edge (66 + 36 = 102), across it half its size past the centre (985 + 48 =
  // 1033). Reversing the word swaps the hand's ends but leaves the hole alone.
  const Case cases[] = {
      {"left to right", -264, 0, -132, 0, {66, 952, 198, 66}, 102, 1033, 234, 1033},
      {"right to left", -132, 0, -264, 0, {66, 952, 198, 66}, 234, 1033, 102, 1033},
      {"downward", 0, -132, 0, 0, {330, 820, 66, 198}, 399, 868, 399, 1000},
      {"upward", 0, 0, 0, -132, {330, 820, 66, 198}, 399, 1000, 399, 868},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = sg::tour_placement(353, 985, 3, c.fx, c.fy, c.ex, c.ey, 10, 0, 72, 96);
    EXPECT_DOUBLE_EQ(p.hole.x, c.hole.x);
    EXPECT_DOUBLE_EQ(p.hole.y, c.hole.y);
    EXPECT_DOUBLE_EQ(p.hole.w, c.hole.w);
    EXPECT_DOUBLE_EQ(p.hole.h, c.hole.h);
    EXPECT_DOUBLE_EQ(p.hand_start_x, c.sx);
    EXPECT_DOUBLE_EQ(p.hand_start_y, c.sy);
    EXPECT_DOUBLE_EQ(p.hand_end_x, c.tx);
    EXPECT_DOUBLE_EQ(p.hand_end_y, c.ty);
  }
}

TEST(SceneRules, LeavingLeadsToTheMapOrTheStageLevelsByType) {
  for (const char* type : {"stonebloom", "bellpath", "shellcove"}) {
    auto l = sg::leave_target(type, 4);
    // The result is empty for a type with no destination, so it is checked before being
    // dereferenced.
    ASSERT_TRUE(l) << type;
    EXPECT_EQ(l->scene, "map.scn_map");
    EXPECT_EQ(l->options_name, "scn_map__1");
    EXPECT_EQ(l->params, (json{{"bPopup", true}, {"bNoDelay", true}, {"stage", 4}}));
  }
  auto r = sg::leave_target("rainglass", 4);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->scene, "main.scn_stage_levels");
  EXPECT_EQ(r->options_name, "scn_stage_levels__2");
  EXPECT_EQ(r->params, (json{{"openstage", 4}, {"gamestage", 4}, {"time", 500}}));
  // Types outside the four above get no target at all, not a default scene, so a caller has to
  // handle the empty result.
  EXPECT_FALSE(sg::leave_target("vinecanopy", 4));
  EXPECT_FALSE(sg::leave_target("sagelight", 4));
}

}  // namespace
