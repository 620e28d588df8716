// The main menu through the real start-up of each game type, driven by injected touches and the
// back key: where start-up lands, every route with its options and saved values, the switches
// across a restart, the exit request, the debug console, the picture, and a player's path.
#include "screens/scn_mainmenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/game_network.h"
#include "engine/runtime.h"
#include "engine/share_popup.h"
#include "game/gameengine.h"
#include "game/scn_game_scene.h"
#include "support/board_helpers.h"
#include "support/harness.h"
#include "support/screen_helpers.h"
#include "support/screenshot_helpers.h"
#include "tiltmoss/mod_backdoor.h"
#include "tiltmoss/online/mgr_gamenetworks.h"
#include "tiltmoss/online/mod_share.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mod_input_prompt.h"

namespace {

namespace lv = tiltmoss::mgr_level;
namespace hb = harness::board;
using engine::json;
using game::screens::ScnMainmenu;

// The apps whose start-up reaches the menu with the first-run tour still unfinished and whose
// layout has the stage buttons. rainglass stays out: it opens on its tour and shows a puzzle list
// instead.
const char* const kMapApps[] = {"stonebloom", "bellpath", "shellcove"};

// The reuse path names the data directory of an earlier run, which is how a test carries saved
// values across a restart.
harness::Options started(const std::string& app, const std::string& reuse = "",
                         const std::string& profile = "android") {
  harness::Options o;
  o.app = app;
  o.profile = profile;
  o.reuse_data_dir = reuse;
  o.start_game = true;
  return o;
}

// A run of the game on its menu, input enabled.
struct Menu {
  // The harness is built with the game already starting, then 1500 ms pass so that the first scene
  // has been entered before a test touches it. That scene need not be the menu: rainglass with an
  // unfinished tour is in the game scene here.
  explicit Menu(const std::string& app, const std::string& reuse = "", const std::string& profile = "android")
      : h(started(app, reuse, profile)) {
    h.advance_ms(1500);
  }
  // Looks the scene up afresh on each call, so it follows scene changes. Tests assert the result
  // before use, because the current scene may be another one.
  std::shared_ptr<ScnMainmenu> menu() { return harness::current_scene<ScnMainmenu>(h); }
  // The result tells only whether the touch found its node. One frame runs after it in either
  // case, so callers can check what a button does at once, while slower effects need their own
  // advance_ms.
  bool tap(const std::string& id) {
    const bool hit = harness::tap_node(h, id);
    h.frames(1);
    return hit;
  }
  // Ends the run when the Menu is destroyed, so a restart on the same data directory needs the
  // earlier Menu to go out of scope first.
  harness::Harness h;
};

// A run whose first-run tour has been finished in an earlier run of the same install.
std::unique_ptr<Menu> after_tour(const std::string& app, harness::TempDir& data) {
  {
    // The inner scope ends this run before the Menu below opens the same directory; the two must
    // not overlap. The directory belongs to the caller, who declares it before the returned Menu
    // so that it outlives the run.
    harness::Options o = started(app, data.path());
    harness::Harness first(o);
    first.frames(2);
    // Start-up decides between tour and menu, so the flag has to be saved in one run to take
    // effect in the next.
    tiltmoss::set_app_value("_tour_finish", 1);
  }
  return std::make_unique<Menu>(app, data.path());
}

TEST(MainMenu, StartUpLandsOnTheMenuOrOnTheUnfinishedTour) {
  for (const char* app : kMapApps) {
    Menu m(app);
    EXPECT_EQ(harness::current_scene_name(m.h), "scn_mainmenu") << app;
    ASSERT_TRUE(m.menu()) << app;
    EXPECT_FALSE(m.menu()->b_click_disable) << app;
    EXPECT_EQ(lv::get_current_levelid(), 1) << app << ": level 1 is current while the tour is unfinished";
  }
  {
    // A new install with no saved flag: start-up skips the menu and goes straight to the tour's
    // game scene.
    Menu m("rainglass");
    EXPECT_EQ(harness::current_scene_name(m.h), "game.scn_game");
  }
  harness::TempDir data;
  auto m = after_tour("rainglass", data);
  EXPECT_EQ(harness::current_scene_name(m->h), "scn_mainmenu");
  ASSERT_TRUE(m->menu());
  // The pack form: no stage buttons, the list's place, the layout background hidden.
  EXPECT_FALSE(m->menu()->node("btnStart"));
  EXPECT_TRUE(m->menu()->node("grp_scr_view"));
  EXPECT_FALSE(m->menu()->node("bg")->isVisible());
}

// One row of the table: the button to tap, the progress to set up before the tap, and the scene
// change and current level expected after it.
struct Route {
  const char* button;
  bool level1_cleared;
  // Otherwise a 1-based stage index, whose last level is made current. With 2, the current level
  // is the last one of stage 2, still inside that stage.
  int current_before;  // 0: leave as start-up made it
  const char* scene;
  json options;
  int current_after;  // the stage index (1-based) whose first level becomes current; 0: unchanged; -1: level
                      // 1
};

// Before level 1 is cleared a button leads straight into the game at level 1; afterwards it leads
// to the map. There a stage button moves the current level to the first of its stage unless the
// level already lies inside it, while btnStart leaves it alone.
TEST(MainMenu, EachStageRouteChangesSceneWithItsOptionsAndLevel) {
  const json game = {{"effect", "fade"}, {"time", 100}, {"params", json::object()}};
  const json map = {{"effect", "slideLeft"}, {"time", 500}, {"params", json::object()}};
  const Route routes[] = {
      {"btnStart", false, 0, "game.scn_game", game, -1}, {"btnStart", true, 0, "map.scn_map", map, 0},
      {"btnEasy", false, 0, "game.scn_game", game, -1},  {"btnEasy", true, 0, "map.scn_map", map, 1},
      {"btnHard", true, 0, "map.scn_map", map, 3},    // current level in stage 1: moves to stage 3
      {"btnMedium", true, 2, "map.scn_map", map, 0},  // already inside stage 2: kept
      {"btnEasy", true, 3, "map.scn_map", map, 1},    // the current level lies past stage 1's last
      {"btnMedium", true, 3, "map.scn_map", map, 2},  // past stage 2's last: back to its first
  };
  for (const auto& r : routes) {
    SCOPED_TRACE(std::string(r.button) + (r.level1_cleared ? " after level 1" : " before level 1"));
    // A fresh install for each row, so that levels cleared or made current by one route cannot
    // alter the next.
    harness::TempDir data;
    auto m = after_tour("stonebloom", data);
    auto menu = m->menu();
    ASSERT_TRUE(menu);
    const auto stages = lv::get_stage_ids();
    // The table refers to stages up to 3, read below as stages[2], so fewer stages must stop the
    // test here.
    ASSERT_GE(stages.size(), 3u);
    if (r.level1_cleared) lv::set_level_clear(1, 1);
    if (r.current_before > 0)
      lv::set_current_levelid(lv::get_stage_levelids(stages[r.current_before - 1]).back());
    // Read after the set-up and before the tap, as the level that rows with current_after 0 must
    // keep. For btnMedium with current_before 2 this is stage 2's last level.
    const int before = lv::get_current_levelid();
    std::vector<harness::Shown> changes;
    // Recording begins only once the menu is up, so the start-up's own scene changes are not
    // counted and the tap must account for exactly one.
    harness::record_scene_changes(m->h, changes);
    ASSERT_TRUE(m->tap(r.button));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].name, r.scene);
    EXPECT_EQ(changes[0].options, r.options);
    EXPECT_TRUE(menu->b_click_disable) << "input stays blocked until the menu is left";
    // Turns the row's code into a level id: -1 gives level 1, 0 the level held before the tap, and
    // 3 the first level of stages[2].
    const int want = r.current_after == -1  ? 1
                     : r.current_after == 0 ? before
                                            : lv::get_stage_levelids(stages[r.current_after - 1]).front();
    EXPECT_EQ(lv::get_current_levelid(), want);
    // The level chosen must also be playable. The test clears level 1 at most, yet after btnHard
    // the first level of stage 3 has to be open.
    EXPECT_FALSE(lv::get_level_locked(want));
  }
}

