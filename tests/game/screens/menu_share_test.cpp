// The main menu's share button through the real start-up: a tap shares the app's landing page
// through the device's share popup (or, in the desktop simulator, asks through the simulator's
// alert), and the player's answer comes back as one "tshare" event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/alert.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/share_popup.h"
#include "support/harness.h"
#include "support/screen_helpers.h"
#include "support/screenshot_helpers.h"
#include "tiltmoss/online/mod_share.h"
#include "tiltmoss/ui/mgr_lang.h"

namespace {

using engine::json;

struct MenuRun {
  // The 1500 ms bring the game to the menu before the listener is added, so events holds only what
  // happens afterwards. The listener captures this, so a MenuRun must stay where it was built.
  explicit MenuRun(const std::string& profile) : h(options(profile)) {
    h.advance_ms(1500);
    h.rt().service<engine::Events>().add_listener("tiltmossEvent", [this](const json& e) {
      // Other phases arrive under the same event name; an event without a phase reads as "" and is
      // skipped.
      if (e.value("phase", "") == "tshare") events.push_back(e);
    });
  }
  static harness::Options options(const std::string& profile) {
    harness::Options o;
    o.app = "stonebloom";
    o.profile = profile;
    o.start_game = true;
    return o;
  }
  // Looks only at the top alert, the one the player would see, while answer_alert searches all
  // open ones.
  bool showing_alert(const std::string& title) {
    const auto* top = h.rt().service<engine::Alerts>().top();
    return top && top->title == title;
  }
  // Presses the button of the open alert titled title; false when none is open.
  bool answer_alert(const std::string& title, int button) {
    auto& alerts = h.rt().service<engine::Alerts>();
    for (const auto& a : alerts.open())
      if (a.title == title) return alerts.press(button, a.id);
    return false;
  }
  harness::Harness h;
  std::vector<json> events;
};

// Builds the whole expected event. Comparison is by full equality, so an extra or missing field
// fails the test.
json tshare(const std::string& service, const std::string& action) {
  return {{"name", "tiltmossEvent"}, {"phase", "tshare"}, {"service_name", service}, {"action", action}};
}

TEST(MenuShare, OnADeviceTheButtonSharesTheAppPageThroughTheSharePopup) {
  struct Case {
    const char* profile;
    const char* answer;
  };
  for (const Case& c : {Case{"android", "sent"}, Case{"ios", "cancelled"}, Case{"amazon", "sent"}}) {
    SCOPED_TRACE(c.profile);
    MenuRun m(c.profile);
    ASSERT_EQ(harness::current_scene_name(m.h), "scn_mainmenu");
    ASSERT_TRUE(harness::tap_node(m.h, "btn_facebook"));
    m.h.frames(1);
    auto& popup = m.h.rt().service<engine::SharePopup>();
    ASSERT_EQ(popup.open().size(), 1u);
    const auto& o = popup.open()[0].options;
    EXPECT_EQ(o.service, "facebook");
    EXPECT_EQ(o.message, tiltmoss::mgr_lang::getString("share_message"));
    // Asks for the link the same way the button should, so the test checks that both agree; the
    // prefix check below then pins its fixed start.
    const std::string url = tiltmoss::mod_share::get_share_mode_url("app", 0);
    EXPECT_EQ(o.url, std::vector<std::string>{url});
    // rfind with position 0 can match only at the start, so a result of 0 means that url begins
    // with this text.
    EXPECT_EQ(url.rfind("https://share.tiltmoss.example/nfs/a101_v1_t", 0), 0u) << url;
    EXPECT_EQ(o.image, (std::vector<engine::PopupFile>{{"share.jpg", engine::Folder::Resource}}));
    ASSERT_TRUE(popup.answer(c.answer));
    m.h.advance_ms(200);
    // Comparing the whole list shows that one answer gives exactly one event, with the answer as
    // its action.
    EXPECT_EQ(m.events, std::vector<json>{tshare("facebook", c.answer)});
  }
}

TEST(MenuShare, InTheSimulatorTheButtonAsksThroughTheSimulatorAlert) {
  for (int button : {1, 2}) {
    SCOPED_TRACE(button);
    MenuRun m("simulator");
    ASSERT_EQ(harness::current_scene_name(m.h), "scn_mainmenu");
    ASSERT_TRUE(harness::tap_node(m.h, "btn_facebook"));
    m.h.advance_ms(200);
    // The simulator must not use the device popup at all, not even one that has already closed.
    EXPECT_TRUE(m.h.rt().service<engine::SharePopup>().shown().empty());
    // Alerts open one at a time: answer whatever start-up left open before the share's own.
    for (int i = 0; i < 10 && !m.showing_alert("facebook share simulator"); ++i) {
      // A press fails when no alert is left to answer, which ends the test here instead of using
      // up all ten tries.
      ASSERT_TRUE(m.h.rt().service<engine::Alerts>().press(1)) << "the share's alert never opened";
      m.h.advance_ms(200);
    }
    if (button == 1) {
      ASSERT_TRUE(harness::keep_screenshot(m.h.rt(), "menu_share_simulator.png"));
    }
    ASSERT_TRUE(m.answer_alert("facebook share simulator", button));
    m.h.advance_ms(200);
    // Button 1 stands for sending and button 2 for cancelling, so both ways end in the same two
    // actions as on a device.
    EXPECT_EQ(m.events, std::vector<json>{tshare("facebook", button == 1 ? "sent" : "cancelled")});
  }
}

TEST(MenuShare, EveryGameTypeShipsThePictureItShares) {
  for (const char* app : {"stonebloom", "bellpath", "shellcove", "rainglass"}) {
    SCOPED_TRACE(app);
    harness::Options o;
    o.app = app;
    harness::Harness h(o);
    const auto path = h.rt().files().path_for("share.jpg", engine::Folder::Resource);
    ASSERT_TRUE(path);
    // The path must lie in the game's own folder, so a picture found anywhere else does not pass.
    EXPECT_NE(path->find(std::string("apps/") + app + "/"), std::string::npos) << *path;
    const auto picture = engine::image::load(*path);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 1200);
    EXPECT_EQ(picture->height, 630);
  }
}

