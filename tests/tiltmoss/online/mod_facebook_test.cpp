// The social network over the simulated social SDK, with the real game started: connect with
// its login, failure and cancellation, the stored state across a restart, the return to the app
// through the open-address event, logouts, the invite dialog's outcomes, the install reports,
// and the session token that must never reach a file.
#include "tiltmoss/online/mod_facebook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/analytics_plugin.h"
#include "engine/display.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/http.h"
#include "engine/png_fixture.h"
#include "engine/social_network.h"
#include "engine/stage.h"
#include "support/harness.h"
#include "support/loopback_server.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/syscfg.h"
#include "tiltmoss/online/gta_uploader.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

using engine::json;
using Login = engine::SocialNetwork::LoginOutcome;
using Dialog = engine::SocialNetwork::DialogOutcome;
namespace fb = tiltmoss::mod_facebook;

const char* kAppId = "580201000000101";  // stonebloom's social app

// Options for a run with the real game started. Passing the directory of an earlier run as reuse
// lets this one find what that run saved; an empty text means no such directory.
harness::Options game(const std::string& profile, const std::string& reuse = "") {
  harness::Options o;
  o.profile = profile;
  o.start_game = true;
  o.reuse_data_dir = reuse;
  return o;
}

// One started game, the SDK's test side, and what the module announced.
struct Game {
  // The harness starts the game before the listener is added, so an announcement made during the
  // start itself is not recorded. Those that arrive in later frames are, such as the "login:true"
  // of a restart.
  explicit Game(const std::string& profile = "ios", const std::string& reuse = "") : h(game(profile, reuse)) {
    h.rt().service<engine::Events>().add_listener("tiltmossEvent", [this](const json& e) {
      if (e.value("phase", "") == "facebook")
        events.push_back(e["type"].get<std::string>() + ":" + e["success"].dump());
    });
  }
  engine::SocialNetwork& sdk() { return h.rt().service<engine::SocialNetwork>(); }
  // Returned as JSON so that a state that was never stored, null, can be told from the false that
  // a disconnect leaves.
  json stored() { return tiltmoss::mod_data::get("sys", "fb_is_connected"); }
  // Names and values of the analytics records queued so far whose name starts with "fb_".
  std::vector<json> social_records() {
    std::vector<json> out;
    for (const json& rec : tiltmoss::gta_uploader::log_list()) {
      const std::string name = rec.value("e", "");
      // rfind with position 0 can match at the very beginning only, so this keeps names that start
      // with "fb_" and not those that merely contain it.
      if (name.rfind("fb_", 0) != 0) continue;
      json row = {{"e", name}};
      // Copies a value only if the record has it. An absent one stays out of the row, so a
      // comparison with the expected object also proves that nothing more was sent.
      for (const char* k : {"v1", "v2", "v3"})
        if (rec.contains(k)) row[k] = rec[k];
      out.push_back(row);
    }
    return out;
  }

  harness::Harness h;
  std::vector<std::string> events;
};