TEST(MainMenu, PopupsLeaderboardAndShareAreAskedByName) {
  Menu m("bellpath", "", "ios");  // an Apple-store device: logged into the game network
  ASSERT_TRUE(tiltmoss::mgr_gamenetworks::loggedIntoGC());
  std::vector<harness::Shown> shows;
  harness::record_popup_shows(shows);

  ASSERT_TRUE(m.tap("btn_howtoplay"));
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].name, "pop_howtoplay");
  EXPECT_EQ(shows[0].options, (json{{"isModal", true},
                                    {"bgalpha", 0.8},
                                    {"time", 500},
                                    {"effect", "slideLeft"},
                                    {"is_noads", 1},
                                    {"params", json::object()}}));
  // Unlike the settings button further down, this one leaves the menu's input enabled while its
  // popup is up.
  EXPECT_FALSE(m.menu()->b_click_disable);
  // The popup is modal, so it is hidden and given time to leave before the next touches are aimed
  // at the menu's own buttons.
  tiltmoss::mgr_popup::hideAll();
  m.h.advance_ms(1500);

  EXPECT_TRUE(m.tap("btnGameCenter"));
  EXPECT_EQ(m.h.rt().service<engine::GameNetwork>().calls_of("show", "leaderboards").size(), 1u);
  m.h.advance_ms(600);
  EXPECT_TRUE(m.tap("btn_facebook"));
  const auto& shared = m.h.rt().service<engine::SharePopup>().shown();
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].service, "facebook");
  // Compared with what mod_share itself returns, so the test checks that the menu asks for the
  // app's share address without fixing its text.
  EXPECT_EQ(shared[0].url, std::vector<std::string>{tiltmoss::mod_share::get_share_mode_url("app", 0)});
  EXPECT_FALSE(m.menu()->b_click_disable);

  // Settings: input blocked, the title bar slides out, then the popup opens.
  m.h.advance_ms(600);
  ASSERT_TRUE(m.tap("btn_settings"));
  EXPECT_TRUE(m.menu()->b_click_disable);
  // Still only the how-to-play popup: one frame after the tap the title bar is on its way out. The
  // second entry may appear only in the 600 ms that follow.
  EXPECT_EQ(shows.size(), 1u);
  m.h.advance_ms(600);
  ASSERT_EQ(shows.size(), 2u);
  EXPECT_EQ(shows[1].name, "pop_game_settings");
  EXPECT_EQ(shows[1].options, (json{{"isModal", false},
                                    {"bgalpha", 1},
                                    {"time", 500},
                                    {"effect", "fromLeft"},
                                    {"transition", "outQuad"},
                                    {"params", {{"time", 500}, {"effect", "fromRight"}}}}));
}

