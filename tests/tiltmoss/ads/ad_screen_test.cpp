// The makers' own full-screen promotion and the images the promotions show: shipped, cached or
// downloaded from a collector on loopback; names that are not plain file names are refused.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/display_group.h"
#include "engine/files.h"
#include "engine/http.h"
#include "engine/native_ext.h"
#include "engine/png_fixture.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "engine/system_browser.h"
#include "support/harness.h"
#include "support/loopback_server.h"
#include "support/screenshot_helpers.h"
#include "tiltmoss/ads/ads_screen_sas.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/mod_ad_screen.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/online/mod_action.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/tiltmoss_public.h"

namespace {

using engine::json;
namespace cache = tiltmoss::mod_ad_cache;

// Colours are written as RGBA: 0x118AB2FF is the {0x11, 0x8A, 0xB2} that the pixel checks look
// for. Odd x + y gives blue, even gives yellow, so neighbouring pixels differ.
std::string png() {
  return fixture::make_png(40, 30, [](int x, int y) { return (x + y) % 2 ? 0x118AB2FFu : 0xFFD166FFu; });
}

// Builds a record that is admitted at every position: "*" matches any place, and the zero dates do
// not keep it from being shown. The shown-list is keyed by aid and the opened link carries adid,
// so tests that need two separate apps must change both.
json screen_record(int adid, const std::string& aid, const std::string& img, json extra = json::object()) {
  json r = {{"adid", adid},
            {"aid", aid},
            {"ad_method", "sas"},
            {"priority", 1},
            {"loc", "*"},
            {"begin_date", "0000-00-00 00:00:00"},
            {"end_date", "0000-00-00 00:00:00"},
            {"img", img},
            {"width", 400},
            {"height", 600}};
  // Copied last, so an extra key replaces a default of the same name: {"width", 200} wins over
  // 400. A key without a default, such as ad_interval, is added.
  for (auto& [k, v] : extra.items()) r[k] = v;
  return r;
}

// Each test gets a fresh game on a 640 by 1136 stage. The positions expected below rest on that
// size: its centre is (320, 568).
struct Promotions : ::testing::Test {
  Promotions() {
    engine::display::getCurrentStage().set_content_size(640, 1136);
    // The root must be initialised before the parameters are set. The zero intervals let one test
    // make several shows in a row without waiting.
    tiltmoss::load_root().init(nullptr);
    // No warm-up, no interval, a show at every call of every position.
    tiltmoss::mod_data::set_all(
        "appparams",
        {{"as_until", 0}, {"as_interval", 0}, {"as_default", 1}, {"ams_interval", 0}, {"ams_default", 1}});
  }
  // Puts the image into the cache as a download would have.
  void cached(const std::string& name, const std::string& bytes) {
    // The path comes back empty for a name the cache refuses, hence the check before it is
    // dereferenced. A failing ASSERT leaves this helper but not the test that called it.
    auto path = cache::get_cache_image_pathfull(name);
    ASSERT_TRUE(path);
    // The folder is the path up to its last slash. It may not exist yet in a fresh harness, so it
    // is made before the write.
    engine::Files::make_dirs(path->substr(0, path->rfind('/')));
    ASSERT_TRUE(engine::Files::write_atomic(*path, bytes));
  }
  void lists(const json& ads) { tiltmoss::mod_ads::set_ads_data(ads); }
  json sys(const std::string& k) { return tiltmoss::mod_data::get("sys", k); }
  // Waits for the transfers in flight, then runs a frame so that the engine can act on what
  // arrived. Call it before checking anything that depends on a download; moving the clock does
  // not replace it.
  void settle() {
    ASSERT_TRUE(h.rt().service<engine::Http>().wait_transfers(10000));
    h.frames(1);
  }
  // As a member it is built before the constructor body runs, which already needs the stage and
  // the services.
  harness::Harness h;
};

TEST_F(Promotions, ACachedImageGrowsOverADimmedBackdropAndClosesByItsButton) {
  cached("promo.png", png());
  lists({{"screen", {screen_record(3, "55", "promo.png")}}});
  tiltmoss::mod_ads::show_rate_mssage_screen_ad(nullptr, "map");
  EXPECT_TRUE(tiltmoss::ads_screen_sas::show_under_way());
  EXPECT_FALSE(tiltmoss::mod_ads::is_sas_show());  // the image's callback comes 100 ms later
  // 150 ms takes the clock past the 100 ms callback, and the 500 ms further down let the image
  // finish growing before the screenshot.
  h.advance_ms(150);
  EXPECT_TRUE(tiltmoss::mod_ads::is_sas_show());
  EXPECT_EQ(tiltmoss::mod_ads::banner_pause_count(), 1);
  h.advance_ms(500);
  // Taken before the close, so that the same object can be asked afterwards whether it has left
  // the stage.
  auto root = tiltmoss::ads_screen_sas::root();
  ASSERT_TRUE(root);
  EXPECT_EQ(sys("last_ad_as_time"), h.rt().clock().epoch_seconds());
  // The entry is keyed by the record's aid, "55", and not by its adid, 3.
  EXPECT_EQ(sys("screen_showed")["55"]["num"], 1);
  auto shot = harness::keep_screenshot(h.rt(), "ad_screen.png");
  ASSERT_TRUE(shot);
  // The picture at the centre (checkered blue and yellow), the backdrop darkening the corners.
  const harness::Rgb corner = harness::pixel_at(*shot, 20, 20, 640, 1136);
  // The three channels together must stay below 360, an average of 120 each.
  EXPECT_LT(corner[0] + corner[1] + corner[2], 3 * 120);
  const harness::Rgb centre = harness::pixel_at(*shot, 320, 568, 640, 1136);
  // Either colour will do: which square lands on the exact centre depends on the scaling, and the
  // tolerance of 30 absorbs blending at the edges.
  EXPECT_TRUE(harness::near_colour(centre, {0x11, 0x8A, 0xB2}, 30) ||
              harness::near_colour(centre, {0xFF, 0xD1, 0x66}, 30));
  // The back key's way out: the framework closes the image before any screen hears the key.
  tiltmoss::mod_ads::screen_sas_hide();
  EXPECT_FALSE(tiltmoss::mod_ads::is_sas_show());
  EXPECT_FALSE(tiltmoss::mod_ad_screen::showing());
  // The pause taken when the image appeared is given back at once on closing, without waiting for
  // the shrinking to end.
  EXPECT_EQ(tiltmoss::mod_ads::banner_pause_count(), 0);
  h.advance_ms(500);
  EXPECT_TRUE(root->removed());  // shrunk away
}

// The back key closes the promotion before any popup or scene hears it.
TEST_F(Promotions, TheBackKeyClosesTheShowingPromotionAndGoesNoFurther) {
  bool scene_went_back = false;
  auto& sm = engine::scene::manager();
  sm.register_scene("test.scene", [&](const std::string& name) {
    auto s = std::make_shared<engine::Scene>(name);
    // A flag instead of real navigation: it tells whether the key got as far as the current scene.
    s->handlers["goBack"] = [&](const json&) { scene_went_back = true; };
    return s;
  });
  sm.gotoScene("test.scene", {{"time", 0}});
  cached("promo.png", png());
  lists({{"screen", {screen_record(3, "55", "promo.png")}}});
  tiltmoss::mod_ads::show_rate_mssage_screen_ad(nullptr, "map");
  // 650 ms covers the 100 ms callback and the growing.
  h.advance_ms(650);
  ASSERT_TRUE(tiltmoss::mod_ads::is_sas_show());
  // The key counts as handled in both presses of this test, so its result does not tell who took
  // it. The flag does.
  EXPECT_TRUE(h.back_key());
  EXPECT_FALSE(tiltmoss::mod_ads::is_sas_show());
  EXPECT_FALSE(scene_went_back);
  // Gone, the next press reaches the scene.
  h.advance_ms(500);
  EXPECT_TRUE(h.back_key());
  EXPECT_TRUE(scene_went_back);
}

// Runs the same geometry checks on both ways a picture can come in, since a downloaded one may sit
// one group deeper than a cached one.
TEST_F(Promotions, CachedAndDownloadedPicturesStandCentredWithTheCloseButtonInTheirCorner) {
  // The picture has exactly the size given in its record. Its squares are ten pixels wide, large
  // enough to survive drawing as plain colours.
  const std::string picture = fixture::make_png(
      200, 300, [](int x, int y) { return (x / 10 + y / 10) % 2 ? 0x118AB2FFu : 0xFFD166FFu; });
  harness::LoopbackServer server;
  server.answer({200, picture, "image/png"});
  struct Case {
    const char* what;
    const char* img;
    bool cached;
  };
  const Case cases[] = {{"cached", "kept.png", true}, {"downloaded within the 500 ms", "fresh.png", false}};
  int adid = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.cached) cached(c.img, picture);
    // A new adid and aid in each round (1 with "51", then 2 with "52") make the second show that
    // of an app with no earlier show on record.
    ++adid;
    // The lists replace the whole section, its image address too.
    lists({{"img_base", server.url() + "/img/"},
           {"screen",
            {screen_record(adid, std::to_string(50 + adid), c.img, {{"width", 200}, {"height", 300}})}}});
    ASSERT_TRUE(tiltmoss::mod_ad_screen::show("as_timer"));
    h.frames(1);  // the download goes out
    // The real transfer is waited for before the clock moves on, so the picture arrives before its
    // 500 ms run out, however slow the machine is.
    settle();
    h.advance_ms(150);
    ASSERT_TRUE(tiltmoss::mod_ads::is_sas_show());
    h.advance_ms(500);  // grown
    auto root = tiltmoss::ads_screen_sas::root();
    ASSERT_TRUE(root);
    // Child 1 of the root holds the picture as its child 0 and the close button as its child 1;
    // the checks below depend on that order.
    auto image_group = std::dynamic_pointer_cast<engine::Group>(root->child(1));
    ASSERT_TRUE(image_group);
    ASSERT_EQ(image_group->numChildren(), 2);  // the picture (or the group it came into), the button
    // Bounds are compared in stage coordinates, which gives the same answer whether child 0 is the
    // picture or a group around it. Expected are x from 220 to 420 and y from 418 to 718.
    const engine::Bounds b = image_group->child(0)->contentBounds();
    EXPECT_NEAR(b.xMin, 320 - 100, 0.5);
    EXPECT_NEAR(b.xMax, 320 + 100, 0.5);
    EXPECT_NEAR(b.yMin, 568 - 150, 0.5);
    EXPECT_NEAR(b.yMax, 568 + 150, 0.5);
    const engine::Bounds close = image_group->child(1)->contentBounds();
    // The button sits ten units inside the upper right corner: its right edge at 420 - 10 = 410,
    // its top at 418 + 10 = 428.
    EXPECT_NEAR(close.xMax, b.xMax - 10, 0.5);
    EXPECT_NEAR(close.yMin, b.yMin + 10, 0.5);
    auto shot = harness::keep_screenshot(
        h.rt(), std::string("ad_screen_") + (c.cached ? "cached" : "downloaded") + ".png");
    ASSERT_TRUE(shot);
    // (300, 500) lies 80 right of and 82 below the picture's corner. 80 is a border between two
    // squares, so both colours are accepted.
    const harness::Rgb centre = harness::pixel_at(*shot, 300, 500, 640, 1136);
    EXPECT_TRUE(harness::near_colour(centre, {0x11, 0x8A, 0xB2}, 30) ||
                harness::near_colour(centre, {0xFF, 0xD1, 0x66}, 30));
    // Closed and shrunk away before the next round, so that the second picture is measured on a
    // stage without the first.
    tiltmoss::mod_ads::screen_sas_hide();
    h.advance_ms(500);
    EXPECT_TRUE(root->removed());
  }
  EXPECT_EQ(server.count(), 1u);  // only the picture that was not cached
}

