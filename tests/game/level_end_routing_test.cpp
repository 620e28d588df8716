// Where each action of the level-clear popup leads, for every game type: first as the route
// chosen from the game type, the action and the tests, then end to end through the real
// start-up, the game scene and the popup, with taps on its buttons, the back key and its
// auto-advance, checking what opens (popup or scene, options and params), the current level and
// the recorded clear afterwards.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/json.h"
#include "game/info_game.h"
#include "game/roundwork.h"
#include "screens/level_end.h"
#include "support/harness.h"
#include "support/level_end_helpers.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

namespace le = game::level_end;
namespace lv = tiltmoss::mgr_level;
namespace hl = harness::level_end;
using engine::json;
using A = le::Action;
using R = le::Route;

// ------------------------------------------------------------------ the route chosen

struct Choice {
  // One row of the route table: the inputs of level_clear_route, the route wanted, and whether
  // reaching it may ask about the first full clear.
  const char* type;
  A action;
  // The first two are handed over as plain values, the last two as callbacks that the route calls
  // when it needs the answer.
  bool tour, last_or_flag, stage_end, full_clear;
  R want;
  bool asks_full_clear;  // whether the first-full-clear test is asked (it stores a value)
};

// Rows with several tests true fix the order of the tests. For shellcove's Next with both
// stage_end and full_clear true, the stage clear wins and the full clear is never asked; with
// stage_end false the same action asks and gets the all-clear. For sagelight's auto-advance with
// tour and last_or_flag true, the tour wins and leads home.
std::vector<Choice> choices() {
  const bool T = true, F = false;
  return {
      // stonebloom and bellpath: Next, the back key and auto-advance alike; Map
      {"stonebloom", A::Next, F, F, F, T, R::AllClearByNext, T},
      {"stonebloom", A::Next, F, F, T, F, R::LevelStart, T},
      {"bellpath", A::Back, F, F, F, F, R::LevelStart, T},
      {"bellpath", A::Auto, F, F, F, T, R::AllClearByNext, T},
      {"stonebloom", A::Map, F, F, F, T, R::AllClearByMap, T},
      {"bellpath", A::Map, F, F, T, F, R::ToMap, T},
      // shellcove and vinecanopy: the stage end comes first
      {"shellcove", A::Next, F, F, T, T, R::StageClearNext, F},
      {"shellcove", A::Next, F, F, F, T, R::AllClearByNext, T},
      {"vinecanopy", A::Next, F, F, F, F, R::PlayOnInPlace, T},
      {"vinecanopy", A::Back, F, F, T, F, R::StageClearNext, F},
      {"shellcove", A::Map, F, F, T, T, R::StageClearMap, F},
      {"shellcove", A::Map, F, F, F, T, R::AllClearByMap, T},
      {"vinecanopy", A::Map, F, F, F, F, R::ToMap, T},
      {"vinecanopy", A::Auto, F, F, T, F, R::StageClearNext, F},
      // shellcove's auto-advance skips the stage-end test
      {"shellcove", A::Auto, F, F, T, F, R::PlayOnInPlace, T},
      {"shellcove", A::Auto, F, F, T, T, R::AllClearByNext, T},
      // rainglass and sagelight
      {"rainglass", A::Next, T, F, F, F, R::Home, F},
      {"rainglass", A::Next, F, T, F, T, R::StageClearAfter, F},
      {"rainglass", A::Next, F, F, F, T, R::NextLevelPack, F},
      {"sagelight", A::Next, T, F, F, F, R::NextLevelPack, F},
      {"sagelight", A::Back, T, F, F, F, R::Home, F},
      {"rainglass", A::Back, F, T, F, F, R::StageClearAfter, F},
      {"sagelight", A::Auto, T, T, F, F, R::Home, F},
      {"rainglass", A::Auto, F, F, F, F, R::NextLevelPack, F},
      {"rainglass", A::Map, F, T, F, T, R::AllClearByMap, T},
      {"sagelight", A::Map, T, F, F, F, R::ToMap, T},
      // Restart, every type
      {"stonebloom", A::Restart, F, F, F, T, R::Restart, F},
      {"rainglass", A::Restart, T, T, F, T, R::Restart, F},
      // an unknown type goes nowhere
      {"other", A::Next, F, F, F, T, R::None, F},
  };
}

