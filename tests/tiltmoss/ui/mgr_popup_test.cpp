/*
 * Opens and closes popups on a simulated clock and compares the exact order and time of their
 * lifecycle events. The fixture registers three popups and a scene whose handlers write each event
 * into one shared list, so a test can see how popup and scene events interleave. Frames are about
 * 33 ms apart and timers fire on the first frame at or after they are due, which explains the
 * times in the expected strings. The later tests check that hiding a popup marked as free of ads
 * requests the scene's banner.
 */
#include "tiltmoss/ui/mgr_popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/scene.h"
#include "support/harness.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ads/mod_ads.h"

namespace {

using engine::json;
using namespace tiltmoss;

// Popups and a scene that record their lifecycle as "who:event@ms".
struct PopupFixture : ::testing::Test {
  harness::Harness h;
  std::vector<std::string> events;
  std::vector<json> records;
  int builds = 0;

  void SetUp() override {
    engine::display::getCurrentStage().set_content_size(640, 960);
    for (const char* name : {"pop_a", "pop_b", "pop_c"}) add_popup(name);
    auto& sm = h.rt().service<engine::SceneManager>();
    sm.register_scene("scn", [this](const std::string& n) {
      auto s = std::make_shared<engine::Scene>(n);
      for (const char* ev : {"on_overlay_began", "on_overlay_ended", "tiltmossEvent"})
        s->handlers[ev] = [this](const json& e) { note("scn", e); };
      return s;
    });
    sm.gotoScene("scn", json());
    // Moves the clock to 33 ms, the start time seen in most expected events; the clear below drops
    // what the scene noted until then.
    h.frames(1);
    events.clear();
  }

  void note(const std::string& who, const json& e) {
    std::string what = e["name"].get<std::string>();
    if (e.contains("sceneName")) what += "(" + e["sceneName"].get<std::string>() + ")";
    // Adding 0.5 before the cast rounds to the nearest millisecond, so a frame at 66.67 is noted
    // as 67.
    events.push_back(who + ":" + what + "@" + std::to_string(static_cast<int>(h.now_ms() + 0.5)));
    records.push_back(e);
  }

