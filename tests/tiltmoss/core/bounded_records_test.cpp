// What a long run accumulates stays bounded: the logs in the shared download folder roll at
// their size limit, and the simulated platform services keep only their newest calls outside
// tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/analytics_plugin.h"
#include "engine/audio.h"
#include "engine/call_record.h"
#include "engine/files.h"
#include "engine/game_network.h"
#include "engine/native_ext.h"
#include "engine/share_popup.h"
#include "engine/social_network.h"
#include "engine/system_browser.h"
#include "engine/web_view.h"
#include "support/wav_fixture.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/fw_data_support.h"

namespace {

namespace log = tiltmoss::log;

// The loop writes more than three times the limit, so the log has to roll repeatedly and the
// previous file has to be replaced, not just created once.
TEST(BoundedRecords, TheErrorLogRollsAtItsSizeKeepingOnePreviousFile) {
  harness::Harness h(fw_data_test::options("android"));
  fw_data_test::start_core();
  const std::string path = log::_getErrorLogFile();
  ASSERT_NE(path.find("/download/"), std::string::npos);
  const std::string line(1000, 'e');
  // The 2 stands for the line ending. The place and the index in each written line are left out,
  // so this slightly overstates how many lines fit; the extra 10 lines below make up for the
  // rounding down.
  const int lines_per_file = static_cast<int>(log::kMaxLogFileBytes / (line.size() + 2));
  for (int i = 0; i < 3 * lines_per_file + 10; ++i) log::error(line + std::to_string(i));
  auto now = engine::Files::attributes(path);
  auto before = engine::Files::attributes(path + ".1");
  // Both results are dereferenced below, so a missing file has to end the test here.
  ASSERT_TRUE(now && before);
  EXPECT_LE(now->size, log::kMaxLogFileBytes);
  EXPECT_LE(before->size, log::kMaxLogFileBytes);
  // A previous file more than half full shows that the roll came from reaching the limit, not from
  // an early cut.
  EXPECT_GT(before->size, log::kMaxLogFileBytes / 2);
  // Rolling replaces the previous file; it must not push that one on to a further suffix.
  EXPECT_FALSE(engine::Files::exists(path + ".1.1"));
  // The newest line is in the current file, the lines just before the roll in the previous one.
  std::string last = line + std::to_string(3 * lines_per_file + 9);
  EXPECT_NE(engine::Files::read(path)->find(last), std::string::npos);
  EXPECT_EQ(engine::Files::read(path + ".1")->find(last), std::string::npos);
}

// The limit is a static setting of the class, so this test sets it, fills a separate instance and
// puts it back to 0, which means unlimited.
TEST(BoundedRecords, TheNativeExtensionKeepsItsNewestCallsOutsideTests) {
  harness::Harness h;
  auto& unbounded = h.rt().service<engine::NativeExt>();
  for (int i = 0; i < 3000; ++i) unbounded.ad_banner_hide();
  EXPECT_EQ(unbounded.calls().size(), 3000u);  // the harness keeps every call

  engine::NativeExt::set_call_record_limit(engine::NativeExt::kCallRecordLimit);
  engine::NativeExt bounded(h.rt());
  for (int i = 0; i < 5000; ++i) bounded.te_adjust_track_event(engine::json{{"n", i}});
  // Reset before the checks, so that a failing check cannot leave the limit on for later tests.
  engine::NativeExt::set_call_record_limit(0);
  EXPECT_LE(bounded.calls().size(), engine::NativeExt::kCallRecordLimit);
  // Anything from half the limit up to the limit is accepted, which leaves the record free to drop
  // old calls in batches.
  EXPECT_GE(bounded.calls().size(), engine::NativeExt::kCallRecordLimit / 2);
  // The loop counts from 0 to 4999, so the last entry must carry 4999: trimming takes the oldest
  // calls, not the newest.
  EXPECT_EQ(bounded.calls().back().args, engine::json::array({engine::json{{"n", 4999}}}));
}

// The bound of a device run, for one test; the harness keeps every call again after it.
struct DeviceRecordBound {
  // The destructor puts the setting back even when a failed ASSERT returns from the test early.
  DeviceRecordBound() { engine::set_call_record_limit(engine::kCallRecordLimit); }
  ~DeviceRecordBound() { engine::set_call_record_limit(0); }
};

TEST(BoundedRecords, EverySimulatedServiceKeepsItsNewestCallsOutsideTests) {
  harness::Harness h;
  engine::AnalyticsPlugin analytics(h.rt());
  analytics.init("key");
  engine::GameNetwork network(h.rt());
  engine::SocialNetwork social(h.rt());
  engine::MailComposer mail(h.rt());
  mail.set_present_as_alerts(false);
  engine::SystemBrowser browser(h.rt());
  auto view = engine::WebView::create(100, 100);
  // Puts services with different interfaces behind the same three functions, so that one loop can
  // check them alike.
  struct Case {
    const char* service;
    std::function<void(int)> call;  // one call, carrying i
    std::function<size_t()> size;
    std::function<std::string()> newest;
  };
  // The lambdas hold the local services by reference and are valid only inside this test. For the
  // browser, substr(17) cuts off the scheme, host and slash (7 + 9 + 1 characters), leaving for
  // example "r4999".
  const Case cases[] = {
      {"analytics plugin", [&](int i) { analytics.logEvent("e" + std::to_string(i), nullptr); },
       [&] { return analytics.logged().size(); }, [&] { return analytics.logged().back().name; }},
      {"game network", [&](int i) { network.request("r" + std::to_string(i), nullptr); },
       [&] { return network.calls().size(); }, [&] { return network.calls().back().name; }},
      {"social network", [&](int i) { social.publishInstall("r" + std::to_string(i)); },
       [&] { return social.calls().size(); }, [&] { return social.calls().back().name; }},
      {"mail composer",
       [&](int i) {
         mail.show({{}, "r" + std::to_string(i), "", {}});
       },
       [&] { return mail.composed().size(); }, [&] { return mail.composed().back().subject; }},
      {"system browser", [&](int i) { browser.openURL("http://127.0.0.1/r" + std::to_string(i)); },
       [&] { return browser.opened().size(); }, [&] { return browser.opened().back().substr(17); }},
      {"web view", [&](int i) { view->request("r" + std::to_string(i)); },
       [&] { return view->requests().size(); }, [&] { return view->requests().back(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service);
    for (int i = 0; i < 3000; ++i) c.call(i);
    EXPECT_EQ(c.size(), 3000u);  // the harness keeps every call
    // Lives until the end of this pass, so the next service again starts with the unlimited count
    // of 3000.
    DeviceRecordBound bound;
    for (int i = 0; i < 5000; ++i) c.call(i);
    EXPECT_LE(c.size(), engine::kCallRecordLimit);
    EXPECT_GE(c.size(), engine::kCallRecordLimit / 2);
    // The second loop starts again from 0 and alone reaches 4999, so this text cannot come from
    // the first 3000 calls.
    EXPECT_NE(c.newest().find("4999"), std::string::npos);
  }
}

// A sound that is still playing can outlive its entry in the record. Channel 1 loops while 3000
// plays on channel 2 push its entry out; stopping it must then work without writing to an entry
// that has gone or to somebody else's.
TEST(BoundedRecords, APlayWhoseEntryHasLeftTheRecordEndsQuietly) {
  harness::Harness h;
  harness::TempDir dir;
  const std::string path = dir.path() + "/s.wav";
  ASSERT_TRUE(engine::Files::write_atomic(path, harness::wav(100)));
  auto& audio = h.rt().service<engine::Audio>();
  auto clip = audio.load_sound(path);
  ASSERT_TRUE(clip);
  DeviceRecordBound bound;
  const int first = audio.play(clip, {1, -1, nullptr});  // for ever, until stopped
  ASSERT_EQ(first, 1);
  // The same channel is taken again each time, so the plays pile up in the record and not on
  // further channels.
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(audio.play(clip, {2, 0, nullptr}), 2);
  EXPECT_LE(audio.plays().size(), engine::kCallRecordLimit);
  EXPECT_TRUE(audio.stop(first));
  h.advance_ms(500);
  // The newest play's entry is still the one its end is written to.
  const auto& last = audio.plays().back();
  EXPECT_EQ(last.channel, 2);
  EXPECT_GE(last.end_ms, last.start_ms);
  // This play ran to its end; a stopped mark here would mean that stopping channel 1 had been
  // written to the wrong entry.
  EXPECT_FALSE(last.stopped);
  // Confirms that the first play's entry really was dropped, without which the stop above would
  // prove nothing.
  for (const auto& p : audio.plays()) EXPECT_NE(p.channel, 1);
}

}  // namespace
