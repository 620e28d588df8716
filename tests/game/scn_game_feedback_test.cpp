// The game scene's feedback through the real start-up, on a level of our own: the word bar's
// colour, width and sounds while tracing, the pulse, shake and tip after a release, hints and
// their charge, rewards, analytics, the banner event.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/audio.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/scene.h"
#include "engine/transition.h"
#include "game/info_game.h"
#include "game/roundwork.h"
#include "game/scene_handoff.h"
#include "game/scn_game_scene.h"
#include "support/board_helpers.h"
#include "support/game_scene_helpers.h"
#include "support/harness.h"
#include "support/touch_helpers.h"
#include "tiltmoss/core/mod_bag.h"
#include "tiltmoss/online/gta_uploader.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace {

namespace hb = harness::board;
namespace ig = game::info_game;
using engine::json;

// Column 1 reads CATS upward, column 2 DOG. The level's words are CAT and DOG: "CATS" is a
// dictionary word the level does not use, "OG" is no word at all.
const json& level_record() {
  static const json r =
      hb::record({"CATS", "DOG"}, "CAT,DOG", {hb::node("1,1,1,1,2", {hb::node("2,2,1,1,1")})});
  return r;
}

// The shipped resources with stonebloom's first-run level replaced by ours and no tour level.
const std::string& fixture_resources() {
  static harness::TempDir dir;
  static bool made = false;
  if (!made) {
    namespace fs = std::filesystem;
    harness::copy_resources(dir.path());
    const std::string app = dir.path() + "/apps/stonebloom";
    std::ofstream(app + "/res/level/level_1.jsn") << level_record().dump();
    for (const auto& f : fs::directory_iterator(app + "/tiltmoss_app/dat")) {
      if (f.path().filename().string().rfind("appparams", 0) != 0) continue;
      json params = json::parse(*engine::Files::read(f.path().string()));
      params.erase("tourLevel");
      std::ofstream(f.path()) << params.dump();
    }
    made = true;
  }
  return dir.path();
}

double bar_width(const game::obj_flexbar& bar) {
  return bar.body()->width() * bar.body()->xScale();
}

class GameFeedback : public ::testing::Test {
 protected:
  GameFeedback() : h(options()) {
    scene = harness::open_game_scene(h);
    h.advance_ms(2100);
  }
  static harness::Options options() {
    harness::Options o;
    o.app = "stonebloom";
    o.profile = "android";  // the back key is Android's
    o.resource_dir = fixture_resources();
    o.start_game = true;
    return o;
  }
  game::gameengine& board() { return *scene->board(); }
  std::string label() { return tiltmoss::mgr_tui::node(scene->node("lblHint"))->getText(); }
  // The sound ids played since the last call.
  std::vector<std::string> sounds() {
    std::vector<std::string> ids;
    const auto& plays = h.rt().service<engine::Audio>().plays();
    for (; seen < plays.size(); ++seen) {
      std::string f = std::filesystem::path(plays[seen].path).stem().string();
      ids.push_back(f.substr(f.find('_') + 1));
    }
    return ids;
  }
  void press(const char* id) {
    h.advance_ms(600);  // clear of the shared press guard
    auto obj = scene->node(id);
    ASSERT_TRUE(obj);
    harness::tap_object(h.rt(), *obj);
  }
  int events_named(const char* name) {
    int n = 0;
    for (const auto& e : tiltmoss::gta_uploader::log_list()) n += e["e"] == name;
    return n;
  }

  harness::Harness h;
  std::shared_ptr<game::ScnGame> scene;
  size_t seen = 0;
};

