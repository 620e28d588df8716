// The framework's scrambler and the bridge to the native extension.
#include <gtest/gtest.h>

#include <random>

#include "engine/alert.h"
#include "engine/digest.h"
#include "tiltmoss/core/enc.h"
#include "tiltmoss/fw_data_support.h"

namespace {

using engine::json;
using fw_data_test::options;
using fw_data_test::Resources;
namespace enc = tiltmoss::enc;
namespace mod_tkext = tiltmoss::mod_tkext;

// Takes in zero bytes, 0xff and random data, since scrambled text may hold every byte value and
// must not be cut at a zero.
TEST(Enc, DecodeUndoesEncodeAndKeepsTheLength) {
  harness::Harness h(options("simulator"));
  // The fixed seed gives the same random texts on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::vector<std::string> texts = {
      "", "a", std::string(1, '\0'), "{\"k\": 1}", std::string(159, 'x'), std::string(160, '\xff')};
  for (int n : {1, 158, 159, 160, 318, 1000}) {
    std::string t(static_cast<size_t>(n), '\0');
    for (char& c : t) c = static_cast<char>(rng());
    texts.push_back(t);
  }
  for (const auto& t : texts) {
    auto e = enc::encode(t);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->size(), t.size());
    EXPECT_EQ(enc::decode(*e), t);
  }
  // The round trip alone would also pass if encode returned its input unchanged.
  EXPECT_NE(*enc::encode("hello"), "hello");
}

// Zero bytes make the key visible in the output. The expected order reads as the passes 12, 123,
// 231, 312: a first pass of two bytes, then full passes that each start one key byte later.
TEST(Enc, KeyMovesOnOneByteWithEachPass) {
  // A three-byte key and offset 0: zero bytes come out as the key bytes in the order
  // 1 2 1 2 3 2 3 1 3 1 2.
  Resources res;
  res.write("tiltmoss/dat/scrambler.jsn", R"({"key": "\u0001\u0002\u0003", "offset": 0})");
  harness::Harness h(options("simulator", res.path()));
  auto e = enc::encode(std::string(11, '\0'));
  ASSERT_TRUE(e);
  std::string order;
  // Turns the byte values 1 to 3 into the digits '1' to '3', so that a mismatch prints readably.
  for (char c : *e) order += static_cast<char>('0' + c);
  EXPECT_EQ(order, "12123231312");
  // The offset is added to every byte, modulo 256.
  res.write("tiltmoss/dat/scrambler.jsn", R"({"key": "\u0001", "offset": 255})");
  // This harness starts after the setting was rewritten and so runs with the new key. Adding 255
  // to 5 gives 260, which is 4 modulo 256, and the key byte 1 brings that back to 5.
  harness::Harness h2(options("simulator", res.path()));
  EXPECT_EQ(*enc::encode(std::string("\x05", 1)), std::string("\x05", 1));
}

// An empty key, an offset beyond 255, a missing offset and text that is not JSON are all refused.
// The caller then gets no value, rather than text that was left unscrambled.
TEST(Enc, UnusableSettingGivesNothing) {
  for (const char* setting :
       {R"({"key": "", "offset": 1})", R"({"key": "abc", "offset": 256})", R"({"key": "abc"})", "not json"}) {
    SCOPED_TRACE(setting);
    Resources res;
    res.write("tiltmoss/dat/scrambler.jsn", setting);
    harness::Harness h(options("simulator", res.path()));
    EXPECT_FALSE(enc::encode("x"));
    EXPECT_FALSE(enc::prepairKey());
  }
}

// With no extension to call, the wrappers answer for themselves: text goes through the framework's
// scrambler, the banner height comes from mod_utils, and questions are answered with false.
TEST(Tkext, TheSimulatorHasNoExtensionAndFallsBack) {
  harness::Harness h(options("simulator"));
  mod_tkext::init();
  EXPECT_EQ(mod_tkext::tkext(), nullptr);
  EXPECT_FALSE(mod_tkext::go_back());
  EXPECT_FALSE(mod_tkext::ad_rewardedvideo_loaded());
  EXPECT_EQ(mod_tkext::string_encode("abc"), enc::encode("abc"));
  EXPECT_EQ(mod_tkext::string_decode(*enc::encode("abc")), "abc");
  // Here the callback is not called and no alert opens, unlike on a device with no video loaded,
  // where the answer is false and an alert appears.
  bool called = false;
  mod_tkext::ad_rewardedvideo_show([&](bool) { called = true; });
  h.frames(10);
  EXPECT_FALSE(called);
  EXPECT_TRUE(h.rt().service<engine::Alerts>().open().empty());
  EXPECT_EQ(mod_tkext::ad_banner_height(), tiltmoss::mod_utils::get_smartbanner_height());
}

