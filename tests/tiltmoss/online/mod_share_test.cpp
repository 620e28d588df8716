// Sharing over the simulated share popup and mail composer: the landing page addresses byte for
// byte, each path to its one "tshare" event (sent, cancelled, unavailable, the service's limit,
// the mail composer with and without an account), the simulator's alert, the Android mail
// attachment, the captured picture, and the log events of a share.
#include "tiltmoss/online/mod_share.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/alert.h"
#include "engine/analytics_plugin.h"
#include "engine/digest.h"
#include "engine/display_shapes.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/share_popup.h"
#include "support/harness.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/mod_backdoor.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_lang.h"

namespace {

namespace ms = tiltmoss::mod_share;
using engine::json;

// A started framework on a profile, with every "tshare" event it sends.
struct Sharing {
  // appcfg: app info laid over the shipped one (the store's "appcfg_<store>.jsn" in the documents).
  explicit Sharing(const std::string& profile, const json& appcfg = nullptr) : h(options(profile)) {
    // The default null means the shipped app info is used unchanged and no document is written.
    if (!appcfg.is_null()) {
      const std::string& store = h.rt().profile().store_target;
      // A profile without a store reads the apple file, so "none" is mapped to that name. The
      // document must be written before init, which reads it.
      h.write_document("appcfg_" + (store == "none" ? std::string("apple") : store) + ".jsn", appcfg.dump());
    }
    tiltmoss::load_root().init(nullptr);
    tiltmoss::mgr_gta::init();
    // The listener keeps a pointer to this object, so a Sharing has to stay where it was built and
    // must not be copied or moved.
    h.rt().service<engine::Events>().add_listener("tiltmossEvent", [this](const json& e) {
      // Other events share this name, and some may have no phase. The default keeps the lookup
      // from throwing on those.
      if (e.value("phase", "") == "tshare") events.push_back(e);
    });
  }
  static harness::Options options(const std::string& profile) {
    harness::Options o;
    o.profile = profile;
    return o;
  }
  engine::SharePopup& popup() { return h.rt().service<engine::SharePopup>(); }
  engine::MailComposer& mail() { return h.rt().service<engine::MailComposer>(); }
  engine::Alerts& alerts() { return h.rt().service<engine::Alerts>(); }
  // Names of the log events and analytics events that reached the outside plugin.
  std::vector<std::string> logged() {
    // The names are copied out, so a result is a snapshot: events logged later do not show up in
    // it.
    std::vector<std::string> out;
    for (const auto& e : h.rt().service<engine::AnalyticsPlugin>().logged()) out.push_back(e.name);
    return out;
  }
  // Declared ahead of the harness, so it is destroyed after it. An event sent while the harness
  // shuts down would still find a live vector.
  std::vector<json> events;
  harness::Harness h;
};

// Builds the complete event, because the tests compare whole records: an extra or missing field
// fails them as well as a wrong value.
json tshare(const std::string& service, const std::string& action) {
  return {{"name", "tiltmossEvent"}, {"phase", "tshare"}, {"service_name", service}, {"action", action}};
}

// The text a percent-escaped query value stands for; nullopt when an escape is malformed or
// uses upper-case digits.
std::optional<std::string> unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c != '%') {
      // Stricter than ordinary URL rules: only letters, digits and the underscore may stand
      // unescaped, so a bare "." or "-" is refused. The cast matters because isalnum is undefined
      // for negative char values.
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return std::nullopt;
      out += c;
      continue;
    }
    // Two digits must follow the percent sign. For "%3" at the end, i + 2 equals the size and the
    // value is refused.
    if (i + 2 >= s.size()) return std::nullopt;
    const std::string hex = s.substr(i + 1, 2);
    if (hex.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
    // For example "%3d" gives 61, the character "=".
    out += static_cast<char>(std::stoi(hex, nullptr, 16));
    // Skips the two digits. The loop's own increment then passes the percent sign.
    i += 2;
  }
  return out;
}