TEST_F(GameFeedback, TracingColoursAndSizesTheBarAndCountsBlocksInSound) {
  ASSERT_TRUE(scene && scene->board());
  ASSERT_TRUE(hb::settle(h, board()));
  sounds();
  struct Step {
    std::vector<game::Cell> run;
    const char* word;
    const char* colour;
    const char* sound;  // nullptr: no new sound
  };
  const Step steps[] = {
      {{{1, 1}}, "C", "yellow", "touch_card_1"},
      {{{1, 1}, {1, 2}}, "CA", "yellow", "touch_card_2"},
      {{{1, 1}, {1, 2}, {1, 3}}, "CAT", "green", "touch_card_3"},
      {{{1, 1}, {1, 2}}, "CA", "yellow", "touch_card_2"},  // back along the run
  };
  hb::touch_at("began", hb::cell_point(board(), {1, 1}));
  for (const Step& s : steps) {
    SCOPED_TRACE(s.word);
    hb::touch_at("moved", hb::cell_point(board(), s.run.back()));
    EXPECT_EQ(label(), s.word);
    auto bar = scene->visible_bar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar, scene->bar(s.colour));
    EXPECT_DOUBLE_EQ(bar_width(*bar), 25.0 * std::string(s.word).size());
    // The bar stands behind the word, centred on it on the screen.
    const auto b = bar->contentBounds();
    const auto l = scene->node("lblHint")->contentBounds();
    EXPECT_NEAR((b.xMin + b.xMax) / 2, (l.xMin + l.xMax) / 2, 1);
    EXPECT_NEAR((b.yMin + b.yMax) / 2, (l.yMin + l.yMax) / 2, 1);
    EXPECT_EQ(sounds(), std::vector<std::string>{s.sound});
  }
  EXPECT_FALSE(scene->node("lblTitle")->isVisible());  // the traced word stands in its place
  hb::touch_at("ended", hb::cell_point(board(), {1, 2}));
}