// Starts the core under the android profile, where the extension exists. The events vector belongs
// to the fixture, so handlers passed to ad_init can fill it by reference for the whole test.
struct DeviceTkext : ::testing::Test {
  harness::Harness h{options("android")};
  engine::NativeExt* ext = nullptr;
  std::vector<json> events;
  void SetUp() override {
    fw_data_test::start_core();
    ext = mod_tkext::tkext();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use ext without
    // checking it.
    ASSERT_NE(ext, nullptr);
  }
};

// Calls go through the wrappers and are then looked up in the extension's own record, which shows
// both the operation's name and its arguments as they arrived.
TEST_F(DeviceTkext, WrappersPassCallsOn) {
  mod_tkext::ad_init({{"admobbn", "id"}}, [&](const json& e) { events.push_back(e); });
  mod_tkext::ad_rewardedvideo_sort("vungle,admob");
  mod_tkext::te_adjust_track_event({{"name", "level_end"}});
  mod_tkext::fb_event_level_completeFT(12);
  mod_tkext::ad_moreapps_show();
  mod_tkext::ad_interstitial_show();
  mod_tkext::ad_interstitial_hide();
  mod_tkext::ad_banner_hide();
  EXPECT_EQ(ext->ad_config(), (json{{"admobbn", "id"}}));
  EXPECT_EQ(ext->calls_of("ad_rewardedvideo_sort").at(0).args, json::array({"vungle,admob"}));
  EXPECT_EQ(ext->calls_of("te_adjust_track_event").at(0).args, json::array({{{"name", "level_end"}}}));
  EXPECT_EQ(ext->calls_of("fb_event_level_completeFT").at(0).args, json::array({12}));
  for (const char* op :
       {"ad_moreapps_show", "ad_interstitial_show", "ad_interstitial_hide", "ad_banner_hide"})
    EXPECT_EQ(ext->calls_of(op).size(), 1u) << op;
  // Events come through the frame loop, never from inside the call.
  EXPECT_TRUE(events.empty());
  // One frame delivers what the calls have queued: by then the showing of more apps has reported
  // itself, while the interstitial and banner calls have added nothing.
  h.frames(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["type"], "moreapps_show");
  ext->send_event("adjust_name", false, "organic");
  h.frames(1);
  // The three arguments of send_event arrive as the fields type, isError and param1.
  EXPECT_EQ(events.back(), (json{{"type", "adjust_name"}, {"isError", false}, {"param1", "organic"}}));
  ext->set_go_back(true);
  EXPECT_TRUE(mod_tkext::go_back());
  ext->set_banner_height(90);
  EXPECT_EQ(mod_tkext::ad_banner_height(), 90);
}

// A yalign of 1 is the bottom edge and 0 the top; with no position given, the result is the same
// as for "bottom".
TEST_F(DeviceTkext, BannerGoesToTheBottomUnlessAskedForTheTop) {
  mod_tkext::ad_banner_show();
  mod_tkext::ad_banner_show({{"pos", "top"}});
  mod_tkext::ad_banner_show({{"pos", "bottom"}});
  auto calls = ext->calls_of("ad_banner_show");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].args[0], (json{{"yalign", 1}, {"yoffset", 0}}));
  EXPECT_EQ(calls[1].args[0], (json{{"yalign", 0}, {"yoffset", 0}}));
  EXPECT_EQ(calls[2].args[0], (json{{"yalign", 1}, {"yoffset", 0}}));
}

// Goes through three cases in order: no video loaded, a video watched to its end, and one closed
// early. The outcome reaches the program as events, where isError on the hide event tells the last
// two apart.
TEST_F(DeviceTkext, RewardedVideoPlaysWhenLoadedElseAlertsAndAnswersFalse) {
  mod_tkext::ad_init({}, [&](const json& e) { events.push_back(e); });
  std::vector<bool> answers;
  ext->set_rewardedvideo_loaded(false);
  mod_tkext::ad_rewardedvideo_show([&](bool ok) { answers.push_back(ok); });
  // The false answer comes from inside the call, before a frame has run.
  EXPECT_EQ(answers, std::vector<bool>{false});
  auto& alerts = h.rt().service<engine::Alerts>();
  ASSERT_EQ(alerts.open().size(), 1u);
  EXPECT_EQ(alerts.open()[0].buttons.size(), 1u);
  // With nothing loaded the request stops in the bridge and does not reach the extension.
  EXPECT_TRUE(ext->calls_of("ad_rewardedvideo_show").empty());

  ext->set_rewardedvideo_loaded(true);
  mod_tkext::ad_rewardedvideo_show([&](bool ok) { answers.push_back(ok); });
  // The callback is kept as the listener while the video plays, so it has to be there once the
  // call returns.
  ASSERT_TRUE(mod_tkext::ad_rewardedvideo_listener());
  EXPECT_EQ(ext->calls_of("ad_rewardedvideo_show").size(), 1u);
  // Long enough in virtual time for the simulated video to show and hide; both events are expected
  // afterwards.
  h.advance_ms(4000);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], (json{{"type", "rewardedvideo_show"}, {"isError", false}}));
  EXPECT_EQ(events[1], (json{{"type", "rewardedvideo_hide"}, {"isError", false}}));

  events.clear();
  ext->set_rewardedvideo_outcome(engine::NativeExt::VideoOutcome::Closed);
  // A caller may pass no callback; the events still come.
  mod_tkext::ad_rewardedvideo_show(nullptr);
  h.advance_ms(4000);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1]["isError"], true);
}

