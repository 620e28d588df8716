// Analytics events: the record each event becomes (fields and digest), the event origin from
// real layout button releases, advert event names, and the forwarding to the outside plugin,
// the attribution service and the social app event on a device but never in debug mode.
#include "tiltmoss/online/mgr_gta.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "engine/analytics_plugin.h"
#include "engine/digest.h"
#include "engine/display.h"
#include "engine/native_ext.h"
#include "engine/scene.h"
#include "support/harness.h"
#include "support/touch_helpers.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/gta_uploader.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_tui.h"
#include "tiltmoss/ui/scene_alert.h"

namespace {

using engine::json;
namespace gta = tiltmoss::mgr_gta;

// Only the profile name is set, and the other options keep their defaults. The fixture calls this
// in its constructor's initializer list, and the device model test calls it once per profile.
harness::Options profile(const std::string& name) {
  harness::Options o;
  o.profile = name;
  return o;
}

// The member h is built before the constructor body runs, so the runtime exists by the time the
// stage, the root and the analytics are set up. A derived fixture picks another profile through
// the constructor argument.
struct Analytics : ::testing::Test {
  explicit Analytics(const std::string& profile_name = "android") : h(profile(profile_name)) {
    engine::display::getCurrentStage().set_content_size(640, 960);
    tiltmoss::load_root().init(nullptr);
    // The starting stock of 3 hints is where the "hint.3" in the first rows of the tables comes
    // from. Changing it shifts each later item text as well.
    gta::init({{"items", {{"hint", 3}}}});
  }
  // The result refers to the newest entry of the queue, so at least one record must exist. Code
  // that needs a value after a further send copies it first, as the digest test does.
  const json& last() { return tiltmoss::gta_uploader::log_list().back(); }
  size_t queued() { return tiltmoss::gta_uploader::log_list().size(); }
  // A record's event values (v1 to v9), without its other fields.
  static json values_of(const json& rec) {
    // It starts as an empty object because a json left null would not equal the json::object()
    // that rows without values expect.
    json values = json::object();
    // The length test keeps the two-character keys such as "v1" and leaves out the one-character
    // "v", which holds the app version and is checked by itself.
    for (auto& [k, v] : rec.items())
      if (k.size() == 2 && k[0] == 'v' && k != "v") values[k] = v;
    return values;
  }
  // Both accessors fetch the service from the harness's runtime, so a test sees the same plugin
  // and native calls that the code under test used.
  engine::AnalyticsPlugin& plugin() { return h.rt().service<engine::AnalyticsPlugin>(); }
  engine::NativeExt& ext() { return h.rt().service<engine::NativeExt>(); }