TEST_F(Promotions, ClosingAPromotionWhileThePreviousOneShrinksLeavesNothingOnTheStage) {
  cached("promo.png", png());
  lists({{"screen", {screen_record(3, "55", "promo.png"), screen_record(4, "66", "promo.png")}}});
  auto stage = engine::display::getCurrentStage().root();
  // Counted before the first show, as the number the stage must return to once both promotions
  // have gone.
  const int before = stage->numChildren();
  ASSERT_TRUE(tiltmoss::mod_ad_screen::show("as_timer"));
  h.advance_ms(150);
  ASSERT_TRUE(tiltmoss::mod_ads::is_sas_show());
  auto first = tiltmoss::ads_screen_sas::root();
  tiltmoss::mod_ads::screen_sas_hide();  // its shrink takes 400 ms
  h.advance_ms(50);
  // The second show starts 50 ms into the first one's shrink. Each show needs a root of its own,
  // or the end of the old shrink would take the new image with it.
  ASSERT_TRUE(tiltmoss::mod_ad_screen::show("as_timer"));
  h.advance_ms(150);
  ASSERT_TRUE(tiltmoss::mod_ads::is_sas_show());
  auto second = tiltmoss::ads_screen_sas::root();
  ASSERT_NE(first, second);
  // 50 + 150 = 200 ms have passed since the first was closed, half of its 400 ms.
  EXPECT_FALSE(first->removed());  // still shrinking
  tiltmoss::mod_ads::screen_sas_hide();
  h.advance_ms(1000);
  EXPECT_TRUE(first->removed());
  EXPECT_TRUE(second->removed());
  EXPECT_EQ(stage->numChildren(), before);
}