TEST_F(GameFeedback, ARightWordPulsesGreenAndAWrongOneShakesRed) {
  ASSERT_TRUE(hb::settle(h, board()));
  auto layer = scene->node("layerHint");
  const double home_x = layer->x();

  hb::trace(board(), {{2, 2}, {2, 3}});  // "OG"
  sounds();
  h.frames(1);
  ASSERT_TRUE(scene->visible_bar());
  EXPECT_EQ(scene->visible_bar(), scene->bar("red"));
  EXPECT_DOUBLE_EQ(bar_width(*scene->visible_bar()), 50);
  EXPECT_FALSE(scene->node("sprNotInThisStage")->isVisible());  // not a dictionary word: no tip
  double furthest = 0;
  for (int i = 0; i < 20; ++i) {
    h.frames(1);
    furthest = std::max(furthest, std::abs(layer->x() - home_x));
  }
  EXPECT_DOUBLE_EQ(furthest, 5);
  EXPECT_DOUBLE_EQ(layer->x(), home_x);

  hb::trace(board(), {{1, 1}, {1, 2}, {1, 3}});  // "CAT"
  auto s = sounds();
  EXPECT_NE(std::find(s.begin(), s.end(), "word_ok"), s.end());
  EXPECT_EQ(std::find(s.begin(), s.end(), "word_error"), s.end());
  EXPECT_EQ(label(), "CAT");
  auto label_obj = scene->node("lblHint");
  // The word grows about the centre of its box: it stays on its bar.
  auto centre = [&label_obj] {
    const auto b = label_obj->contentBounds();
    return std::pair<double, double>{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
  };
  const auto home = centre();
  double biggest = 0, drift = 0;
  for (int i = 0; i < 15; ++i) {
    h.frames(1);
    biggest = std::max(biggest, label_obj->xScale());
    drift = std::max({drift, std::abs(centre().first - home.first), std::abs(centre().second - home.second)});
  }
  EXPECT_DOUBLE_EQ(biggest, 1.5);
  EXPECT_LT(drift, 1);
  EXPECT_DOUBLE_EQ(label_obj->xScale(), 1);
  EXPECT_EQ(board().clearedWords, std::vector<std::string>{"CAT"});
}

TEST_F(GameFeedback, ADictionaryWordOutsideTheLevelShowsTheTipThenFadesIt) {
  ASSERT_TRUE(hb::settle(h, board()));
  hb::trace(board(), {{1, 1}, {1, 2}, {1, 3}, {1, 4}});  // "CATS"
  auto tip = scene->node("sprNotInThisStage");
  EXPECT_TRUE(tip->isVisible());
  EXPECT_DOUBLE_EQ(tip->alpha(), 1);
  auto s = sounds();
  EXPECT_NE(std::find(s.begin(), s.end(), "word_error"), s.end());
  h.advance_ms(2100);
  EXPECT_DOUBLE_EQ(tip->alpha(), 0);
  // The next trace hides it.
  hb::trace(board(), {{2, 1}}, false);
  EXPECT_FALSE(tip->isVisible());
}

TEST_F(GameFeedback, AHintIsChargedOncePerRecordAndHeldUntilTheNextWord) {
  ASSERT_TRUE(hb::settle(h, board()));
  EXPECT_FALSE(scene->node("btn_hint")->isVisible());
  EXPECT_TRUE(scene->node("btn_hint_unlimit")->isVisible());
  press("btn_hint_unlimit");
  ASSERT_TRUE(board().hintRec);
  EXPECT_EQ(board().hintRec->word, "CAT");
  for (const auto& b : board().hintRec->blocks) EXPECT_EQ(b->state(), ig::KEY_STATE_HINT);
  press("btn_hint_unlimit");  // shows the held hint again, charges nothing
  EXPECT_EQ(events_named("item_use"), 1);

  // A wrong run puts the blocks back to normal; the shake's end shows the hint again.
  hb::trace(board(), {{2, 2}, {2, 3}});
  h.advance_ms(600);
  for (const auto& b : board().hintRec->blocks) EXPECT_EQ(b->state(), ig::KEY_STATE_HINT);

  hb::trace(board(), {{1, 1}, {1, 2}, {1, 3}});
  EXPECT_FALSE(board().hintRec);
  EXPECT_FALSE(scene->can_hint());
  // Within 500 ms of the clear a press is ignored ...
  h.advance_ms(100);
  auto obj = scene->node("btn_hint_unlimit");
  harness::tap_object(h.rt(), *obj);
  EXPECT_FALSE(board().hintRec);
  // ... after it the next hint is charged.
  press("btn_hint_unlimit");
  ASSERT_TRUE(board().hintRec);
  EXPECT_EQ(board().hintRec->word, "DOG");
  EXPECT_EQ(events_named("item_use"), 2);
  EXPECT_EQ(tiltmoss::mod_bag::bag_get_var("hint"), 0);  // the counter stays at 0, hints never run out
}

TEST_F(GameFeedback, RewardsTriggerOneHintInTwoSecondsAndTheRatingRewardNone) {
  ASSERT_TRUE(hb::settle(h, board()));
  auto reward = [](const json& extra) {
    json e = {{"name", "tiltmossEvent"}, {"phase", "tad"}, {"type", "task_done"}};
    e.update(extra);
    tiltmoss::mod_utils::dispatch_event_to_all_scene_and_popup(e);
  };
  reward({{"action_type_name", "rateA"}});
  EXPECT_FALSE(board().hintRec);
  reward(json::object());
  ASSERT_TRUE(board().hintRec);
  board().hintRec.reset();
  reward(json::object());  // within 2000 ms of the first
  EXPECT_FALSE(board().hintRec);
  h.advance_ms(2100);
  reward(json::object());
  EXPECT_TRUE(board().hintRec);
}

TEST_F(GameFeedback, LevelBeginAndLeaveReachAnalytics) {
  ASSERT_TRUE(scene);
  const json& events = tiltmoss::gta_uploader::log_list();
  ASSERT_EQ(events_named("level_begin"), 1);
  // The scene's "screen_enter" follows: it is logged once the change has built the scene.
  auto at = std::find_if(events.begin(), events.end(), [](const json& e) { return e["e"] == "level_begin"; });
  ASSERT_NE(at, events.end());
  const json& begin = *at;
  EXPECT_EQ(begin["c"], 1);
  EXPECT_EQ(begin["v3"], 1);
  EXPECT_EQ(begin["v5"], "CAT,DOG");
  hb::trace(board(), {{2, 2}, {2, 3}});
  scene->click_home_button();
  scene->click_home_button();
  EXPECT_EQ(events_named("level_end"), 1);
  EXPECT_EQ(events.back()["v1"], 2);
  EXPECT_EQ(events.back()["v7"], 1);
}

TEST_F(GameFeedback, BackKeyLeavesOnlyWhenLoadedAndNotYetCleared) {
  std::vector<std::string> asked;
  harness::record_scene_changes(h, asked);
  game::roundwork::load_level();
  h.advance_ms(1900);
  EXPECT_TRUE(h.back_key());  // taken, and nothing happens while the level loads
  h.advance_ms(700);
  EXPECT_TRUE(asked.empty());

  // The console's one-press spot takes no taps while the console's flag is off ...
  press("btn_onekey");
  EXPECT_FALSE(scene->check_game_completed());
  // ... and, once the flag is set, a level loaded after it counts as cleared at a tap on the
  // spot, which stays invisible ...
  ig::set_onekey(true);
  game::roundwork::load_level();
  h.advance_ms(2100);
  EXPECT_FALSE(scene->node("btn_onekey")->isVisible());
  press("btn_onekey");
  EXPECT_TRUE(scene->check_game_completed());
  // ... after which the back key does nothing either.
  h.back_key();
  h.advance_ms(700);
  EXPECT_TRUE(asked.empty());

  // The level-clear popup that the clear opened goes before the next load.
  tiltmoss::mgr_popup::hideAll();
  h.advance_ms(100);
  game::roundwork::load_level();
  h.advance_ms(2100);
  h.back_key();
  h.advance_ms(700);
  EXPECT_EQ(asked, std::vector<std::string>{"map.scn_map"});
}

TEST_F(GameFeedback, TheStageImageStandsBehindTheBoardAndARestartReloadsWithoutCountingAStart) {
  auto bg = scene->node("bg");
  EXPECT_DOUBLE_EQ(bg->alpha(), 0.01);
  // Kept for its touches only: hit, never drawn.
  EXPECT_FALSE(bg->isVisible());
  EXPECT_TRUE(bg->isHitTestable());
  auto picture = scene->stage_background();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->parent(), scene->node("layer_bg").get());
  EXPECT_DOUBLE_EQ(picture->x(), bg->x());
  EXPECT_GT(picture->width(), 0);  // "images/stages/1.jpg" was found

  const json begins = tiltmoss::get_sys_value("level_begins");
  const int begun = events_named("level_begin");
  game::roundwork::clicked_restart_button();
  EXPECT_TRUE(scene->masked());
  sounds();
  h.advance_ms(950);
  EXPECT_TRUE(sounds().empty());
  h.advance_ms(100);
  EXPECT_EQ(sounds(), std::vector<std::string>{"level_start"});
  h.advance_ms(850);
  EXPECT_TRUE(scene->masked());
  h.advance_ms(200);
  EXPECT_FALSE(scene->masked());
  EXPECT_EQ(events_named("level_begin"), begun + 1);
  EXPECT_EQ(tiltmoss::get_sys_value("level_begins"), begins);
  EXPECT_EQ(scene->stage_background()->parent(), scene->node("layer_bg").get());
  EXPECT_FALSE(picture->parent());  // the previous image was removed
}