  void add_popup(const std::string& name) {
    mgr_popup::register_popup(name, [this](const std::string& n) {
      // Counts constructions, which lets tests tell a newly built popup from a refused show.
      ++builds;
      auto s = mgr_popup::newDlgScene();
      for (const char* ev : {"on_create", "on_will_enter", "on_enter", "on_exit", "on_did_exit", "on_destroy",
                             "tiltmossEvent"})
        s->handlers[ev] = [this, n](const json& e) { note(n, e); };
      return s;
    });
  }
};

TEST_F(PopupFixture, ShowWithoutEffectEntersAfterFiftyMilliseconds) {
  mgr_popup::show("pop_a", json{{"params", {{"k", 1}}}});
  EXPECT_EQ(events, (std::vector<std::string>{"pop_a:on_create@33", "pop_a:on_will_enter@33",
                                              "scn:on_overlay_began(pop_a)@33"}));
  EXPECT_EQ(records[0]["params"]["k"], 1);
  EXPECT_EQ(mgr_popup::popupCount(), 1);
  EXPECT_EQ(mgr_popup::getCurrentPopSceneName(), "pop_a");
  EXPECT_EQ(mgr_popup::getScene("pop_a")->bg->numChildren(), 0);  // no backdrop
  h.frames(1);
  EXPECT_EQ(events.size(), 3u);  // 50 ms have not passed yet
  // Shown at 33.3 ms, the popup is due at 83.3; the frames fall at 66.7 and 100, so it enters on
  // the second.
  h.frames(1);
  EXPECT_EQ(events.back(), "pop_a:on_enter@100");  // the first frame 50 ms on

  events.clear();
  mgr_popup::hide("pop_a");
  EXPECT_FALSE(mgr_popup::getCurrentPopSceneName());
  EXPECT_EQ(mgr_popup::popupCount(), 1);  // still open while it closes
  // The exit takes 50 ms too: hidden at 100, due at 150, done on the frame at 166.7. The scene
  // hears of the end between on_did_exit and on_destroy.
  h.advance_ms(67);
  EXPECT_EQ(events, (std::vector<std::string>{"pop_a:on_exit@100", "pop_a:on_did_exit@167",
                                              "scn:on_overlay_ended(pop_a)@167", "pop_a:on_destroy@167"}));
  EXPECT_EQ(mgr_popup::popupCount(), 0);
  EXPECT_EQ(mgr_popup::popup_layer()->numChildren(), 0);
}

TEST_F(PopupFixture, EffectRunsAfterTheDelayAndIsCheckedMidFlight) {
  // The default 33 ms delay: the content waits at the right edge, then moves.
  mgr_popup::show("pop_b", json{{"effect", "slideLeft"}});
  auto waiting = mgr_popup::getScene("pop_b");
  // Two units beyond the stage width of 640, so the content waits wholly outside.
  EXPECT_EQ(waiting->view->x(), 642);
  h.frames(2);
  EXPECT_LT(waiting->view->x(), 642);

  mgr_popup::show("pop_a", json{{"effect", "slideLeft"}, {"delay", 0}, {"isModal", true}, {"bgalpha", 0.8}});
  auto pop = mgr_popup::getScene("pop_a");
  ASSERT_TRUE(pop);
  EXPECT_EQ(pop->view->x(), 642);
  // Half way through the 400 ms out-quad move: 75 % of the way.
  h.advance_ms(200);
  // Out-quad at half time gives 1 - 0.5 * 0.5 = 0.75 of the way, so a quarter of 642 is left,
  // 160.5.
  EXPECT_NEAR(pop->view->x(), 642 * 0.25, 1e-6);
  EXPECT_NEAR(pop->bg->alpha(), 0.01 + 0.99 * 0.75, 1e-6);  // the backdrop fades in with it
  h.advance_ms(200);
  EXPECT_EQ(pop->view->x(), 0);
  EXPECT_EQ(events.back(), "pop_a:on_enter@500");
  EXPECT_NEAR(pop->bg->alpha(), 1, 1e-9);
  ASSERT_EQ(pop->bg->numChildren(), 1);
  // The fade acts on the group and bgalpha on the rect inside it, so the rect keeps 0.8 from start
  // to end.
  EXPECT_NEAR(pop->bg->child(0)->alpha(), 0.8, 1e-9);

  events.clear();
  mgr_popup::hide(pop, json{{"effect", "slideLeft"}});
  h.advance_ms(200);
  // The exit goes on to the left instead of back, and has no delay: begun at 500, over at 900.
  EXPECT_NEAR(pop->view->x(), -642 * 0.75, 1e-6);
  h.advance_ms(200);
  EXPECT_EQ(events.back(), "pop_a:on_destroy@900");
}

TEST_F(PopupFixture, OptionsOfTheWrongKindTakeTheirDefaults) {
  // bgalpha and time are texts here, not numbers, so 0.5 and 400 ms apply instead of 0.9 and 100.
  mgr_popup::show("pop_a", json{{"effect", "fade"}, {"isModal", true}, {"bgalpha", "0.9"}, {"time", "100"}});
  auto pop = mgr_popup::getScene("pop_a");
  EXPECT_NEAR(pop->bg->child(0)->alpha(), 0.5, 1e-9);
  h.advance_ms(367);
  EXPECT_EQ(events.back(), "scn:on_overlay_began(pop_a)@33");  // 400 ms, not 100
  h.advance_ms(100);
  // 33 at the show, 33 of delay and 400 of fade make 467.
  EXPECT_EQ(events.back(), "pop_a:on_enter@467");
}

TEST_F(PopupFixture, ModalBackdropSwallowsEveryTouchEvenWhenInvisible) {
  int below = 0;
  auto rect = engine::display::newRect(nullptr, 320, 480, 640, 960);
  // Counts began phases alone, so a whole tap adds one, and returns true to take the touch.
  rect->add_touch_listener([&](const engine::TouchEvent& e) {
    below += e.phase == "began";
    return true;
  });
  // The scene layer lies lowest; the rect in the stage root lies above the scenes but the
  // popup layer was made first here, so put the rect under it explicitly.
  engine::display::getCurrentStage().root()->insert(0, rect);
  harness::tap_at(h.rt(), 100, 100);
  EXPECT_EQ(below, 1);
  mgr_popup::show("pop_a", json{{"isModal", true}, {"isHidebg", true}});
  // The hidden backdrop keeps an alpha of 0.01 and still takes the tap below, so the count stays
  // at 1.
  EXPECT_NEAR(mgr_popup::getScene("pop_a")->bg->child(0)->alpha(), 0.01, 1e-9);
  harness::tap_at(h.rt(), 100, 100);
  EXPECT_EQ(below, 1);
}

TEST_F(PopupFixture, AnOpenNameIsRefusedAndAClosedOneIsBuiltAfresh) {
  mgr_popup::show("pop_a");
  mgr_popup::show("pop_a");
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(mgr_popup::popupCount(), 1);
  mgr_popup::hide("pop_a");
  mgr_popup::show("pop_a");  // refused while its exit runs
  EXPECT_EQ(builds, 1);
  // Lets the exit finish, after which the name is free again.
  h.advance_ms(100);
  mgr_popup::show("pop_a");
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(events.back(), "scn:on_overlay_began(pop_a)@133");
}

TEST_F(PopupFixture, FollowUpPopupOpensFromOnDestroy) {
  mgr_popup::show("pop_a");
  auto pop = mgr_popup::getScene("pop_a");
  // Replaces the recording handler. Showing the same name from inside it works because the closing
  // popup has given the name up by the time on_destroy runs.
  pop->handlers["on_destroy"] = [&](const json&) { mgr_popup::show("pop_a", json{{"params", "again"}}); };
  h.advance_ms(100);
  mgr_popup::hide("pop_a");
  h.advance_ms(50);
  auto again = mgr_popup::getScene("pop_a");
  ASSERT_TRUE(again);
  // A different object under the same name proves that the old scene was not reused.
  EXPECT_NE(again, pop);
  EXPECT_EQ(builds, 2);
}

TEST_F(PopupFixture, SecondPopupTellsTheSceneAndHideAllClosesEveryOne) {
  mgr_popup::show("pop_a");
  mgr_popup::show("pop_b");
  mgr_popup::show("pop_c");
  // Each show notes three events, the scene's being the last, so index 5 ends the second show.
  EXPECT_EQ(events[5], "scn:on_overlay_began(pop_b)@33");
  EXPECT_EQ(mgr_popup::getTopScene()->sceneName, "pop_c");
  h.advance_ms(100);
  events.clear();
  mgr_popup::hideAll();
  h.advance_ms(50);
  EXPECT_EQ(mgr_popup::popupCount(), 0);
  int destroyed = 0;
  for (auto& e : events) destroyed += e.find(":on_destroy@") != std::string::npos;
  EXPECT_EQ(destroyed, 3);
}

TEST_F(PopupFixture, EventsReachPopupsBottomToTop) {
  mgr_popup::show("pop_a");
  mgr_popup::show("pop_b");
  events.clear();
  mgr_popup::dispatchEventtoAllPopup(json{{"name", "tiltmossEvent"}, {"phase", "lives"}});
  EXPECT_EQ(events, (std::vector<std::string>{"pop_a:tiltmossEvent@33", "pop_b:tiltmossEvent@33"}));
}

TEST_F(PopupFixture, MisuseIsLoggedAndChangesNothing) {
  mgr_popup::show("no_such_popup");
  EXPECT_EQ(mgr_popup::popupCount(), 0);
  // A failed show still leaves its name as the current one, although no popup is open; it is gone
  // again after the hides below.
  EXPECT_EQ(mgr_popup::getCurrentPopSceneName(), "no_such_popup");
  mgr_popup::hide("pop_a");
  mgr_popup::hide(DlgScenePtr());
  // A scene fresh from newDlgScene has no name yet, which is logged differently from a null one.
  mgr_popup::hide(mgr_popup::newDlgScene());
  mgr_popup::hideTop();
  EXPECT_FALSE(mgr_popup::getCurrentPopSceneName());
  // The Android profile keeps its logs in the download folder, named after the package.
  auto err =
      engine::Files::read(h.path_in(engine::Folder::Download, h.rt().profile().package_name + ".error.log"));
  ASSERT_TRUE(err);
  for (const char* m : {"Failed to load scene 'no_such_popup'", "mgr_popup.hide scene not found",
                        "mgr_popup.hide dlgScene==nil", "mgr_popup.hide dlgScene.sceneName == nil"})
    EXPECT_NE(err->find(m), std::string::npos) << m;
}

TEST_F(PopupFixture, ShowCanBeWrapped) {
  std::vector<std::string> seen;
  // Declared before the wrapper so that the lambda can refer to it; it is filled by the time show
  // is called. The wrapper has to call this kept function, since mgr_popup::show would lead back
  // into the wrapper.
  mgr_popup::ShowFn kept;
  kept = mgr_popup::replace_show([&](const std::string& n, const json& o) {
    seen.push_back(n);
    kept(n, o);
    EXPECT_TRUE(mgr_popup::getScene(n));  // findable as soon as the kept show returns
  });
  mgr_popup::show("pop_a");
  EXPECT_EQ(seen, std::vector<std::string>{"pop_a"});
  EXPECT_EQ(mgr_popup::popupCount(), 1);
}

}  // namespace

