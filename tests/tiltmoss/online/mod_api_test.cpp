// The service client against a loopback server: the signed session request, its schedule,
// the handler, the retries, and the social value requests.
#include "tiltmoss/online/mod_api.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/digest.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/http.h"
#include "support/harness.h"
#include "support/loopback_server.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/tiltmoss.h"

namespace {

using engine::json;
using harness::CannedAnswer;
using tiltmoss::mod_data::get;

json sys(const std::string& key) {
  return get("sys", key);
}

// Form text back into its pairs.
std::map<std::string, std::string> form_fields(const std::string& body) {
  // Decodes percent escapes one byte at a time: for "%20" it reads "20" as hex, appends byte 32, a
  // space, and moves on two characters. A plus sign stays a plus, so a body that wrote spaces that
  // way would fail the comparisons below.
  auto unescape = [](const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      // Two characters must follow the percent sign. For a text that is just "%20", i is 0 and 2 <
      // 3 holds; a percent sign nearer the end is copied as it stands.
      if (s[i] == '%' && i + 2 < s.size()) {
        out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += s[i];
      }
    }
    return out;
  };
  std::map<std::string, std::string> out;
  // Cuts at the separators before any unescaping, so an escaped "&" or "=" inside a value, such as
  // the model name below, cannot split a pair. If split returns nothing, the result is an empty
  // map.
  for (const std::string& pair : tiltmoss::mod_utils::split("&", body).value_or(std::vector<std::string>{})) {
    size_t eq = pair.find('=');
    if (eq == std::string::npos) continue;
    // A key that occurs twice keeps its last value, so a repeated field does not show up in the
    // map comparisons.
    out[unescape(pair.substr(0, eq))] = unescape(pair.substr(eq + 1));
  }
  return out;
}

// Takes the signing word from the resource file, so the expected signatures follow that file and
// the tests hold no second copy of the word.
std::string sign_word() {
  auto text = engine::Files::read(harness::resource_dir() + "/tiltmoss/dat/service_sign.jsn");
  return engine::parse_json(text.value_or("")).value_or(json())["word"].get<std::string>();
}

// One run whose service address is a fresh loopback server.
harness::Options on(const std::string& profile) {
  harness::Options o;
  o.profile = profile;
  return o;
}

// Members are built in the order they are declared, whatever the constructor names: the server is
// listening before the harness exists, so the constructor body can ask for its address. Keep
// server above h.
struct Client {
  // The target is part of the name of the app information file, so it has to suit the profile:
  // "android" goes with "google", "ios" and "simulator" with "apple". The address is written
  // before init runs, so it is in place when the framework starts.
  explicit Client(const std::string& profile = "android", const std::string& target = "google")
      : h(on(profile)) {
    // App information in the documents folder lies over the shipped one.
    h.write_document("appcfg_" + target + ".jsn", json{{"service_url", server.url()}}.dump());
    tiltmoss::load_root().init(nullptr);
  }
  engine::Http& http() { return h.rt().service<engine::Http>(); }
  // The network answers in real time; the virtual clock waits for it, then one frame delivers.
  void settle() {
    // A fatal assertion returns from settle alone, not from the test that called it. After a
    // timeout no frame runs, and the caller goes on with the answer undelivered.
    ASSERT_TRUE(http().wait_transfers(10000));
    h.frames(1);
  }

  harness::LoopbackServer server;  // outlives the run, whose transfers end first
  harness::Harness h;
};

// The fixture for tests that need a single android client. GoogleTest builds a new one for each
// test, so stored values and server counts start afresh. Tests that walk through a table make one
// Client per row instead and use the ModApiRules name.
class ModApi : public ::testing::Test {
 protected:
  engine::Http& http() { return c.http(); }
  void settle() { c.settle(); }
  std::string error_log() { return engine::Files::read(tiltmoss::log::_getErrorLogFile()).value_or(""); }

  // Must stay above the two references, which are bound to its members when the fixture is built.
  Client c;
  harness::LoopbackServer& server = c.server;
  harness::Harness& h = c.h;
};