TEST_F(GameFeedback, APopupsPictureStandsInForTheSceneUntilItIsEnteredAgain) {
  auto popup = engine::display::newGroup();
  engine::display::newRect(popup, 0, 0, 200, 100);
  scene->slide_to_other(popup);
  EXPECT_FALSE(scene->node("root")->isVisible());
  auto& v = *scene->view();
  auto top = v.child(v.numChildren() - 1);
  EXPECT_EQ(top->fields["id"], "popview");
  EXPECT_DOUBLE_EQ(top->x(), engine::display::contentWidth() / 2);
  scene->slide_to_other(popup);  // a second picture replaces the first
  EXPECT_FALSE(top->parent());
  scene->slide_from_other();
  EXPECT_TRUE(scene->node("root")->isVisible());
  EXPECT_EQ(v.indexOf(top.get()), -1);
}

TEST_F(GameFeedback, APopupHandsItsPictureToTheSceneBelowByTheHandlersNames) {
  tiltmoss::mgr_popup::register_popup("pop_handoff_probe", [](const std::string&) {
    auto popup = tiltmoss::mgr_popup::newDlgScene();
    engine::display::newRect(popup->view, 0, 0, 200, 100);
    return popup;
  });
  tiltmoss::mgr_popup::show("pop_handoff_probe");
  h.frames(2);
  auto popup = tiltmoss::mgr_popup::getScene("pop_handoff_probe");
  ASSERT_TRUE(popup);
  auto& v = *scene->view();
  const int before = v.numChildren();
  // The popup knows only the current scene, not its class.
  EXPECT_TRUE(game::scene_handoff::slide_to_other(popup));
  EXPECT_FALSE(scene->node("root")->isVisible());
  ASSERT_EQ(v.numChildren(), before + 1);
  auto picture = v.child(v.numChildren() - 1);
  EXPECT_EQ(picture->fields["id"], "popview");
  EXPECT_NEAR(picture->width(), 200, 1);
  tiltmoss::mgr_popup::hide(popup);
  h.advance_ms(500);
  EXPECT_TRUE(picture->parent());  // the picture outlives the popup
  EXPECT_TRUE(game::scene_handoff::slide_from_other());
  EXPECT_TRUE(scene->node("root")->isVisible());
  EXPECT_FALSE(picture->parent());
}