// Covers a show that is picked but gets no picture: show() still returns true, because the result
// tells of the pick and not of anything seen.
TEST_F(Promotions, AnImageThatDoesNotArriveEndsTheShowUnseenAndTheBannerCountStaysEven) {
  lists({{"screen", {screen_record(3, "55", "missing.png")}}});  // no img_base: no download
  EXPECT_TRUE(tiltmoss::mod_ad_screen::show("levelend"));
  // Past the 500 ms for which a missing picture is waited for.
  h.advance_ms(600);
  EXPECT_FALSE(tiltmoss::ads_screen_sas::show_under_way());
  EXPECT_FALSE(tiltmoss::mod_ads::is_sas_show());
  EXPECT_EQ(tiltmoss::mod_ads::banner_pause_count(), 0);
  EXPECT_TRUE(sys("screen_showed").is_null());  // not on screen: not a show of the app
}

TEST_F(Promotions, EachAppWaitsForItsOwnInterval) {
  cached("promo.png", png());
  lists(
      {{"screen",
        {screen_record(3, "55", "promo.png", {{"ad_interval", 300}}), screen_record(4, "66", "promo.png")}}});
  const int64_t now = h.rt().clock().epoch_seconds();
  // 55 was shown 100 s ago with an interval of 300 s, so it is held back. 66 was shown this very
  // second but sets no interval.
  tiltmoss::mod_data::set("sys", "screen_showed",
                          {{"55", {{"time", now - 100}, {"num", 1}}}, {"66", {{"time", now}, {"num", 1}}}});
  json list = tiltmoss::mod_ad_screen::screen_list();
  ASSERT_EQ(list.size(), 1u);  // 66 has no interval of its own: offered again at once
  EXPECT_EQ(list[0]["adid"], 4);
  // Building the list also clears the entries that no longer hold an app back, so reading it
  // changes the stored data.
  EXPECT_FALSE(sys("screen_showed").contains("66"));
  // Exactly 300 s have passed, and that already counts as over: the limit is inclusive.
  tiltmoss::mod_data::set("sys", "screen_showed", {{"55", {{"time", now - 300}, {"num", 1}}}});
  EXPECT_EQ(tiltmoss::mod_ad_screen::screen_list().size(), 2u);
  EXPECT_TRUE(sys("screen_showed").empty());
}