// Event handlers run from the frame loop, so an exception that got out of one would reach frames()
// and end the test. It has to be caught and its message written to the error log instead.
TEST_F(DeviceTkext, AFailingEventHandlerStaysInsideTheBridge) {
  mod_tkext::ad_init({}, [](const json&) { throw std::runtime_error("handler broke"); });
  ext->send_event("moreapps_hide");
  h.frames(2);
  EXPECT_NE(fw_data_test::read_or_empty(tiltmoss::log::_getErrorLogFile()).find("handler broke"),
            std::string::npos);
}

TEST_F(DeviceTkext, ExtensionScramblingRoundTripsAndDiffersFromTheFramework) {
  std::string t = "{\"level_config\": [1, 2, 3]}";
  auto e = mod_tkext::string_encode(t);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->size(), t.size());
  EXPECT_NE(*e, t);
  EXPECT_EQ(mod_tkext::string_decode(*e), t);
  // The two scramblers are not interchangeable: text encoded by one must be decoded by the same
  // one.
  EXPECT_NE(*e, *enc::encode(t));
}

// Files saved by earlier builds must still read back: the bytes this text has always become.
TEST_F(DeviceTkext, ExtensionScramblingKeepsItsBytes) {
  // These are 25 bytes, three steps of eight and one byte over, so the handling of a remainder is
  // fixed along with the full steps.
  const std::string t = "{\"level_config\":[1,2,3]}\xff";
  const std::string hex = "1f09eeaff952a82dcefafa0cd864c0a21859204cdd2b64e6ab";
  std::string want;
  for (size_t i = 0; i < hex.size(); i += 2)
    want += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  EXPECT_EQ(mod_tkext::string_encode(t), want);
  EXPECT_EQ(mod_tkext::string_decode(want), t);
  // Every length around the eight-byte steps round-trips, every byte value included.
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 256u})
    EXPECT_EQ(mod_tkext::string_decode(*mod_tkext::string_encode(all.substr(0, n))), all.substr(0, n)) << n;
}

// A large text takes another path through the extension's scrambling (many steps at once):
// the same bytes as ever, in place or not, from any position.
TEST_F(DeviceTkext, ExtensionScramblingOfALargeTextKeepsItsBytes) {
  // The length is 8 * 125000 + 3, which leaves three bytes after the last full step of eight.
  std::string t(1000003, '\0');
  // Without the i / 13 the pattern would repeat every 256 bytes, and a mix-up between blocks could
  // go unnoticed.
  for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<char>(i * 7 + i / 13);
  auto e = mod_tkext::string_encode(t);
  ASSERT_TRUE(e);
  // The digest stands in for a million expected bytes; a change in a single output byte alters it.
  EXPECT_EQ(engine::digest::md5_hex(*e), "4bd7624a9597cae377238103c59e16b1");
  std::string framed = "zzz" + t;
  // Starting at 3 leaves "zzz" as it is and scrambles the rest as if it began at position 0, so
  // the result equals the separately encoded text behind the same prefix.
  ASSERT_TRUE(mod_tkext::string_encode_in_place(framed, 3));
  EXPECT_EQ(framed, "zzz" + *e);
  ASSERT_TRUE(mod_tkext::string_decode_in_place(framed, 3));
  EXPECT_EQ(framed, "zzz" + t);
  // One below, at and one above 131072, then twice that plus 7. Encoding a shortened text must
  // give the matching beginning of the full result, whichever path its length takes.
  for (size_t n : {131071u, 131072u, 131073u, 262151u}) {
    std::string part = t.substr(0, n);
    ASSERT_TRUE(mod_tkext::string_encode_in_place(part));
    EXPECT_EQ(part, e->substr(0, n)) << n;
  }
}

TEST(NativeExt, LoadsOnlyByItsName) {
  harness::Harness h(options("android"));
  EXPECT_NE(engine::NativeExt::load(h.rt(), "plugin.tkext"), nullptr);
  // An unknown name gives a null pointer, not an exception.
  EXPECT_EQ(engine::NativeExt::load(h.rt(), "plugin.other"), nullptr);
}

}  // namespace