TEST_F(GameFeedback, TheScenesHeaderSlidesOutAndInThroughItsOwnMethods) {
  auto header = scene->node("grp_banner");
  ASSERT_TRUE(header);
  h.advance_ms(600);  // the entrance slide is over
  ASSERT_TRUE(header->isVisible());
  auto& v = *scene->view();
  bool out = false, in = false;
  scene->hide_scene_banner(200, [&] { out = true; });
  EXPECT_FALSE(header->isVisible());
  h.advance_ms(100);
  EXPECT_FALSE(out);
  h.advance_ms(200);
  EXPECT_TRUE(out);
  scene->show_scene_banner(300, [&] { in = true; });
  EXPECT_TRUE(header->isVisible());
  EXPECT_LT(header->y(), 0);  // coming in from above
  h.advance_ms(400);
  EXPECT_TRUE(in);
  EXPECT_DOUBLE_EQ(header->y(), 0);
  EXPECT_DOUBLE_EQ(header->alpha(), 1);
  scene->hide_scene_banner_on_create();
  EXPECT_FALSE(header->isVisible());
  const int children = v.numChildren();
  scene->show_scene_banner();
  EXPECT_EQ(v.numChildren(), children);  // no picture is left behind
  EXPECT_FALSE(scene->get_game_stars().has_value());
}

TEST_F(GameFeedback, ABannerOfSomeHeightLiftsTheBoardAndItsTouches) {
  ASSERT_TRUE(hb::settle(h, board()));
  auto layer = scene->node("layer_game");
  const double y = layer->y();
  auto banner = [](double height) {
    tiltmoss::mod_utils::dispatch_event_to_all_scene_and_popup({{"name", "tiltmossEvent"},
                                                                {"phase", "tad"},
                                                                {"type", "banner_show"},
                                                                {"is_visible", height > 0},
                                                                {"height", height}});
  };
  banner(0);
  EXPECT_DOUBLE_EQ(layer->y(), y);
  banner(100);
  EXPECT_DOUBLE_EQ(layer->y(), y + ig::get_smartbanner_height() - 100);
  // Traces still land on the blocks where they now stand.
  hb::trace(board(), {{1, 1}, {1, 2}, {1, 3}});
  EXPECT_EQ(board().clearedWords, std::vector<std::string>{"CAT"});
}