TEST_F(ModApi, TheSessionRequestIsASignedFormPostOfTheBaseParameters) {
  // A model name that needs escaping, byte by byte.
  h.rt().mutable_profile().model = "Pixel 4 & Co=\xc3\xa9";
  tiltmoss::mod_data::set("sys", "max_level", 7);
  h.system_event("applicationStart");
  // The request is due two seconds after the start: at 1900 ms nothing may have arrived, and at
  // 2100 ms it has been sent.
  h.advance_ms(1900);
  EXPECT_EQ(server.count(), 0u);
  h.advance_ms(200);
  settle();
  auto got = server.received();
  ASSERT_EQ(got.size(), 1u);
  const auto& r = got[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, "/a/");
  EXPECT_EQ(r.header("accept"), "application/json; charset=UTF-8");
  EXPECT_EQ(r.header("x-api-ver"), "140");
  EXPECT_EQ(r.header("content-type"), "application/x-www-form-urlencoded;charset=UTF-8");
  EXPECT_EQ(r.header("content-length"), std::to_string(r.body.size()));
  // The signature is the SHA-1 of the word, the full address and the body, joined by line feeds.
  // The body goes in as received, still escaped, so escaping it differently after signing would
  // break the match.
  EXPECT_EQ(r.header("x-signature"),
            engine::digest::sha1_hex(sign_word() + "\n" + server.url() + "/a/\n" + r.body));
  // Checked on the raw body because form_fields would hide the details: a space must be %20, hex
  // digits are in lower case, and the two bytes of the accented letter are escaped separately.
  EXPECT_NE(r.body.find("m=Pixel%204%20%26%20Co%3d%c3%a9"), std::string::npos) << r.body;

  auto f = form_fields(r.body);
  // The whole map is compared, so an unexpected extra field fails the test just as a missing one
  // does. The max_level of 7 stored above comes back as "ml".
  std::map<std::string, std::string> want = {
      {"a", "101"}, {"v", "1"},  {"av", "140"}, {"d", tiltmoss::mod_utils::get_device_id()},
      {"t", "2"},   {"dv", "1"}, {"ot", "1"},   {"m", "Pixel 4 & Co=\xc3\xa9"},
      {"ln", "en"}, {"ps", "2"}, {"ml", "7"},   {"ss", "1"}};
  // Unset values (levels begun and completed, the stamps of adverts and parameters) stay out.
  EXPECT_EQ(f, want);
  EXPECT_EQ(sys("play_sessions"), 1);
}