TEST_F(Promotions, ATapOnTheImageOpensItsLink) {
  cached("promo.png", png());
  lists({{"screen", {screen_record(3, "55", "promo.png")}}});
  tiltmoss::mod_ad_screen::show("as_timer");  // passes without the show rule
  h.advance_ms(600);
  ASSERT_TRUE(tiltmoss::mod_ads::is_sas_show());
  auto root = tiltmoss::ads_screen_sas::root();
  auto image_group = std::dynamic_pointer_cast<engine::Group>(root->child(1));
  ASSERT_TRUE(image_group);
  // A bare "ended" event is enough: the handler needs neither a "began" before it nor a position.
  engine::TouchEvent ended;
  ended.phase = "ended";
  image_group->dispatch_touch(ended);
  const auto& opened = h.rt().service<engine::SystemBrowser>().opened();
  ASSERT_EQ(opened.size(), 1u);
  // The record names no link of its own, yet the opened address carries its adid.
  EXPECT_NE(opened[0].find("ad=3"), std::string::npos);
  // The tap closes the promotion as well as opening the link.
  EXPECT_FALSE(tiltmoss::mod_ads::is_sas_show());
}

// With a message due at "levelend", the level module's call must queue it under that tag. This
// shows that it goes through the message step and passes the right position.
TEST_F(Promotions, TheLevelModulesLevelEndAdvertIsTheChainAtLevelend) {
  json msg = {{"type", "msgbox"},
              {"name", "m1"},
              {"title", "New game"},
              {"content", "Try it"},
              {"button1_title", "OK"}};
  lists({{"message",
          {{{"adid", 9},
            {"ad_method", "x"},
            {"priority", 1},
            {"loc", "levelend"},
            {"begin_date", "0000-00-00 00:00:00"},
            {"end_date", "0000-00-00 00:00:00"},
            {"msg", msg}}}}});
  tiltmoss::mgr_level::show_level_end_ad();
  auto queued = tiltmoss::mod_action::get_actions();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0]["adid"], 9);
  EXPECT_EQ(queued[0]["ad_tag"], "levelend");
}