TEST(ShareAddress, LandingPagesByStoreModeLevelAndDebug) {
  struct Case {
    const char* profile;
    const char* mode;
    int level;
    bool debug;
    const char* want_prefix;
  };
  // The rows vary one part of the address at a time: the number after "t" follows the store (1 for
  // ios and the simulator, 2 for android, 3 for amazon), "m" and "l" carry the mode and level, and
  // the debug form puts a "d" before the "a".
  const Case cases[] = {
      {"android", "app", 0, false, "https://share.tiltmoss.example/nfs/a101_v1_t2_mapp_l0.html?rt="},
      {"ios", "app", 0, false, "https://share.tiltmoss.example/nfs/a101_v1_t1_mapp_l0.html?rt="},
      {"amazon", "app", 0, false, "https://share.tiltmoss.example/nfs/a101_v1_t3_mapp_l0.html?rt="},
      {"simulator", "app", 0, false, "https://share.tiltmoss.example/nfs/a101_v1_t1_mapp_l0.html?rt="},
      {"android", "level", 37, false, "https://share.tiltmoss.example/nfs/a101_v1_t2_mlevel_l37.html?rt="},
      {"ios", "level", 5, true, "https://share.tiltmoss.example/nfs/da101_v1_t1_mlevel_l5.html?rt="},
      {"amazon", "app", 0, true, "https://share.tiltmoss.example/nfs/da101_v1_t3_mapp_l0.html?rt="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + c.mode + " " + std::to_string(c.level));
    Sharing s(c.profile);
    // Has to come before the address is built, since the page name is chosen at that moment.
    if (c.debug) ms::set_share_debug();
    const std::string url = ms::get_share_mode_url(c.mode, c.level);
    const std::string prefix = c.want_prefix;
    // An assertion and not an expectation: the rest of the test cuts the address at the length of
    // this prefix, which makes sense only if the prefix matched.
    ASSERT_EQ(url.substr(0, prefix.size()), prefix);
    // The query is the analytics parameters in Base64, every "+", "/" and "=" escaped in
    // lower-case hexadecimal.
    const std::string rt = url.substr(prefix.size());
    EXPECT_EQ(rt.find_first_of("+/="), std::string::npos);
    const auto base64 = unescape(rt);
    ASSERT_TRUE(base64) << rt;
    // The parameters are asked for a second time here, so this relies on both calls giving the
    // same text. The virtual clock does not advance in between.
    EXPECT_EQ(*base64, tiltmoss::mgr_gta::get_base64_params());
    const auto text = engine::digest::base64_decode(*base64);
    ASSERT_TRUE(text);
    // Text that is not valid JSON becomes null here, so the next assertion reports it instead of
    // an empty optional being read.
    const json params = engine::parse_json(*text).value_or(json());
    ASSERT_TRUE(params.is_object());
    for (const char* key : {"aid", "did", "uuid", "v", "c", "m", "o", "p", "in"})
      EXPECT_TRUE(params.contains(key)) << key;
  }
}

TEST(ShareAddress, EscapesTheBase64SignsInLowerCase) {
  Sharing s("android");
  const std::string url = ms::get_share_mode_url();
  const std::string b64 = tiltmoss::mgr_gta::get_base64_params();
  // The expected value is built by escaping forwards, which is stricter than unescaping. A
  // needless escape such as "%41" for "A" would pass the unescape helper but fails this
  // comparison.
  std::string want;
  for (char c : b64) {
    if (c == '+')
      want += "%2b";
    else if (c == '/')
      want += "%2f";
    else if (c == '=')
      want += "%3d";
    else
      want += c;
  }
  // The 4 skips the characters of "?rt=" itself, leaving only the value.
  EXPECT_EQ(url.substr(url.find("?rt=") + 4), want);
}

TEST(ShareAddress, TheConsoleCommandSwitchesToTheDebugPageName) {
  Sharing s("android");
  EXPECT_NE(ms::get_share_mode_url().find("/nfs/a101_"), std::string::npos);
  // Goes through the console's own input path, so the command's registration is tested along with
  // its effect. It changes addresses built from now on.
  tiltmoss::mod_backdoor::inputCallback("debugshare");
  EXPECT_NE(ms::get_share_mode_url().find("/nfs/da101_"), std::string::npos);
}

TEST(ShareAddress, TheAppShareAddressIsTheAppLandingPage) {
  Sharing s("ios");
  // The service makes no difference to the address: both names give the app page at level 0.
  EXPECT_EQ(ms::get_share_url("facebook"), ms::get_share_mode_url("app", 0));
  EXPECT_EQ(ms::get_share_url("email"), ms::get_share_mode_url("app", 0));
}

