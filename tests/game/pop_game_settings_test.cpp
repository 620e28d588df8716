// The settings page over the main menu, by taps and the back key: its slides in and out, the
// switches and their order of click and change, the leaderboard per store, the rating link in
// the system browser, the contact and redeem pages with the input mask, how-to-play and back,
// the rows compacted per store, and screenshots.
#include "screens/pop_game_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/alert.h"
#include "engine/audio.h"
#include "engine/display.h"
#include "engine/game_network.h"
#include "engine/scene.h"
#include "engine/system_browser.h"
#include "game/info_game.h"
#include "screens/pop_howtoplay.h"
#include "support/harness.h"
#include "support/screenshot_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/online/mgr_gamenetworks.h"
#include "tiltmoss/online/scene_webview.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

using engine::json;
using game::screens::PopGameSettings;

// Runs the real app from its start and drives the settings page over the main menu. open() shows
// the page through the popup manager and waits out its slide; press() and sounds() then act on the
// page and read back what was heard. popup() looks the page up anew on each call, so it turns null
// once the page is gone, while a pointer kept from open() still reaches the closed object.
class Settings {
 public:
  explicit Settings(const char* app = "stonebloom", const char* profile = "android")
      : h(options(app, profile)) {
    h.advance_ms(1000);
  }
  static harness::Options options(const char* app, const char* profile) {
    harness::Options o;
    o.app = app;
    o.profile = profile;
    o.start_game = true;
    return o;
  }
  // The slide asked for takes 500 ms, so the 1200 ms wait returns a page that has come to rest.
  std::shared_ptr<PopGameSettings> open() {
    tiltmoss::mgr_popup::show(PopGameSettings::kName,
                              game::info_game::get_scene_change_options(
                                  PopGameSettings::kName, {{"time", 500}, {"effect", "fromRight"}}));
    h.advance_ms(1200);
    return popup();
  }
  std::shared_ptr<PopGameSettings> popup() {
    return std::dynamic_pointer_cast<PopGameSettings>(tiltmoss::mgr_popup::getScene(PopGameSettings::kName));
  }
  engine::ScenePtr menu() { return h.rt().service<engine::SceneManager>().currentScene(); }
  // False means that the page or the node is missing. Visibility is not looked at, so true does
  // not prove that the button reacted; the tests check the effect instead.
  bool press(const std::string& id) {
    h.advance_ms(1100);  // clear of the page's 1000 ms press guard
    auto p = popup();
    auto n = p ? p->node(id) : nullptr;
    if (!n) return false;
    harness::tap_object(h.rt(), *n);
    return true;
  }
  // Each call continues where the last one stopped, so a call with its result dropped clears the
  // earlier sounds before a check. Streams are skipped, which keeps music out of the list.
  std::vector<std::string> sounds() {
    std::vector<std::string> ids;
    const auto& plays = h.rt().service<engine::Audio>().plays();
    for (; seen < plays.size(); ++seen) {
      if (plays[seen].stream) continue;
      std::string f = std::filesystem::path(plays[seen].path).stem().string();
      // Drops the part of the file name up to the first underscore: "a_click" gives "click".
      // Without an underscore find returns npos, and npos + 1 wraps to 0, so the whole name is
      // kept.
      ids.push_back(f.substr(f.find('_') + 1));
    }
    return ids;
  }
  harness::Harness h;
  // Index of the first play in the audio log not yet looked at by sounds().
  size_t seen = 0;
};