TEST(SocialNetwork, ConnectReportsTheLoginOutcome) {
  struct Case {
    const char* what;
    Login outcome;
    bool ok;
    json stored;
    std::vector<std::string> events;
    json conn_end;
  };
  // Failure and cancellation look the same to the caller: false, "login:false", and a closing
  // record with v1 at 0 and nothing else. Neither writes the stored state, hence null and not
  // false.
  const Case cases[] = {
      {"login",
       Login::kLogin,
       true,
       true,
       {"login:true"},
       {{"e", "fb_conn_end"}, {"v1", 1}, {"v2", "use lite"}, {"v3", 0}}},
      {"failure", Login::kFailed, false, nullptr, {"login:false"}, {{"e", "fb_conn_end"}, {"v1", 0}}},
      {"cancel", Login::kCancelled, false, nullptr, {"login:false"}, {{"e", "fb_conn_end"}, {"v1", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g;
    // Keeps the login open until answer_login is called. Without it the simulated SDK would answer
    // by itself and the waiting state could not be checked.
    g.sdk().hold(true);
    std::vector<bool> results;
    fb::connect([&](bool ok) { results.push_back(ok); });
    auto logins = g.sdk().calls_of("login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].name, kAppId);
    EXPECT_EQ(logins[0].params, json::array({"public_profile", "user_friends", "email"}));

    g.h.frames(3);
    EXPECT_TRUE(results.empty());  // the player is still on the service's login page
    ASSERT_TRUE(g.sdk().answer_login(c.outcome));
    g.h.frames(1);
    EXPECT_EQ(results, std::vector<bool>{c.ok});
    EXPECT_EQ(fb::is_connected(), c.ok);
    EXPECT_EQ(g.stored(), c.stored);
    EXPECT_EQ(g.events, c.events);
    auto records = g.social_records();
    // Exactly two records, the beginning and the end of the attempt, whatever the outcome.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["e"], "fb_conn_begin");
    EXPECT_EQ(records[1], c.conn_end);
  }
}

TEST(SocialNetwork, AConnectedPlayerConnectsAtOnceAndStaysConnectedAcrossARestart) {
  // Lives outside the inner block, so the directory survives the first game and the second one can
  // start from it.
  harness::TempDir data;
  {
    Game g("ios", data.path());
    fb::connect(nullptr);
    g.h.frames(2);
    ASSERT_TRUE(fb::is_connected());

    // Connected: true inside the call, without another login.
    std::optional<bool> again;
    fb::connect([&](bool ok) { again = ok; });
    // No frame runs between the call and this check: for a connected player the callback has to
    // come before connect returns.
    EXPECT_EQ(again, true);
    EXPECT_EQ(g.sdk().calls_of("login").size(), 1u);
    auto records = g.social_records();
    // Two records from each connect. The second call logs both of its records although it started
    // no login.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2]["e"], "fb_conn_begin");
    EXPECT_EQ(records[3], (json{{"e", "fb_conn_end"}, {"v1", 1}, {"v2", "use lite"}, {"v3", 0}}));
  }
  // The next start logs in again by itself; the service's return to the app, while connected,
  // is announced as "open", then the login.
  Game g("ios", data.path());
  // True before any frame has run, from the stored state alone; the login that start-up sends out
  // is still unanswered at this point.
  EXPECT_TRUE(fb::is_connected());
  ASSERT_EQ(g.sdk().calls_of("login").size(), 1u);
  g.h.frames(2);
  EXPECT_EQ(g.events, (std::vector<std::string>{"open:true", "login:true"}));
  EXPECT_EQ(g.stored(), true);
}

TEST(SocialNetwork, TheSimulatorStoresTheLoginWithoutTheServiceAndAnnouncesItAtTheNextStart) {
  harness::TempDir data;
  {
    Game g("simulator", data.path());
    std::optional<bool> ok;
    fb::connect([&](bool r) { ok = r; });
    EXPECT_EQ(ok, true);
    EXPECT_EQ(g.stored(), true);
    EXPECT_FALSE(fb::is_connected());  // only the stored state changes
    EXPECT_TRUE(g.events.empty());
    EXPECT_TRUE(g.sdk().calls().empty());  // no login, no install report
  }
  // The second start takes its state from the first run's data, so is_connected is now true
  // although no login ever took place.
  Game g("simulator", data.path());
  EXPECT_TRUE(fb::is_connected());
  // The announcement comes 5 s after the start: at 4900 ms there is none yet, at 5100 ms it has
  // arrived.
  g.h.advance_ms(4900);
  EXPECT_TRUE(g.events.empty());
  g.h.advance_ms(200);
  EXPECT_EQ(g.events, std::vector<std::string>{"login:true"});
  EXPECT_TRUE(g.sdk().calls().empty());
}

TEST(SocialNetwork, OpenAddressesStartALoginOrAnnounceTheReturnUntilTheFirstConnect) {
  struct Case {
    const char* what;
    bool connected_before;  // stored from an earlier run
    bool connect_first;     // connect already called in this run
    const char* url;
    size_t logins;  // logins the address started
    std::vector<std::string> events;
  };
  // Both addresses must be named variables that outlive the table, because its rows keep plain
  // pointers into them. A temporary string would leave those pointers dangling.
  const std::string authorize = std::string("fb") + kAppId + "://authorize/#state=1";
  const std::string e2e = authorize + "&e2e=%7B%7D";
  // Before the first connect of a run, an address with the e2e part starts a login if the player
  // is not connected, and a plain authorize address announces "open" if he is. After a connect in
  // the same run neither does anything, and an empty or foreign address has no effect in the rows
  // below.
  const Case cases[] = {
      {"e2e, not connected", false, false, e2e.c_str(), 1, {"login:true"}},
      {"e2e, connected", true, false, e2e.c_str(), 0, {}},
      {"authorize, connected", true, false, authorize.c_str(), 0, {"open:true"}},
      {"authorize, not connected", false, false, authorize.c_str(), 0, {}},
      {"no address", true, false, "", 0, {}},
      {"other address", true, false, "stonebloom://level/3", 0, {}},
      {"e2e after connect", false, true, e2e.c_str(), 0, {}},
      {"authorize after connect", true, true, authorize.c_str(), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    harness::TempDir data;
    // A whole earlier run puts the connected state on disk. It ends with this block, before the
    // run under test opens the same directory.
    if (c.connected_before) {
      Game first("ios", data.path());
      fb::connect(nullptr);
      first.h.frames(2);
    }
    Game g("ios", data.path());
    g.h.frames(2);  // the start-up login of a connected player has come back
    // Drops what start-up itself announced, "open:true" and "login:true" for a connected player,
    // so that the address alone accounts for the events compared below.
    g.events.clear();
    if (c.connect_first) {
      fb::connect(nullptr);
      g.h.frames(2);
      g.events.clear();
    }
    // A connected player has already logged in once at start-up, and a row with connect_first may
    // have added a login, so the difference is what counts.
    const size_t before = g.sdk().calls_of("login").size();
    g.h.system_event("applicationOpen", c.url);
    // Checked before any frame runs: the login goes out while the event is being handled.
    EXPECT_EQ(g.sdk().calls_of("login").size() - before, c.logins);
    g.h.frames(2);
    // The login an address started brings the app back once more, while not yet connected:
    // that return is no "open".
    EXPECT_EQ(g.events, c.events);
  }
}

TEST(SocialNetwork, ALogoutIsOnlyAnnouncedAndADisconnectForgetsTheConnection) {
  Game g;
  fb::connect(nullptr);
  g.h.frames(2);
  g.events.clear();

  // A logout reported from outside leaves both the connection and the stored state as they were;
  // disconnect, further down, is what ends them.
  g.sdk().report_logout();  // the player logged out in the device's settings
  g.h.frames(1);
  EXPECT_EQ(g.events, std::vector<std::string>{"logout:true"});
  EXPECT_TRUE(fb::is_connected());
  EXPECT_EQ(g.stored(), true);

  fb::disconnect();
  EXPECT_EQ(g.sdk().calls_of("logout").size(), 1u);
  EXPECT_FALSE(fb::is_connected());
  // Stored as false, not removed, unlike the three keys that follow, which must be gone.
  EXPECT_EQ(g.stored(), false);
  for (const char* key : {"fb_me", "fb_friends", "fb_update_date"})
    EXPECT_TRUE(engine::is_absent(tiltmoss::mod_data::get("sys", key))) << key;
  EXPECT_EQ(g.social_records().back()["e"], "fb_disconnect");
  // disconnect changes the state at once, but its "logout:true" is looked for only after a frame,
  // when the SDK's answer has been delivered.
  g.h.frames(1);
  EXPECT_EQ(g.events.back(), "logout:true");

  // Not connected any more: the next connect logs in again.
  fb::connect(nullptr);
  EXPECT_EQ(g.sdk().calls_of("login").size(), 2u);
}

TEST(SocialNetwork, TheInviteDialogReportsWhetherThePlayerSentIt) {
  struct Case {
    const char* what;
    Dialog outcome;
    const char* response;
    bool ok;
  };
  // The response decides only when it is the cancellation text, which turns a completed dialog
  // into false. Any other text, even one that is not JSON, leaves "completed" as success.
  const Case cases[] = {
      {"sent", Dialog::kCompleted, "", true},
      {"sent, answer not JSON", Dialog::kCompleted, "fbconnect://success?request=7", true},
      {"cancelled", Dialog::kCancelled, "", false},
      {"completed with the cancellation text", Dialog::kCompleted, "Dialog was cancelled by user.", false},
      {"closed", Dialog::kClosed, "", false},
      {"error", Dialog::kFailed, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g;
    // Holds the login and the dialog alike, so the test can look at the state between the two and
    // before the dialog is answered.
    g.sdk().hold(true);
    std::vector<bool> results;
    fb::show_invite_dialog(nullptr, [&](bool ok) { results.push_back(ok); });
    EXPECT_TRUE(g.sdk().calls_of("showDialog").empty());  // connects first
    ASSERT_TRUE(g.sdk().answer_login(Login::kLogin));
    g.h.frames(1);
    // The dialog opens in the very frame that delivers the login, with the default texts, since
    // the caller passed none.
    auto dialogs = g.sdk().calls_of("showDialog");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].name, "requests");
    EXPECT_EQ(dialogs[0].params, (json{{"message", "Please play this game with me"},
                                       {"filter", "APP_NON_USERS"},
                                       {"title", "Invite"}}));
    g.h.frames(2);
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(g.sdk().answer_dialog(c.outcome, c.response));
    g.h.frames(1);
    EXPECT_EQ(results, std::vector<bool>{c.ok});
    // The invite is recorded before the connect it sets off, so "fb_invite" comes ahead of the
    // records of the login.
    EXPECT_EQ(g.social_records().front()["e"], "fb_invite");
  }
}

TEST(SocialNetwork, TheCallersInviteTextsWinAndAFailedLoginShowsNoDialog) {
  Game g;
  // With the login cancelled, the invite callback gets false and the chain ends there, before any
  // dialog.
  g.sdk().set_login_outcome(Login::kCancelled);
  std::vector<bool> results;
  fb::show_invite_dialog({{"message", "Beat my score"}, {"data", "x"}},
                         [&](bool ok) { results.push_back(ok); });
  g.h.frames(2);
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_TRUE(g.sdk().calls_of("showDialog").empty());

  g.sdk().set_login_outcome(Login::kLogin);
  // The caller's entries are laid over the defaults: message and title replace them, data is
  // passed through as an extra, and the missing filter is filled in.
  fb::show_invite_dialog({{"message", "Beat my score"}, {"title", "Come along"}, {"data", "x"}},
                         [&](bool ok) { results.push_back(ok); });
  g.h.frames(3);
  EXPECT_EQ(results, (std::vector<bool>{false, true}));
  auto dialogs = g.sdk().calls_of("showDialog");
  // Counts both attempts together, so it also confirms that the cancelled one opened nothing
  // later.
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].params, (json{{"message", "Beat my score"},
                                     {"title", "Come along"},
                                     {"data", "x"},
                                     {"filter", "APP_NON_USERS"}}));
}

TEST(SocialNetwork, ALinkIsSharedThroughTheLinkDialogAfterTheLogin) {
  struct Case {
    const char* what;
    Login login;
    Dialog dialog;
    size_t dialogs;
    bool ok;
  };
  // In the last row the dialog would report success if it were shown. The expected false therefore
  // comes from the login.
  const Case cases[] = {
      {"shared", Login::kLogin, Dialog::kCompleted, 1, true},
      {"dialog cancelled", Login::kLogin, Dialog::kCancelled, 1, false},
      {"login failed", Login::kFailed, Dialog::kCompleted, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g;
    g.sdk().set_login_outcome(c.login);
    g.sdk().set_dialog_outcome(c.dialog);
    std::vector<bool> results;
    fb::share_link("https://example.org/a", [&](bool ok, const json&) { results.push_back(ok); });
    g.h.frames(3);
    EXPECT_EQ(g.sdk().calls_of("login").size(), 1u);
    auto dialogs = g.sdk().calls_of("showDialog");
    ASSERT_EQ(dialogs.size(), c.dialogs);
    if (c.dialogs) {
      EXPECT_EQ(dialogs[0].name, "link");
      EXPECT_EQ(dialogs[0].params, (json{{"href", "https://example.org/a"}}));
    }
    EXPECT_EQ(results, std::vector<bool>{c.ok});
  }
}

TEST(SocialNetwork, InstallsAreReportedAtStartAndResumeAndTheResumeIsAnnouncedWhenConnected) {
  Game g;
  auto installs = g.sdk().calls_of("publishInstall");
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_EQ(installs[0].name, kAppId);
  // Every resume sends another install report, connected or not. The "resume" announcement depends
  // on the connection, which is why nothing is announced here.
  g.h.system_event("applicationResume");
  EXPECT_EQ(g.sdk().calls_of("publishInstall").size(), 2u);
  EXPECT_TRUE(g.events.empty());

  fb::connect(nullptr);
  g.h.frames(2);
  g.events.clear();
  g.h.system_event("applicationResume");
  EXPECT_EQ(g.sdk().calls_of("publishInstall").size(), 3u);
  EXPECT_EQ(g.events, std::vector<std::string>{"resume:true"});
}

TEST(SocialNetwork, CachedProfilePicturesAreRemovedAtEveryStart) {
  harness::TempDir data;
  {
    Game g("ios", data.path());
    // The first two names begin with "fbicon_" and must go, a finished picture and an unfinished
    // download. The third has the same word further in and must stay, so the match has to be at
    // the start of the name.
    for (const char* name : {"fbicon_42_square.png", "fbicon_tmp_42_large.png", "keep_fbicon.png"})
      ASSERT_TRUE(engine::Files::write_atomic(g.h.temporary() + "/" + name, "png"));
  }
  Game g("ios", data.path());
  EXPECT_EQ(engine::Files::list(g.h.temporary()), std::vector<std::string>{"keep_fbicon.png"});
}

// Every file under dir, whole, and the saved tables among them decoded from their scrambled form.
std::string everything_written(const std::string& dir) {
  std::string all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string text = engine::Files::read(entry.path().string()).value_or("");
    // The raw text is kept beside the decoded table, so a token is found in either form. The line
    // feed stops the end of one file and the beginning of the next from forming a match together.
    all += text + "\n";
    const json table = tiltmoss::mod_utils::jsn_zzz_decode(text);
    if (!engine::is_absent(table)) all += table.dump() + "\n";
  }
  return all;
}

TEST(SocialNetwork, TheSessionTokenReachesNoFile) {
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "debug mode: plain saves and the debug log" : "release");
    harness::TempDir data;
    std::vector<std::string> tokens;
    {
      Game g("ios", data.path());
      // Debug mode changes what is written, plain tables and a debug log, so both ways of writing
      // need their own pass.
      if (debug) tiltmoss::syscfg::set_debugmode(1);
      fb::connect(nullptr);
      g.h.frames(2);
      // Taken while the game is running, as the SDK goes away with it. The second run adds its own
      // token to the list.
      tokens.push_back(g.sdk().access_token());
      fb::show_invite_dialog(nullptr, nullptr);
      g.h.frames(2);
      // Suspending makes the game save, so the tables on disk date from after the login.
      g.h.system_event("applicationSuspend");
    }
    {
      Game g("ios", data.path());  // the start-up login
      g.h.frames(2);
      tokens.push_back(g.sdk().access_token());
      if (debug) {
        auto log = engine::Files::read(tiltmoss::log::_getDebugLogFile());
        EXPECT_NE(log.value_or("").find("fb_conn"), std::string::npos) << "the debug log was written";
      }
      g.h.system_event("applicationSuspend");
    }
    Game reader("ios", data.path());
    const std::string written = everything_written(data.path());
    // Guards the search below: if the tables could not be decoded, no token would be found in them
    // and the test would pass without having looked at anything.
    EXPECT_NE(written.find("\"fb_is_connected\":true"), std::string::npos);  // the saves were read
    for (const std::string& token : tokens) {
      // A very short token could turn up by chance, and an empty one is found in any text, so the
      // length is settled before the search.
      ASSERT_GE(token.size(), 20u);
      EXPECT_EQ(written.find(token), std::string::npos);
    }
  }
}