TEST(ShareAddress, TheHostAndAppInfoFromTheSettings) {
  struct Case {
    json appcfg;
    const char* want_prefix;
  };
  // Each row overrides only part of the app info, and the rest keeps its shipped value. The id may
  // be a number or a string, and id and version are escaped as in the query: "2.1" becomes "2%2e1"
  // and "1 0&x=y" becomes "1%200%26x%3dy". The configured host ends in a slash, and the address
  // must not double it.
  const Case cases[] = {
      {{{"share_service_url", "https://share.example.test/"}},
       "https://share.example.test/nfs/a101_v1_t2_mapp_l0.html?rt="},
      {{{"aid", 7}, {"ver", "2.1"}}, "https://share.tiltmoss.example/nfs/a7_v2%2e1_t2_mapp_l0.html?rt="},
      {{{"aid", "1 0&x=y"}}, "https://share.tiltmoss.example/nfs/a1%200%26x%3dy_v1_t2_mapp_l0.html?rt="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appcfg.dump());
    Sharing s("android", c.appcfg);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The part after "?rt=" is left out.
    EXPECT_EQ(ms::get_share_mode_url().rfind(c.want_prefix, 0), 0u) << ms::get_share_mode_url();
  }
}

TEST(ShareUrl, MessagePerServiceAndModeThroughTheSharePopup) {
  struct Case {
    const char* service;
    const char* mode;
    int level;
    bool app_message;
  };
  // Only twitter with the app page gets a text. Facebook gets none in either mode, and neither
  // does twitter for a level.
  const Case cases[] = {
      {"twitter", "app", 0, true},
      {"facebook", "app", 0, false},
      {"twitter", "level", 12, false},
      {"facebook", "level", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.service) + " " + c.mode);
    Sharing s("ios");
    ms::share_url(c.service, c.mode, c.level);
    ASSERT_EQ(s.popup().open().size(), 1u);
    const auto& o = s.popup().open()[0].options;
    EXPECT_EQ(o.service, c.service);
    EXPECT_EQ(o.message, c.app_message ? tiltmoss::mgr_lang::getString("share_app_message") : "");
    // The comparison above would also pass if the text were missing from the language table and
    // both sides were empty. This line rules that out.
    EXPECT_FALSE(o.message.empty() && c.app_message);
    EXPECT_EQ(o.url, std::vector<std::string>{ms::get_share_mode_url(c.mode, c.level)});
    EXPECT_TRUE(o.image.empty());
    // No analytics event; the start of the share is logged without a scene.
    const auto logged = s.logged();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "share"), 0);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "ShareStart"), 1);
  }
}

TEST(ShareUrl, DefaultsToTheAppPageAndTheLevelFormToModeLevel) {
  Sharing s("ios");
  // With mode and level left out, the share must equal an explicit "app" with level 0.
  tiltmoss::share_url("facebook");
  tiltmoss::share_url_level("twitter", 9);
  ASSERT_EQ(s.popup().shown().size(), 2u);
  EXPECT_EQ(s.popup().shown()[0].url[0], ms::get_share_mode_url("app", 0));
  EXPECT_EQ(s.popup().shown()[1].url[0], ms::get_share_mode_url("level", 9));
  EXPECT_EQ(s.popup().shown()[1].message, "");
}