TEST(Settings, SlidesInOverTheMenuAndHomeBringsTheMenuBack) {
  Settings t;
  auto menu = t.menu();
  ASSERT_TRUE(menu);
  auto p = t.open();
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->b_click_disable);
  EXPECT_FALSE(menu->view()->isVisible());  // slid out to the right, then hidden
  // The slide's offset must already be undone while the menu is hidden.
  EXPECT_DOUBLE_EQ(menu->view()->x(), 0);
  ASSERT_TRUE(t.press("btn_home"));
  // Checked before the wait: input goes off with the tap, not when the slide ends.
  EXPECT_TRUE(p->b_click_disable);
  t.h.advance_ms(1200);
  EXPECT_FALSE(t.popup());
  EXPECT_TRUE(menu->view()->isVisible());
  EXPECT_DOUBLE_EQ(menu->view()->x(), 0);

  // The back key leaves the same way, once.
  ASSERT_TRUE(t.open());
  EXPECT_TRUE(t.h.back_key());
  // The second press comes while the page is leaving. It must still return true, and must not
  // start a second exit.
  EXPECT_TRUE(t.h.back_key());
  t.h.advance_ms(1200);
  EXPECT_FALSE(t.popup());
  EXPECT_TRUE(menu->view()->isVisible());
}

// The sound switch works in the opposite order to the one in the pause popup: the change comes
// first, so the click is silent on the way off and heard on the way on.
TEST(Settings, SoundClicksAfterItsChangeAndMusicBefore) {
  Settings t;
  auto p = t.open();
  ASSERT_TRUE(p);
  // Throws away what was heard during start and opening, so the next list holds just the tap's
  // sounds.
  t.sounds();
  ASSERT_TRUE(t.press("btnSoundOn"));
  EXPECT_EQ(tiltmoss::get_app_value("Settings.Sound"), 0);
  EXPECT_TRUE(t.sounds().empty());  // silent as sound goes off
  ASSERT_TRUE(t.press("btnSoundOff"));
  EXPECT_EQ(tiltmoss::get_app_value("Settings.Sound"), 1);
  EXPECT_EQ(t.sounds(), std::vector<std::string>{"click"});
  ASSERT_TRUE(t.press("btnMusicOn"));
  EXPECT_EQ(tiltmoss::get_app_value("Settings.Music"), 0);
  // The channel is -1 when no music is playing.
  EXPECT_EQ(tiltmoss::mgr_audio::music_channel(), -1);
  EXPECT_TRUE(p->node("btnMusicOff")->isVisible());
  EXPECT_FALSE(p->b_click_disable);
}

TEST(Settings, TheLeaderboardRowIsTheAppleStoresAndSaysWhenItCannotConnect) {
  {
    // The inner scope ends this app before the next one is built, so the two harnesses do not
    // overlap.
    Settings t("stonebloom", "android");
    auto p = t.open();
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->node("btn_gamecenter")->isVisible());
  }
  Settings t("shellcove", "tablet");
  auto p = t.open();
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->node("btn_gamecenter")->isVisible());
  harness::keep_screenshot(t.h.rt(), "pop_game_settings_tablet.png");
  // Logged in at the start: the store's view opens.
  ASSERT_TRUE(t.press("btn_gamecenter"));
  // Exactly one request to show the leaderboards, and no alert beside it.
  EXPECT_EQ(t.h.rt().service<engine::GameNetwork>().calls_of("show", "leaderboards").size(), 1u);
  EXPECT_EQ(t.h.rt().service<engine::Alerts>().open().size(), 0u);
  // Logged out: the connect alert, and the page stays.
  t.h.rt().service<engine::GameNetwork>().set_login_succeeds(false);
  // The login made at the start succeeded, so a new one has to fail before the button can find the
  // player logged out. The two frames give its answer time to arrive.
  tiltmoss::mgr_gamenetworks::login();
  t.h.frames(2);
  ASSERT_TRUE(t.press("btn_gamecenter"));
  t.h.advance_ms(300);
  auto* top = t.h.rt().service<engine::Alerts>().top();
  ASSERT_TRUE(top);
  EXPECT_EQ(top->title, "Connect error");
  EXPECT_EQ(top->message, "Game center is unable to connect now. Please try again later.");
  EXPECT_TRUE(t.popup());
}