// The reduced mode never asks the service for social values: what needs the player's profile
// answers false at once and sends nothing, while the session request does reach the server.
TEST(SocialNetwork, TheReducedModeSendsNoSocialValueRequests) {
  harness::LoopbackServer server;
  server.answer({200, "{}"});
  harness::TempDir data;
  {
    harness::Options o;
    o.profile = "ios";
    o.reuse_data_dir = data.path();
    // A short run without the game, there to put the server's address into the data directory. It
    // ends with the block, so the address is in place when the game starts on the same directory.
    harness::Harness seed(o);
    // App information in the documents folder lies over the shipped one.
    seed.write_document("appcfg_apple.jsn", json{{"service_url", server.url()}}.dump());
  }
  Game g("ios", data.path());
  fb::connect(nullptr);
  g.h.frames(2);
  ASSERT_TRUE(fb::is_connected());
  std::vector<std::string> answers;
  auto note = [&](const char* what) {
    // The label is copied into the returned callback, while answers is held by reference and
    // therefore must outlive the calls.
    return [&answers, what](bool ok, const json&) {
      answers.push_back(std::string(what) + ":" + (ok ? "1" : "0"));
    };
  };
  // The score writes take no callback, so the missing /fb/ and /fb2/ paths at the end are what
  // checks them.
  fb::set_score("level", 12, true);
  fb::set_score("score", 300, false);
  fb::get_score("score", note("get_score"));
  fb::get_top_scores("score", 300, note("top"));
  fb::get_apprequests(note("requests"));
  fb::show_askfor_object_dialog(nullptr, "Lives please",
                                [&](bool ok) { answers.push_back(ok ? "ask:1" : "ask:0"); });
  // Compared with no frame in between, so the four refusals must have come inside the calls, in
  // the order they were made.
  EXPECT_EQ(answers, (std::vector<std::string>{"get_score:0", "top:0", "requests:0", "ask:0"}));
  EXPECT_TRUE(engine::is_absent(fb::get_me_and_friend_info()));
  // With no argument the address would be the player's own, and the player is unknown here, so it
  // is empty. A given id is enough to build one.
  EXPECT_EQ(fb::get_user_image_url(), "");
  EXPECT_EQ(fb::get_user_image_url("42"), "https://graph.facebook.com/42/picture?type=square");

  g.h.advance_ms(3000);  // the session request goes 2 s after the start
  ASSERT_TRUE(g.h.rt().service<engine::Http>().wait_transfers(10000));
  g.h.frames(1);
  std::vector<std::string> paths;
  for (const auto& r : server.received()) paths.push_back(r.path);
  // Shows that requests do reach this server. Without it, the absence of the two social paths
  // below would prove nothing.
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/a/"), paths.end());
  EXPECT_EQ(std::find(paths.begin(), paths.end(), "/fb/"), paths.end());
  EXPECT_EQ(std::find(paths.begin(), paths.end(), "/fb2/"), paths.end());
  EXPECT_TRUE(g.sdk().calls_of("showDialog").empty());
}

}  // namespace