TEST(MenuShare, InTheWindowTheSharePopupShowsOverTheMenuAndItsButtonsAnswer) {
  MenuRun m("ios");
  auto& popup = m.h.rt().service<engine::SharePopup>();
  // Set before the tap, because it decides how the popup opened by the button is shown.
  popup.set_present_as_alerts(true);
  ASSERT_TRUE(harness::tap_node(m.h, "btn_facebook"));
  m.h.frames(2);
  auto& alerts = m.h.rt().service<engine::Alerts>();
  ASSERT_NE(alerts.top(), nullptr);
  EXPECT_EQ(alerts.top()->title, "Share to Facebook");
  // Under the message the alert shows only the host of the link, not the whole address.
  EXPECT_EQ(alerts.top()->message,
            tiltmoss::mgr_lang::getString("share_message") + "\n" + "share.tiltmoss.example");
  auto shot = harness::keep_screenshot(m.h.rt(), "menu_share_popup.png");
  ASSERT_TRUE(shot);
  // The alert's card covers the middle of the screen in a light colour over the dimmed menu.
  const auto& p = m.h.rt().profile();
  const auto middle =
      harness::pixel_at(*shot, shot->width / 2.0, shot->height / 2.0, shot->width, shot->height);
  // The three colours add up to at most 765, so more than 600 means over 200 each on average, far
  // lighter than a dimmed menu.
  EXPECT_GT(middle[0] + middle[1] + middle[2], 600) << p.name;
  ASSERT_TRUE(alerts.press(1));  // "Post"
  m.h.advance_ms(200);
  EXPECT_EQ(m.events, std::vector<json>{tshare("facebook", "sent")});
  // Pressing the alert's button must close the popup behind it as well, not just the alert.
  EXPECT_TRUE(popup.open().empty());
}

}  // namespace