const char* action_name(A a) {
  // Indexed by the enum's value, so the order here has to follow the declaration of Action. The
  // names appear in the trace text only.
  static const char* names[] = {"Next", "Map", "Restart", "Back", "Auto"};
  return names[static_cast<int>(a)];
}

TEST(LevelClearRoute, EachRowOfEachGameTypeAndWhichTestsItAsks) {
  for (const Choice& c : choices()) {
    SCOPED_TRACE(std::string(c.type) + " " + action_name(c.action));
    // Counts the calls of the full-clear callback. Asking has a side effect in the game, so a
    // route that needs no answer must not ask.
    int asked_full = 0;
    le::LevelClearTests t;
    t.tour = c.tour;
    t.stage_last_or_flag = c.last_or_flag;
    // The callbacks hold references to the row and the counter, which is enough because the route
    // is chosen within the same pass of the loop.
    t.stage_end = [&] { return c.stage_end; };
    t.first_full_clear = [&] {
      ++asked_full;
      return c.full_clear;
    };
    // Names are compared instead of enum values so that a failure prints readable routes; the
    // std::string makes it a comparison of text and not of pointers.
    EXPECT_EQ(le::route_name(le::level_clear_route(c.type, c.action, t)),
              std::string(le::route_name(c.want)));
    // Whether the question was asked is checked, not how often.
    EXPECT_EQ(asked_full > 0, c.asks_full_clear);
  }
}

// One row for the stage clear's buttons. The cb_name is the one the popup was opened with, empty
// where its params carry none.
struct StageChoice {
  const char* type;
  le::StageAction action;
  const char* cb_name;
  bool full_clear;
  le::StageRoute want;
};

TEST(StageClearRoute, EachRowOfEachFamily) {
  using S = le::StageAction;
  using SR = le::StageRoute;
  // The rows show which inputs count. Home ignores cb_name: "next" and "" both lead to the map.
  // Continue needs it, and with an empty one is ignored even on a full clear. Back does not follow
  // "map" but plays on. In the pack types only the full clear tells Home and Back apart from the
  // plain way to the main menu.
  const std::vector<StageChoice> rows = {
      {"shellcove", S::Home, "next", true, SR::MapFirstFullClear},
      {"shellcove", S::Home, "", false, SR::Map},
      {"vinecanopy", S::Continue, "map", false, SR::Map},
      {"shellcove", S::Continue, "map", true, SR::MapFirstFullClear},
      {"shellcove", S::Continue, "next", true, SR::AllClearOnTop},
      {"vinecanopy", S::Continue, "next", false, SR::PlayOn},
      {"shellcove", S::Back, "map", false, SR::PlayOn},
      {"shellcove", S::Back, "", true, SR::AllClearOnTop},
      {"rainglass", S::Home, "", true, SR::AllClearAfter},
      {"sagelight", S::Home, "", false, SR::MainMenu},
      {"rainglass", S::Back, "", false, SR::MainMenu},
      {"rainglass", S::Back, "", true, SR::AllClearAfter},
      {"rainglass", S::Continue, "", true, SR::Ignore},
      {"shellcove", S::Continue, "", true, SR::Ignore},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.type) + " cb '" + r.cb_name + "'");
    // The full-clear answer is again a callback, but here nothing checks whether it is called.
    // EXPECT_STREQ compares the characters of the two names.
    EXPECT_STREQ(le::stage_route_name(
                     le::stage_clear_route(r.type, r.action, r.cb_name, [&] { return r.full_clear; })),
                 le::stage_route_name(r.want));
  }
}