// ---------------------------------------------------------------- the connect button

const char* kConnectLayout = R"({"ver": 3, "type": "group", "id": "root", "pos": [0, 0, 0], "anchor": [0, 0],
  "boxsize": [100, 100, 1], "children": [
  {"type": "button", "id": "btn_connect", "pos": [320, 500, 1], "anchor": [0.5, 0.5],
   "imagedefault": ["", "tiltmoss/images/point/btn_get.png"], "children": [
     {"type": "sprite", "id": "spr_coin", "image": ["", "tiltmoss/images/point/spr_coin.png"], "pos": [-40, 0, 1],
      "anchor": [0.5, 0.5]},
     {"type": "label", "id": "lbl_connect", "text": "Connect", "fontsize": 20, "halign": 1, "valign": 1,
      "pos": [20, 0, 1], "anchor": [0.5, 0.5], "boxsize": [80, 30, 0]},
     {"type": "label", "id": "lbl_fb_reward", "text": "", "fontsize": 20, "halign": 1, "valign": 1,
      "pos": [20, 20, 1], "anchor": [0.5, 0.5], "boxsize": [60, 30, 0]}]}]})";

TEST(SocialNetwork, AUsersPictureIsDownloadedOnceThenServedFromItsCachedFile) {
  harness::LoopbackServer server;
  // A picture of 80 by 60 in a single colour; its unequal sides make the scaling below depend on
  // which side is measured.
  server.answer({200, fixture::make_png(80, 60, [](int, int) { return 0x118AB2FFu; }), "image/png"});
  harness::Options first;
  first.profile = "ios";  // the error log lies in the documents folder
  harness::Harness prepare(first);
  prepare.write_document("appcfg_apple.jsn", json{{"fb_graph_url", server.url()}}.dump());
  // The directory has to outlast this run, which is stopped before the game opens it, so that the
  // game reads the changed graph address from its start.
  prepare.keep_data();
  prepare.stop();
  Game g("ios", prepare.data_dir());
  auto settle = [&g] {
    ASSERT_TRUE(g.h.rt().service<engine::Http>().wait_transfers(10000));
    // Frames come after the wait because the finished download is handled in a frame, where the
    // file is put in place and the caller is told.
    g.h.frames(2);
  };
  auto file = [&g](const std::string& name) { return engine::Files::exists(g.h.temporary() + "/" + name); };
  std::vector<bool> reports;
  auto note = [&reports](bool ok) { reports.push_back(ok); };
  // The baseline for the counts that follow, which keeps them right whatever reached the server
  // earlier.
  const size_t before = server.count();

  struct Case {
    const char* type;
    const char* asked;  // the size type the address asks for
    double scale;
  };
  // "full_30" asks the service for "large" and fits the shorter side to 30, so the 60 pixels give
  // 30 / 60 = 0.5. "square" is asked for by its own name and shown at scale 1.
  for (const Case& c : {Case{"square", "square", 1}, Case{"full_30", "large", 0.5}}) {
    SCOPED_TRACE(c.type);
    reports.clear();
    auto group = fb::get_user_image_obj("42", c.type, note);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->numChildren(), 0);  // returned before the picture
    settle();
    EXPECT_EQ(reports, std::vector<bool>{true});
    ASSERT_EQ(group->numChildren(), 1);
    EXPECT_DOUBLE_EQ(group->child(0)->xScale(), c.scale);  // the shorter side, 60, becomes 30
    const auto got = server.received().back();
    EXPECT_EQ(got.path, "/42/picture");
    EXPECT_EQ(got.query.at("type"), c.asked);
    EXPECT_TRUE(file(std::string("fbicon_42_") + c.type + ".png"));
    // The download goes to the tmp name first and ends up under the final one, so a half-finished
    // picture cannot be taken for a cached one.
    EXPECT_FALSE(file(std::string("fbicon_tmp_42_") + c.type + ".png"));
  }
  const size_t asked = server.count();
  EXPECT_EQ(asked, before + 2);
  reports.clear();
  auto again = fb::get_user_image_obj("42", "square", note);
  // The cached picture is there when the call returns, but the report still waits for a frame. A
  // caller thus gets the group before the callback in both cases.
  EXPECT_EQ(again->numChildren(), 1);  // from the cached file at once
  EXPECT_TRUE(reports.empty());        // reported in a later frame
  g.h.frames(2);
  EXPECT_EQ(reports, std::vector<bool>{true});
  EXPECT_EQ(server.count(), asked);

  // A failed download and names that cannot be file names.
  server.answer({404, "<html>no</html>", "text/html"});
  reports.clear();
  // The failed picture still gives the caller a group, which stays empty, and leaves no file under
  // the final name that a later call would take for a cached picture.
  auto missing = fb::get_user_image_obj("43", "square", note);
  settle();
  EXPECT_EQ(reports, std::vector<bool>{false});
  EXPECT_EQ(missing->numChildren(), 0);
  EXPECT_FALSE(file("fbicon_43_square.png"));
  const std::string log = g.h.read_document("error.log").value_or("");
  EXPECT_NE(log.find("Network error - download failed"), std::string::npos) << log;
  // The id becomes part of a file name, so one with a slash is turned down. These calls report
  // false without a request: the count below has grown by one, for id 43.
  for (const char* bad : {"../43", "a/b", ""}) {
    reports.clear();
    fb::get_user_image_obj(bad, "square", note);  // "" is the player, unknown in the reduced mode
    g.h.frames(2);
    EXPECT_EQ(reports, std::vector<bool>{false}) << bad;
  }
  EXPECT_EQ(server.count(), asked + 1);

  // A picture whose group has gone before it arrives stays in its download file only.
  server.answer({200, fixture::make_png(80, 60, [](int, int) { return 0x118AB2FFu; }), "image/png"});
  fb::get_user_image_obj("44", "square", note);  // the group is dropped at once
  settle();
  // The download itself is not called off when the group goes; the request still reaches the
  // server and its file is written.
  EXPECT_EQ(server.count(), asked + 2);
  EXPECT_TRUE(file("fbicon_tmp_44_square.png"));
  EXPECT_FALSE(file("fbicon_44_square.png"));
}