// Each switch is a pair of buttons of which one is visible, named for the present state: tapping
// btnSoundOn turns the sound off, saves 0 and shows btnSoundOff in its place.
TEST(MainMenu, SwitchesSaveAtOnceAndSurviveARestart) {
  harness::TempDir data;
  {
    Menu m("shellcove", data.path());
    auto menu = m.menu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(tiltmoss::mgr_audio::music_id(), "game") << "entering the menu starts the music";
    ASSERT_TRUE(m.tap("btnSoundOn"));
    EXPECT_EQ(tiltmoss::get_app_value("Settings.Sound"), 0);
    EXPECT_FALSE(menu->node("btnSoundOn")->isVisible());
    EXPECT_TRUE(menu->node("btnSoundOff")->isVisible());
    m.h.advance_ms(600);
    ASSERT_TRUE(m.tap("btnMusicOn"));
    EXPECT_EQ(tiltmoss::get_app_value("Settings.Music"), 0);
    EXPECT_EQ(tiltmoss::mgr_audio::music_id(), "") << "music off stops it at once";
    EXPECT_TRUE(menu->node("btnMusicOff")->isVisible());
  }
  {
    // A second start on the same directory: the buttons and the silence must now come from the
    // saved values alone, since nothing has been tapped in this run.
    Menu m("shellcove", data.path());
    auto menu = m.menu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->node("btnSoundOff")->isVisible());
    EXPECT_FALSE(menu->node("btnSoundOn")->isVisible());
    EXPECT_TRUE(menu->node("btnMusicOff")->isVisible());
    EXPECT_EQ(tiltmoss::mgr_audio::music_id(), "");
    // The way back: the saved value returns to 1 and the music starts at once, without entering
    // the menu again.
    ASSERT_TRUE(m.tap("btnMusicOff"));
    EXPECT_EQ(tiltmoss::get_app_value("Settings.Music"), 1);
    EXPECT_EQ(tiltmoss::mgr_audio::music_id(), "game");
    m.h.advance_ms(600);
    ASSERT_TRUE(m.tap("btnSoundOff"));
    EXPECT_EQ(tiltmoss::get_app_value("Settings.Sound"), 1);
  }
}