// The picture is missing and the clock does not move, so nothing has reached the screen when the
// times are read. The resume time is there already, while the ordinary show time waits for a
// visible image.
TEST_F(Promotions, AtResumeTheResumeTimeIsStoredAtPickTime) {
  lists({{"screen", {screen_record(3, "55", "missing.png")}}});
  tiltmoss::mod_ad_screen::show("appresume");
  EXPECT_EQ(sys("last_ad_as_resume_time"), h.rt().clock().epoch_seconds());
  EXPECT_TRUE(sys("last_ad_as_time").is_null());
}

// Walks the chain's order: a message list with records ends it before the full screen, and only an
// empty list lets it go on.
TEST_F(Promotions, TheChainPrefersADueMessageToTheFullScreen) {
  cached("promo.png", png());
  json msg = {{"type", "msgbox"},
              {"name", "m1"},
              {"title", "New game"},
              {"content", "Try it"},
              {"button1_title", "OK"}};
  lists({{"screen", {screen_record(3, "55", "promo.png")}},
         {"message",
          {{{"adid", 8},
            {"ad_method", "x"},
            {"priority", 1},
            {"loc", "map"},
            {"begin_date", "0000-00-00 00:00:00"},
            {"end_date", "0000-00-00 00:00:00"},
            {"msg", msg}}}}});
  tiltmoss::mod_ads::show_rate_mssage_screen_ad(nullptr, "map");
  auto queued = tiltmoss::mod_action::get_actions();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0]["adid"], 8);
  EXPECT_EQ(queued[0]["ad_tag"], "map");
  EXPECT_FALSE(tiltmoss::ads_screen_sas::show_under_way());
  // At a position the message does not admit, the chain stops at the message step all the same.
  tiltmoss::mod_ads::show_rate_mssage_screen_ad(nullptr, "levelend");
  EXPECT_FALSE(tiltmoss::ads_screen_sas::show_under_way());
  // Two changes at once: the emptied message list opens the way to the full screen, so the
  // rejection is what stops this call.
  tiltmoss::mod_ads::set_reject_ad(true);
  tiltmoss::mod_data::set("ads", "message", json::array());
  tiltmoss::mod_ads::show_rate_mssage_screen_ad(nullptr, "map");
  EXPECT_FALSE(tiltmoss::ads_screen_sas::show_under_way());
  // The same call with the rejection lifted now gets through, which confirms that nothing else was
  // blocking it.
  tiltmoss::mod_ads::set_reject_ad(false);
  tiltmoss::mod_ads::show_rate_mssage_screen_ad(nullptr, "map");
  EXPECT_TRUE(tiltmoss::ads_screen_sas::show_under_way());
}

