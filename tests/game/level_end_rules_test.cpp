// Rules of the level-end popups through the real start-up, each with the case that tells it:
// the analytics the level clear and stage clear send, the scales their titles grow between (a
// long level name, a long stage name, a long title text, bitmap-font or scaled labels), the
// level failed's labels, the stars for every count,
// and the congratulations popup's input staying off once it has closed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/json.h"
#include "game/info_game.h"
#include "game/roundwork.h"
#include "screens/pop_game_all_clear.h"
#include "support/game_type_fixture.h"
#include "support/harness.h"
#include "support/level_end_helpers.h"
#include "tiltmoss/online/gta_uploader.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

namespace hl = harness::level_end;
namespace lv = tiltmoss::mgr_level;
namespace pm = tiltmoss::mgr_popup;
using engine::json;

constexpr const char* kLevelClear = "pop_game_level_clear";
constexpr const char* kStageClear = "pop_game_stage_clear";
constexpr const char* kLevelFailed = "pop_game_level_failed";

harness::Options started(const std::string& app) {
  harness::Options o;
  o.app = app;
  o.start_game = true;
  return o;
}

std::vector<json> events_named(const std::string& name) {
  std::vector<json> out;
  for (const auto& e : tiltmoss::gta_uploader::log_list())
    if (e["e"] == name) out.push_back(e);
  return out;
}

// A popup shown as its opener shows it, with the options of its own name.
void show(const std::string& name, const json& params) {
  pm::show(name, game::info_game::get_scene_change_options(name, params));
}

double x_scale(const std::string& popup, const std::string& id) {
  auto node = hl::popup_node(popup, id);
  return node ? node->xScale() : -1;
}

TEST(LevelEndRules, TheLevelClearSendsLevelEndWithItsStageAndTriesAndTheTourFlag) {
  struct Case {
    const char* app;
    bool tour_done;
    int level, stage;
    bool tour;  // the first-run tour level: no clear is recorded
  };
  for (const Case& c : {Case{"stonebloom", true, 14, 2, false}, Case{"shellcove", true, 1, 1, false},
                        Case{"rainglass", true, 12, 2, false}, Case{"rainglass", false, 1, 1, true}}) {
    SCOPED_TRACE(std::string(c.app) + " level " + std::to_string(c.level));
    harness::Harness h(started(c.app));
    if (c.tour_done) tiltmoss::set_app_value("_tour_finish", 1);
    // The tour level's event reads its level's counts under the negated id, where nothing counts.
    if (c.tour)
      tiltmoss::mgr_gta::set_info({{"levelid_1", {{"num_succ", 3}}}, {"levelid_-1", {{"num_succ", 2}}}});
    // Cleared twice: the second record carries the first clear among its level's successes,
    // which it reads only while the cleared level is still the current one.
    for (int round = 0; round < (c.tour ? 1 : 2); ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(hl::open_level(h, c.level));
      const size_t before = events_named("level_end").size();
      ASSERT_TRUE(hl::clear_level(h, c.level, 6));
      const auto sent = events_named("level_end");
      ASSERT_EQ(sent.size(), before + 1);
      const json& e = sent.back();
      EXPECT_EQ(e["v1"], 1);
      EXPECT_EQ(e["v3"], c.stage);
      EXPECT_EQ(e["v7"], 6);
      EXPECT_EQ(e["v4"], c.tour ? 2 : round);
      EXPECT_EQ(lv::get_level_clear(c.level), !c.tour);
      pm::hide(pm::getScene(kLevelClear));
      h.advance_ms(700);
    }
  }
}

TEST(LevelEndRules, TheStageClearSendsStageEndOnceForEachStage) {
  harness::Harness h(started("stonebloom"));
  tiltmoss::set_app_value("_tour_finish", 1);
  ASSERT_TRUE(hl::open_level(h, 10));
  for (int stage : {2, 2, 3}) {
    show(kStageClear, {{"stage", stage}});
    h.advance_ms(700);
    ASSERT_TRUE(pm::getScene(kStageClear));
    pm::hide(pm::getScene(kStageClear));
    h.advance_ms(700);
  }
  const auto sent = events_named("stage_end");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["v1"], 2);
  EXPECT_EQ(sent[1]["v1"], 3);
}

