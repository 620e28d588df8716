// Analytics on disk and on the wire: the saved parameters and their counters across starts,
// the events that frame each play span, the queue file, and its upload to a collector on
// loopback in batches with back-off.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/digest.h"
#include "engine/files.h"
#include "engine/http.h"
#include "engine/runtime.h"
#include "support/harness.h"
#include "support/loopback_server.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/gta_uploader.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/tiltmoss.h"

namespace {

using engine::json;
namespace gta = tiltmoss::mgr_gta;
namespace up = tiltmoss::gta_uploader;

// The records of a queue or parameter file: the saved text holds the JSON text as a string.
json decode_twice(const std::optional<std::string>& text) {
  json outer = tiltmoss::mod_utils::jsn_zzz_decode(text);
  if (!outer.is_string()) return json();
  return engine::parse_json(outer.get<std::string>()).value_or(json());
}

// The events of one upload batch, read back from its form body.
json batch_events(const harness::ReceivedRequest& r) {
  const std::string prefix = "data=";
  if (r.body.rfind(prefix, 0) != 0) return json();
  std::string text;
  for (size_t i = prefix.size(); i < r.body.size(); ++i) {
    if (r.body[i] == '%' && i + 2 < r.body.size()) {
      text += static_cast<char>(std::stoi(r.body.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      text += r.body[i] == '+' ? ' ' : r.body[i];
    }
  }
  json data = engine::parse_json(text).value_or(json());
  return data.is_object() ? data : json();
}

std::vector<std::string> names_of(const json& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(r.value("e", ""));
  return out;
}

// One start of the framework with analytics, on a documents folder that may be reused. App
// info and app parameters in the documents folder lie over the shipped ones.
struct Start {
  explicit Start(const std::string& data_dir = "", json appcfg = json::object(),
                 json appparams = json::object(), std::optional<int> utc_time_of_day = std::nullopt) {
    harness::Options o;
    o.reuse_data_dir = data_dir;
    h = std::make_unique<harness::Harness>(o);
    h->keep_data();
    if (utc_time_of_day) {
      const int64_t now = h->rt().clock().epoch_seconds();
      h->rt().virtual_clock()->shift_epoch(*utc_time_of_day - now % 86400);
    }
    if (!appcfg.empty()) h->write_document("appcfg_google.jsn", appcfg.dump());
    if (!appparams.empty()) h->write_document("appparams_google.jsn", appparams.dump());
    tiltmoss::load_root().init(nullptr);
    gta::init({{"items", {{"hint", 3}}}});
  }
  json params() const { return decode_twice(h->read_document("gta_params.jsn")); }
  json queue_file() const { return decode_twice(h->read_document("gta_log_list")); }
  std::vector<std::string> queued() const { return names_of(up::log_list()); }
  const json& last() const { return up::log_list().back(); }
  void settle() {
    ASSERT_TRUE(h->rt().service<engine::Http>().wait_transfers(10000));
    h->frames(1);
  }
  std::unique_ptr<harness::Harness> h;
};

int hms(int h, int m, int s) {
  return h * 3600 + m * 60 + s;
}

TEST(AnalyticsParams, FirstStartInstallsOnceAndLaterStartsOnlyOpen) {
  Start first;
  EXPECT_EQ(first.queued(), (std::vector<std::string>{"install", "open"}));
  const json& install = up::log_list()[0];
  EXPECT_EQ(install["v1"], 0);
  EXPECT_FALSE(install.contains("v6"));
  EXPECT_EQ(install["p"], 0);
  const json& open = up::log_list()[1];
  EXPECT_EQ(open["v3"], 0);
  EXPECT_EQ(open["v4"], 1);
  EXPECT_EQ(open["o"], 1);
  json saved = first.params();
  EXPECT_EQ(saved["app_last_ver"], 0);
  EXPECT_EQ(saved["install_count"], 1);
  EXPECT_EQ(saved["items"]["hint"], 3);
  const json installed_at = saved["install_seconds"];
  const std::string dir = first.h->data_dir();
  first.h->stop();

  Start second(dir);
  // The queue file carried the first start's records over; this start adds only an open.
  EXPECT_EQ(second.queued(), (std::vector<std::string>{"install", "open", "open"}));
  EXPECT_EQ(second.last()["v4"], 2);  // the second open of this UTC day
  EXPECT_EQ(second.params()["install_count"], 1);
  EXPECT_EQ(second.params()["install_seconds"], installed_at);
  second.h->stop();

  Start updated(dir, {{"ver", 999}});
  const json& reinstall = up::log_list()[up::log_list().size() - 2];
  EXPECT_EQ(reinstall["e"], "install");
  EXPECT_EQ(reinstall["v1"], 1);
  EXPECT_EQ(reinstall["v6"], saved["app_ver"]);
  EXPECT_EQ(updated.params()["install_seconds"], installed_at);
  EXPECT_EQ(updated.params()["app_ver"], 999);
  EXPECT_EQ(updated.params()["install_count"], 2);
}

TEST(AnalyticsParams, OpensAreCountedPerUtcDay) {
  Start s;
  EXPECT_EQ(s.last()["v4"], 1);
  s.h->system_event("applicationSuspend");
  s.h->system_event("applicationResume");
  EXPECT_EQ(s.last()["e"], "open");
  EXPECT_EQ(s.last()["v3"], 1);
  EXPECT_EQ(s.last()["v4"], 2);
  s.h->rt().virtual_clock()->shift_epoch(86400);
  s.h->system_event("applicationResume");
  EXPECT_EQ(s.last()["v4"], 1);
}

TEST(AnalyticsParams, CloseCarriesTheSpanAndTodaysTotal) {
  Start s;
  gta::set_info({{"curr_time_session_total", 100}});
  s.h->advance_ms(300000);
  s.h->system_event("applicationSuspend");
  const json& close = s.last();
  EXPECT_EQ(close["e"], "close");
  EXPECT_EQ(close["v3"], 300);
  EXPECT_EQ(close["v4"], 400);
  EXPECT_EQ(s.params()["close_count"], 1);
}

TEST(AnalyticsParams, TheDayEndClosesTheSpanAndStartsAnother) {
  Start s("", json::object(), json::object(), hms(23, 59, 30));
  gta::set_info({{"curr_time_session_total", 50}});
  s.h->advance_ms(10000);  // 23:59:40: not yet
  EXPECT_EQ(s.queued().back(), "open");
  s.h->advance_ms(10000);  // 23:59:50
  EXPECT_EQ(s.queued().back(), "close");
  EXPECT_EQ(s.last()["v3"], 20);
  EXPECT_EQ(s.params()["curr_time_session_total"], 0);
  EXPECT_EQ(s.params()["curr_time_session_start"], s.h->rt().clock().epoch_seconds());
  s.h->advance_ms(10000);  // 00:00:00: one close only
  const auto names = s.queued();
  EXPECT_EQ(std::count(names.begin(), names.end(), "close"), 1);
}

TEST(AnalyticsParams, TheConsoleMovesTheDayEndToTheNextMinute) {
  Start s("", json::object(), json::object(), hms(12, 30, 20));
  tiltmoss::mod_data::set("sys", "tclose", true);
  int closes_at = -1;
  for (int t = 0; t < 12 && closes_at < 0; ++t) {
    s.h->advance_ms(10000);
    if (s.queued().back() == "close") closes_at = static_cast<int>(s.h->rt().clock().epoch_seconds() % 86400);
  }
  ASSERT_GE(closes_at, 0);
  EXPECT_GE(closes_at, hms(12, 31, 49));
  EXPECT_LE(closes_at, hms(12, 31, 58));
  EXPECT_TRUE(engine::is_absent(tiltmoss::mod_data::get("sys", "tclose")));
}

TEST(AnalyticsParams, StageEndIsSentOnTheFirstPassOnly) {
  Start s;
  gta::trackevent_stage_end(3);
  gta::trackevent_stage_end(3);
  const auto names = s.queued();
  EXPECT_EQ(std::count(names.begin(), names.end(), "stage_end"), 1);
  gta::set_info(json::object());  // any later write carries the count
  EXPECT_EQ(s.params()["stageid_3"]["num_pass"], 2);
}

// A queue file in any layout loads its records that carry a digest, in order, and the start's
// write after it (its own records added) reads back as the queue.
TEST(AnalyticsQueue, AFileInAnyLayoutLoadsItsRecordsAndWritesBackAsTheQueue) {
  struct Case {
    const char* name;
    std::string text;  // the file's plain JSON text
    std::vector<std::string> digests;
  } cases[] = {
      {"as written", R"("[{\"s\":\"a\",\"e\":\"x\"},{\"s\":\"b\"}]")", {"a", "b"}},
      {"spaces and lines",
       R"(  "[ {\"s\" : \"a\", \"n\":[1, {\"k\":\"]},[\"}]} ,\n\t{\"s\":\"b\"} ]" )",
       {"a", "b"}},
      {"escapes of every kind",
       R"("[{\u0022s\u0022:\u0022a,]\u0022},{\"s\":\"b\/\\\"}\u00e9\"}]")",
       {"a,]", "b/\"}\u00e9"}},
      {"records without a digest among them",
       R"("[1,{\"s\":\"a\"},{\"e\":\"none\"},{\"s\":\"\"},[],{\"s\":\"b\"}]")",
       {"a", "b"}},
      {"an empty list", R"("[]")", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir;
    {
      harness::Harness h;
      h.keep_data();
      dir = h.data_dir();
      tiltmoss::load_root().init(nullptr);
      ASSERT_TRUE(tiltmoss::mod_utils::write_file_jsntext("gta_log_list", engine::Folder::Documents, c.text));
    }
    {
      Start s(dir, json{{"gta_service_url", "http://127.0.0.1:1"}});
      std::vector<std::string> loaded;
      for (const json& r : up::log_list()) loaded.push_back(r.value("s", ""));
      ASSERT_GT(loaded.size(), c.digests.size());  // and the start's own records after them
      loaded.resize(c.digests.size());
      EXPECT_EQ(loaded, c.digests);
      EXPECT_EQ(s.queue_file(), up::log_list());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
}

TEST(AnalyticsParams, ADamagedParameterFileStartsFromFirstValues) {
  Start first;
  const std::string dir = first.h->data_dir();
  first.h->stop();
  harness::Options o;
  o.reuse_data_dir = dir;
  {
    harness::Harness damage(o);
    damage.keep_data();
    damage.write_document("gta_params.jsn", "zzz\x01\x02 not json");
  }
  Start second(dir);
  EXPECT_EQ(second.params()["install_count"], 1);  // counted as a new install
  EXPECT_EQ(second.params()["max_level"], 1);
}

TEST(AnalyticsParams, Base64QueriesCarryTheIdentityAndCounts) {
  Start s;
  auto decode = [](const std::string& b64) {
    return engine::parse_json(*engine::digest::base64_decode(b64)).value_or(json());
  };
  json share = decode(gta::get_base64_params());
  for (const char* k :
       {"aid", "did", "st", "tt", "it", "ct", "sc", "dml", "dcl", "uuid", "v", "c", "m", "o", "p", "in"})
    EXPECT_TRUE(share.contains(k)) << k;
  EXPECT_EQ(share["o"], 1);
  json support = decode(gta::get_base64_params_for_support());
  for (const char* k : {"dv", "dm", "dc", "im", "cn"}) EXPECT_TRUE(support.contains(k)) << k;
  EXPECT_EQ(support["im"], "hint.3");
}

// ---------------------------------------------------------------- the queue and its upload

struct Upload : ::testing::Test {
  // A collector on loopback and a start whose span records have already gone out.
  void start(json appparams = json::object(), const std::string& dir = "") {
    s = std::make_unique<Start>(dir, json{{"gta_service_url", server.url()}}, std::move(appparams));
    s->settle();
  }
  std::vector<harness::ReceivedRequest> batches() const {
    std::vector<harness::ReceivedRequest> out;
    for (auto& r : server.received())
      if (r.path == "/t/") out.push_back(r);
    return out;
  }
  void queue_levels(int n) {
    for (int i = 0; i < n; ++i) gta::trackevent_start_click(i);
  }
  void tick() {
    s->h->advance_ms(30000);
    s->settle();
  }

  harness::LoopbackServer server;  // outlives the runs
  std::unique_ptr<Start> s;
};

TEST_F(Upload, SpanRecordsGoOutAloneAtOnce) {
  start();
  auto sent = batches();
  ASSERT_EQ(sent.size(), 2u);
  std::vector<std::string> alone;  // the two requests race each other to the server
  for (auto& r : sent) {
    auto names = names_of(batch_events(r)["events"]);
    ASSERT_EQ(names.size(), 1u);
    alone.push_back(names[0]);
  }
  std::sort(alone.begin(), alone.end());
  EXPECT_EQ(alone, (std::vector<std::string>{"install", "open"}));
  json data = batch_events(sent[0]);
  for (const char* k : {"aid", "did", "st", "tt", "it", "ct", "sc", "dml", "dcl", "uuid", "cd"})
    EXPECT_TRUE(data.contains(k)) << k;
  EXPECT_TRUE(s->queued().empty());  // both accepted
  EXPECT_TRUE(s->queue_file().empty());
}

// Every batch carries the identity as it stands when its record was queued (on a device "tt" is
// 0, so the kept set is taken over again at every record) and the time it leaves.
TEST_F(Upload, ABatchCarriesTheIdentityOfItsRecordsAndItsTime) {
  start();
  gta::trackevent_adjust("organic");
  tick();
  auto sent = batches();
  ASSERT_EQ(sent.size(), 3u);
  json data = batch_events(sent.back());
  EXPECT_EQ(names_of(data["events"]), (std::vector<std::string>{"adjust"}));
  EXPECT_EQ(data["sc"], "organic");
  EXPECT_EQ(data["tt"], 0);
  EXPECT_EQ(data["st"], 2);
  EXPECT_EQ(data["ct"], "US");
  EXPECT_EQ(data["dml"], "Pixel 4");
  EXPECT_EQ(data["dcl"], 1);
  EXPECT_EQ(data["it"], s->params()["install_seconds"]);
  EXPECT_EQ(data["cd"], s->h->rt().clock().epoch_seconds());
  // Key and value percent-escaped: no raw JSON and no "+" for a blank.
  EXPECT_EQ(sent.back().body.find_first_of("{}\": +"), std::string::npos) << sent.back().body;
}

// In the simulator the collector's path is "/t2/"; with sys "debuggta" "On" the answers and the
// digests taken out go to the debug log.
TEST(UploadInSimulator, TheCollectorPathIsT2AndDebugWritesTheAnswers) {
  harness::LoopbackServer server;
  harness::Options o;
  o.profile = "simulator";
  harness::Harness h(o);
  h.write_document("appcfg_apple.jsn", json{{"gta_service_url", server.url()}}.dump());
  tiltmoss::load_root().init(nullptr);
  tiltmoss::mod_data::set("sys", "debuggta", "On");
  gta::init();
  ASSERT_TRUE(h.rt().service<engine::Http>().wait_transfers(10000));
  h.frames(1);
  auto got = server.received();
  ASSERT_FALSE(got.empty());
  for (const auto& r : got) EXPECT_EQ(r.path, "/t2/");
  EXPECT_TRUE(up::log_list().empty());
  const std::string log = engine::Files::read(tiltmoss::log::_getDebugLogFile()).value_or("");
  EXPECT_NE(log.find("RESPONSE OK : "), std::string::npos);
  EXPECT_NE(log.find("md5"), std::string::npos);
}

TEST_F(Upload, ALongQueueLeavesInFullBatchesOldestFirst) {
  server.answer({500, ""});
  start();
  queue_levels(248);  // with the refused install and open: 250 records
  server.answer({200, ""});
  s->h->advance_ms(30000);
  s->settle();
  ASSERT_EQ(s->queued().size(), 150u);
  s->h->advance_ms(30000);
  s->settle();
  s->h->advance_ms(30000);
  s->settle();
  EXPECT_TRUE(s->queued().empty());
  auto sent = batches();
  ASSERT_EQ(sent.size(), 5u);  // two refused span records, then three batches
  EXPECT_EQ(batch_events(sent[2])["events"].size(), 100u);
  EXPECT_EQ(batch_events(sent[3])["events"].size(), 100u);
  EXPECT_EQ(batch_events(sent[4])["events"].size(), 50u);
  EXPECT_EQ(batch_events(sent[2])["events"][0]["e"], "install");
  EXPECT_EQ(batch_events(sent[4])["events"][49]["v1"], 247);
}

TEST_F(Upload, RefusedBatchesWaitLongerEachTime) {
  server.answer({500, ""});
  start();
  queue_levels(1);
  std::vector<double> sent_at;
  size_t seen = batches().size();
  for (int i = 0; i < 60 && sent_at.size() < 4; ++i) {
    s->h->advance_ms(10000);
    s->settle();
    if (batches().size() > seen) {
      seen = batches().size();
      sent_at.push_back(s->h->now_ms() / 1000);
    }
  }
  ASSERT_EQ(sent_at.size(), 4u);
  // After 1, 2 and 3 failures: 90, 150, 210 s (interval 30 s x (1 + 2k)).
  EXPECT_NEAR(sent_at[1] - sent_at[0], 90, 10);
  EXPECT_NEAR(sent_at[2] - sent_at[1], 150, 10);
  EXPECT_NEAR(sent_at[3] - sent_at[2], 210, 10);
  EXPECT_EQ(up::request_fail_count(), 4);
  server.answer({200, ""});
  for (int i = 0; i < 30 && !s->queued().empty(); ++i) {
    s->h->advance_ms(10000);
    s->settle();
  }
  EXPECT_TRUE(s->queued().empty());
  EXPECT_EQ(up::request_fail_count(), 0);
}

TEST_F(Upload, OnlyStatus200TakesRecordsOut) {
  struct Case {
    const char* what;
    harness::CannedAnswer answer;
    bool accepted;
  };
  const Case cases[] = {
      {"200 with an empty body", {200, ""}, true},
      {"200 with a body that is not JSON", {200, "<html>"}, true},
      {"201", {201, ""}, false},
      {"404", {404, "not here", "text/html"}, false},
      {"500", {500, "{}"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.answer({200, ""});
    start();
    server.answer(c.answer);
    queue_levels(3);
    engine::Files::sync();
    const uint64_t syncs = engine::Files::sync_count();
    tick();
    EXPECT_EQ(s->queued().size(), c.accepted ? 0u : 3u);
    EXPECT_EQ(s->queue_file().size(), c.accepted ? 0u : 3u);
    EXPECT_EQ(s->queue_file(), up::log_list());
    EXPECT_EQ(up::busy_count(), 0u);
    // Records the collector has taken must stay out of the queue after a power loss.
    EXPECT_EQ(engine::Files::sync_count() > syncs, c.accepted);
    s.reset();
  }
}

TEST_F(Upload, ASpanRecordRefusedRidesWithTheNextBatch) {
  server.answer({500, ""});
  start();
  EXPECT_EQ(s->queued(), (std::vector<std::string>{"install", "open"}));
  server.answer({200, ""});
  tick();
  auto sent = batches();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(names_of(batch_events(sent[2])["events"]), (std::vector<std::string>{"install", "open"}));
  EXPECT_TRUE(s->queued().empty());
}

TEST_F(Upload, ABusyDigestIsNeverInTwoRequests) {
  // The collector holds its answer past the next tick: the batch's records stay busy.
  server.answer({200, ""});
  start();
  queue_levels(2);
  server.answer({200, "", "application/json", 1500});
  s->h->advance_ms(30000);  // batch 1 on the wire
  gta::trackevent_start_click(99);
  // Two records with one digest: the same event in the same second.
  json twin = s->last();
  up::upload_event(up::base_params(), twin);
  ASSERT_TRUE(s->h->rt().service<engine::Http>().wait_transfers(10000));
  s->h->frames(1);
  EXPECT_EQ(s->queued().size(), 2u);  // the two records queued during the batch
  server.answer({200, ""});
  tick();
  auto sent = batches();
  EXPECT_EQ(batch_events(sent.back())["events"].size(), 1u);  // one of the twins waits
  tick();
  EXPECT_TRUE(s->queued().empty());
}

TEST_F(Upload, DisabledAnalyticsQueueNothing) {
  start({{"gta_disabled", "1"}});
  EXPECT_TRUE(s->queued().empty());
  EXPECT_FALSE(up::base_params().empty());  // still taken over
  queue_levels(2);
  EXPECT_TRUE(s->queued().empty());
  s.reset();
  start({{"gta_disabled", "0"}});
  queue_levels(2);
  EXPECT_EQ(s->queued().size(), 2u);
}

// "gta_disabled" drops new records when it holds anything but "0" or 0, as a text or a number.
TEST_F(Upload, TheDisabledSwitchTakesTextsAndNumbers) {
  struct Case {
    json value;
    bool queued;
  };
  for (const Case& c :
       {Case{"1", false}, Case{1, false}, Case{"yes", false}, Case{"0", true}, Case{0, true}}) {
    SCOPED_TRACE(c.value.dump());
    start({{"gta_disabled", c.value}});
    queue_levels(1);
    EXPECT_EQ(s->queued().size(), c.queued ? 1u : 0u);
    s.reset();
  }
}

TEST_F(Upload, TheIntervalFallsBackWhenItIsNotAPositiveNumber) {
  for (json v : {json(0), json(-5), json("soon"), json(nullptr)}) {
    SCOPED_TRACE(v.dump());
    json p = v.is_null() ? json::object() : json{{"gta_interval", v}};
    start(p);
    EXPECT_EQ(up::get_request_interval(), 30000);
    s.reset();
  }
  start({{"gta_interval", 5000}});
  EXPECT_EQ(up::get_request_interval(), 5000);
}

TEST_F(Upload, TheQueueSurvivesARestartAndIsBounded) {
  server.stop();  // refused connections from the start
  s = std::make_unique<Start>("", json{{"gta_service_url", "http://127.0.0.1:1"}},
                              json{{"gta_max_queue", 50}});
  s->settle();
  queue_levels(60);
  EXPECT_EQ(s->queued().size(), 50u);
  EXPECT_EQ(s->last()["v1"], 59);  // the oldest were dropped
  EXPECT_EQ(s->queue_file(), up::log_list());
  const std::string dir = s->h->data_dir();
  s->h->stop();
  s.reset();
  Start again(dir, json::object(), json{{"gta_max_queue", 50}});
  ASSERT_EQ(again.queued().size(), 50u);  // and this start's open pushed out one more
  EXPECT_EQ(again.queued().back(), "open");
  EXPECT_EQ(up::log_list()[0]["v1"], 11);
  EXPECT_EQ(again.queue_file(), up::log_list());
}

TEST_F(Upload, ACollectorThatGoesAwayKeepsTheBatch) {
  start();
  queue_levels(5);
  server.stop();  // connections refused from now on
  s->h->advance_ms(30000);
  s->settle();
  EXPECT_EQ(s->queued().size(), 5u);
  EXPECT_EQ(up::busy_count(), 0u);
  EXPECT_EQ(up::request_fail_count(), 1);
}

TEST_F(Upload, AStalledAnswerTimesOutAndKeepsTheBatch) {
  start();
  queue_levels(2);
  server.answer({200, "", "application/json", 40000});
  s->h->advance_ms(30000);
  for (int i = 0; i < 40 && up::busy_count() > 0; ++i) s->h->advance_ms(1000);
  EXPECT_EQ(up::busy_count(), 0u);
  EXPECT_EQ(s->queued().size(), 2u);
  server.stop();
}

}  // namespace