// The delay is bracketed: nothing is open after a further 330 ms, and one link is open after 430
// ms. The link carries the record's ad id and method, but the app's own id in both of its app
// fields.
TEST(Settings, RateOpensTheLinkWithTheAppsOwnIdAfterFourHundredMs) {
  Settings t;
  auto p = t.open();
  ASSERT_TRUE(p);
  auto& browser = t.h.rt().service<engine::SystemBrowser>();
  ASSERT_TRUE(t.press("btn_rate"));  // no rating record: nothing
  // Longer than the 400 ms delay, so a link that was merely late would be caught here.
  t.h.advance_ms(500);
  EXPECT_TRUE(browser.opened().empty());
  // The record's own aid of 5 differs from what the link is checked for: ta and fa must hold the
  // id from the app info.
  tiltmoss::mod_data::set("ads", "rate", json::array({{{"adid", 77}, {"aid", 5}, {"ad_method", "store"}}}));
  ASSERT_TRUE(t.press("btn_rate"));
  t.h.advance_ms(330);
  EXPECT_TRUE(browser.opened().empty());
  t.h.advance_ms(100);
  ASSERT_EQ(browser.opened().size(), 1u);
  const std::string url = browser.opened()[0];
  const json aid_value = tiltmoss::get_app_info("aid");
  // The id may be stored as text or as a number. dump() on text would add quotes and the search in
  // the link would fail, so text is taken as it is.
  const std::string aid = aid_value.is_string() ? aid_value.get<std::string>() : aid_value.dump();
  EXPECT_NE(url.find("/l/?"), std::string::npos) << url;
  EXPECT_NE(url.find("ad=77"), std::string::npos) << url;
  EXPECT_NE(url.find("ta=" + aid), std::string::npos) << url;
  EXPECT_NE(url.find("fa=" + aid), std::string::npos) << url;
  EXPECT_NE(url.find("am=store"), std::string::npos) << url;
}

TEST(Settings, TheRedeemPageMasksTheSettingsUntilItReports) {
  Settings t;
  auto p = t.open();
  ASSERT_TRUE(p);
  ASSERT_TRUE(t.press("btn_redeem"));
  t.h.advance_ms(300);
  auto web = std::dynamic_pointer_cast<tiltmoss::scene_webview::WebViewPopup>(
      tiltmoss::mgr_popup::getScene(tiltmoss::scene_webview::kName));
  ASSERT_TRUE(web);
  EXPECT_TRUE(p->mask_shown());
  harness::keep_screenshot(t.h.rt(), "webview_redeem_page.png");
  // Hands the view a close link directly, as if the page had followed it, so no real web page is
  // needed.
  web->page_view->deliver({"app://close", "link"});
  t.h.advance_ms(300);
  EXPECT_FALSE(p->mask_shown());
  // A tap that takes effect shows that the mask is really gone and not just reported as gone.
  ASSERT_TRUE(t.press("btnSoundOn"));
  EXPECT_EQ(tiltmoss::get_app_value("Settings.Sound"), 0);

  // The contact page opens the support address; the page stays when it closes.
  ASSERT_TRUE(t.press("btn_contactus"));
  t.h.advance_ms(300);
  // Looked up again because the first web page was closed; web would otherwise still point to that
  // one.
  web = std::dynamic_pointer_cast<tiltmoss::scene_webview::WebViewPopup>(
      tiltmoss::mgr_popup::getScene(tiltmoss::scene_webview::kName));
  ASSERT_TRUE(web);
  EXPECT_EQ(web->type, "support");
  EXPECT_NE(web->address.find("/sp/?rt="), std::string::npos);
  // The key goes to the web page on top, so the settings page below must survive it.
  t.h.back_key();
  t.h.advance_ms(300);
  EXPECT_TRUE(t.popup());
}

TEST(Settings, HowToPlayReplacesThePageAndBringsItBack) {
  Settings t;
  auto p = t.open();
  ASSERT_TRUE(p);
  ASSERT_TRUE(t.press("btn_howtoplay"));
  // Covers both the settings page leaving and the how-to-play pages entering.
  t.h.advance_ms(1500);
  // The page is closed, not just covered, so what returns at the end has been opened again.
  EXPECT_FALSE(t.popup());
  auto howto = std::dynamic_pointer_cast<game::screens::PopHowToPlay>(
      tiltmoss::mgr_popup::getScene(game::screens::PopHowToPlay::kName));
  ASSERT_TRUE(howto);
  t.h.advance_ms(600);
  harness::tap_object(t.h.rt(), *howto->node("btn_close"));
  t.h.advance_ms(1500);
  EXPECT_TRUE(t.popup());
}