// A stage and a level catalogue whose names sit at the lengths the titles change at, and the
// stage clear's and level failed's layouts with a completion title and labels of scale 0.8.
harness::Options named(const std::string& dir, const std::string& stage_clear_title = "") {
  json levels = harness::read_resource_json("apps/stonebloom/tiltmoss_app/level/levels.jsn");
  levels["2"]["title"] = "Nineteen bytes long";
  levels["3"]["title"] = "Twenty bytes long!!!";
  harness::write_overlay_json(dir, "tiltmoss_app/level/levels.jsn", levels);
  json stages = harness::read_resource_json("apps/stonebloom/tiltmoss_app/level/stages.jsn");
  stages["1"]["title"] = "Elevenbytes";
  stages["2"]["title"] = "Twelve bytes";
  harness::write_overlay_json(dir, "tiltmoss_app/level/stages.jsn", stages);
  if (!stage_clear_title.empty()) {
    json lang = harness::read_resource_json("tiltmoss_app/lang/lang.jsn");
    lang["text_stage_clear_title"] = stage_clear_title;
    harness::write_overlay_json(dir, "tiltmoss_app/lang/lang.jsn", lang);
  }
  for (const char* name : {"pop_game_stage_clear", "pop_game_level_failed"}) {
    json layout = harness::read_resource_json(std::string("res/ccb/") + name + ".tui");
    json& kids = layout["children"];
    for (const auto& node : json(kids)) {
      const std::string id = node.value("id", "");
      if (id == "lbl_title" && std::string(name) == "pop_game_stage_clear") {
        json comp = node;
        comp["id"] = "lbl_comp_title";
        kids.push_back(comp);
      }
    }
    for (auto& node : kids) {
      const std::string id = node.value("id", "");
      if (id == "lbl_subtitle" || (id == "lbl_title" && std::string(name) == "pop_game_level_failed"))
        node["scale"] = json::array({0.8, 0.8});
    }
    harness::write_overlay_json(dir, std::string("res/ccb/") + name + ".tui", layout);
  }
  harness::Options o = started("stonebloom");
  o.overlays = {dir};
  return o;
}

struct Growth {
  const char* popup;
  json params;  // show parameters; null: opened by the level-flow hub's level_failed
  const char* label;
  double from, to;
  const char* stage_clear_title = "";  // the stage clear's title text, when the case sets it
};

TEST(LevelEndRules, TitlesGrowFromHalfScaleToTheirEndScale) {
  const double long_title = 0.85;
  const double stage_title_end = -1;  // by the length of the language text it shows
  const Growth cases[] = {
      // The level clear's title shows the level's name: from 20 bytes on it ends smaller.
      {kLevelClear, {{"stars", 1}, {"level", 2}, {"try_num", 1}}, "lbl_title", 0.5, 1},
      {kLevelClear, {{"stars", 1}, {"level", 3}, {"try_num", 1}}, "lbl_title", 0.5, long_title},
      // The stage clear's completion title: from a stage name of 12 bytes on it ends smaller.
      {kStageClear, {{"stage", 1}}, "lbl_comp_title", 0.5, 1},
      {kStageClear, {{"stage", 2}}, "lbl_comp_title", 0.5, long_title},
      // Subtitles (and the level failed's title) grow from 0.5 to their own scale.
      {kStageClear, {{"stage", 1}}, "lbl_subtitle", 0.5, 0.8},
      {kStageClear, {{"stage", 2}}, "lbl_title", 0.5, stage_title_end},
      // Beside a subtitle the stage clear's title shows a language text: from 20 bytes on smaller.
      {kStageClear, {{"stage", 2}}, "lbl_title", 0.5, 1, "Nineteen bytes long"},
      {kStageClear, {{"stage", 2}}, "lbl_title", 0.5, long_title, "Twenty bytes long!!!"},
      {kLevelFailed, nullptr, "lbl_title", 0.5, 0.8},
      {kLevelFailed, nullptr, "lbl_subtitle", 0.5, 0.8},
  };
  for (const Growth& c : cases) {
    SCOPED_TRACE(std::string(c.popup) + " " + c.label + " " + c.params.dump() + " " + c.stage_clear_title);
    harness::TempDir dir;
    harness::Harness h(named(dir.path(), c.stage_clear_title));
    tiltmoss::set_app_value("_tour_finish", 1);
    lv::set_stage_unlock(2, true);
    ASSERT_TRUE(hl::open_level(h, 12));
    if (c.params.is_null())
      game::roundwork::level_failed();
    else
      show(c.popup, c.params);
    ASSERT_TRUE(pm::getScene(c.popup));
    EXPECT_DOUBLE_EQ(x_scale(c.popup, c.label), c.from);
    h.advance_ms(1600);
    const double to = c.to != stage_title_end                                                ? c.to
                      : tiltmoss::mgr_lang::getString("text_stage_clear_title").size() >= 20 ? long_title
                                                                                             : 1;
    EXPECT_DOUBLE_EQ(x_scale(c.popup, c.label), to);
  }
}