TEST(LevelClearFollowUp, EachNameOpensItsPopupWithItsOptionsAndParams) {
  // The numbers are the level cleared, its stage, and the current level after the clear. The stage
  // clear reports the first two, so it gets level 10 and not 11.
  auto f = le::level_clear_follow_up("pop_game_stage_clear", 10, 1, 11);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->popup, "pop_game_stage_clear");
  EXPECT_EQ(f->params, (json{{"level", 10}, {"stage", 1}}));
  f = le::level_clear_follow_up("map.pop_map_play", 5, 1, 6);
  ASSERT_TRUE(f);
  // The options are looked up under the name without its "map." prefix. The level passed on is the
  // last argument, 6, since this popup starts the next level and not the one just cleared.
  EXPECT_EQ(f->options_key, "pop_map_play");
  EXPECT_EQ(f->params, (json{{"level", 6}}));
  // Two follow-up names share one popup here, and two more do in the next loop, so a follow-up
  // name must not be taken for the popup's own name.
  for (const char* n : {"pop_game_congratulations", "congratulation_show_in_map"}) {
    f = le::level_clear_follow_up(n, 5, 1, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->popup, "pop_game_congratulations");
  }
  for (const char* n : {"pop_game_all_clear_on_game", "pop_game_all_clear_on_map"}) {
    f = le::level_clear_follow_up(n, 5, 1, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->popup, "pop_game_all_clear");
  }
  // An unknown or empty name gives an empty result, and no popup is opened by default.
  EXPECT_FALSE(le::level_clear_follow_up("something_else", 5, 1, 1));
  EXPECT_FALSE(le::level_clear_follow_up("", 5, 1, 1));
}

// ------------------------------------------------------------------ end to end

enum Setup : unsigned {
  // Each setup is a bit of its own, so a row can join several with |; kOthersCleared | kCongratSet
  // is 3.
  kNone = 0,
  kOthersCleared = 1,  // every other level already cleared
  kCongratSet = 2,     // "congratulation_show" already set
  kFlag = 4,           // the console's show_congratulation flag
  kTourPending = 8,    // rainglass: the first-run tour not yet finished
};

struct RouteCase {
  // Becomes part of the test's name, so it has to be unique in the table and use only letters,
  // digits and underscores.
  const char* name;
  const char* app;
  int level;
  unsigned setup;
  // For a button this is also the end of its id: "restart" is tapped as btn_restart. Back and auto
  // have branches of their own.
  const char* action;  // "next", "map", "restart", "back", "auto"
  const char* kind;    // "popup", "scene", or "none" (the game scene plays on)
  const char* opened;
  // An empty object is not the same as null: it demands that the params be there and empty.
  json params;                 // the params of what opened; null: not compared
  int current;                 // the current level afterwards
  bool cleared;                // the level's clear recorded
  bool congratulated = false;  // "congratulation_show" set afterwards
};

// GoogleTest finds this by the argument's type and prints the row's name in place of its raw
// bytes.
void PrintTo(const RouteCase& c, std::ostream* os) {
  *os << c.name;
}

