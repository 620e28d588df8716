// Native advert events from the extension: what each becomes (analytics records, saved times,
// "tad" events), and the rewarded video's single answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/alert.h"
#include "engine/events.h"
#include "engine/native_ext.h"
#include "support/harness.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_tkext.h"
#include "tiltmoss/online/gta_uploader.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/tiltmoss.h"

namespace {

using engine::json;

// Events go in through the extension and are judged by what they leave: analytics records, stored
// "sys" values and the events collected in tad. The listener keeps only those with phase "tad", in
// order of arrival.
struct NativeAds : ::testing::Test {
  NativeAds() {
    tiltmoss::load_root().init(nullptr);
    tiltmoss::mgr_gta::init();
    h.rt().service<engine::Events>().add_listener("tiltmossEvent", [this](const json& e) {
      if (e.value("phase", "") == "tad") tad.push_back(e);
    });
  }
  engine::NativeExt& ext() { return h.rt().service<engine::NativeExt>(); }
  // Two frames run after each event, so its effects are in place when send() returns. param1
  // carries the network's name where a test gives one.
  void send(const std::string& type, bool error = false, const json& param1 = nullptr) {
    ext().send_event(type, error, param1);
    h.frames(2);
  }
  // Reads the newest record and needs at least one in the list, since back() on an empty list is
  // undefined.
  std::string last_record() { return tiltmoss::gta_uploader::log_list().back().value("e", ""); }
  json sys(const std::string& k) { return tiltmoss::mod_data::get("sys", k); }

  harness::Harness h;  // android: the extension is there
  std::vector<json> tad;
};

TEST_F(NativeAds, EachEventBecomesItsRecordAndItsTadEvent) {
  struct Case {
    const char* type;
    json param1;
    const char* record;    // the analytics event, "" for none
    const char* tad_type;  // "" for none
  };
  // The network name becomes the ending of the record whatever its case: "AdMob" and "admob" both
  // give am, "Chartboost" gives cb. An unknown type leaves neither a record nor an event.
  const Case cases[] = {
      {"interstitial_show", "AdMob", "ad_view_s_am", "screen_show"},
      {"interstitial_hide", nullptr, "", "screen_hide"},
      {"interstitial_clicked", "Chartboost", "ad_click_s_cb", ""},
      {"banner_clicked", "admob", "ad_click_b_am", ""},
      {"moreapps_show", nullptr, "more_show", "moreapps_show"},
      {"moreapps_hide", nullptr, "", "moreapps_hide"},
      {"moreapps_clicked", nullptr, "more_click", ""},
      {"adjust_name", "organic", "adjust", ""},
      {"no_such_event", nullptr, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Taken before the event, because the newest record alone could not show that nothing was
    // added.
    const size_t records = tiltmoss::gta_uploader::log_list().size();
    tad.clear();
    send(c.type, false, c.param1);
    if (*c.record)
      EXPECT_EQ(last_record(), c.record);
    else
      EXPECT_EQ(tiltmoss::gta_uploader::log_list().size(), records);
    if (*c.tad_type) {
      ASSERT_EQ(tad.size(), 1u);
      EXPECT_EQ(tad[0]["type"], c.tad_type);
    } else {
      EXPECT_TRUE(tad.empty());
    }
  }
  EXPECT_EQ(sys("last_ad_as_time"), h.rt().clock().epoch_seconds());
  // The click flag outlasts the later events in the table.
  EXPECT_TRUE(tiltmoss::mod_ads::interstitial_clicked());
}

TEST_F(NativeAds, ErrorsChangeNothingButTheVideosAnswer) {
  const size_t records = tiltmoss::gta_uploader::log_list().size();
  // The same types without the error flag do have effects, so the flag alone makes the difference
  // here.
  for (const char* type : {"interstitial_show", "banner_show", "moreapps_show", "adjust_name"})
    send(type, true);
  EXPECT_EQ(tiltmoss::gta_uploader::log_list().size(), records);
  EXPECT_TRUE(tad.empty());
}

// A reported height above 0 is used and saved; at 0 the saved one is used, and with none saved the
// estimate. tad is not cleared in between, so the indices 0 to 3 rely on one event for each send.
TEST_F(NativeAds, TheBannerHeightFallsBackToTheSavedThenTheEstimatedOne) {
  ext().set_banner_height(0);
  send("banner_show", false, "admob");
  ASSERT_EQ(tad.size(), 1u);
  EXPECT_EQ(tad[0]["is_visible"], true);
  EXPECT_GT(tad[0]["height"].get<double>(), 0);  // the framework's estimate
  // The estimate is not saved, so it cannot later pass for a measured height.
  EXPECT_TRUE(sys("banner_height").is_null());
  ext().set_banner_height(90);
  send("banner_show");
  EXPECT_EQ(tad[1]["height"], 90);
  EXPECT_EQ(sys("banner_height"), 90);
  ext().set_banner_height(0);
  send("banner_show");
  EXPECT_EQ(tad[2]["height"], 90);  // the saved one
  send("banner_hide");
  EXPECT_EQ(tad[3], (json{{"name", "tiltmossEvent"},
                          {"phase", "tad"},
                          {"type", "banner_hide"},
                          {"is_visible", false},
                          {"height", 0}}));
}

TEST_F(NativeAds, ARewardedVideoIsAnsweredOnceHoweverOftenItsEndArrives) {
  std::vector<bool> answers;
  // The video must count as loaded before it is asked for. The end is then sent twice, as a
  // network may repeat it, and the callback must still hear true only once.
  ext().set_rewardedvideo_loaded(true);
  tiltmoss::mod_tkext::ad_rewardedvideo_show([&answers](bool ok) { answers.push_back(ok); });
  send("rewardedvideo_show", false, "vungle");
  EXPECT_EQ(last_record(), "ad_view");
  send("rewardedvideo_hide", false, "vungle");
  send("rewardedvideo_hide", false, "vungle");
  ASSERT_FALSE(answers.empty());
  // Only the true answers are counted, so the test leaves open whether a false one came as well.
  EXPECT_EQ(std::count(answers.begin(), answers.end(), true), 1);
  // The network's name is part of the key under which the time is saved.
  EXPECT_EQ(sys("last_ad_vungle_time"), h.rt().clock().epoch_seconds());
}

TEST_F(NativeAds, AVideoThatFailsToShowAlertsAndAnswersFalse) {
  std::vector<bool> answers;
  ext().set_rewardedvideo_loaded(true);
  tiltmoss::mod_tkext::ad_rewardedvideo_show([&answers](bool ok) { answers.push_back(ok); });
  // The callback may already have been called by the request itself, so the failure is judged by
  // the one answer added after this point.
  const size_t before = answers.size();
  send("rewardedvideo_show", true);
  // The answer and the alert are looked for only after 200 ms, which leaves room for work that is
  // delayed past the two frames of send().
  h.advance_ms(200);
  ASSERT_EQ(answers.size(), before + 1);
  EXPECT_FALSE(answers.back());
  EXPECT_FALSE(h.rt().service<engine::Alerts>().open().empty());
}

}  // namespace