TEST(SharePopup, EachOutcomeEndsInOneEventAHundredMillisecondsLater) {
  struct Case {
    const char* answer;
    const char* limit;  // "" none, "*" the shared address, else another address
    const char* want;
    bool unavailable_alert;
  };
  // A limit counts only when it names the address being shared. Then even a "sent" answer is
  // reported as an error and followed by the unavailable alert, while a limit for another address
  // leaves the answer as it was.
  const Case cases[] = {
      {"sent", "", "sent", false},
      {"cancelled", "", "cancelled", false},
      {"sent", "*", "Error", true},
      {"sent", "https://elsewhere.example/", "sent", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + " limit " + c.limit);
    Sharing s("ios");
    ms::share_url("facebook");
    // The address is copied before the popup is answered. It is also needed for the "*" rows,
    // because it is known only once the share has built it.
    const std::string url = s.popup().open().at(0).options.url.at(0);
    ASSERT_TRUE(s.popup().answer(c.answer, 0, std::string(c.limit) == "*" ? url : c.limit));
    EXPECT_TRUE(s.events.empty()) << "the event waits 100 ms";
    const auto logged = s.logged();
    // The end of the share is logged at once, while the event is still waiting.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "ShareComplete"), 1);
    s.h.advance_ms(150);
    ASSERT_EQ(s.events.size(), 1u);
    EXPECT_EQ(s.events[0], tshare("facebook", c.want));
    // The alert comes later than the event, so the clock has to move on before its presence or
    // absence means anything.
    s.h.advance_ms(200);
    if (c.unavailable_alert) {
      ASSERT_NE(s.alerts().top(), nullptr);
      EXPECT_EQ(s.alerts().top()->title, tiltmoss::mgr_lang::getString("share_facebook_unavailable_title"));
    } else {
      EXPECT_EQ(s.alerts().top(), nullptr);
    }
    // A long wait after the outcome, so that a second event from the limit or from the alert would
    // show up.
    s.h.advance_ms(1000);
    EXPECT_EQ(s.events.size(), 1u) << "one event per share";
  }
}

TEST(SharePopup, AnUnavailableServiceAlertsAndReportsAnError) {
  Sharing s("ios");
  // Must be set before the share, because availability is checked before a popup is opened.
  s.popup().set_available("twitter", false);
  EXPECT_FALSE(tiltmoss::share_is_available("twitter"));
  ms::share_url("twitter");
  EXPECT_TRUE(s.popup().shown().empty());
  const auto logged = s.logged();
  // A share that never opened a popup still logs its end, just like one that was answered.
  EXPECT_EQ(std::count(logged.begin(), logged.end(), "ShareComplete"), 1);
  s.h.advance_ms(150);
  ASSERT_EQ(s.events.size(), 1u);
  EXPECT_EQ(s.events[0], tshare("twitter", "Error"));
  // As with a limit, the alert follows the event, so it is looked for only after a further wait.
  s.h.advance_ms(100);
  ASSERT_NE(s.alerts().top(), nullptr);
  EXPECT_EQ(s.alerts().top()->title, tiltmoss::mgr_lang::getString("share_twitter_unavailable_title"));
  EXPECT_EQ(s.alerts().top()->message, tiltmoss::mgr_lang::getString("share_twitter_unavailable_content"));
  EXPECT_EQ(s.alerts().top()->buttons,
            std::vector<std::string>{tiltmoss::mgr_lang::getString("share_twitter_unavailable_button")});
}