// Store, device kind, orientation and play time as the session request reports them.
TEST(ModApiRules, TheSessionRequestDescribesTheDeviceAndThePlay) {
  struct Case {
    const char* profile;
    const char* target;
    int width, height;
    const char* t;
    const char* dv;
    const char* ot;
  };
  // Expected "t" goes with the target: 2 for google, 1 for apple, 3 for amazon. "ot" is 1 where
  // the height exceeds the width and 2 otherwise, which the two android rows show with the same
  // pair of numbers swapped.
  const Case cases[] = {
      {"android", "google", 640, 960, "2", "1", "1"}, {"android", "google", 960, 640, "2", "1", "2"},
      {"ios", "apple", 640, 960, "1", "1", "1"},      {"tablet", "apple", 768, 1024, "1", "2", "1"},
      {"amazon", "amazon", 1024, 768, "3", "2", "2"}, {"amazon_phone", "amazon", 640, 960, "3", "1", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    Client cl(c.profile, c.target);
    // The size is set before the start event, so it is in place when the request is built.
    engine::display::getCurrentStage().set_content_size(c.width, c.height);
    // 100 s played in earlier sessions; this one starts now and the request leaves 2 s later.
    tiltmoss::mod_data::set("sys", "playseconds", 100);
    cl.h.system_event("applicationStart");
    cl.h.advance_ms(2100);
    cl.settle();
    auto got = cl.server.received();
    ASSERT_EQ(got.size(), 1u);
    auto f = form_fields(got[0].body);
    EXPECT_EQ(f["t"], c.t);
    EXPECT_EQ(f["dv"], c.dv);
    EXPECT_EQ(f["ot"], c.ot);
    // 100 stored seconds plus the 2 that pass before the request leaves.
    EXPECT_EQ(f["ps"], "102");
    EXPECT_EQ(f["m"], cl.h.rt().profile().model);
  }
}

// What a failed session request leaves in the error log.
TEST(ModApiRules, EachFailureNamesItsCauseInTheErrorLog) {
  struct Case {
    const char* name;
    CannedAnswer answer;
    const char* text;
  };
  // The status is judged before the body: "{}" would decode, yet with code 500 the log names the
  // code. With code 200, a JSON null and a text that is no JSON at all end in the same message.
  const Case cases[] = {
      {"server error", {500, "{}"}, "Request failed. Response code: 500 is not valid (>=200 and <300)"},
      {"not found",
       {404, "", "text/html"},
       "Request failed. Response code: 404 is not valid (>=200 and <300)"},
      {"json null", {200, "null"}, "Request failed. is not a valid json object"},
      {"not json", {200, "<html>", "text/html"}, "Request failed. is not a valid json object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Client cl;
    cl.server.answer(c.answer);
    cl.h.system_event("applicationStart");
    cl.h.advance_ms(2100);
    cl.settle();
    ASSERT_EQ(cl.server.count(), 1u);
    // Read after settle, because the failure is handled in the frame that delivers the answer.
    // Searching for the text leaves room for other entries in the log.
    const std::string log = engine::Files::read(tiltmoss::log::_getErrorLogFile()).value_or("");
    EXPECT_NE(log.find(c.text), std::string::npos) << log;
  }
}

// In debug mode (the simulator always is) the request's URL and parameters, and the answer, go to
// the debug log; the simulator's device id stands in for the device's.
TEST(ModApiRules, InDebugModeTheRequestAndItsAnswerAreInTheDebugLog) {
  Client cl("simulator", "apple");
  cl.server.answer({200, R"({"aids":"4,5,6"})"});
  cl.h.system_event("applicationStart");
  cl.h.advance_ms(2100);
  cl.settle();
  auto got = cl.server.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(form_fields(got[0].body)["d"], "simulator_device_id");
  const std::string log = engine::Files::read(tiltmoss::log::_getDebugLogFile()).value_or("");
  EXPECT_NE(log.find(cl.server.url() + "/a/"), std::string::npos) << log;
  EXPECT_NE(log.find("simulator_device_id"), std::string::npos);
  EXPECT_NE(log.find(R"({"aids":"4,5,6"})"), std::string::npos);
}

TEST_F(ModApi, TheStampsOfStoredAdvertsAndParametersGoBack) {
  tiltmoss::mod_data::set("ads", "timestamp_1", 11);
  tiltmoss::mod_data::set("appparams", "timestamp_1", 12);
  tiltmoss::mod_data::set("sys", "level_completes", 3);
  tiltmoss::mod_data::set("sys", "level_begins", 4);
  // Asks for the parameters directly, with no request sent. The four stored numbers differ, so two
  // fields that were swapped would be noticed.
  json p = tiltmoss::mod_api::get_base_param();
  EXPECT_EQ(p["as"], 11);
  EXPECT_EQ(p["ai"], 12);
  EXPECT_EQ(p["lc"], 3);
  EXPECT_EQ(p["lb"], 4);
}

TEST_F(ModApi, TheHandlerGetsTheDecodedAnswerAndTheTimeIsStoredAfterIt) {
  server.answer({200, R"({"aids":"7,9","x":[1,2]})"});
  std::optional<json> seen;
  // Starts as a text rather than null. Otherwise a handler that never ran would look the same as
  // one that ran before the time was stored.
  json time_at_call = "unset";
  tiltmoss::mod_api::init([&](const json& r) {
    seen = r;
    time_at_call = sys("last_response_time");
  });
  h.system_event("applicationStart");
  h.advance_ms(2100);
  settle();
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ((*seen)["x"], json::array({1, 2}));
  EXPECT_TRUE(time_at_call.is_null());
  // Exact equality works because the clock is virtual and does not move between the delivering
  // frame and this check.
  EXPECT_EQ(sys("last_response_time"), h.rt().clock().epoch_seconds());
}

// Sets no handler of its own, so the answer takes the route that init in Client has put in place.
TEST_F(ModApi, TheFrameworkRouterStoresWhatTheServiceSent) {
  server.answer({200, R"({"aids":"7,9"})"});
  h.system_event("applicationStart");
  h.advance_ms(2100);
  settle();
  EXPECT_EQ(sys("aids"), "7,9");
}

TEST(ModApiRules, BadAnswersAreTriedAgainEveryTwentySeconds) {
  struct Case {
    const char* name;
    CannedAnswer bad;
  };
  // Each row fails for a different reason: a good object under a bad status, a text that is no
  // JSON, a JSON null, an accepted status with no body, and valid JSON that is an array rather
  // than an object.
  const Case cases[] = {
      {"server error", {500, R"({"aids":"1"})"}},
      {"not json", {200, "<html>oops</html>", "text/html"}},
      {"json null", {200, "null"}},
      {"no content", {204, ""}},
      {"not an object", {200, "[1,2]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Client cl;
    auto& srv = cl.server;
    auto& hh = cl.h;
    // Three bad answers and then a good one, served in this order, one per request.
    srv.answers({c.bad, c.bad, c.bad, {200, R"({"aids":"5"})"}});
    int handled = 0;
    tiltmoss::mod_api::init([&](const json&) { ++handled; });
    auto& http = hh.rt().service<engine::Http>();
    // Frame by frame until the next request is out, then the answer is awaited in real time
    // and delivered by one frame: the virtual time of each failure is known to the frame, so
    // the 20 s that follow are measured from it however fast the loopback answers.
    auto next_request = [&] {
      // Stops at the frame in which a request goes out. The limit of 30 frames covers the last 100
      // ms of each wait and keeps a request that never comes from hanging the test.
      for (int i = 0; i < 30 && http.pending() == 0; ++i) hh.frames(1);
      ASSERT_EQ(http.pending(), 1u);
      ASSERT_TRUE(http.wait_transfers(10000));
      hh.frames(1);
    };
    hh.system_event("applicationStart");
    hh.advance_ms(1900);
    for (int attempt = 1; attempt <= 3; ++attempt) {
      next_request();
      EXPECT_EQ(srv.count(), static_cast<size_t>(attempt));
      EXPECT_TRUE(sys("last_response_time").is_null());
      // 19900 ms after the failure nothing may be under way. The next call of next_request then
      // steps through the remaining 100 ms, which pins the pause to 20 s from both sides.
      hh.advance_ms(19900);
      EXPECT_EQ(http.pending(), 0u);
      EXPECT_EQ(srv.count(), static_cast<size_t>(attempt));
    }
    next_request();
    EXPECT_EQ(srv.count(), 4u);
    // The counter rises with every attempt, good or bad: three failures and one success make 4.
    // The handler sees just the good answer.
    EXPECT_EQ(sys("play_sessions"), 4);
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(sys("last_response_time").is_null());
    // A good answer ends the retries.
    hh.advance_ms(60000);
    EXPECT_EQ(srv.count(), 4u);
  }
}

TEST_F(ModApi, AServerThatIsDownIsTriedAgainWithoutLimit) {
  // With nobody listening there is no HTTP status, and the failure is logged as response code 0.
  // The server therefore counts nothing, and play_sessions serves as the count of attempts.
  server.stop();
  h.system_event("applicationStart");
  h.advance_ms(2100);
  settle();
  EXPECT_EQ(sys("play_sessions"), 1);
  for (int n = 2; n <= 4; ++n) {
    h.advance_ms(20000);
    settle();
    EXPECT_EQ(sys("play_sessions"), n);
  }
  EXPECT_NE(error_log().find("Request failed. Response code: 0 is not valid (>=200 and <300)"),
            std::string::npos);
  EXPECT_TRUE(sys("last_response_time").is_null());
}

TEST_F(ModApi, AnUnansweredRequestTimesOutAfterThreeMinutesAndIsTriedAgain) {
  // The server holds its answer back for 120000 ms of real time, far longer than the test takes,
  // so the virtual clock alone decides. For the same reason the test must not call settle, which
  // would wait for the transfer.
  server.answer({200, "{}", "application/json", 120000});
  h.system_event("applicationStart");
  h.advance_ms(2100);
  EXPECT_EQ(http().pending(), 1u);
  // The request left at 2000 ms. This step reaches 181100 ms, so it has been out for 179.1 s and
  // is still pending; the next 1100 ms bring it to 180.2 s, past the limit of 180.
  h.advance_ms(179000);
  EXPECT_EQ(http().pending(), 1u);
  h.advance_ms(1100);
  EXPECT_EQ(http().pending(), 0u);
  h.advance_ms(20000);
  EXPECT_EQ(sys("play_sessions"), 2);
  EXPECT_EQ(http().pending(), 1u);
}

TEST_F(ModApi, OneSessionRequestIsInFlightAtATime) {
  server.answer({200, "{}", "application/json", 120000});
  // Of the two direct sends the second is dropped: play_sessions ends at 1, so a dropped send does
  // not count as an attempt either.
  tiltmoss::mod_api::request_send();
  tiltmoss::mod_api::request_send();
  // A timer that fires while the request is out does nothing.
  tiltmoss::mod_api::request_delay_send(100);
  h.advance_ms(500);
  EXPECT_EQ(sys("play_sessions"), 1);
  EXPECT_EQ(http().pending(), 1u);
}

TEST(ModApiRules, TheIntervalRuleDecidesWhenTheSessionStarts) {
  struct Case {
    const char* name;
    std::optional<int64_t> minutes_ago;
    bool sent;
  };
  // Measured against the 60 minutes stored below: 30 is too recent, 61 is enough, and with no
  // stored time the request goes out at once on its usual schedule.
  const Case cases[] = {
      {"first start", std::nullopt, true}, {"30 minutes ago", 30, false}, {"61 minutes ago", 61, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Client cl;
    auto& srv = cl.server;
    auto& hh = cl.h;
    tiltmoss::mod_data::set("appparams", "send_request_interval_min", 60);
    if (c.minutes_ago)
      tiltmoss::mod_data::set("sys", "last_response_time",
                              hh.rt().clock().epoch_seconds() - *c.minutes_ago * 60);
    hh.system_event("applicationStart");
    hh.advance_ms(2100);
    // Waits without running a frame afterwards, since the server's own count is all that is needed
    // and the answer may stay undelivered.
    ASSERT_TRUE(hh.rt().service<engine::Http>().wait_transfers(10000));
    EXPECT_EQ(srv.count(), c.sent ? 1u : 0u);
    EXPECT_EQ(sys("play_sessions").is_null(), !c.sent);
  }
}

TEST_F(ModApi, SocialValueRequests) {
  server.answers({{200, R"({"response":{"u1":{"score":3}}})"}, {500, ""}, {200, "nope", "text/plain"}});
  std::vector<std::pair<bool, json>> calls;
  auto cb = [&](bool ok, const json& r) { calls.emplace_back(ok, r); };
  for (int i = 0; i < 3; ++i) {
    // Each call is settled before the next, so the three answers meet the calls in order: an
    // object, a server error, and a text that is no JSON.
    tiltmoss::mod_api::get_fb_data(json::array({"u1", "u2"}), json::array({"score", "stars"}), cb);
    settle();
  }
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_TRUE(calls[0].first);
  EXPECT_EQ(calls[0].second["response"]["u1"]["score"], 3);
  EXPECT_FALSE(calls[1].first);
  EXPECT_FALSE(calls[2].first);
  auto got = server.received();
  EXPECT_EQ(got[0].path, "/fb/");
  EXPECT_EQ(form_fields(got[0].body),
            (std::map<std::string, std::string>{
                {"n", "score,stars"}, {"fbu", "u1,u2"}, {"aid", "101"}, {"a", "get"}}));
  EXPECT_EQ(got[0].header("x-signature"),
            engine::digest::sha1_hex(sign_word() + "\n" + server.url() + "/fb/\n" + got[0].body));

  server.answer({200, "{}"});
  // "type" and "typeB" become the fields "t" and "tB". The other entries are numbered: the first
  // is n and v, the second n1 and v1. The object under "stats" travels as JSON text, and j1 marks
  // it as such.
  tiltmoss::mod_api::set_fb_data("u1", {{"type", "w"}, {"typeB", "x"}, {"score", 5}, {"stats", {{"k", 1}}}});
  settle();
  tiltmoss::mod_api::setl_fb_data("u1", {{"l1", 3}, {"l2", 4}});
  settle();
  got = server.received();
  // Three reads and two writes. received() has to be asked again, since the earlier list was taken
  // before the writes.
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[3].path, "/fb2/");
  EXPECT_EQ(form_fields(got[3].body), (std::map<std::string, std::string>{{"fbu", "u1"},
                                                                          {"aid", "101"},
                                                                          {"a", "set"},
                                                                          {"t", "w"},
                                                                          {"tB", "x"},
                                                                          {"n", "score"},
                                                                          {"v", "5"},
                                                                          {"n1", "stats"},
                                                                          {"v1", R"({"k":1})"},
                                                                          {"j1", "1"}}));
  EXPECT_EQ(got[4].path, "/fb/");
  EXPECT_EQ(
      form_fields(got[4].body),
      (std::map<std::string, std::string>{
          {"fbu", "u1"}, {"aid", "101"}, {"a", "setl"}, {"n", "l1"}, {"v", "3"}, {"n1", "l2"}, {"v1", "4"}}));
  // Social requests never retry and never touch the session state.
  h.advance_ms(30000);
  EXPECT_EQ(server.count(), 5u);
  EXPECT_TRUE(sys("play_sessions").is_null());
}

}  // namespace