// The levels are picked by their place: 5 is ordinary, 10, 20 and 30 end a stage, 57 is inside
// one, so a full clear can be tested without a stage end, and 100 is the last.
std::vector<RouteCase> route_cases() {
  // The stage is that of the level cleared: 1 for level 5, and 3 for level 25 in the bellpath row.
  const json map1 = {{"bPopup", true}, {"bNoDelay", true}, {"stage", 1}};
  const json map3 = {{"bPopup", true}, {"bNoDelay", true}, {"stage", 3}};
  // Some rows differ in one detail. With the flag alone, stonebloom's level 5 opens the all-clear
  // and returns to level 1, but congratulation_show stays unset. With congratulation_show already
  // set, level 100 is ordinary and its next level wraps round to 1. In rainglass, Map after level
  // 25 moves on to 26 and opens stage 3, while after level 20, a stage end, the current level
  // stays at 20 and stage 1 opens.
  return {
      {"stonebloom_next_first_full_clear", "stonebloom", 57, kOthersCleared, "next", "popup",
       "pop_game_all_clear", json::object(), 1, true, true},
      {"stonebloom_next_level_start",
       "stonebloom",
       5,
       kNone,
       "next",
       "popup",
       "map.pop_map_play",
       {{"level", 6}},
       6,
       true},
      {"bellpath_next_level_start",
       "bellpath",
       23,
       kNone,
       "next",
       "popup",
       "map.pop_map_play",
       {{"level", 24}},
       24,
       true},
      {"stonebloom_next_flag_takes_first_full_clear", "stonebloom", 5, kFlag, "next", "popup",
       "pop_game_all_clear", json::object(), 1, true, false},
      {"stonebloom_last_level_again_is_ordinary",
       "stonebloom",
       100,
       kOthersCleared | kCongratSet,
       "next",
       "popup",
       "map.pop_map_play",
       {{"level", 1}},
       1,
       true,
       true},
      {"shellcove_next_stage_end",
       "shellcove",
       10,
       kNone,
       "next",
       "popup",
       "pop_game_stage_clear",
       {{"level", 10}, {"stage", 1}, {"cb_name", "next"}},
       11,
       true},
      {"shellcove_next_first_full_clear", "shellcove", 57, kOthersCleared, "next", "popup",
       "pop_game_all_clear", json::object(), 1, true, true},
      {"shellcove_next_in_place", "shellcove", 5, kNone, "next", "none", "", nullptr, 6, true},
      {"rainglass_next_tour",
       "rainglass",
       1,
       kTourPending,
       "next",
       "scene",
       "scn_mainmenu",
       {{"openstage", 1}},
       1,
       false},
      {"rainglass_next_stage_end",
       "rainglass",
       10,
       kNone,
       "next",
       "popup",
       "pop_game_stage_clear",
       {{"level", 10}, {"stage", 1}},
       10,
       true},
      {"rainglass_next_flag",
       "rainglass",
       5,
       kFlag,
       "next",
       "popup",
       "pop_game_stage_clear",
       {{"level", 5}, {"stage", 1}},
       5,
       true},
      {"rainglass_next_level", "rainglass", 5, kNone, "next", "none", "", nullptr, 6, true},
      {"stonebloom_map_first_full_clear", "stonebloom", 57, kOthersCleared, "map", "popup",
       "pop_game_all_clear", json::object(), 1, true, true},
      {"bellpath_map", "bellpath", 25, kNone, "map", "scene", "map.scn_map", map3, 26, true},
      {"shellcove_map_stage_end",
       "shellcove",
       10,
       kNone,
       "map",
       "popup",
       "pop_game_stage_clear",
       {{"level", 10}, {"stage", 1}, {"cb_name", "map"}},
       11,
       true},
      {"shellcove_map_first_full_clear", "shellcove", 57, kOthersCleared, "map", "popup",
       "pop_game_congratulations", json::object(), 1, true, true},
      {"shellcove_map", "shellcove", 5, kNone, "map", "scene", "map.scn_map", map1, 6, true},
      {"rainglass_map_first_full_clear", "rainglass", 57, kOthersCleared, "map", "popup",
       "pop_game_congratulations", json::object(), 1, true, true},
      {"rainglass_map_stage_pages",
       "rainglass",
       25,
       kNone,
       "map",
       "scene",
       "main.scn_stage_levels",
       {{"openstage", 3}, {"gamestage", 3}, {"time", 500}},
       26,
       true},
      {"rainglass_map_at_stage_end_opens_stage_one",
       "rainglass",
       20,
       kNone,
       "map",
       "scene",
       "main.scn_stage_levels",
       {{"openstage", 1}, {"gamestage", 1}, {"time", 500}},
       20,
       true},
      {"stonebloom_restart", "stonebloom", 5, kNone, "restart", "none", "", nullptr, 5, true},
      {"shellcove_restart_last_level_of_game", "shellcove", 100, kNone, "restart", "none", "", nullptr, 100,
       true},
      {"rainglass_restart_stage_end", "rainglass", 10, kNone, "restart", "none", "", nullptr, 10, true},
      {"stonebloom_back_as_next",
       "stonebloom",
       5,
       kNone,
       "back",
       "popup",
       "map.pop_map_play",
       {{"level", 6}},
       6,
       true},
      {"shellcove_back_stage_end",
       "shellcove",
       20,
       kNone,
       "back",
       "popup",
       "pop_game_stage_clear",
       {{"level", 20}, {"stage", 2}, {"cb_name", "next"}},
       21,
       true},
      {"rainglass_back_tour",
       "rainglass",
       1,
       kTourPending,
       "back",
       "scene",
       "scn_mainmenu",
       {{"openstage", 1}},
       1,
       false},
      {"rainglass_back_stage_end",
       "rainglass",
       10,
       kNone,
       "back",
       "popup",
       "pop_game_stage_clear",
       {{"level", 10}, {"stage", 1}},
       10,
       true},
      {"rainglass_back_level", "rainglass", 5, kNone, "back", "none", "", nullptr, 6, true},
      {"stonebloom_auto_as_next",
       "stonebloom",
       5,
       kNone,
       "auto",
       "popup",
       "map.pop_map_play",
       {{"level", 6}},
       6,
       true},
      {"shellcove_auto_skips_stage_end", "shellcove", 10, kNone, "auto", "none", "", nullptr, 11, true},
      {"rainglass_auto_tour",
       "rainglass",
       1,
       kTourPending,
       "auto",
       "scene",
       "scn_mainmenu",
       {{"openstage", 1}},
       1,
       false},
      {"rainglass_auto_stage_end",
       "rainglass",
       30,
       kNone,
       "auto",
       "popup",
       "pop_game_stage_clear",
       {{"level", 30}, {"stage", 3}},
       30,
       true},
      {"rainglass_auto_level", "rainglass", 5, kNone, "auto", "none", "", nullptr, 6, true},
  };
}