TEST(MainMenu, BackKeyAsksToQuitEvenWhileInputIsBlocked) {
  for (const char* app : kMapApps) {
    harness::Harness h(started(app));
    h.advance_ms(1500);
    auto menu = harness::current_scene<ScnMainmenu>(h);
    ASSERT_TRUE(menu) << app;
    // Settings blocks input until its popup gives it back.
    ASSERT_TRUE(harness::tap_node(h, "btn_settings"));
    // Makes sure the block is really in force; otherwise the back key below would prove nothing
    // about a blocked menu.
    ASSERT_TRUE(menu->b_click_disable);
    EXPECT_FALSE(h.rt().quit_requested());
    h.back_key();
    EXPECT_TRUE(h.rt().quit_requested()) << app;
  }
}

TEST(MainMenu, TheHiddenCornerOpensTheConsole) {
  for (const char* app : kMapApps) {
    Menu m(app);
    auto admin = harness::find_node(m.h, "btn_admin");
    ASSERT_TRUE(admin) << app;
    // The number of taps is asked of the console's own module, so the test holds if that number
    // changes. The taps go through tap_object because Menu::tap would run an extra frame after
    // each.
    const int n = tiltmoss::mod_backdoor::total_should_nums();
    for (int i = 0; i < n; ++i) harness::tap_object(m.h.rt(), *admin);
    EXPECT_TRUE(tiltmoss::mgr_popup::getScene(tiltmoss::mod_input_prompt::kName)) << app;
  }
}

// Both list events reach a menu whose layout has no puzzle list. They must be accepted without
// error, leaving the view's child count as it was and the stage buttons in view.
TEST(MainMenu, RemovingTheListOnALayoutWithoutOneDoesNothing) {
  Menu m("stonebloom");
  auto menu = m.menu();
  ASSERT_TRUE(menu);
  const int before = menu->view()->numChildren();
  menu->deliver("remove_puzzle_list");
  menu->deliver("reload_puzzle_list", json{{"locked_stageid", 2}, {"unlock_stageid", 2}});
  EXPECT_EQ(menu->view()->numChildren(), before);
  EXPECT_TRUE(menu->node("btnStart")->isVisible());
}

// The menu as drawn: every button of the layout inside the screen, shown, and not the colour of
// the background at its centre; the picture kept for a person to look at.
TEST(MainMenu, IsDrawnWithEveryButtonOnScreen) {
  struct Look {
    const char* app;
    const char* profile;
  };
  for (const Look look :
       {Look{"stonebloom", "android"}, Look{"bellpath", "android"}, Look{"shellcove", "android"},
        Look{"rainglass", "android"}, Look{"stonebloom", "tablet"}, Look{"rainglass", "tablet"}}) {
    SCOPED_TRACE(std::string(look.app) + " " + look.profile);
    harness::TempDir data;
    std::unique_ptr<Menu> m;
    if (std::string(look.app) == "rainglass") {
      {
        // after_tour always uses the default profile, so the earlier run is made here with the
        // profile under test, as the tablet look needs.
        harness::Harness first(started(look.app, data.path(), look.profile));
        first.frames(2);
        tiltmoss::set_app_value("_tour_finish", 1);
      }
      m = std::make_unique<Menu>(look.app, data.path(), look.profile);
    } else {
      m = std::make_unique<Menu>(look.app, "", look.profile);
    }
    m->h.advance_ms(2500);  // the logo letters and the sub-logo have settled
    auto menu = m->menu();
    ASSERT_TRUE(menu);
    auto shot = harness::keep_screenshot(
        m->h.rt(), std::string("scn_mainmenu_") + look.app + "_" + look.profile + ".png");
    ASSERT_TRUE(shot);
    const double w = engine::display::contentWidth(), hgt = engine::display::contentHeight();
    // The background's colour, sampled near the left edge at half height, where no button is
    // expected. Positions are in content units; the content size is passed along to place them in
    // the picture.
    const harness::Rgb wash = harness::pixel_at(*shot, 4, hgt / 2, w, hgt);
    std::vector<std::string> ids = {"btn_settings",  "btnSoundOn",    "btnMusicOn",
                                    "btn_howtoplay", "btnGameCenter", "btn_facebook"};
    if (std::string(look.app) != "rainglass")
      for (const char* id : {"btnStart", "btnEasy", "btnMedium", "btnHard"}) ids.push_back(id);
    for (const auto& id : ids) {
      auto node = menu->node(id);
      ASSERT_TRUE(node) << id;
      EXPECT_TRUE(harness::shown(*node)) << id;
      const auto b = node->contentBounds();
      EXPECT_GE(b.xMin, 0) << id;
      EXPECT_GE(b.yMin, 0) << id;
      EXPECT_LE(b.xMax, w) << id;
      EXPECT_LE(b.yMax, hgt) << id;
      // Sampled 12 units below the middle: a button spanning 100 to 200 in y is read at 162. A
      // colour within 12 of the background's counts as not drawn.
      const auto c = harness::pixel_at(*shot, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2 + 12, w, hgt);
      EXPECT_FALSE(harness::near_colour(c, wash, 12)) << id << " is not drawn";
    }
    // The logo: one letter per tile of the game's name, all settled on one row.
    ASSERT_FALSE(menu->anims.empty());
    for (const auto& letter : menu->anims) EXPECT_DOUBLE_EQ(letter->y(), -100);
  }
}

