// The main menu's share button through the real start-up: a tap shares the app's landing page
// through the device's share popup (or, in the desktop simulator, asks through the simulator's
// alert), and the player's answer comes back as one "tshare" event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/alert.h"
#include "engine/events.h"
#include "engine/share_popup.h"
#include "support/harness.h"
#include "support/screen_helpers.h"
#include "tiltmoss/online/mod_share.h"
#include "tiltmoss/ui/mgr_lang.h"

namespace {

using engine::json;

struct MenuRun {
  explicit MenuRun(const std::string& profile) : h(options(profile)) {
    h.advance_ms(1500);
    h.rt().service<engine::Events>().add_listener("tiltmossEvent", [this](const json& e) {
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
    const std::string url = tiltmoss::mod_share::get_share_mode_url("app", 0);
    EXPECT_EQ(o.url, std::vector<std::string>{url});
    EXPECT_EQ(url.rfind("https://share.tiltmoss.example/nfs/a101_v1_t", 0), 0u) << url;
    EXPECT_EQ(o.image, (std::vector<engine::PopupFile>{{"share.jpg", engine::Folder::Resource}}));
    ASSERT_TRUE(popup.answer(c.answer));
    m.h.advance_ms(200);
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
    EXPECT_TRUE(m.h.rt().service<engine::SharePopup>().shown().empty());
    // Alerts open one at a time: answer whatever start-up left open before the share's own.
    for (int i = 0; i < 10 && !m.answer_alert("facebook share simulator", button); ++i) {
      ASSERT_TRUE(m.h.rt().service<engine::Alerts>().press(1)) << "the share's alert never opened";
      m.h.advance_ms(200);
    }
    m.h.advance_ms(200);
    EXPECT_EQ(m.events, std::vector<json>{tshare("facebook", button == 1 ? "sent" : "cancelled")});
  }
}

}  // namespace
