// The advert lists as the promotion forms see them: each filter, the location test, the
// weighted pick and the show rule with its counters, warm-ups, intervals and rating steps.
#include "tiltmoss/core/mod_ads_utils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/random.h"
#include "engine/system_browser.h"
#include "support/harness.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/tiltmoss.h"

namespace {

using engine::json;
namespace u = tiltmoss::mod_ads_utils;

// The zero dates set no limit and "*" fits any position, so a record built from the defaults
// passes the date and position filters. The given fields are written last and win, so a test names
// just the values that matter to it.
json rec(json fields) {
  json r = {{"priority", 1},
            {"begin_date", "0000-00-00 00:00:00"},
            {"end_date", "0000-00-00 00:00:00"},
            {"loc", "*"}};
  for (auto& [k, v] : fields.items()) r[k] = v;
  return r;
}

// Anything but an array, such as the null of an absent list, gives an empty vector. An empty
// result therefore doesn't tell an absent list from a fully filtered one; tests that care check
// is_null themselves.
std::vector<json> adids(const json& list) {
  std::vector<json> out;
  if (list.is_array())
    for (auto& r : list) out.push_back(r["adid"]);
  return out;
}

// The harness is built in the initializer list, so it is already running when the constructor body
// initialises the root. Every helper below reads or writes through that running state.
struct Ads : ::testing::Test {
  explicit Ads(const std::string& profile = "android") : h(options(profile)) {
    tiltmoss::load_root().init(nullptr);
  }
  static harness::Options options(const std::string& p) {
    harness::Options o;
    o.profile = p;
    return o;
  }
  // The app parameters for a case: the shipped warm-ups and intervals set to 0 (no limit)
  // unless the case gives its own.
  void params(const json& p) {
    // The zeros go in first so that the values of the case replace them. With {"as_until",
    // 100000}, for example, the warm-up becomes 100000 while the three intervals stay at 0.
    json all = {{"as_until", 0}, {"as_interval", 0}, {"ams_interval", 0}, {"ar_interval", 0}};
    for (auto& [k, v] : p.items()) all[k] = v;
    tiltmoss::mod_data::set_all("appparams", all);
  }
  void sys(const std::string& k, const json& v) { tiltmoss::mod_data::set("sys", k, v); }
  json sys(const std::string& k) { return tiltmoss::mod_data::get("sys", k); }
  void lists(const json& ads) { tiltmoss::mod_ads::set_ads_data(ads); }
  // Gives the harness clock plus an offset in seconds as UTC text, in the same layout as the date
  // fields of the records. The 19 characters and the terminator fit in the 32 bytes.
  std::string now_text(int64_t plus = 0) {
    int64_t t = h.rt().clock().epoch_seconds() + plus;
    engine::Date d = engine::utc_date(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute,
                  d.second);
    return buf;
  }
  harness::Harness h;
};

// The store is fixed by the profile when the harness is built, so each store needs its own fixture
// and can't be switched inside a test.
struct AdsOnApple : Ads {
  AdsOnApple() : Ads("ios") {}
};
struct AdsOnAmazon : Ads {
  AdsOnAmazon() : Ads("amazon") {}
};

TEST_F(Ads, ListsAreSortedByPriorityAndAMissingListIsAbsent) {
  // The text "9" is compared as a number with 2, and the higher priority comes first, which gives
  // the order 2, 1.
  lists({{"more", {rec({{"adid", 1}, {"priority", 2}}), rec({{"adid", 2}, {"priority", "9"}})}}});
  EXPECT_EQ(adids(u::get_ad_data("more")), (std::vector<json>{2, 1}));
  EXPECT_TRUE(u::get_ad_data("nosuchlist").is_null());
}

TEST_F(Ads, TheDateWindowKeepsItsFirstAndLastSecond) {
  // Record 1 ends at this very second and record 2 begins at it, so both are inside. Record 3
  // begins one second later and record 4 ended one second ago.
  lists(
      {{"more",
        {rec({{"adid", 1}, {"end_date", now_text()}}), rec({{"adid", 2}, {"begin_date", now_text()}}),
         rec({{"adid", 3}, {"begin_date", now_text(1)}}), rec({{"adid", 4}, {"end_date", now_text(-1)}})}}});
  EXPECT_EQ(adids(u::get_ad_data("more")), (std::vector<json>{1, 2}));
  // One second on, record 1 is past its end and record 3 has just begun. Record 2 has no end date
  // and stays.
  h.advance_ms(1000);
  EXPECT_EQ(adids(u::get_ad_data("more")), (std::vector<json>{2, 3}));
}

TEST_F(Ads, InstalledAppsGoButRatingRecordsAndTheMoreListKeepThem) {
  // Installed ids are kept as one comma-separated text. Ids 7 and 12 each match a task record, one
  // written as a number and the other as a text.
  sys("aids", "7,12");
  lists({{"task",
          {rec({{"adid", 1}, {"aid", 7}, {"ad_method", "tap"}}),
           rec({{"adid", 2}, {"aid", "12"}, {"ad_method", "tvg"}}),
           rec({{"adid", 3}, {"aid", 8}, {"ad_method", "tap"}})}},
         {"rate", {rec({{"adid", 4}, {"aid", 7}, {"ad_method", "rrw"}})}},
         {"more", {rec({{"adid", 5}, {"aid", 7}})}}});
  // Ids sent as numbers or as texts compare alike.
  EXPECT_EQ(adids(u::get_ad_data("task")), (std::vector<json>{3}));
  EXPECT_EQ(adids(u::get_ad_data("rate")), (std::vector<json>{4}));
  EXPECT_EQ(adids(u::get_ad_data("more")), (std::vector<json>{5}));
  EXPECT_TRUE(u::is_installed(12));
  EXPECT_TRUE(u::is_installed("7"));
  // Ids are compared whole: 1 is not installed although the text "7,12" contains that digit.
  EXPECT_FALSE(u::is_installed(1));
}

TEST_F(Ads, TheScreenListKeepsOnlyItsOwnMethodAndTasksFollowTheStore) {
  lists({{"screen", {rec({{"adid", 1}, {"ad_method", "sas"}}), rec({{"adid", 2}, {"ad_method", "other"}})}},
         {"task",
          {rec({{"adid", 3}, {"ad_method", "tap"}}), rec({{"adid", 4}, {"ad_method", "trw"}}),
           rec({{"adid", 5}, {"ad_method", "tvg"}})}}});
  EXPECT_EQ(adids(u::get_ad_data("screen")), (std::vector<json>{1}));
  EXPECT_EQ(adids(u::get_ad_data("task")), (std::vector<json>{3, 5}));  // Google: no rating task
}

TEST_F(AdsOnApple, RewardRecordsAndInstallTasksAreNotOffered) {
  // Record 1 differs from record 2 just by its reward_count, so that field alone decides its
  // removal. Of the tasks, "tap" goes and "tvg" stays.
  lists({{"screen",
          {rec({{"adid", 1}, {"ad_method", "sas"}, {"reward_count", 2}}),
           rec({{"adid", 2}, {"ad_method", "sas"}})}},
         {"task", {rec({{"adid", 3}, {"ad_method", "tap"}}), rec({{"adid", 5}, {"ad_method", "tvg"}})}}});
  EXPECT_EQ(adids(u::get_ad_data("screen")), (std::vector<json>{2}));
  EXPECT_EQ(adids(u::get_ad_data("task")), (std::vector<json>{5}));
}

TEST_F(AdsOnAmazon, RatedPlayersAreNotOfferedRatingRewards) {
  lists({{"rate",
          {rec({{"adid", 1}, {"ad_method", "rrw"}, {"reward_count", 3}}),
           rec({{"adid", 2}, {"ad_method", "r"}})}},
         {"task", {rec({{"adid", 3}, {"ad_method", "trw"}}), rec({{"adid", 4}, {"ad_method", "tap"}})}}});
  EXPECT_EQ(adids(u::get_ad_data("rate")),
            (std::vector<json>{1, 2}));  // Amazon keeps rewarded rating records
  EXPECT_EQ(adids(u::get_ad_data("task")), (std::vector<json>{3, 4}));
  // The lists are not set again here. The filter runs at each get_ad_data call, so the flag takes
  // effect at once: it drops the "rrw" record with its reward and the "trw" task, and leaves the
  // "r" record and the "tap" task.
  sys("rated", 1);
  EXPECT_EQ(adids(u::get_ad_data("rate")), (std::vector<json>{2}));
  EXPECT_EQ(adids(u::get_ad_data("task")), (std::vector<json>{4}));
}

TEST_F(Ads, MalformedListsAndRecordsAreSkipped) {
  // Written straight into the section that get_ad_data reads, without passing through
  // set_ads_data. A list that is not an array reads as null, just like an absent one.
  tiltmoss::mod_data::set("ads", "embed", "not a list");
  EXPECT_TRUE(u::get_ad_data("embed").is_null());
  tiltmoss::mod_data::set("ads", "embed", json::array({7, "x", rec({{"adid", 1}}), nullptr}));
  EXPECT_EQ(adids(u::get_ad_data("embed")), (std::vector<json>{1}));
  // A pick from a list without a single usable record gives null, so callers must test the result
  // before reading fields from it.
  EXPECT_TRUE(u::get_random_ad(json::array({7, nullptr}), "map").is_null());
}

TEST_F(Ads, TheLocationTest) {
  struct Case {
    const char* loc;
    const char* position;
    bool shows;
  };
  // The positions in loc are separated by "|" and compared whole: "level" does not match
  // "levelend" although it is its beginning. An empty loc fits no position, while "*" fits any.
  for (const Case c : {Case{"*", "as_timer", true}, Case{"*", "appresume", true}, Case{"", "map", false},
                       Case{"map|levelend", "levelend", true}, Case{"map|levelend", "level", false}}) {
    SCOPED_TRACE(std::string(c.loc) + " @ " + c.position);
    EXPECT_EQ(u::is_show_in_local(rec({{"loc", c.loc}}), c.position), c.shows);
  }
}

TEST_F(Ads, TheWeightedPickFollowsThePriorities) {
  json list = {rec({{"adid", 1}, {"priority", 5}}), rec({{"adid", 2}, {"priority", 3}}),
               rec({{"adid", 3}, {"priority", 0}}), rec({{"adid", 4}, {"priority", 9}, {"loc", "home"}})};
  // A fixed seed makes the 8000 draws the same on every run, so the tolerance below can't fail by
  // chance.
  h.rt().service<engine::Random>().set_seed(12345);
  std::map<int, int> picks;
  for (int i = 0; i < 8000; ++i) ++picks[u::get_random_ad(list, "map")["adid"].get<int>()];
  EXPECT_EQ(picks.count(3), 0u);  // no weight, never picked
  EXPECT_EQ(picks.count(4), 0u);  // not at this position
  // Only records 1 and 2 carry weight at "map", 5 + 3 = 8 in total, so about 5000 and 3000 of the
  // 8000 picks are expected. The tolerance of 0.03 is 240 picks. If the 9 of record 4 were
  // counted, the shares would fall to 5/17 and 3/17.
  EXPECT_NEAR(picks[1] / 8000.0, 5.0 / 8, 0.03);
  EXPECT_NEAR(picks[2] / 8000.0, 3.0 / 8, 0.03);
  // With a total weight of zero the pick gives null instead of falling back to some record.
  EXPECT_TRUE(u::get_random_ad(json::array({rec({{"priority", 0}})}), "map").is_null());
}

// Calls of the show rule at one position; the outcome of each.
std::vector<bool> calls(const std::string& kind, const std::optional<std::string>& pos, int n) {
  // The order matters, since a call can move the stored counter on which the next call's answer
  // depends.
  std::vector<bool> out;
  for (int i = 0; i < n; ++i) out.push_back(u::ad_tag_should_show(kind, pos));
  return out;
}

TEST_F(Ads, TheShowRule) {
  struct Case {
    const char* what;
    json params;
    const char* kind;
    std::optional<std::string> position;
    std::vector<bool> outcomes;
  };
  const std::vector<bool> none = {false, false, false, false};
  // Calls are counted from 1. Step 2 shows when the count is a multiple of 2, so calls 2 and 4
  // pass. The warm-up of 5 refuses counts 1 to 4 and lets call 5 through. In the last case no play
  // time has passed, which is below the 100000 seconds asked for.
  const std::vector<Case> cases = {
      {"banners and completion rows never", {{"ab_default", 1}, {"ac_default", 1}}, "ab", "home", none},
      {"completion rows never", {{"ac_default", 1}}, "ac", "complete", none},
      {"the task wall always", json::object(), "at", "rate_button", {true, true, true, true}},
      {"the more-apps list always", {{"am_until", 99999}}, "am", "xbar", {true, true, true, true}},
      {"step 1 shows every call", {{"as_levelend", 1}}, "as", "levelend", {true, true, true, true}},
      {"step 2 shows every second call", {{"as_levelend", 2}}, "as", "levelend", {false, true, false, true}},
      {"step 0 never", {{"as_levelend", 0}, {"as_default", 1}}, "as", "levelend", none},
      {"no step at all never", json::object(), "as", "map", none},
      {"an absent position counts as default",
       {{"as_default", 1}},
       "as",
       std::nullopt,
       {true, true, true, true}},
      {"a warm-up of 5",
       {{"ams_map", 1}, {"ams_map_until", 5}},
       "ams",
       "map",
       {false, false, false, false, true, true}},
      {"numbers as texts", {{"as_levelend", "2"}}, "as", "levelend", {false, true, false, true}},
      {"the first seconds of play", {{"as_levelend", 1}, {"as_until", 100000}}, "as", "levelend", none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    params(c.params);
    // The number of expected outcomes also sets how many calls are made.
    EXPECT_EQ(calls(c.kind, c.position, static_cast<int>(c.outcomes.size())), c.outcomes);
    // The counters live in section "sys" and outlast a change of parameters. Without this reset a
    // later case would start in the middle of the count, and the warm-up case would pass too
    // early. A new case with another kind or position needs its counter added here.
    for (const char* k : {"ab_home_times", "ac_complete_times", "as_levelend_times", "as_default_times",
                          "ams_map_times", "at_rate_button_times", "am_xbar_times", "as_map_times"})
      sys(k, nullptr);
  }
  params({{"ab_default", 1}});
  // A banner is refused before any counting, so neither its own counter nor the default one is
  // written.
  u::ad_tag_should_show("ab", "home");
  EXPECT_TRUE(sys("ab_home_times").is_null());
  EXPECT_TRUE(sys("ab_default_times").is_null());
}

TEST_F(Ads, PositionsWithoutAStepOfTheirOwnShareTheDefaultCounter) {
  // Only the default step is set, so both positions move as_default_times. The counts 1, 2, 3 and
  // 4 fall on alternating positions, and those with count 2 and 4 show.
  params({{"as_default", 2}});
  EXPECT_FALSE(u::ad_tag_should_show("as", "levelend"));
  EXPECT_TRUE(u::ad_tag_should_show("as", "map"));
  EXPECT_FALSE(u::ad_tag_should_show("as", "map"));
  EXPECT_TRUE(u::ad_tag_should_show("as", "levelend"));
  // The stored value is the number of the next call, so it reads 5 after four calls.
  EXPECT_EQ(sys("as_default_times"), 5);
  // A step of 0 given for the position itself wins over the default step of 2; it is not treated
  // as missing.
  params({{"as_default", 2}, {"as_levelend", 0}});
  u::ad_tag_should_show("as", "levelend");
  EXPECT_TRUE(sys("as_levelend_times").is_null());  // a zero step moves no counter
}

TEST_F(Ads, IntervalsHoldTheRuleBack) {
  // Both steps are 1, so the count never refuses and only the intervals can. "levelend" uses the
  // general 60 seconds and last_ad_as_time: 30 seconds is too soon, 61 is enough.
  params({{"as_levelend", 1}, {"as_interval", 60}, {"as_appresume", 1}, {"as_appresume_interval", 600}});
  const int64_t now = h.rt().clock().epoch_seconds();
  sys("last_ad_as_time", now - 30);
  EXPECT_FALSE(u::ad_tag_should_show("as", "levelend"));
  sys("last_ad_as_time", now - 61);
  EXPECT_TRUE(u::ad_tag_should_show("as", "levelend"));
  // "appresume" has an interval and a time stamp of its own: 300 of the 600 seconds is too soon,
  // 700 is enough.
  sys("last_ad_as_resume_time", now - 300);
  EXPECT_FALSE(u::ad_tag_should_show("as", "appresume"));
  sys("last_ad_as_resume_time", now - 700);
  EXPECT_TRUE(u::ad_tag_should_show("as", "appresume"));
  // 61 seconds passed the configured 60 above, but they are fewer than the 1000 that now apply.
  sys("debug_interval_as", 1000);  // the console's override
  EXPECT_FALSE(u::ad_tag_should_show("as", "levelend"));
}

TEST_F(Ads, RatingStepsMoveToTheirNextStep) {
  // First show at the 3rd call, then every 2nd call after it, at most 2 steps beyond the first.
  params({{"ar_style", 1}, {"ar_levelend", 3}, {"ar_levelend_nextstep", 5}, {"ar_levelend_nextstep_max", 2}});
  std::vector<bool> got = calls("ar", "levelend", 9);
  // Call 3 shows (S["1"] = 3); then N = 5 - 3 = 2 from S[1]: call 5 (S["2"] = 5); then N = 5 from S[2]:
  // call 10 would show but (10 - 3) / 5 exceeds the max of 2 only from call 14 on.
  EXPECT_EQ(got, (std::vector<bool>{false, false, true, false, true, false, false, false, false}));
  // The steps are stored by their number as a text key, with the call at which each one showed.
  // They are the base from which the next show is worked out.
  EXPECT_EQ(sys("showrate"), (json{{"1", 3}, {"2", 5}}));
}

TEST_F(Ads, LinksGoThroughTheLinkEndpoint) {
  u::open_ad_url({{"adid", 5}, {"aid", 77}, {"ad_method", "sas"}});
  const auto& opened = h.rt().service<engine::SystemBrowser>().opened();
  ASSERT_EQ(opened.size(), 1u);
  const std::string& url = opened[0];
  // Searching backwards from position 0 can match only at the very start, so this is a test for
  // the beginning of the link.
  EXPECT_EQ(url.rfind(tiltmoss::mod_appinfo::get_appinfo("service_url").get<std::string>() + "/l/?", 0), 0u);
  // Each part is looked for separately, so the order of the parameters is free. The first three
  // carry the record's adid, aid and ad_method; for "fa=" only the name is required, not a value.
  for (const char* part : {"ad=5", "ta=77", "am=sas", "t=2", "dv=1", "fa="})
    EXPECT_NE(url.find(part), std::string::npos) << part;
}

TEST_F(Ads, SharedFlags) {
  EXPECT_FALSE(u::get_shared_data("facebook"));
  u::set_shared_data("facebook");
  // Only known names are kept: setting this one has no effect, and reading it back below gives
  // false.
  u::set_shared_data("myspace");
  EXPECT_TRUE(u::get_shared_data("facebook"));
  EXPECT_FALSE(u::get_shared_data("twitter"));
  EXPECT_FALSE(u::get_shared_data("myspace"));
}

}  // namespace