TEST(SocialNetwork, TheConnectButtonTakesItsModeAndConnectsOrRunsTheConnectTask) {
  struct Case {
    const char* what;
    json param;  // app parameter fb_connect_button
    json facebook_connected;
    bool connected;  // already logged in
    bool visible;
    bool coin;                       // spr_coin shown
    const char* reward;              // lbl_fb_reward
    size_t logins;                   // after the tap
    std::vector<std::string> tasks;  // task methods run
  };
  // In the hidden rows the coin and the empty reward text are just what the layout holds, so the
  // button's contents were left alone. Mode 2 shows the reward of 6 until facebook_connected is
  // set; after that it behaves like mode 1, without the coin.
  const Case cases[] = {
      {"absent: hidden", nullptr, nullptr, false, false, true, "", 0, {}},
      {"0: hidden", 0, nullptr, false, false, true, "", 0, {}},
      {"1: normal", 1, nullptr, false, true, false, "", 1, {}},
      {"2, rewarded before: normal", 2, 1, false, true, false, "", 1, {}},
      {"2: reward, the connect task logs in", 2, nullptr, false, true, true, "6", 1, {"tfc"}},
      {"1, connected: hidden", 1, nullptr, true, false, true, "", 0, {}},
  };
  // Holds the test layout under the same relative path that loadtui is given, so the overlay makes
  // it loadable like a shipped one.
  harness::TempDir overlay;
  std::filesystem::create_directories(overlay.path() + "/tiltmoss/tui");
  ASSERT_TRUE(engine::Files::write_atomic(overlay.path() + "/tiltmoss/tui/tiltmoss_connect_fixture.tui",
                                          kConnectLayout));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    harness::Options o = game("ios");
    o.overlays = {overlay.path()};
    harness::Harness h(o);
    auto& sdk = h.rt().service<engine::SocialNetwork>();
    // Connected before the button is set up, since set_facebook_connect_button decides then
    // whether to show it.
    if (c.connected) {
      fb::connect(nullptr);
      h.frames(2);
    }
    // Replaces the whole table. In the "absent" row the key is really missing, which is a
    // different case from a stored null or 0.
    tiltmoss::mod_data::set_all(
        "appparams", engine::is_absent(c.param) ? json::object() : json{{"fb_connect_button", c.param}});
    if (!engine::is_absent(c.facebook_connected))
      tiltmoss::mod_data::set("sys", "facebook_connected", c.facebook_connected);
    // The one task on offer. Its reward_count of 6 is the text expected on the reward label, and
    // its ad_method "tfc" is the name expected among the tasks run.
    tiltmoss::mod_ads::set_ads_data({{"task", json::array({{{"adid", 9},
                                                            {"ad_method", "tfc"},
                                                            {"loc", "*"},
                                                            {"priority", 1},
                                                            {"reward_count", 6},
                                                            {"reward_var", "hint"}}})}});
    auto layout = tiltmoss::mgr_tui::loadtui("tiltmoss/tui/tiltmoss_connect_fixture.tui");
    ASSERT_TRUE(layout);
    // The layout has to be on the stage for the tap further down to reach the button.
    engine::display::getCurrentStage().root()->insert(layout);
    auto button = tiltmoss::mgr_tui::tui_all(layout, "btn_connect");
    ASSERT_TRUE(button);
    fb::set_facebook_connect_button(button);
    EXPECT_EQ(button->isVisible(), c.visible);
    EXPECT_EQ(tiltmoss::mgr_tui::tui_all(button, "spr_coin")->isVisible(), c.coin);
    auto* reward = tiltmoss::mgr_tui::node(tiltmoss::mgr_tui::tui_all(button, "lbl_fb_reward"));
    EXPECT_EQ(reward->getText(), c.reward);
    // The layout places the label at x 20 to leave room for the coin at -40. With the coin hidden,
    // the label has to move to the middle, which is compared through the bounds with half a unit
    // of tolerance.
    if (c.visible && !c.coin) {  // "normal": the label stands centred on the button
      const engine::Bounds b = button->contentBounds();
      const engine::Bounds l = tiltmoss::mgr_tui::tui_all(button, "lbl_connect")->contentBounds();
      EXPECT_NEAR((l.xMin + l.xMax) / 2, (b.xMin + b.xMax) / 2, 0.5);
    }
    if (!c.visible) continue;
    const size_t logins = sdk.calls_of("login").size();
    h.advance_ms(1000);  // past earlier guards
    harness::tap_object(h.rt(), *button);
    // At 150 ms after the tap the button is still shown and no login has begun; another 100 ms
    // make 250, past the 200 ms at which it hides and acts.
    h.advance_ms(150);
    EXPECT_TRUE(button->isVisible());  // hidden 200 ms after the release
    EXPECT_EQ(sdk.calls_of("login").size(), logins);
    h.advance_ms(100);
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(sdk.calls_of("login").size() - logins, c.logins);
    std::vector<std::string> ran;
    // The task is recognised by its "ClickTask" analytics record. The normal button logs in
    // directly and leaves none, while the reward button reaches its single login through the "tfc"
    // task.
    for (const auto& e : h.rt().service<engine::AnalyticsPlugin>().logged())
      if (e.name == "ClickTask") ran.push_back(e.params.value("ad_method", ""));
    EXPECT_EQ(ran, c.tasks);
  }
}
