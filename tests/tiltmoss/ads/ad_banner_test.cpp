// The banner that never shows: requests and updates are refused without a trace, and each hide
// tells the screens once that no banner is on screen (height 0), also when a popup that
// suppresses adverts opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/scene.h"
#include "support/harness.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

using engine::json;

// The harness member is built before the constructor body, so init() and the listener find a
// running runtime. Only events with phase "tad" are kept, so a test can count them without other
// tiltmossEvent traffic.
struct Banner : ::testing::Test {
  Banner() {
    tiltmoss::load_root().init(nullptr);
    h.rt().service<engine::Events>().add_listener("tiltmossEvent", [this](const json& e) {
      if (e.value("phase", "") == "tad") tad.push_back(e);
    });
  }
  harness::Harness h;
  std::vector<json> tad;
};

TEST_F(Banner, RequestsAreRefusedQuietlyAndEachHideSaysHeightZeroOnce) {
  tiltmoss::mod_data::set_all("appparams", {{"ab_default", 1}, {"ab_game", 1}});
  auto scene = std::make_shared<engine::Scene>("test.banner");
  tiltmoss::mod_ads::ad_set_banner(scene, true, "game");
  tiltmoss::mod_ads::ad_banner_show(scene, "game");
  tiltmoss::mod_ads::ad_update_banner(scene, true);
  // A frame passes before the check, so an event sent a little late would be caught too.
  h.frames(1);
  EXPECT_TRUE(tad.empty());
  EXPECT_TRUE(engine::is_absent(tiltmoss::mod_data::get("sys", "ab_game_times")));  // no counter moved
  tiltmoss::mod_ads::ad_banner_hide();
  h.frames(1);
  ASSERT_EQ(tad.size(), 1u);
  // The whole object is compared, so an extra or missing field fails as well as a wrong value.
  EXPECT_EQ(tad[0], (json{{"name", "tiltmossEvent"},
                          {"phase", "tad"},
                          {"type", "banner_show"},
                          {"is_visible", false},
                          {"height", 0}}));
  tiltmoss::mod_ads::ad_banner_hide();
  // No frame runs after this second hide: the event has reached the listener by the time the call
  // returns. Hiding twice in a row sends two events, as the first doesn't silence the next.
  EXPECT_EQ(tad.size(), 2u);
  // The request was kept with its position; no banner is wanted.
  EXPECT_EQ(tiltmoss::mod_ads::banner_requests(), 1);
  EXPECT_EQ(tiltmoss::mod_ads::banner_request_tag(), "game");
  EXPECT_FALSE(tiltmoss::mod_ads::ad_get_banner_show());
}

TEST_F(Banner, TheControllersEventReachesScenesAndPopupsAlike) {
  namespace pm = tiltmoss::mgr_popup;
  std::vector<json> seen;
  pm::register_popup("test.pop_listening", [&seen](const std::string&) {
    auto p = pm::newDlgScene();
    p->handlers["tiltmossEvent"] = [&seen](const json& e) { seen.push_back(e); };
    return p;
  });
  pm::show("test.pop_listening");
  h.advance_ms(100);
  tiltmoss::mod_ads::ad_banner_dispatch_tad(true, 160);
  // One dispatch must arrive once at the runtime's listener and once at the popup's own handler,
  // with the height 160 unchanged. The popup's handler has no phase filter, so its count of one
  // also rules out any other tiltmossEvent.
  ASSERT_EQ(tad.size(), 1u);
  EXPECT_EQ(tad[0]["is_visible"], true);
  EXPECT_EQ(tad[0]["height"], 160);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["height"], 160);
}

TEST_F(Banner, APopupThatSuppressesAdvertsHidesTheBannerOnce) {
  namespace pm = tiltmoss::mgr_popup;
  pm::register_popup("test.pop_noads", [](const std::string&) { return pm::newDlgScene(); });
  pm::register_popup("test.pop_plain", [](const std::string&) { return pm::newDlgScene(); });
  // The plain popup is the control: opening it sends nothing, so the single event counted later
  // comes from the popup shown with is_noads. No banner was requested beforehand, so the hide is
  // announced even then.
  pm::show("test.pop_plain", json::object());
  h.advance_ms(600);
  EXPECT_TRUE(tad.empty());
  pm::show("test.pop_noads", {{"is_noads", 1}});
  h.advance_ms(600);
  ASSERT_EQ(tad.size(), 1u);
  EXPECT_EQ(tad[0]["height"], 0);
  EXPECT_EQ(tad[0]["is_visible"], false);
}

}  // namespace