TEST(SharePopup, AvailabilityPerPlatform) {
  struct Case {
    const char* profile;
    bool facebook_off;
    bool no_mail;
    bool facebook;
    bool email;
  };
  // On ios both answers follow the device: the service's own state for facebook and the account
  // for mail. Android and amazon report both as available even with the service off and no mail
  // account. The tablet row shows facebook being checked there as on ios.
  const Case cases[] = {
      {"ios", false, false, true, true},  {"ios", true, false, false, true},
      {"ios", false, true, true, false},  {"android", true, true, true, true},
      {"amazon", true, true, true, true}, {"tablet", true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    Sharing s(c.profile);
    if (c.facebook_off) s.popup().set_available("facebook", false);
    if (c.no_mail) s.mail().set_account(false);
    EXPECT_EQ(ms::is_available("facebook"), c.facebook);
    EXPECT_EQ(ms::is_available("email"), c.email);
  }
}

TEST(ShareApp, SharesTheAppPictureAndTextsAndCallsBackBeforeTheListeners) {
  Sharing s("ios");
  std::vector<std::string> order;
  // A listener of its own, added next to the one in Sharing, to record when listeners run relative
  // to the callback.
  s.h.rt().service<engine::Events>().add_listener("tiltmossEvent", [&](const json& e) {
    if (e.value("phase", "") == "tshare") order.push_back("listener");
  });
  json got;
  // No scene is needed: null is accepted. The callback receives the same record that the listeners
  // get.
  tiltmoss::share_app(nullptr, "facebook", [&](const json& e) {
    got = e;
    order.push_back("callback");
  });
  ASSERT_EQ(s.popup().open().size(), 1u);
  const auto& o = s.popup().open()[0].options;
  EXPECT_EQ(o.service, "facebook");
  EXPECT_EQ(o.message, tiltmoss::mgr_lang::getString("share_message"));
  EXPECT_EQ(o.url, std::vector<std::string>{ms::get_share_mode_url("app", 0)});
  EXPECT_EQ(o.image, (std::vector<engine::PopupFile>{{"share.jpg", engine::Folder::Resource}}));
  // "share" once from the app share and once from the record it shares.
  auto logged = s.logged();
  EXPECT_EQ(std::count(logged.begin(), logged.end(), "share"), 2);
  EXPECT_EQ(std::count(logged.begin(), logged.end(), "ShareStart"), 1);
  s.popup().answer("sent");
  s.h.advance_ms(150);
  EXPECT_EQ(got, tshare("facebook", "sent"));
  // The callback runs first, so a caller can act on the outcome before the rest of the program
  // hears of it.
  EXPECT_EQ(order, (std::vector<std::string>{"callback", "listener"}));
}

TEST(ShareApp, AFailingCallbackStillLetsTheEventOut) {
  Sharing s("ios");
  // Since the callback runs before the listeners, an exception that got past the share code would
  // stop the event. It has to be caught there and the event sent anyway.
  tiltmoss::share_app(nullptr, "twitter", [](const json&) { throw std::runtime_error("callback broke"); });
  s.popup().answer("cancelled");
  s.h.advance_ms(150);
  ASSERT_EQ(s.events.size(), 1u);
  EXPECT_EQ(s.events[0], tshare("twitter", "cancelled"));
}

TEST(ShareMsg, ARecordWithoutAddressSharesTheAppPageAndNamesItsScene) {
  Sharing s("ios");
  auto scene = std::make_shared<engine::Scene>("scn_mainmenu");
  ms::ShareRecord r;
  r.service_name = "facebook";
  r.message = "Look at this";
  // The record has no address, so the app page is filled in, while its own message is kept. The
  // scene is passed only so that its name can be logged.
  ms::share_msg(scene, r);
  ASSERT_EQ(s.popup().shown().size(), 1u);
  EXPECT_EQ(s.popup().shown()[0].url, std::vector<std::string>{ms::get_share_mode_url("app", 0)});
  EXPECT_EQ(s.popup().shown()[0].message, "Look at this");
  const auto& logged = s.h.rt().service<engine::AnalyticsPlugin>().logged();
  auto start =
      std::find_if(logged.begin(), logged.end(), [](const auto& e) { return e.name == "ShareStart"; });
  // Checked before the iterator is used, as reading the end iterator would be undefined.
  ASSERT_NE(start, logged.end());
  // With a scene the start event has a second parameter, its name. Shares without a scene log the
  // service alone.
  EXPECT_EQ(start->params, (json{{"service_name", "facebook"}, {"scene_name", "scn_mainmenu"}}));
}

TEST(ShareMail, TheComposerOpensWithTheRecordAndReportsSuccessAtOnce) {
  Sharing s("ios");
  ms::ShareRecord r;
  r.service_name = "email";
  r.title = "A puzzle";
  r.message = "Try it:";
  r.url = "https://share.example.test/x";
  r.to = {"a@example.test", "b@example.test"};
  r.img_file = "share.jpg";
  tiltmoss::share_msg(nullptr, r);
  ASSERT_EQ(s.mail().composed().size(), 1u);
  const auto& m = s.mail().composed()[0];
  EXPECT_EQ(m.subject, "A puzzle");
  EXPECT_EQ(m.body, "Try it: https://share.example.test/x");
  EXPECT_EQ(m.to, r.to);
  EXPECT_EQ(m.attachment, (std::vector<engine::PopupFile>{{"share.jpg", engine::Folder::Resource}}));
  // Mail goes to the composer alone. The popup must not open as well.
  EXPECT_TRUE(s.popup().shown().empty());
  s.h.advance_ms(150);
  ASSERT_EQ(s.events.size(), 1u);
  // The composer's path uses its own words: the service is "mail", not the record's "email", and
  // the action is "Success", not "sent". It is reported without waiting for an answer from the
  // composer.
  EXPECT_EQ(s.events[0], tshare("mail", "Success"));
}

TEST(ShareMail, WithoutAMailAccountAlertsAndReportsAnError) {
  Sharing s("ios");
  // The account has to be removed before the share, which checks for it before opening the
  // composer.
  s.mail().set_account(false);
  ms::ShareRecord r;
  r.service_name = "email";
  r.url = "https://share.example.test/x";
  ms::share_msg(nullptr, r);
  EXPECT_TRUE(s.mail().composed().empty());
  s.h.advance_ms(150);
  ASSERT_EQ(s.events.size(), 1u);
  // The failure keeps the "mail" name of the composer's path, so listeners see one service name
  // for both outcomes.
  EXPECT_EQ(s.events[0], tshare("mail", "Error"));
  s.h.advance_ms(100);
  ASSERT_NE(s.alerts().top(), nullptr);
  EXPECT_EQ(s.alerts().top()->title, tiltmoss::mgr_lang::getString("email_noaccount_title"));
  EXPECT_EQ(s.alerts().top()->message, tiltmoss::mgr_lang::getString("email_noaccount_message"));
  EXPECT_EQ(s.alerts().top()->buttons,
            std::vector<std::string>{tiltmoss::mgr_lang::getString("email_noaccount_button")});
}

TEST(ShareMail, OnAndroidThePictureIsAttachedFromTheDocumentsUnderItsOwnName) {
  struct Case {
    const char* img_file;
    bool companion;
    const char* want_name;
  };
  // The companion is a file named like the picture with ".txt" added, holding its bytes. The
  // second row has folders in the path, which the attachment's name must drop. The third has no
  // companion, so there is nothing to copy.
  const Case cases[] = {
      {"share.jpg", true, "share.jpg"},
      {"pics/2026/holiday_card.png", true, "holiday_card.png"},
      {"share.jpg", false, "share.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.img_file);
    Sharing s("android");
    const std::string img = c.img_file;
    if (c.companion) {
      // Gives "pics/2026" for the second row and an empty string for a plain file name, which
      // needs no folder.
      const auto dir = img.find('/') == std::string::npos ? std::string() : img.substr(0, img.rfind('/'));
      if (!dir.empty()) engine::Files::make_dirs(s.h.temporary() + "/" + dir);
      // An assertion, because a companion that was not written would look like a fault in the
      // copying further down.
      ASSERT_TRUE(engine::Files::write_atomic(s.h.temporary() + "/" + img + ".txt", "picture bytes"));
    }
    ms::ShareRecord r;
    r.service_name = "email";
    r.img_file = img;
    // Names the folder the picture is taken from. The companion was written to the same one.
    r.img_dir = engine::Folder::Temporary;
    ms::share_msg(nullptr, r);
    ASSERT_EQ(s.mail().composed().size(), 1u);
    // The attachment points to the documents whatever folder the record named, and it does so even
    // when no companion was there to copy.
    EXPECT_EQ(s.mail().composed()[0].attachment,
              (std::vector<engine::PopupFile>{{c.want_name, engine::Folder::Documents}}));
    // With a companion the bytes must arrive unchanged under the bare file name. Without one, no
    // document may appear, not even an empty one.
    EXPECT_EQ(s.h.read_document(c.want_name),
              c.companion ? std::optional<std::string>("picture bytes") : std::nullopt);
  }
}

TEST(ShareImage, TheCapturedObjectIsSharedAsSharePngInTheTemporaryFolder) {
  Sharing s("ios");
  auto rect = engine::Rect::create(40, 30);
  rect->setFillColor(0.2, 0.5, 0.7);
  ms::ShareRecord r;
  r.service_name = "facebook";
  r.url = "https://share.example.test/pic";
  // The record names no picture of its own: the capture writes one and puts it in the record
  // before the share goes on.
  tiltmoss::share_msg_with_imageobj(nullptr, r, rect);
  ASSERT_EQ(s.popup().shown().size(), 1u);
  EXPECT_EQ(s.popup().shown()[0].image,
            (std::vector<engine::PopupFile>{{"share.png", engine::Folder::Temporary}}));
  const auto png = engine::Files::read(s.h.temporary() + "/share.png");
  ASSERT_TRUE(png);
  // A PNG file starts with the byte 0x89 and then the letters "PNG", so the comparison starts at
  // index 1. It proves a real image was written, not just a file with that name.
  EXPECT_EQ(png->substr(1, 3), "PNG");
}

TEST(ShareImage, WithoutAnObjectNothingHappens) {
  Sharing s("ios");
  bool called = false;
  ms::ShareRecord r;
  r.service_name = "facebook";
  ms::share_msg_with_imageobj(nullptr, r, nullptr, [&](const json&) { called = true; });
  // Five times the usual 100 ms delay, so an event or callback that was merely late would still be
  // caught.
  s.h.advance_ms(500);
  EXPECT_TRUE(s.popup().shown().empty());
  EXPECT_TRUE(s.events.empty());
  EXPECT_FALSE(called);
  // The share must stop before its first log event, so that the counts do not include shares that
  // never happened.
  const auto logged = s.logged();
  EXPECT_EQ(std::count(logged.begin(), logged.end(), "share"), 0);
}

TEST(ShareSimulator, AnAlertAsksAndItsAnswerIsTheOutcome) {
  struct Case {
    int button;
    const char* want;
  };
  // Buttons are counted from 1 in the order shown: 1 is YES and gives "sent", 2 is NO and gives
  // "cancelled".
  for (const Case& c : {Case{1, "sent"}, Case{2, "cancelled"}}) {
    SCOPED_TRACE(c.want);
    Sharing s("simulator");
    ms::share_url("twitter");
    EXPECT_TRUE(s.popup().shown().empty());
    // The alert is also delayed, so it can be looked for only after the clock has moved.
    s.h.advance_ms(150);
    ASSERT_NE(s.alerts().top(), nullptr);
    EXPECT_EQ(s.alerts().top()->title, "twitter share simulator");
    EXPECT_EQ(s.alerts().top()->message, "share  succeed or not?");
    EXPECT_EQ(s.alerts().top()->buttons, (std::vector<std::string>{"YES", "NO"}));
    // Until a button is pressed the share is open and nothing may be reported.
    EXPECT_TRUE(s.events.empty());
    ASSERT_TRUE(s.alerts().press(c.button));
    // The answer is passed on with the same delay as a popup's, so the event needs another wait.
    s.h.advance_ms(150);
    ASSERT_EQ(s.events.size(), 1u);
    EXPECT_EQ(s.events[0], tshare("twitter", c.want));
    // No popup was asked for, so only the end of the share is logged.
    const std::string log = s.h.read_document("debug_log_event.log").value_or("");
    EXPECT_NE(log.find("ShareComplete"), std::string::npos) << log;
    EXPECT_EQ(log.find("ShareStart"), std::string::npos) << log;
  }
}

TEST(ShareSimulator, TheMailShareAsksTooAndOpensNoComposer) {
  Sharing s("simulator");
  ms::ShareRecord r;
  r.service_name = "email";
  // The record has only a service name. That is enough here, because no composer is filled in.
  ms::share_msg(nullptr, r);
  s.h.advance_ms(150);
  ASSERT_NE(s.alerts().top(), nullptr);
  EXPECT_EQ(s.alerts().top()->title, "email share simulator");
  ASSERT_TRUE(s.alerts().press(1));
  s.h.advance_ms(150);
  EXPECT_TRUE(s.mail().composed().empty());
  ASSERT_EQ(s.events.size(), 1u);
  // The simulator reports the service name as given, "email", and the action as "sent". The
  // composer's path on a device says "mail" and "Success" for the same share.
  EXPECT_EQ(s.events[0], tshare("email", "sent"));
}

TEST(ShareSimulator, TwoSharesAtOnceEachGetTheirOwnEvent) {
  Sharing s("simulator");
  ms::share_url("facebook");
  // The second share starts while the first is still unanswered, so the two outcomes must not
  // share one pending state.
  ms::share_url("twitter");
  s.h.advance_ms(150);
  ASSERT_TRUE(s.alerts().press(2));  // facebook: NO
  // The first share has to finish before the second alert is answered. The wait lets its event out
  // and leaves the other alert to be pressed.
  s.h.advance_ms(150);
  ASSERT_TRUE(s.alerts().press(1));  // twitter: YES
  s.h.advance_ms(150);
  // Different answers are used on purpose: if the second share overwrote the first, the service
  // names or the actions would come out equal or swapped.
  EXPECT_EQ(s.events, (std::vector<json>{tshare("facebook", "cancelled"), tshare("twitter", "sent")}));
}

}  // namespace