// The level clear's titles grow by their kind of label: a bitmap-font completion title from 0.25
// to 0.5, another from half its own scale to its own scale; a bitmap-font level title takes half
// the scales of another.
TEST(LevelEndRules, TheLevelClearsTitlesGrowByTheirKindOfLabel) {
  struct Case {
    bool bitmap_font;  // both titles made bitmap-font labels; else the completion title at scale 0.8
    int level;
    const char* label;
    double from, to;
  };
  const Case cases[] = {
      {false, 2, "lbl_comp_title", 0.4, 0.8},
      {true, 2, "lbl_comp_title", 0.25, 0.5},
      {true, 2, "lbl_title", 0.25, 0.5},
      {true, 3, "lbl_title", 0.25, 0.425},  // a name of 20 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + (c.bitmap_font ? " bitmap font" : " label") + " level " +
                 std::to_string(c.level));
    harness::TempDir dir;
    harness::Options o = named(dir.path());
    json layout = harness::read_resource_json("res/ccb/pop_game_level_clear.tui");
    std::function<void(json&)> change = [&](json& node) {
      if (!node.contains("children")) return;
      for (auto& kid : node["children"]) {
        const std::string id = kid.value("id", "");
        if (c.bitmap_font && (id == "lbl_title" || id == "lbl_comp_title")) {
          kid["type"] = "labelbmf";
          kid["font"] = "fonts/bmf_title.fnt";
        } else if (!c.bitmap_font && id == "lbl_comp_title") {
          kid["scale"] = json::array({0.8, 0.8});
        }
        change(kid);
      }
    };
    change(layout);
    harness::write_overlay_json(dir.path(), "res/ccb/pop_game_level_clear.tui", layout);
    harness::Harness h(o);
    tiltmoss::set_app_value("_tour_finish", 1);
    ASSERT_TRUE(hl::open_level(h, 12));
    show(kLevelClear, {{"stars", 1}, {"level", c.level}, {"try_num", 1}});
    ASSERT_TRUE(pm::getScene(kLevelClear));
    EXPECT_DOUBLE_EQ(x_scale(kLevelClear, c.label), c.from);
    h.advance_ms(1600);
    EXPECT_DOUBLE_EQ(x_scale(kLevelClear, c.label), c.to);
  }
}

// Two stars hide the third, one star the second and third; every other count shows all three.
TEST(LevelEndRules, StarsShowForEveryCount) {
  struct Case {
    int stars;
    bool second, third;
  };
  harness::Harness h(started("stonebloom"));
  tiltmoss::set_app_value("_tour_finish", 1);
  ASSERT_TRUE(hl::open_level(h, 5));
  for (const Case& c : {Case{-1, true, true}, Case{0, true, true}, Case{1, false, false},
                        Case{2, true, false}, Case{3, true, true}, Case{4, true, true}}) {
    SCOPED_TRACE(c.stars);
    show(kLevelClear, {{"stars", c.stars}, {"level", 5}, {"try_num", 1}});
    ASSERT_TRUE(pm::getScene(kLevelClear));
    EXPECT_TRUE(hl::popup_node(kLevelClear, "grp_star_item1")->isVisible());
    EXPECT_EQ(hl::popup_node(kLevelClear, "gamestar_item2")->isVisible(), c.second);
    EXPECT_EQ(hl::popup_node(kLevelClear, "gamestar_item3")->isVisible(), c.third);
    pm::hide(pm::getScene(kLevelClear));
    h.advance_ms(700);
    lv::set_current_levelid(5);
  }
}

// After its close the congratulations popup takes no more input, also once the 500 ms rest that
// every release starts has passed.
TEST(LevelEndRules, TheCongratulationsPopupStaysDeafAfterItsClose) {
  harness::Harness h(started("shellcove"));
  tiltmoss::set_app_value("_tour_finish", 1);
  ASSERT_TRUE(hl::open_level(h, 5));
  show("pop_game_congratulations", json::object());
  h.advance_ms(700);
  auto p = std::dynamic_pointer_cast<game::PopGameCongratulations>(pm::getScene("pop_game_congratulations"));
  ASSERT_TRUE(p);
  ASSERT_FALSE(p->b_click_disable);
  ASSERT_TRUE(hl::tap_popup_button(h, "pop_game_congratulations", "btn_close"));
  EXPECT_TRUE(p->b_click_disable);
  h.advance_ms(300);
  EXPECT_TRUE(p->b_click_disable);
  h.advance_ms(400);
  EXPECT_TRUE(p->b_click_disable);
  EXPECT_FALSE(pm::getScene("pop_game_congratulations"));
}

}  // namespace