TEST_F(Promotions, HidingTheScreenAdvertAsksTheExtensionAndLeavesTheOwnImage) {
  cached("promo.png", png());
  lists({{"screen", {screen_record(3, "55", "promo.png")}}});
  tiltmoss::ad_screen_show(nullptr, "map");
  h.advance_ms(150);
  ASSERT_TRUE(tiltmoss::mod_ads::is_sas_show());
  auto& ext = h.rt().service<engine::NativeExt>();
  // Cleared after the show, so that the count below covers the hide call alone.
  ext.clear_calls();
  tiltmoss::ad_screen_hide(nullptr, "map");
  EXPECT_EQ(ext.calls_of("ad_interstitial_hide").size(), 1u);
  EXPECT_TRUE(tiltmoss::mod_ads::is_sas_show());  // the own image closes by its own ways
  EXPECT_TRUE(tiltmoss::mod_ad_screen::showing());
}

TEST_F(Promotions, AMessagePromotionStoresItsTimeAlsoWhenTheQueueDropsItsBoxAsADuplicate) {
  json msg = {{"type", "msgbox"}, {"name", "m1"}, {"title", "New game"}, {"button1_title", "OK"}};
  // Records differ in adid but share one msg, so their boxes look the same to the queue.
  auto record = [&msg](int adid, json extra = json::object()) {
    json r = {{"adid", adid},
              {"ad_method", "x"},
              {"priority", 1},
              {"loc", "*"},
              {"begin_date", "0000-00-00 00:00:00"},
              {"end_date", "0000-00-00 00:00:00"},
              {"msg", msg}};
    for (auto& [k, v] : extra.items()) r[k] = v;
    return r;
  };
  lists({{"message", {record(8)}}});
  tiltmoss::ad_message_show(nullptr, "map");
  ASSERT_EQ(tiltmoss::mod_action::get_actions().size(), 1u);
  EXPECT_EQ(sys("last_ad_ams_time"), h.rt().clock().epoch_seconds());
  // Moves the clock by five seconds, so that the equal time below can only come from a second
  // store and not from the first.
  h.advance_ms(5000);  // the box is still open
  tiltmoss::ad_message_show(nullptr, "map");
  // The queue keeps one box, yet the promotion counts as made and its time is renewed.
  EXPECT_EQ(tiltmoss::mod_action::get_actions().size(), 1u);
  EXPECT_EQ(sys("last_ad_ams_time"), h.rt().clock().epoch_seconds());
  // A reward record off the Apple store shows nothing and stores no time.
  const json before = sys("last_ad_ams_time");
  // Without this step an unwanted store would write the same second and go unnoticed.
  h.advance_ms(5000);
  lists({{"message", {record(9, {{"reward_count", 1}})}}});
  tiltmoss::ad_message_show(nullptr, "map");
  EXPECT_EQ(sys("last_ad_ams_time"), before);
}

// ---------------------------------------------------------------- images

TEST_F(Promotions, NamesThatAreNotPlainFileNamesAreRefused) {
  harness::LoopbackServer server;
  tiltmoss::mod_data::set("ads", "img_base", server.url() + "/img/");
  // Covers climbing out of the folder, both kinds of slash, a leading dot, an embedded zero byte,
  // too long a name and an empty one. The zero byte needs the explicit length 3; without it the
  // string would end after "a".
  const std::vector<std::string> names = {
      "../sys.jsn",          "a/b.png", "..png", ".hidden", "x\\y.png", std::string("a\0b", 3),
      std::string(129, 'a'), ""};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(cache::valid_image_name(name));
    // A refused name still yields a group, so a caller can place the result without checking for
    // null.
    auto group = cache::load_image(name, 0, 0, 10, 10);
    EXPECT_TRUE(group);
  }
  // Gives a delayed request or a retry time to show itself before the count is read.
  h.advance_ms(3000);
  EXPECT_EQ(server.count(), 0u);
  EXPECT_TRUE(cache::valid_image_name("promo_2.png"));
}