// The app's level-clear layout without its Next button.
std::string layout_without_next(const std::string& app) {
  std::string path = harness::resource_dir() + "/apps/" + app + "/res/ccb/pop_game_level_clear.tui";
  // Opening the file is the test for its existence: an app without a layout of its own falls back
  // to the shared one.
  if (!std::ifstream(path)) path = harness::resource_dir() + "/res/ccb/pop_game_level_clear.tui";
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  json tree = json::parse(text.str());
  // A std::function because the lambda has to call itself, which a lambda held in an auto variable
  // cannot do by name.
  std::function<void(json&)> drop = [&](json& node) {
    if (!node.contains("children")) return;
    json& kids = node["children"];
    // The iterator moves on in the body: erase returns the element after the removed one, and the
    // other branch steps past the child it descends into. A further increment in the loop header
    // would skip elements.
    for (auto it = kids.begin(); it != kids.end();) {
      // The default covers nodes without an id, which are kept and searched like the others.
      if (it->value("id", "") == "btn_next")
        it = kids.erase(it);
      else
        drop(*it++);
    }
  };
  drop(tree);
  return tree.dump();
}

class LevelClearRoutes : public testing::TestWithParam<RouteCase> {};

TEST_P(LevelClearRoutes, ActionLeadsWhereItsRowSaysAndKeepsTheProgress) {
  const RouteCase& c = GetParam();
  // Declared before the harness so that it is destroyed after it; the harness reads its resources
  // from the overlay's folder for as long as it lives.
  std::unique_ptr<hl::ResourceOverlay> overlay;
  harness::Options o;
  o.app = c.app;
  o.start_game = true;
  // The auto rows run with a layout that has no Next button, so the popup moves on by itself. It
  // is a layout change and not a setting, so it has to be made before start-up.
  if (std::string(c.action) == "auto") {
    // Only rainglass gets the changed layout in its app folder, the others in the shared place.
    // This has to agree with the file layout_without_next finds, or the changed copy would replace
    // the wrong one.
    const bool own = std::string(c.app) == "rainglass";
    const std::string rel = own ? std::string("apps/") + c.app + "/res/ccb/pop_game_level_clear.tui"
                                : "res/ccb/pop_game_level_clear.tui";
    overlay = std::make_unique<hl::ResourceOverlay>(
        std::map<std::string, std::string>{{rel, layout_without_next(c.app)}});
    o.resource_dir = overlay->path();
  }
  harness::Harness h(o);
  // Set for every row but the pending ones, the apps that have no pending row included, so no
  // level 1 is taken for a tour level by accident.
  if (!(c.setup & kTourPending)) tiltmoss::set_app_value("_tour_finish", 1);
  // With every other level cleared, clearing this row's level is what completes the game.
  if (c.setup & kOthersCleared) hl::clear_all_but(c.level);
  if (c.setup & kCongratSet) tiltmoss::set_app_value("congratulation_show", 1);
  // Assigned for every row, false included, so that no row depends on what the flags held before.
  game::roundwork::flags().show_congratulation = (c.setup & kFlag) != 0;
  hl::Recorder rec(h);
  auto scene = hl::open_level(h, c.level);
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene->gamelevel(), c.level);
  auto popup = hl::clear_level(h, c.level);
  ASSERT_TRUE(popup);
  // The clear is recorded by the time the popup is in, before any button is pressed. The same
  // check after the action shows that no route adds or loses it; the tour rows expect false both
  // times.
  EXPECT_EQ(lv::get_level_clear(c.level), c.cleared);

  // Opening the level and showing the level clear are recorded too. The mark separates them from
  // what the action opens.
  const size_t mark = rec.opened.size();
  const std::string action = c.action;
  if (action == "back") {
    h.back_key();
  } else if (action == "auto") {
    // Confirms that the changed layout was really used; with a Next button present the wait below
    // would prove nothing.
    EXPECT_FALSE(hl::popup_node("pop_game_level_clear", "btn_next"));
    // 1500 ms stays under the 2000 ms of the auto-advance, and the shared wait below brings the
    // total to 4000 ms, well beyond it.
    h.advance_ms(1500);
    EXPECT_TRUE(rec.since(mark).empty()) << "advanced before 2000 ms";
    EXPECT_TRUE(tiltmoss::mgr_popup::getScene("pop_game_level_clear"));
  } else {
    ASSERT_TRUE(hl::tap_popup_button(h, "pop_game_level_clear", "btn_" + action));
  }
  // One wait for all actions, long enough for the popup to leave and for the next popup, scene or
  // level to come in.
  h.advance_ms(2500);

  auto opened = rec.since(mark);
  const std::string kind = c.kind;
  if (kind == "none") {
    // The message is evaluated only if the check fails, and then the list has an entry, so front()
    // is never called on an empty list.
    EXPECT_TRUE(opened.empty()) << opened.front().name;
    // The game scene is back on screen with the current level loaded.
    EXPECT_EQ(h.rt().service<engine::SceneManager>().getSceneName("current"), scene->name());
    // The scene object is the one from before the clear, so playing on reuses it with another
    // level; for shellcove's level 5 it now holds level 6.
    EXPECT_EQ(scene->gamelevel(), c.current);
    EXPECT_TRUE(scene->view()->isVisible());
    // Alpha and x are checked because the scene may have been faded or moved while the popup was
    // up, and it has to be back in full.
    EXPECT_DOUBLE_EQ(scene->view()->alpha(), 1);
    EXPECT_DOUBLE_EQ(scene->view()->x(), 0);
    EXPECT_FALSE(tiltmoss::mgr_popup::getScene("pop_game_level_clear"));
  } else {
    // An ASSERT, since the lines below read the first entry.
    ASSERT_FALSE(opened.empty());
    // Only the first thing opened is compared; whatever that opens in turn is left to other tests.
    EXPECT_EQ(opened.front().kind, kind);
    EXPECT_EQ(opened.front().name, c.opened);
    if (!c.params.is_null()) {
      EXPECT_EQ(engine::field(opened.front().options, "params"), c.params);
    }
    // Popups lie on top of the current scene and are found through their manager, while a scene
    // has to have become the current one.
    if (kind == "popup") {
      EXPECT_TRUE(tiltmoss::mgr_popup::getScene(c.opened));
    } else {
      EXPECT_EQ(h.rt().service<engine::SceneManager>().getSceneName("current"), c.opened);
    }
  }
  // At a stage end this tells the families apart: after level 10 shellcove is at 11, while
  // rainglass stays at 10.
  EXPECT_EQ(lv::get_current_levelid(), c.current);
  EXPECT_EQ(lv::get_level_clear(c.level), c.cleared);
  // Any stored value counts as set, so the check does not depend on how the value is written.
  EXPECT_EQ(!engine::is_absent(tiltmoss::get_app_value("congratulation_show")), c.congratulated);
  // A first-full-clear route clears the flag; the pack types' stage end leaves it to the stage clear.
  const bool kept = (c.setup & kFlag) && std::string(c.opened) == "pop_game_stage_clear";
  EXPECT_EQ(game::roundwork::flags().show_congratulation, kept);
}

// Registers one test per row, so each row starts with a harness of its own and can be run alone by
// the name given here.
INSTANTIATE_TEST_SUITE_P(EveryRow, LevelClearRoutes, testing::ValuesIn(route_cases()),
                         [](const testing::TestParamInfo<RouteCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