namespace {
TEST_F(PopupFixture, ANoAdsMarkIsClearedOnlyWhenItIsOne) {
  mgr_popup::show("pop_a", json{{"is_noads", 1}});
  mgr_popup::hide("pop_a");
  h.advance_ms(100);
  mgr_popup::show("pop_a");  // the mark of 1 went with the last hide
  mgr_popup::hide("pop_a");
  h.advance_ms(100);
  mgr_popup::show("pop_b", json{{"is_noads", 2}});
  mgr_popup::hide("pop_b");
  h.advance_ms(100);
  mgr_popup::show("pop_b");  // a mark other than 1 stays, and suppresses nothing
  EXPECT_EQ(mgr_popup::popupCount(), 1);
}

TEST_F(PopupFixture, HidingANoAdsPopupShowsTheBannerTheSceneDeclaresAtOnce) {
  struct Case {
    const char* what;
    json tag;  // the scene's banner declaration; null: none
    int mark;
    int requests;  // banner requests made by the hide
  };
  // The order of the rows matters: the second shows the popup without a mark and relies on the
  // first row's hide having cleared the 1.
  const Case cases[] = {
      {"a declared banner under a mark of 1", "home", 1, 1},
      {"the same name shown again without a mark: the hide cleared the 1", "home", 0, 0},
      {"no declaration", nullptr, 1, 0},
      {"a mark other than 1", "home", 2, 0},
      {"a popup without a mark", "home", 0, 0},
  };
  auto scene = engine::scene::manager().currentScene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The scene is shared by all rows, so a tag left by the previous row has to go before the row
    // without a declaration.
    scene->fields.erase("tk_banner_ad_tag");
    if (!c.tag.is_null()) scene->fields["tk_banner_ad_tag"] = c.tag;
    scene->fields["tk_banner_params"] = {{"pos", "bottom"}};
    json options = json::object();
    // A mark of 0 leaves the option out altogether instead of passing a zero.
    if (c.mark) options["is_noads"] = c.mark;
    mgr_popup::show("pop_a", options);
    h.advance_ms(100);
    // The counter runs on across rows, so each row compares the difference.
    const int before = mod_ads::banner_requests();
    mgr_popup::hide("pop_a");
    // Right away, before the exit has run.
    EXPECT_EQ(mod_ads::banner_requests() - before, c.requests);
    if (c.requests) {
      EXPECT_EQ(mod_ads::banner_request_tag(), "home");
      EXPECT_EQ(mod_ads::banner_request_params(), json({{"pos", "bottom"}}));
    }
    // The next row shows the same name, which would be refused while this exit is still running.
    h.advance_ms(100);
    ASSERT_EQ(mgr_popup::popupCount(), 0);
  }
}

}  // namespace