TEST_F(Promotions, ADownloadedImageFillsItsGroupAtItsCentre) {
  harness::LoopbackServer server;
  server.answer({200, png(), "image/png"});
  tiltmoss::mod_data::set("ads", "img_base", server.url() + "/img/");
  int called = 0;
  // The space in the name is deliberate: it has to be escaped in the request and still name the
  // same cache file.
  auto group = std::dynamic_pointer_cast<engine::Group>(
      cache::load_image("new promo.png", 10, 20, 40, 30, [&] { ++called; }));
  ASSERT_TRUE(group);
  // The group is handed out empty and can be placed at once; the picture joins it later.
  EXPECT_EQ(group->numChildren(), 0);
  settle();
  ASSERT_EQ(group->numChildren(), 1);
  // The corner (10, 20) plus half of 40 by 30 gives the centre (30, 35).
  EXPECT_EQ(group->child(0)->x(), 30);
  EXPECT_EQ(group->child(0)->y(), 35);
  EXPECT_EQ(called, 1);
  ASSERT_EQ(server.count(), 1u);
  EXPECT_EQ(server.received()[0].path, "/img/new promo.png");  // as the server decodes it
  EXPECT_TRUE(cache::cache_image_exists("new promo.png"));
  // Cached now: the next request is served at once, without a download.
  cache::load_image("new promo.png", 0, 0, 40, 30);
  EXPECT_EQ(server.count(), 1u);
}