// A full-screen advert or a server message box ends a trace in progress as a release would;
// the advert's closing does not.
TEST_F(GameFeedback, AnAdvertOrAMessageBoxEndsATraceAsAReleaseWould) {
  ASSERT_TRUE(hb::settle(h, board()));
  struct Case {
    json event;
    bool ends;
  } cases[] = {
      {{{"phase", "tad"}, {"type", "screen_show"}}, true},
      {{{"phase", "alert_show"}}, true},
      {{{"phase", "tad"}, {"type", "screen_hide"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event.dump());
    hb::trace(board(), {{2, 2}, {2, 3}}, false);  // "OG", held
    ASSERT_TRUE(board().isFocus);
    EXPECT_EQ(scene->visible_bar(), scene->bar("yellow"));
    json e = c.event;
    e["name"] = "tiltmossEvent";
    tiltmoss::mod_utils::dispatch_event_to_all_scene_and_popup(e);
    EXPECT_EQ(board().isFocus, !c.ends);
    // A release tests the run: the word bar turns red for a wrong one.
    EXPECT_EQ(scene->visible_bar(), scene->bar(c.ends ? "red" : "yellow"));
    hb::touch_at("ended", hb::cell_point(board(), {2, 3}));
    h.advance_ms(600);  // past the shake
  }
}

// A drag that begins on the screen's background hands the touch to the board once it has
// moved more than 5 px from its start along either axis, so a trace may start off the board.
TEST_F(GameFeedback, ADragOffTheBoardPastFivePxHandsTheTouchToTheBoard) {
  ASSERT_TRUE(hb::settle(h, board()));
  const engine::Point cat = hb::cell_point(board(), {1, 3});
  const engine::Point off{cat.x - 180, cat.y};  // on the background, left of the board
  struct Case {
    double dx, dy;
    bool handed;
  } cases[] = {{5, 0, false}, {0, 5, false}, {-5, -5, false}, {6, 0, true}, {0, -6, true}, {-6, 3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    hb::touch_at("began", off);
    EXPECT_FALSE(board().isFocus);
    hb::touch_at("moved", {off.x + c.dx, off.y + c.dy});
    EXPECT_EQ(board().isFocus, c.handed);
    hb::touch_at("ended", {off.x + c.dx, off.y + c.dy});
    EXPECT_FALSE(board().isFocus);
  }
  // Handed over, the drag traces a word when it runs onto the board.
  hb::touch_at("began", off);
  hb::touch_at("moved", {off.x + 20, off.y});
  hb::touch_at("moved", hb::cell_point(board(), {1, 1}));
  hb::touch_at("moved", hb::cell_point(board(), {1, 3}));
  hb::touch_at("ended", hb::cell_point(board(), {1, 3}));
  EXPECT_EQ(board().clearedWords, std::vector<std::string>{"CAT"});
}

// A drag that begins on one of the scene's buttons stays with the button, however far it goes.
TEST_F(GameFeedback, ADragThatBeginsOnAButtonIsNotHandedToTheBoard) {
  ASSERT_TRUE(hb::settle(h, board()));
  auto button = scene->node("btn_hint_unlimit");
  ASSERT_TRUE(button && button->isVisible());
  const engine::Bounds b = button->contentBounds();
  const engine::Point on{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
  hb::touch_at("began", on);
  for (double dx : {6.0, 20.0, 60.0}) {
    SCOPED_TRACE(dx);
    hb::touch_at("moved", {on.x + dx, on.y});
    EXPECT_FALSE(board().isFocus);
  }
  hb::touch_at("cancelled", {on.x + 60, on.y});
  EXPECT_FALSE(board().isFocus);
}

// A wrong word released while the last one still shakes: the new shake swings around the place
// where it starts, x0, and still ends at the layer's home.
TEST_F(GameFeedback, AShakeBegunDuringAnotherSwingsAroundItsStartAndEndsAtHome) {
  ASSERT_TRUE(hb::settle(h, board()));
  auto layer = scene->node("layerHint");
  const double home = layer->x();
  auto wrong_word = [&] {
    hb::trace(board(), {{2, 2}, {2, 3}}, false);  // "OG", not a word
    hb::touch_at("ended", hb::cell_point(board(), {2, 3}));
  };
  wrong_word();
  // Frame by frame into the second step, on its way to home + 5.
  for (int i = 0; i < 10 && !(layer->x() > home); ++i) h.frames(1);
  const double x0 = layer->x();
  ASSERT_GT(x0, home);
  ASSERT_LT(x0, home + 5);
  wrong_word();
  double low = x0, high = x0;
  for (int i = 0; i < 20; ++i) {
    h.frames(1);
    low = std::min(low, layer->x());
    high = std::max(high, layer->x());
  }
  EXPECT_DOUBLE_EQ(high, x0 + 5);
  EXPECT_DOUBLE_EQ(low, x0 - 5);
  EXPECT_DOUBLE_EQ(layer->x(), home);
}

// The shake of a wrong word: six steps of 70 ms, each one starting on the frame that ends
// the one before (a step ends on the first frame at or past its time).
TEST_F(GameFeedback, TheWrongWordShakeStepsLastSeventyMsEach) {
  ASSERT_TRUE(hb::settle(h, board()));
  auto layer = scene->node("layerHint");
  const double home = layer->x();
  hb::trace(board(), {{2, 2}, {2, 3}}, false);  // "OG"
  // Grown, as a pulse still running would leave it: the end of the gesture puts it back to
  // scale 1 at once, before the shake's first step.
  layer->set_xScale(1.3);
  layer->set_yScale(1.3);
  double start = h.now_ms();
  hb::touch_at("ended", hb::cell_point(board(), {2, 3}));
  EXPECT_DOUBLE_EQ(layer->xScale(), 1);
  EXPECT_DOUBLE_EQ(layer->yScale(), 1);
  const double targets[] = {home, home + 5, home - 5, home + 5, home - 5, home};
  double from = home;
  for (double to : targets) {
    SCOPED_TRACE(to - home);
    for (int i = 0; i < 10; ++i) {
      h.frames(1);
      const double t = h.now_ms() - start;
      if (t >= 70) {
        EXPECT_DOUBLE_EQ(layer->x(), to);
        break;
      }
      EXPECT_NEAR(layer->x(), from + (to - from) * t / 70, 1e-6) << "at " << t << " ms into the step";
    }
    start = h.now_ms();
    from = to;
  }
  h.frames(5);
  EXPECT_DOUBLE_EQ(layer->x(), home);
}

}  // namespace