  harness::Harness h;
};

// The profile is the sole difference. Under it the plugin is not started and no native call is
// made, which the last test of the group checks.
struct AnalyticsInSimulator : Analytics {
  AnalyticsInSimulator() : Analytics("simulator") {}
};

// The digest as the collector recomputes it: the identity, then the record's fields in order.
std::string expected_digest(const json& rec) {
  // The identity fields are not part of the record, so they are read from the base parameters at
  // the time of the check.
  json base = gta::get_base_params();
  std::string text;
  // Strings go in as plain text, because dump() would add quotes: "mail" contributes four
  // characters, while a number such as 2 contributes its digits. The same rule applies to the
  // record's fields below.
  for (const char* k : {"aid", "did", "st"})
    text += base[k].is_string() ? base[k].get<std::string>() : base[k].dump();
  // The order is part of the digest, since the texts are simply joined. Absent fields are skipped,
  // so a record with v1 and v3 but no v2 joins those two directly. The field "s" is not listed
  // because it holds the digest itself.
  for (const char* k : {"v", "t", "c", "m", "o", "p", "e", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8"})
    if (rec.contains(k)) text += rec[k].is_string() ? rec[k].get<std::string>() : rec[k].dump();
  return engine::digest::md5_hex(text);
}

// The rows run in order against one shared state, so moving, adding or removing a row can change
// what later rows expect.
TEST_F(Analytics, EachEventBecomesARecordWithItsValuesAndDigest) {
  struct Case {
    const char* what;
    std::function<void()> send;
    const char* name;
    json values;  // v1 .. v8 exactly
  };
  // The two level_end rows show the carry-over. Both report "hint.1" as used, since no level start
  // comes between them to empty that list. The first has v4 at 0 and the second at 1, because a
  // clear is counted after its own record is made. Null arguments of level_begin are recorded as 0
  // and as an empty text.
  const Case cases[] = {
      {"level start",
       [] { gta::trackevent_level_begin(2, "CAT,DOG"); },
       "level_begin",
       {{"v1", "hint.3"}, {"v2", 0}, {"v3", 2}, {"v4", 0}, {"v5", "CAT,DOG"}, {"v6", 0}}},
      {"level start again, third argument given",
       [] { gta::trackevent_level_begin(nullptr, nullptr, true); },
       "level_begin",
       {{"v1", "hint.3"}, {"v2", 0}, {"v3", 0}, {"v4", 1}, {"v5", ""}, {"v6", 1}}},
      {"hint used",
       [] { gta::trackevent_item_use("hint"); },
       "item_use",
       {{"v1", "hint"}, {"v2", 1}, {"v3", 0}}},
      {"level cleared",
       [] { gta::trackevent_level_end(1, 2, 4, 300); },
       "level_end",
       {{"v1", 1}, {"v2", "hint.1"}, {"v3", 2}, {"v4", 0}, {"v5", 0}, {"v7", 4}, {"v8", 300}}},
      {"level left after one clear",
       [] { gta::trackevent_level_end(2, 2, 1); },
       "level_end",
       {{"v1", 2}, {"v2", "hint.1"}, {"v3", 2}, {"v4", 1}, {"v5", 0}, {"v7", 1}, {"v8", 0}}},
      {"reward",
       [] { gta::trackevent_item_got("hint", 2, 3); },
       "item_got",
       {{"v1", "hint"}, {"v2", 2}, {"v3", 3}, {"v4", ""}}},
      {"stage opened",
       [] { gta::trackevent_stage_begin(4); },
       "stage_begin",
       {{"v1", 4}, {"v2", "hint.4"}, {"v3", 0}}},
      {"start without a name", [] { gta::trackevent_start_click(); }, "start_click", json::object()},
      {"sound switched off", [] { gta::trackevent_set_sound_off(); }, "set", {{"v1", "soundo_off"}}},
      {"share", [] { gta::trackevent_share("facebook"); }, "share", {{"v1", "facebook"}, {"v2", ""}}},
      {"rate view", [] { gta::trackevent_rate_view(); }, "rate_view", {{"v1", ""}}},
      {"rate click",
       [] { gta::trackevent_rate_click("btn_rate"); },
       "rate_click",
       {{"v1", ""}, {"v2", "btn_rate"}}},
      {"social connect failed", [] { gta::trackevent_fb_conn_end_fail(); }, "fb_conn_end", {{"v1", 0}}},
      {"social connect in lite mode",
       [] { gta::trackevent_fb_conn_end_succ("use lite", 0); },
       "fb_conn_end",
       {{"v1", 1}, {"v2", "use lite"}, {"v3", 0}}},
      {"questionnaire item",
       [] { gta::trackevent_qu_item_cmpl(2, "b"); },
       "qu_item",
       {{"v1", ""}, {"v2", 2}, {"v3", "b"}}},
      {"questionnaire page 5 made", [] { gta::trackevent_qu_cmpl(); }, "qu_complete", {{"v1", ""}}},
      {"redeem", [] { gta::trackevent_redeem("ABC", 1); }, "redeem", {{"v1", ""}, {"v2", "ABC"}, {"v3", 1}}},
      {"support page", [] { gta::trackevent_support_show(); }, "support_view", {{"v1", ""}}},
      {"attribution name", [] { gta::trackevent_adjust("organic"); }, "adjust", {{"v1", "organic"}}},
  };
  // No row moves the clock again, so each record carries the same time and the same "p" of 1.
  h.advance_ms(1000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The size is compared with its value before the send, not with a fixed number, because the
    // start has already recorded its open.
    size_t before = queued();
    c.send();
    // This must stop the test on failure. If nothing were queued, last() would still be the
    // previous row's record and the checks below would judge the wrong event.
    ASSERT_EQ(queued(), before + 1);
    const json& rec = last();
    EXPECT_EQ(rec["e"], c.name);
    json values = values_of(rec);
    // The overwrite touches the compared copy alone. The record keeps its real time, and the
    // digest check below still covers it.
    if (std::string(c.name) == "item_use") values["v3"] = 0;  // milliseconds since start: any
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(rec["t"], h.rt().clock().epoch_seconds());
    EXPECT_EQ(rec["c"], 1);
    EXPECT_EQ(rec["m"], 1);
    EXPECT_EQ(rec["o"], 1);  // the start's open
    EXPECT_EQ(rec["p"], 1);  // a second after the install
    EXPECT_EQ(engine::field(rec, "v"), tiltmoss::get_app_info("ver"));
    EXPECT_EQ(rec["s"], expected_digest(rec));
  }
  // The balance over the whole table is 3 hints at the start, minus 1 used, plus 2 from the
  // reward, which makes 4. The stage row above already sees that stock.
  EXPECT_EQ(gta::get_items(), "hint.4");
}

// The events the table above leaves out, in one run: a second after the start, so the span that
// a close ends is one second long.
TEST_F(Analytics, TheRemainingEventsCarryTheirValues) {
  // This table has the same form as the one before, but the fixture is new, so the stock is back
  // at 3 hints and the counts start over.
  struct Case {
    const char* what;
    std::function<void()> send;
    const char* name;
    json values;  // v1 .. v8 exactly
  };
  // The order matters here too. The reward with its defaults adds one hint, so the close and
  // resume rows report "hint.3" and the stage row after it "hint.4". The two install rows differ
  // in v6, which is there for an update and absent for a plain install.
  const Case cases[] = {
      {"install after an update",
       [] { gta::trackevent_install(1); },
       "install",
       {{"v1", 1},
        {"v2", "Pixel 4"},
        {"v3", "android 13"},
        {"v4", "en"},
        {"v5", "+0000 / UTC"},
        {"v6", 0},
        {"v7", "US"}}},
      {"install",
       [] { gta::trackevent_install(0); },
       "install",
       {{"v1", 0},
        {"v2", "Pixel 4"},
        {"v3", "android 13"},
        {"v4", "en"},
        {"v5", "+0000 / UTC"},
        {"v7", "US"}}},
      {"close",
       [] { gta::trackevent_close(); },
       "close",
       {{"v1", "hint.3"},
        {"v2", 0},
        {"v3", 1},
        {"v4", 1},
        {"v5", ""},
        {"v6", "android 13"},
        {"v7", "en"},
        {"v8", "+0000 / UTC"}}},
      {"resume",
       [] { gta::trackevent_open(1); },
       "open",
       {{"v1", "hint.3"}, {"v2", 0}, {"v3", 1}, {"v4", 2}}},
      {"reward with the defaults",
       [] { gta::trackevent_item_got("hint"); },
       "item_got",
       {{"v1", "hint"}, {"v2", 1}, {"v3", 1}, {"v4", ""}}},
      {"stage cleared",
       [] { gta::trackevent_stage_end(6); },
       "stage_end",
       {{"v1", 6}, {"v2", "hint.4"}, {"v3", 0}}},
      {"more-apps shown", [] { gta::trackevent_more_show(); }, "more_show", {{"v1", ""}}},
      {"more-apps clicked", [] { gta::trackevent_more_click(); }, "more_click", {{"v1", ""}}},
      {"task wall shown", [] { gta::trackevent_task_show(); }, "task_show", {{"v1", ""}}},
      {"task answered", [] { gta::trackevent_task_click("yes"); }, "task_click", {{"v1", ""}, {"v2", "yes"}}},
      {"task install row",
       [] { gta::trackevent_task_install_click("Word Hills"); },
       "task_install_click",
       {{"v1", ""}, {"v2", "Word Hills"}}},
      {"task rate row", [] { gta::trackevent_task_rate_click(); }, "task_rate_click", {{"v1", ""}}},
      {"task video row", [] { gta::trackevent_task_videoad_click(); }, "task_videoad_click", {{"v1", ""}}},
      {"task share row", [] { gta::trackevent_task_sharefb_click(); }, "task_sharefb_click", {{"v1", ""}}},
      {"social connect begins", [] { gta::trackevent_fb_conn_begin(); }, "fb_conn_begin", {{"v1", ""}}},
      {"social invite", [] { gta::trackevent_fb_invite(); }, "fb_invite", {{"v1", ""}}},
      {"social ask", [] { gta::trackevent_fb_ask(); }, "fb_ask", {{"v1", ""}}},
      {"social send", [] { gta::trackevent_fb_send(); }, "fb_send", {{"v1", ""}}},
      {"social disconnect", [] { gta::trackevent_fb_disconnect(); }, "fb_disconnect", {{"v1", ""}}},
      {"questionnaire begins", [] { gta::trackevent_qu_begin(); }, "qu_begin", {{"v1", ""}}},
      {"questionnaire closed",
       [] { gta::trackevent_qu_cmpl(1, "btn_close", 3); },
       "qu_complete",
       {{"v1", ""}, {"v2", 1}, {"v3", "btn_close"}, {"v4", 3}}},
      {"support page closed", [] { gta::trackevent_support_close(); }, "support_close", {{"v1", ""}}},
      {"settings opened", [] { gta::trackevent_set_enter(); }, "set", {{"v1", "enter"}}},
      {"settings closed", [] { gta::trackevent_set_exit(); }, "set", {{"v1", "exit"}}},
      {"music on", [] { gta::trackevent_set_music_on(); }, "set", {{"v1", "music_on"}}},
      {"music off", [] { gta::trackevent_set_music_off(); }, "set", {{"v1", "music_off"}}},
      {"sound on", [] { gta::trackevent_set_sound_on(); }, "set", {{"v1", "sound_on"}}},
      {"notifications on",
       [] { gta::trackevent_set_notifications_on(); },
       "set",
       {{"v1", "notifications_on"}}},
      {"notifications off",
       [] { gta::trackevent_set_notifications_off(); },
       "set",
       {{"v1", "notifications_off"}}},
      {"restart", [] { gta::trackevent_set_restart(); }, "set", {{"v1", "restart"}}},
  };
  // This second is what the close row reports in both v3 and v4, which the plugin receives as the
  // current and today's play seconds.
  h.advance_ms(1000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    size_t before = queued();
    c.send();
    ASSERT_EQ(queued(), before + 1);
    const json& rec = last();
    EXPECT_EQ(rec["e"], c.name);
    json values = values_of(rec);
    EXPECT_EQ(values, c.values);
    // The digest is recomputed from the record that was really queued, so it also covers fields
    // that the table does not list, such as the time.
    EXPECT_EQ(rec["s"], expected_digest(rec));
  }
}

// A failed level counts as a failure of the current level; an item used that was never got counts
// only as used in this level.
TEST_F(Analytics, FailuresAndItemsUsedCountForTheLevel) {
  // The count in v5 is the number of failures before the one being sent. The first failure
  // therefore reports 0, the second 1 and the third 2, and the clear further down reports 3.
  gta::trackevent_level_end(0, 1, 1);
  EXPECT_EQ(last()["v5"], 0);
  gta::trackevent_level_end(0, 1, 2);
  EXPECT_EQ(last()["v1"], 0);
  EXPECT_EQ(last()["v4"], 0);
  EXPECT_EQ(last()["v5"], 1);
  gta::trackevent_level_end(nullptr, 1, 3);  // no result: 0, counted as a failure
  EXPECT_EQ(last()["v1"], 0);
  EXPECT_EQ(last()["v5"], 2);
  // An item that is not in stock leaves the stock text as it was. The used text has the form name,
  // dot, amount, so two bombs read "bomb.2".
  gta::trackevent_item_use("bomb", 2);
  EXPECT_EQ(gta::get_items(), "hint.3");
  EXPECT_EQ(gta::get_items_used(), "bomb.2");
  // The end of a level reports the used items but does not empty them. That happens at the next
  // level start, which is why the check of the empty list comes after it.
  gta::trackevent_level_end(1, 1, 4);
  EXPECT_EQ(last()["v2"], "bomb.2");
  EXPECT_EQ(last()["v5"], 3);
  gta::trackevent_level_begin(1, "CAT");  // a new level start empties the used items
  EXPECT_EQ(gta::get_items_used(), "");
}

// The time-zone text: the offset from UTC as sign, hours and minutes, then the zone's name.
TEST_F(Analytics, TheTimeZoneTextStartsWithTheOffset) {
  struct Case {
    int minutes;
    const char* starts;
  };
  // Sign and size are written separately: -330 minutes is 5 hours and 30 minutes behind, giving
  // "-0530", and 120 gives "+0200". Zero takes the plus sign.
  for (const Case c : {Case{0, "+0000 / "}, Case{120, "+0200 / "}, Case{-330, "-0530 / "}}) {
    SCOPED_TRACE(c.minutes);
    h.rt().virtual_clock()->set_utc_offset_minutes(c.minutes);
    const std::string tz = gta::get_timezone();
    // Searching backwards from position 0 can match nowhere but at the very start, so a result of
    // 0 means that the text begins with the expected part.
    EXPECT_EQ(tz.rfind(c.starts, 0), 0u) << tz;
    // Something must follow the slash, but the zone's name itself is not fixed by the test.
    EXPECT_GT(tz.size(), std::string(c.starts).size()) << tz;
  }
}

// What the outside plugin gets of each event: the values under the names of the event's entry
// (values without a name stay behind), or under their own keys for an event without an entry.
TEST_F(Analytics, ThePluginGetsEachEventsValuesUnderTheirReadableNames) {
  struct Case {
    std::function<void()> send;
    const char* name;
    std::vector<std::string> keys;  // beside app_ver, utc_sec, cur_level and max_level
  };
  // Comparing these lists with the records of the earlier tables shows what stays behind. A
  // level_begin record has v1 to v6 but five names here, item_use loses its v3, and fb_conn_begin
  // loses its single value. Rows that list "v1", such as adjust and fb_invite, are events without
  // an entry.
  const Case cases[] = {
      {[] { gta::trackevent_install(1); },
       "install",
       {"is_update", "last_ver", "model", "sys_country", "sys_ver", "timezone", "ui_lang"}},
      {[] { gta::trackevent_open(1); }, "open", {"coins", "items", "resume"}},
      {[] { gta::trackevent_close(); },
       "close",
       {"coins", "curr_play_seconds", "event_from", "items", "sys_ver", "timezone", "today_play_seconds",
        "ui_lang"}},
      {[] { gta::trackevent_level_begin(2, "CAT", true); },
       "level_begin",
       {"coins", "items", "level_answer", "level_difficulty", "level_num_played"}},
      {[] { gta::trackevent_level_end(1, 2, 3, 40); },
       "level_end",
       {"failure_num", "level_difficulty", "level_passed", "level_score", "level_trynum", "success_num",
        "use_items"}},
      {[] { gta::trackevent_screen_enter(); }, "screen_enter", {"curr_scene", "prev_scene"}},
      {[] { gta::trackevent_start_click("btn_start"); }, "start_click", {"btn_name"}},
      {[] { gta::trackevent_stage_begin(4); }, "stage_begin", {"coins", "items", "stage_id"}},
      {[] { gta::trackevent_stage_end(4); }, "stage_end", {"coins", "items", "stage_id"}},
      {[] { gta::trackevent_item_got("hint", 2, 3); },
       "item_got",
       {"event_from", "get_method", "item_id", "item_num"}},
      {[] { gta::trackevent_item_use("hint"); }, "item_use", {"item_id", "item_num"}},
      {[] { gta::trackevent_share("mail"); }, "share", {"share_id"}},
      {[] { gta::trackevent_adjust("organic"); }, "adjust", {"v1"}},
      {[] { gta::trackevent_set_enter(); }, "set", {"set_id"}},
      {[] { gta::trackevent_ad_view("reward", "vungle"); }, "ad_view", {"ad_provider", "ad_type"}},
      {[] { gta::trackevent_ad_click("reward", "vungle"); }, "ad_click", {"ad_provider", "ad_type"}},
      {[] { gta::trackevent_ad_view("screen", "admob"); }, "ad_view_s_am", {}},
      {[] { gta::trackevent_more_show(); }, "more_show", {"event_from"}},
      {[] { gta::trackevent_more_click(); }, "more_click", {"event_from"}},
      {[] { gta::trackevent_rate_view(); }, "rate_view", {"event_from"}},
      {[] { gta::trackevent_rate_click("btn_rate"); }, "rate_click", {"btn_name", "event_from"}},
      {[] { gta::trackevent_task_show(); }, "task_show", {"event_from"}},
      {[] { gta::trackevent_task_click("no"); }, "task_click", {"btn_name", "event_from"}},
      {[] { gta::trackevent_task_install_click("A"); }, "task_install_click", {"app_name", "event_from"}},
      {[] { gta::trackevent_task_rate_click(); }, "task_rate_click", {"event_from"}},
      {[] { gta::trackevent_task_videoad_click(); }, "task_videoad_click", {"event_from"}},
      {[] { gta::trackevent_task_sharefb_click(); }, "task_sharefb_click", {"event_from"}},
      {[] { gta::trackevent_fb_conn_begin(); }, "fb_conn_begin", {}},
      {[] { gta::trackevent_fb_conn_end_succ("use lite", 0); },
       "fb_conn_end",
       {"fb_conn", "fb_friends_num", "fb_id"}},
      {[] { gta::trackevent_fb_invite(); }, "fb_invite", {"v1"}},
      {[] { gta::trackevent_fb_ask(); }, "fb_ask", {"v1"}},
      {[] { gta::trackevent_qu_begin(); }, "qu_begin", {"event_from"}},
      {[] { gta::trackevent_qu_item_cmpl(1, "a"); }, "qu_item", {"event_from", "item_id", "qu_id"}},
      {[] { gta::trackevent_qu_cmpl(1, "btn_close", 2); },
       "qu_complete",
       {"answer_num", "close_button_name", "event_from", "qu_completed"}},
      {[] { gta::trackevent_redeem("ABC", 0); }, "redeem", {"event_from", "redeem_code", "result"}},
      {[] { gta::trackevent_support_show(); }, "support_view", {"v1"}},
      {[] { gta::trackevent_support_close(); }, "support_close", {"v1"}},
  };
  // Without a started plugin nothing would be logged, and each row would fail for a reason that
  // has nothing to do with names.
  ASSERT_TRUE(plugin().started());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = plugin().logged().size();
    c.send();
    // The count must have grown by exactly one before back() is read. Otherwise the entry could
    // belong to the previous row.
    ASSERT_EQ(plugin().logged().size(), before + 1);
    const auto& logged = plugin().logged().back();
    EXPECT_EQ(logged.name, c.name);
    std::vector<std::string> keys;
    // The four keys that each event carries are left out of the comparison, so the rows list what
    // is particular to their event. They are checked separately below.
    for (auto& [k, v] : logged.params.items())
      if (k != "app_ver" && k != "utc_sec" && k != "cur_level" && k != "max_level") keys.push_back(k);
    std::vector<std::string> want = c.keys;
    // The comparison relies on the params giving their keys in sorted order. Sorting the wanted
    // names here lets a row list them in any order.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(keys, want);
    EXPECT_EQ(logged.params["utc_sec"], h.rt().clock().epoch_seconds());
    EXPECT_EQ(logged.params["app_ver"], tiltmoss::get_app_info("ver"));
    EXPECT_TRUE(logged.params.contains("cur_level"));
    EXPECT_TRUE(logged.params.contains("max_level"));
  }
}

TEST_F(Analytics, TheDigestCoversTheDeviceAndEveryField) {
  json base = gta::get_base_params();
  EXPECT_EQ(base["aid"], tiltmoss::get_app_info("aid"));
  EXPECT_EQ(base["st"], 2);
  // The identity carries the device id without its hyphens, so a text like "ab-cd" would appear as
  // "abcd". The remove call moves the kept characters forward and erase cuts off the rest.
  std::string did = tiltmoss::mod_utils::get_device_id();
  did.erase(std::remove(did.begin(), did.end(), '-'), did.end());
  EXPECT_EQ(base["did"], did);
  gta::trackevent_share("mail");
  // This is a copy into a string, because the next sends add to the queue that last() refers to.
  std::string first = last()["s"];
  gta::trackevent_share("mail");
  EXPECT_EQ(last()["s"], first);  // same second, same fields
  // One second changes the record's "t", and that alone must give another digest although the
  // share itself is the same.
  h.advance_ms(1000);
  gta::trackevent_share("mail");
  EXPECT_NE(last()["s"], first);
  gta::trackevent_share("sms");
  EXPECT_NE(last()["s"], first);
}

// The device's own address on the local network: one of this machine's IPv4 addresses, and
// one whenever the machine has a route out (a default route reaches any local network).
TEST(AnalyticsDevice, TheLocalAddressIsOneOfTheMachinesOwnWheneverThereIsARouteOut) {
  // No harness is built here. The test compares the address with the real network interfaces of
  // the machine it runs on.
  std::set<std::string> own;
  ifaddrs* list = nullptr;
  ASSERT_EQ(getifaddrs(&list), 0);
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    // An interface may have no address at all, so the null test has to come before the family is
    // read. Entries of other families, such as IPv6, are skipped because the address looked for is
    // an IPv4 one.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
    own.insert(text);
  }
  // The list belongs to this caller and must be released with freeifaddrs. The set holds its own
  // copies of the texts, so it stays valid.
  freeifaddrs(list);
  bool route_out = false;
  // On Linux this table has one route per line, with the destination in hexadecimal as the second
  // field, and all zeros mark the default route. The heading line does not match. If the file
  // cannot be opened, the loop does not run and the machine counts as having no route out.
  std::ifstream routes("/proc/net/route");
  for (std::string line; std::getline(routes, line);) {
    std::istringstream fields(line);
    std::string iface, destination;
    fields >> iface >> destination;
    if (destination == "00000000") route_out = true;
  }
  const std::string addr = gta::get_addr();
  // Without a default route an empty address is accepted. An address that is given must still be
  // one of the machine's own, route or not.
  if (route_out) {
    EXPECT_FALSE(addr.empty());
  }
  if (!addr.empty()) {
    EXPECT_TRUE(own.count(addr)) << addr;
  }
}

// The device's model in the identity ("dml") and in the support query ("dm"): on iOS the
// hardware architecture the platform reports, which there is the model identifier; elsewhere
// the model name and the processor architecture.
TEST(AnalyticsDevice, IosSendsItsModelIdentifierAndAndroidItsModelNameAndArchitecture) {
  struct Case {
    const char* profile;
    const char* dml;
    const char* dm;
    int dcl;
  };
  // The last column separates the device classes: the phone profiles expect 1, and the tablet
  // profiles and the Amazon one expect 2.
  const Case cases[] = {
      {"ios", "iPhone12,1", "iPhone12,1", 1}, {"tablet", "iPad7,5", "iPad7,5", 2},
      {"android", "Pixel 4", "arm64", 1},     {"android_tablet", "SM-X700", "arm64", 2},
      {"amazon", "KFTRWI", "arm64", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    // The harness lives for one pass of the loop, so each profile starts with a runtime of its
    // own. The root and the analytics are then set up in the same order as in the fixture.
    harness::Harness h(profile(c.profile));
    tiltmoss::load_root().init(nullptr);
    gta::init(nullptr);
    const json base = gta::get_base_params();
    EXPECT_EQ(base["dml"], c.dml);
    EXPECT_EQ(base["dcl"], c.dcl);
    // The support text is base64 around a JSON object. If either step fails, support ends up as a
    // null json, which has no field that could match.
    const json support =
        engine::parse_json(engine::digest::base64_decode(gta::get_base64_params_for_support()).value_or(""))
            .value_or(json());
    EXPECT_EQ(support["dml"], c.dml);
    EXPECT_EQ(support["dm"], c.dm);
  }
}

// Of the five calls two give a record. Each silent call differs from a sent one in a single
// respect: a missing button id, a stage already ended, or an unchanged attribution name.
TEST_F(Analytics, EventsThatCountTheirOwnSendingSendOnlyWhenDue) {
  size_t before = queued();
  gta::trackevent_rate_click();  // no button id
  gta::trackevent_stage_end(3);
  gta::trackevent_stage_end(3);  // counted, not sent
  gta::trackevent_adjust("organic");
  gta::trackevent_adjust("organic");  // unchanged
  ASSERT_EQ(queued(), before + 2);
  // The size before the sends is also the index of the first new record. With 5 records queued
  // before, the stage end is at index 5 and the adjust event at index 6.
  EXPECT_EQ(tiltmoss::gta_uploader::log_list()[before]["e"], "stage_end");
  EXPECT_EQ(last()["e"], "adjust");
}

TEST_F(Analytics, AdvertEventsAreNamedByTheirCodes) {
  struct Case {
    // The type is a json value and not a text, so that a row can also pass null.
    json type, provider;
    const char* name;
    json values;
  };
  // A type with a code goes into the event's name and then leaves no values: "screen" with
  // "AdMobInterstitial" becomes "ad_view_s_am". A provider without a code adds nothing, so the
  // banner row ends in "_b". For "reward" and for null the name stays plain and the texts travel
  // as v1 and v2, where a null type leaves v1 out altogether.
  const Case cases[] = {
      {"screen", "AdMobInterstitial", "ad_view_s_am", json::object()},
      {"Banner", "unknown", "ad_view_b", json::object()},
      {"reward", "vungle", "ad_view", {{"v1", "reward"}, {"v2", "vungle"}}},
      {nullptr, "chartboost", "ad_view", {{"v2", "chartboost"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gta::trackevent_ad_view(c.type, c.provider);
    EXPECT_EQ(last()["e"], c.name);
    json values = json::object();
    for (const char* k : {"v1", "v2", "v3"})
      if (last().contains(k)) values[k] = last()[k];
    EXPECT_EQ(values, c.values);
  }
  // Clicks are named by the same rule as views, here with the provider code "al".
  gta::trackevent_ad_click("screen", "applovin");
  EXPECT_EQ(last()["e"], "ad_click_s_al");
}

// A scene with the alert layout's buttons in its own view, named as the stage map is.
void open_scene_with_buttons(harness::Harness& h, const std::string& name) {
  // Registering comes before the change of scene, since the manager builds the scene by calling
  // the function given here. The name passed in is also the one the analytics sees, so tests
  // choose it to suit the texts they expect.
  auto& sm = engine::scene::manager();
  sm.register_scene(name, [](const std::string& n) {
    auto s = std::make_shared<engine::Scene>(n);
    // The layout's handler just returns true and tells the analytics nothing. Any origin that a
    // test sees was therefore recorded without the handler's help.
    auto layout = tiltmoss::mgr_tui::loadtui(tiltmoss::mod_utils::get_tiltmoss_tui_path("tiltmoss_alert.tui"),
                                             [](const tiltmoss::mgr_tui::TuiEvent&) { return true; });
    if (layout) s->view()->insert(layout);
    return s;
  });
  sm.gotoScene(name, {{"time", 0}});
  // This gives the change of scene time to finish before a test reads its record or looks for its
  // buttons.
  h.advance_ms(600);
}

// The function returns a value, and ASSERT needs a void function, so a missing button is reported
// through EXPECT with its id and the caller still gets the null pointer.
engine::DisplayObjectPtr button_in(const engine::DisplayObjectPtr& root, const std::string& id) {
  auto b = tiltmoss::mgr_tui::tui_all(root, id);
  EXPECT_TRUE(b) << id;
  return b;
}

// The origin text is the scene, the popup if there is one, and the button id, joined by dots.
// After a further release the newest origin comes first and the one before it follows an "@".
TEST_F(Analytics, TheOriginFollowsButtonReleasesInPopupsAndScenes) {
  EXPECT_EQ(gta::trackevent_get_event_from(), "");
  open_scene_with_buttons(h, "map.scn_map");
  tiltmoss::show_alert("Title", "Text", {"Yes", "No"}, nullptr);
  h.advance_ms(600);
  auto popup = tiltmoss::mgr_popup::getScene(tiltmoss::scene_alert::kName);
  ASSERT_TRUE(popup);
  harness::tap_object(h.rt(), *button_in(popup->view, "btn_1"));
  EXPECT_EQ(gta::trackevent_get_event_from(), "scn_map.scene_alert.btn_1");
  h.advance_ms(1000);
  // The popup has to be gone before the scene's own buttons are tapped, and the later origins must
  // not contain its name in front.
  ASSERT_FALSE(tiltmoss::mgr_popup::getScene(tiltmoss::scene_alert::kName));

  // The scene's own buttons: the second release comes within the press guard's time, which
  // drops the press, yet it is still the origin.
  auto scene_view = engine::scene::manager().currentScene()->view();
  auto first = button_in(scene_view, "btn_3"), second = button_in(scene_view, "btn_2");
  // Both buttons are made visible by hand so that the taps can land on them.
  first->set_isVisible(true);
  second->set_isVisible(true);
  harness::tap_object(h.rt(), *first);
  EXPECT_EQ(gta::trackevent_get_event_from(), "scn_map.btn_3@scn_map.scene_alert.btn_1");
  // Events with an event_from value pick up the origin like this. In the tables above the same
  // values are empty because no button was released before.
  gta::trackevent_rate_view();
  EXPECT_EQ(last()["v1"], "scn_map.btn_3@scn_map.scene_alert.btn_1");
  harness::tap_object(h.rt(), *second);
  // At most two releases are kept. The new one goes in front, btn_3 moves behind the "@", and the
  // popup's button drops out.
  EXPECT_EQ(gta::trackevent_get_event_from(), "scn_map.btn_2@scn_map.btn_3");

  // A release on a target without an id changes nothing.
  tiltmoss::mgr_tui::TuiEvent no_id{"button", "ended", engine::Group::create()};
  // The event is passed in directly because a newly made group has no id, which a tap on the
  // layout's buttons would have.
  gta::trackevent_set_event_from(no_id);
  EXPECT_EQ(gta::trackevent_get_event_from(), "scn_map.btn_2@scn_map.btn_3");
}

// The record holds the new scene in v1 and the one before it in v2, which is empty for the first
// change. Of "map.scn_map" the part after the dot is recorded, while a name without a dot is kept
// whole.
TEST_F(Analytics, EverySceneChangeIsAScreenEnter) {
  open_scene_with_buttons(h, "map.scn_map");
  EXPECT_EQ(last()["e"], "screen_enter");
  EXPECT_EQ(last()["v1"], "scn_map");
  EXPECT_EQ(last()["v2"], "");
  open_scene_with_buttons(h, "scn_mainmenu_test");
  EXPECT_EQ(last()["v1"], "scn_mainmenu_test");
  EXPECT_EQ(last()["v2"], "scn_map");
}

TEST_F(Analytics, OnADeviceEventsReachThePluginTheAttributionAndTheSocialEvent) {
  ASSERT_TRUE(plugin().started());
  // Calls made during the setup are dropped, so the counts below belong to the events of this
  // test.
  ext().clear_calls();
  gta::trackevent_level_begin(1, "CAT");
  gta::trackevent_level_end(1, 1, 2);
  const auto& logged = plugin().logged().back();
  EXPECT_EQ(logged.name, "level_end");
  // A copy is taken so that the time can be removed. What remains is then compared as a whole, and
  // an extra key would fail the test just like a missing one.
  json fields = logged.params;
  EXPECT_TRUE(fields.contains("utc_sec"));
  fields.erase("utc_sec");
  EXPECT_EQ(fields, json({{"app_ver", tiltmoss::get_app_info("ver")},
                          {"cur_level", 1},
                          {"max_level", 1},
                          {"level_passed", 1},
                          {"use_items", ""},
                          {"level_difficulty", 1},
                          {"success_num", 0},
                          {"failure_num", 0},
                          {"level_trynum", 2},
                          {"level_score", 0}}));
  auto adjust = ext().calls_of("te_adjust_track_event");
  // Two events were sent but one call is expected: the level start is not passed on to the
  // attribution service, the level end is.
  ASSERT_EQ(adjust.size(), 1u);
  EXPECT_EQ(adjust[0].args[0]["name"], "level_end");
  EXPECT_EQ(adjust[0].args[0]["level_passed"], 1);
  auto social = ext().calls_of("fb_event_level_completeFT");
  ASSERT_EQ(social.size(), 1u);
  EXPECT_EQ(social[0].args[0], 1);

  // Leaving the level: the attribution event, no social event.
  gta::trackevent_level_end(2, 1, 1);
  EXPECT_EQ(ext().calls_of("te_adjust_track_event").size(), 2u);
  EXPECT_EQ(ext().calls_of("fb_event_level_completeFT").size(), 1u);

  // Events without an entry pass their values under their own keys; an empty entry passes none.
  gta::trackevent_fb_invite();
  EXPECT_EQ(plugin().logged().back().name, "fb_invite");
  EXPECT_EQ(plugin().logged().back().params["v1"], "");
  gta::trackevent_fb_conn_begin();
  EXPECT_FALSE(plugin().logged().back().params.contains("v1"));
  EXPECT_FALSE(plugin().logged().back().params.contains("event_from"));
}

TEST_F(AnalyticsInSimulator, InDebugModeRecordsAreQueuedAndWrittenButNothingGoesOut) {
  // Clearing first makes the check of the native calls further down speak for this one event.
  ext().clear_calls();
  size_t before = queued();
  gta::trackevent_level_end(1, 3, 2);
  EXPECT_EQ(queued(), before + 1);
  EXPECT_TRUE(plugin().logged().empty());
  EXPECT_FALSE(plugin().started());
  EXPECT_TRUE(ext().calls().empty());
  std::string file = h.read_document("debug_track_event_gta.log").value_or("");
  ASSERT_FALSE(file.empty());
  // The log line is rebuilt from the queued record, so file and queue must agree: the fields as
  // URL pairs, ended by a carriage return and a line feed.
  const std::string line = tiltmoss::mod_utils::array_to_urlvaluepair(last()) + "\r\n";
  // The sizes are unsigned. If the file were shorter than the line, the subtraction below would
  // wrap around and substr would throw, so the test stops here first.
  ASSERT_GE(file.size(), line.size());
  // The end of the file is compared because earlier events, such as the start's open, may have
  // written lines before this one.
  EXPECT_EQ(file.substr(file.size() - line.size()), line);
  EXPECT_NE(line.find("e=level_end"), std::string::npos);
  EXPECT_NE(line.find("s=" + last()["s"].get<std::string>()), std::string::npos);
}

}  // namespace