TEST_F(Promotions, ErrorPagesAndBrokenImagesAreNeverCached) {
  harness::LoopbackServer server;
  tiltmoss::mod_data::set("ads", "img_base", server.url() + "/img/");
  struct Case {
    const char* what;
    harness::CannedAnswer answer;
  };
  const std::string good = png();
  // Each case gets past a weaker check: the second has a good status, and the third also has the
  // right type and a proper PNG start, so only decoding the whole image reveals it.
  const Case cases[] = {
      {"a 404 with a page", {404, "<html>not found</html>", "text/html"}},
      {"a 200 that is no image", {200, "<html>oops</html>", "text/html"}},
      {"a truncated image", {200, good.substr(0, good.size() / 2), "image/png"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.answer(c.answer);
    // A new name for each case, so that one result cannot be mistaken for another's.
    const std::string name = "bad" + std::to_string(++n) + ".png";
    std::string result;
    // The callback writes into a local of this round, so it must have run before the round ends;
    // settle() sees to that.
    cache::cache_ad_image(name, [&result](const std::string& r) { result = r; });
    settle();
    EXPECT_EQ(result, "failed");
    EXPECT_FALSE(cache::cache_image_exists(name));
  }
  // Nothing else was left in the temporary folder.
  for (const auto& f : engine::Files::list(h.temporary())) EXPECT_EQ(f.find(".part"), std::string::npos) << f;
}

TEST_F(Promotions, AFailedDownloadIsTriedAgainWhileItsGroupWaits) {
  harness::LoopbackServer server;
  server.answers({{500, ""}, {500, ""}, {200, png(), "image/png"}});
  tiltmoss::mod_data::set("ads", "img_base", server.url() + "/img/");
  auto group = std::dynamic_pointer_cast<engine::Group>(cache::load_image("later.png", 0, 0, 40, 30));
  // Each round settles the running try, moves 2.5 s on for the pause before the next one, and
  // settles again. The loop ends as soon as the picture is in, and six rounds bound it if it never
  // comes.
  for (int i = 0; i < 6 && group->numChildren() == 0; ++i) {
    settle();
    h.advance_ms(2500);
    settle();
  }
  EXPECT_EQ(group->numChildren(), 1);
  // Two failures and the success: no further request once the group is filled.
  EXPECT_EQ(server.count(), 3u);
  // A group that has gone stops the tries.
  server.answer({500, ""});
  group.reset();
  auto other = cache::load_image("gone.png", 0, 0, 40, 30);
  // Dropping the caller's reference is what ends the tries, so code that wants the picture has to
  // keep its group.
  other.reset();
  settle();
  // Counted after the first try has settled, so the comparison looks at retries alone. The ten
  // seconds that follow leave room for several.
  const size_t asked = server.count();
  h.advance_ms(10000);
  settle();
  EXPECT_EQ(server.count(), asked);
}

TEST_F(Promotions, AtMostFourImageDownloadsRunAtOnceTheRestWaitTheirTurn) {
  harness::LoopbackServer server;
  server.answer({200, png(), "image/png", 200});
  tiltmoss::mod_data::set("ads", "img_base", server.url() + "/img/");
  std::vector<std::shared_ptr<engine::Group>> groups;
  for (int i = 0; i < 10; ++i)
    groups.push_back(std::dynamic_pointer_cast<engine::Group>(
        cache::load_image("queued" + std::to_string(i) + ".png", 0, 0, 40, 30)));
  // Checked before any frame runs: requests start at once up to the limit, and the other six of
  // the ten are queued.
  EXPECT_EQ(cache::running_downloads(), cache::kMaxRunningDownloads);
  EXPECT_EQ(cache::queued_downloads(), 10 - cache::kMaxRunningDownloads);
  EXPECT_EQ(h.rt().service<engine::Http>().pending(), cache::kMaxRunningDownloads);
  // Ten pictures at four a time need about three rounds (4, 4, 2); six is a bound that keeps a
  // stuck queue from looping forever.
  for (int round = 0; round < 6 && cache::running_downloads() > 0; ++round) {
    EXPECT_LE(h.rt().service<engine::Http>().pending(), cache::kMaxRunningDownloads);
    settle();
  }
  for (const auto& g : groups) EXPECT_EQ(g->numChildren(), 1);
  // Each image its own request, in the order they were asked for, four at a time.
  const auto received = server.received();
  ASSERT_EQ(received.size(), 10u);
  std::set<std::string> first, asked;
  // Sets are used because requests running side by side may reach the server in any order. The
  // first four must be queued0 to queued3, and six different paths in the rest mean that no
  // picture was asked for twice.
  for (size_t i = 0; i < received.size(); ++i) (i < 4 ? first : asked).insert(received[i].path);
  EXPECT_EQ(first, (std::set<std::string>{"/img/queued0.png", "/img/queued1.png", "/img/queued2.png",
                                          "/img/queued3.png"}));
  EXPECT_EQ(asked.size(), 6u);
}

TEST_F(Promotions, AQueuedDownloadWhoseGroupsHaveGoneIsNotMade) {
  harness::LoopbackServer server;
  server.answer({200, png(), "image/png", 100});
  tiltmoss::mod_data::set("ads", "img_base", server.url() + "/img/");
  // Eight requests fill the four running places and leave four in the queue. These references are
  // what keeps the queued ones wanted.
  std::vector<engine::DisplayObjectPtr> groups;
  for (int i = 0; i < 8; ++i)
    groups.push_back(cache::load_image("left" + std::to_string(i) + ".png", 0, 0, 40, 30));
  // The form goes while the first four are on their way: the other four are never asked for.
  groups.clear();
  std::string result;
  // Joins the queue behind the four abandoned ones with no group at all; its callback is its claim
  // to be made.
  cache::cache_ad_image("asked.png", [&result](const std::string& r) { result = r; });
  for (int round = 0; round < 4; ++round) settle();
  // The four already running when the groups went, plus "asked.png".
  EXPECT_EQ(server.count(), 5u);
  EXPECT_EQ(result, "success");  // asked for directly: made in its turn all the same
  // Abandoned entries must leave the queue too and give back their places, or later downloads
  // would have nowhere to run.
  EXPECT_EQ(cache::queued_downloads(), 0u);
  EXPECT_EQ(cache::running_downloads(), 0u);
}

}  // namespace