TEST(Settings, TheVersionAndTheRowsPerStore) {
  struct Case {
    const char* app;
    const char* profile;
    bool compacted;
  };
  // The leaderboard is hidden in all three cases, but shellcove closes the gap and stonebloom
  // leaves it.
  const Case cases[] = {
      {"shellcove", "android", true}, {"shellcove", "amazon", true}, {"stonebloom", "android", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.app) + " " + c.profile);
    Settings t(c.app, c.profile);
    auto p = t.open();
    ASSERT_TRUE(p);
    auto* version = tiltmoss::mgr_tui::node(p->node("lbl_version"));
    ASSERT_TRUE(version && version->getText);
    // The expected text is built from the same language string and app info, so the check holds
    // whatever the app's name or version is.
    EXPECT_EQ(version->getText(),
              tiltmoss::mgr_lang::getString("getVersion",
                                            json::array({tiltmoss::get_app_info("target_display_name"),
                                                         tiltmoss::get_app_info("ver_string")})));
    EXPECT_DOUBLE_EQ(p->node("lbl_version")->alpha(), 0.6);
    // The hidden leaderboard row keeps its place; the rows below move up one place each.
    const double game_y = p->node("spr_row_gamecenter")->y(), label_y = p->node("lbl_gamecenter")->y();
    // Rows stand 120 apart. In shellcove the contact row therefore lands on the hidden row's own
    // place, with redeem 120 and rate 240 below it; in stonebloom the three stand 120, 240 and 360
    // below.
    const double lift = c.compacted ? 120 : 0;
    EXPECT_DOUBLE_EQ(p->node("spr_row_contactus")->y(), game_y + 120 - lift);
    EXPECT_DOUBLE_EQ(p->node("lbl_contactus")->y(), label_y + 120 - lift);
    EXPECT_DOUBLE_EQ(p->node("spr_row_redeem")->y(), game_y + 240 - lift);
    EXPECT_DOUBLE_EQ(p->node("spr_row_rate")->y(), game_y + 360 - lift);
    EXPECT_EQ(p->node("btn_gamecenter")->isVisible(), false);
    if (std::string(c.app) == "shellcove" && std::string(c.profile) == "android")
      harness::keep_screenshot(t.h.rt(), "pop_game_settings_android.png");
  }
}

TEST(Settings, TheTitleBarSpansTheScreenUnderItsButtonsOnEveryShape) {
  for (const char* profile : {"android", "tablet", "android_tablet"}) {
    SCOPED_TRACE(profile);
    Settings t("stonebloom", profile);
    auto p = t.open();
    ASSERT_TRUE(p);
    // Read inside the loop, after the harness is built, because the width depends on the profile's
    // screen.
    const double width = engine::display::contentWidth();
    const engine::Bounds bar = p->node("spr_header")->contentBounds();
    EXPECT_DOUBLE_EQ(bar.xMin, 0);
    EXPECT_DOUBLE_EQ(bar.xMax, width);
    // Each item must lie wholly within the bar in both directions; touching its edge is allowed.
    for (const char* id : {"btn_home", "btn_howtoplay", "lbl_title"}) {
      SCOPED_TRACE(id);
      const engine::Bounds b = p->node(id)->contentBounds();
      EXPECT_GE(b.xMin, bar.xMin);
      EXPECT_LE(b.xMax, bar.xMax);
      EXPECT_GE(b.yMin, bar.yMin);
      EXPECT_LE(b.yMax, bar.yMax);
    }
    if (std::string(profile) == "tablet")
      harness::keep_screenshot(t.h.rt(), "pop_game_settings_wide_bar.png");
  }
}

}  // namespace