// From the menu by touches only: Start, every word of the first level traced, the level cleared;
// and, leaving the first-run tour by the back key, the menu again, ready for input.
TEST(MainMenu, APlayerStartsPlaysAndComesBack) {
  Menu m("stonebloom");
  std::vector<json> clear_requests;
  // Registers a plain popup only when the name has no module yet, so that clearing the level can
  // always show something and a popup already registered is kept.
  if (!tiltmoss::mgr_popup::has_popup_module("pop_game_level_clear"))
    tiltmoss::mgr_popup::register_popup("pop_game_level_clear", [&](const std::string&) {
      auto popup = tiltmoss::mgr_popup::newDlgScene();
      popup->handlers["on_create"] = [&](const json& e) {
        clear_requests.push_back(e.value("params", json()));
      };
      return popup;
    });
  std::vector<harness::Shown> shows;
  harness::record_popup_shows(shows);
  ASSERT_TRUE(m.tap("btnStart"));
  m.h.advance_ms(2800);
  auto scene = harness::current_scene<game::ScnGame>(m.h);
  ASSERT_TRUE(scene);
  ASSERT_TRUE(scene->board());
  EXPECT_EQ(scene->gamelevel(), 1);
  game::gameengine& board = *scene->board();
  size_t words = 0;
  // The bound stops a board that never clears: with three answer words at most four traces are
  // made, and the check after the loop then fails instead of the test hanging.
  while (!board.chkClear() && words <= board.answerWords.size()) {
    // Each hint names the blocks of a word still to be found. Their positions are read anew on
    // every pass, because the board may have moved since the last trace.
    auto rec = board.getHint();
    ASSERT_FALSE(rec.blocks.empty());
    std::vector<game::Cell> path;
    for (const auto& b : rec.blocks) path.push_back(b->pos());
    hb::trace(board, path);
    ++words;
    // After the last word there is no next trace to wait for, so the loop leaves before settling
    // and the popup is looked for 700 ms later.
    if (board.chkClear()) break;
    ASSERT_TRUE(hb::settle(m.h, board));
    m.h.advance_ms(1000);
  }
  ASSERT_TRUE(board.chkClear());
  m.h.advance_ms(700);
  ASSERT_FALSE(shows.empty());
  // Only the latest popup is compared, so others shown earlier in the level do not matter.
  EXPECT_EQ(shows.back().name, "pop_game_level_clear");

  // A second run: rainglass opens on its first-run tour; the back key there leads home.
  Menu again("rainglass");
  ASSERT_EQ(harness::current_scene_name(again.h), "game.scn_game");
  again.h.advance_ms(2500);
  again.h.back_key();
  again.h.advance_ms(1500);
  EXPECT_EQ(harness::current_scene_name(again.h), "scn_mainmenu");
  ASSERT_TRUE(again.menu());
  again.h.advance_ms(600);
  // Input has to be open again after the return. The tap on btnSoundOn below proves it by its
  // effect, the saved 0, and not by the flag alone.
  EXPECT_FALSE(again.menu()->b_click_disable);
  std::vector<harness::Shown> changes;
  harness::record_scene_changes(again.h, changes);
  ASSERT_TRUE(again.tap("btnSoundOn"));
  EXPECT_EQ(tiltmoss::get_app_value("Settings.Sound"), 0);
}

}  // namespace
