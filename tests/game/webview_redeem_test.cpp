// The web-view popup and redeem codes through the real game and a loopback service: the
// navigation contract as a table of addresses, the error page, every way of closing, and the
// redeem path end to end (a code typed on the local page, the request's body and signature,
// the rewards, the "redeem" event reaching the game, the alerts and the opener's report).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/alert.h"
#include "engine/digest.h"
#include "engine/display.h"
#include "engine/display_text.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/http.h"
#include "engine/system_browser.h"
#include "engine/text_field.h"
#include "engine/web_view.h"
#include "support/harness.h"
#include "support/loopback_server.h"
#include "support/screen_helpers.h"
#include "support/screenshot_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/gta_uploader.h"
#include "tiltmoss/online/mod_redeem.h"
#include "tiltmoss/online/scene_webview.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

using engine::json;
using tiltmoss::scene_webview::WebViewPopup;

std::string lang(const char* key) {
  return *key ? tiltmoss::mgr_lang::getString(key) : "";
}

std::string sign_word() {
  auto text = engine::Files::read(harness::resource_dir() + "/tiltmoss/dat/service_sign.jsn");
  return engine::parse_json(text.value_or("")).value_or(json())["word"].get<std::string>();
}

// A started game whose service address is the loopback server: the app information lies in
// the documents folder of an earlier start of the same install.
class Redeem {
 public:
  explicit Redeem(const char* profile = "android")
      : first(prepare(profile, server.url())), h(started(profile, first->data_dir())) {
    h.frames(3);
    h.rt().service<engine::Events>().add_listener("tiltmossEvent", [this](const json& e) {
      if (e["phase"] == "redeem") events.push_back(e);
    });
  }
  static std::unique_ptr<harness::Harness> prepare(const char* profile, const std::string& url) {
    harness::Options o;
    o.profile = profile;
    auto h = std::make_unique<harness::Harness>(o);
    const std::string target = std::string(profile) == "android" ? "google" : "apple";
    h->write_document("appcfg_" + target + ".jsn", json{{"service_url", url}}.dump());
    h->keep_data();
    return h;
  }
  static harness::Options started(const char* profile, const std::string& dir) {
    harness::Options o;
    o.profile = profile;
    o.reuse_data_dir = dir;
    o.start_game = true;
    return o;
  }

  std::shared_ptr<WebViewPopup> popup() {
    return std::dynamic_pointer_cast<WebViewPopup>(
        tiltmoss::mgr_popup::getScene(tiltmoss::scene_webview::kName));
  }
  std::shared_ptr<WebViewPopup> open(const std::string& type) {
    tiltmoss::show_webview(type, [this](bool ok) { reports.push_back(ok); });
    h.frames(3);
    return popup();
  }
  void settle() {
    ASSERT_TRUE(h.rt().service<engine::Http>().wait_transfers(10000));
    h.frames(2);
  }
  // The alert queue's alert now on top: its title, or "" when none.
  std::string alert_title() {
    h.advance_ms(300);
    const auto* top = h.rt().service<engine::Alerts>().top();
    return top ? top->title : "";
  }
  void press_alert(int index = 1) {
    h.rt().service<engine::Alerts>().press(index);
    h.advance_ms(300);
  }
  // Types code into the local page's field and presses its button, as a player would.
  void type_and_redeem(const std::shared_ptr<WebViewPopup>& p, const std::string& code) {
    harness::tap_object(h.rt(), *p->code_field());
    h.frames(1);
    h.rt().service<engine::TextInput>().type(code);
    h.frames(1);
    h.advance_ms(600);
    harness::tap_object(h.rt(), *p->redeem_button());
    h.frames(1);
  }

  harness::LoopbackServer server;
  std::unique_ptr<harness::Harness> first;
  harness::Harness h;
  std::vector<bool> reports;
  std::vector<json> events;
};

const char* kAccepted =
    R"({"result":1,"redeem_data":{"actions":"[{\"action\":\"get_item\",\"item_name\":\"hint\",\"value\":\"3\"},)"
    R"({\"action\":\"restore_level\",\"item_name\":\"2_3\",\"value\":1}]","complete_msg":""}})";

TEST(WebView, NavigationContractOfThePageView) {
  struct Case {
    const char* url;  // "%" stands for the page's own address
    const char* type;
    bool closes;
    bool alerts;
  };
  const Case cases[] = {
      {"app://close", "link", true, false},    {"app://close/", "link", false, false},
      {"xapp://close", "link", false, false},  {"%?x=app://close", "link", false, false},
      {"app://reload", "link", false, false},   // only the error page reloads
      {"%?redeem=", "link", true, true},        // an empty code
      {"%?redeem=AB%26C", "form", true, true},  // not letters, digits and "-"
      {"%?redeem=AB&x=1", "form", true, true}, {"%", "loaded", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    Redeem t;
    auto p = t.open("redeem");
    ASSERT_TRUE(p);
    std::string url = c.url;
    if (auto at = url.find('%'); at == 0) url = p->address + url.substr(1);
    p->page_view->deliver({url, c.type});
    t.h.advance_ms(200);
    EXPECT_EQ(!t.popup(), c.closes);
    EXPECT_EQ(t.reports, c.closes ? std::vector<bool>{false} : std::vector<bool>{});
    EXPECT_EQ(t.alert_title(), c.alerts ? lang("redeem_error_title") : "");
    EXPECT_EQ(t.server.count(), 0u);
  }
}

TEST(WebView, TheTitleBarSpansTheScreenUnderTheCloseButtonOnEveryShape) {
  for (const char* profile : {"android", "tablet", "android_tablet"}) {
    SCOPED_TRACE(profile);
    Redeem t(profile);
    auto p = t.open("redeem");
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->banner());
    const double width = engine::display::contentWidth();
    const engine::Bounds bar = p->banner()->contentBounds();
    EXPECT_NEAR(bar.xMin, 0, 1e-9);
    EXPECT_NEAR(bar.xMax, width, 1e-9);
    EXPECT_DOUBLE_EQ(p->banner()->yScale(), 1);  // only stretched along its length
    const engine::Bounds close = p->close_button()->contentBounds();
    EXPECT_GE(close.xMin, bar.xMin);
    EXPECT_LE(close.xMax, bar.xMax);
    EXPECT_GE(close.yMin, bar.yMin);
    EXPECT_LE(close.yMax, bar.yMax);
    if (std::string(profile) == "tablet") harness::keep_screenshot(t.h.rt(), "webview_redeem_tablet.png");
  }
}

TEST(WebView, EveryWayOfClosingReportsFalseOnce) {
  struct Way {
    const char* name;
    std::function<void(Redeem&, const std::shared_ptr<WebViewPopup>&)> close;
  };
  const Way ways[] = {
      {"close button",
       [](Redeem& t, const std::shared_ptr<WebViewPopup>& p) {
         t.h.advance_ms(600);
         harness::tap_object(t.h.rt(), *p->close_button());
       }},
      {"back key", [](Redeem& t, const std::shared_ptr<WebViewPopup>&) { t.h.back_key(); }},
      {"page close link",
       [](Redeem& t, const std::shared_ptr<WebViewPopup>& p) {
         t.h.advance_ms(600);
         harness::tap_object(t.h.rt(), *p->close_link());
       }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.name);
    Redeem t;
    auto p = t.open("redeem");
    ASSERT_TRUE(p);
    t.h.frames(2);
    EXPECT_FALSE(p->loading_shown());                // the local page has loaded
    EXPECT_TRUE(tiltmoss::mod_ads::is_reject_ad());  // no advert over the page
    w.close(t, p);
    t.h.back_key();  // a second way out while leaving changes nothing
    t.h.advance_ms(300);
    EXPECT_FALSE(t.popup());
    EXPECT_EQ(t.reports, std::vector<bool>{false});
    EXPECT_FALSE(tiltmoss::mod_ads::is_reject_ad());
  }
}

// The support page is counted when it opens and when it closes; the redeem page is not.
TEST(WebView, TheSupportPageLogsItsViewAndItsClose) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"support", {"support_view", "support_close"}},
      {"redeem", {}},
  };
  for (const auto& [type, expected] : cases) {
    SCOPED_TRACE(type);
    Redeem t;
    auto names = [] {
      std::vector<std::string> out;
      for (const json& r : tiltmoss::gta_uploader::log_list()) {
        const std::string e = r.value("e", "");
        if (e.rfind("support_", 0) == 0) out.push_back(e);
      }
      return out;
    };
    auto p = t.open(type);
    ASSERT_TRUE(p);
    EXPECT_EQ(names().size(), expected.empty() ? 0u : 1u);
    t.h.back_key();
    t.h.advance_ms(300);
    EXPECT_FALSE(t.popup());
    EXPECT_EQ(names(), expected);
  }
}

// The popup's show options, its title by type, and where its parts stand: the page view from the
// title bar's bottom edge down (on Android twice that tall, centred on the screen's bottom edge),
// the close button's centre its own width in from the right edge, and the loading indicator
// turning while the page loads.
TEST(WebView, ItsOptionsTitleAndPlacesByTypeAndPlatform) {
  struct Case {
    const char* profile;
    const char* type;
    const char* title;
    bool android;
  };
  const Case cases[] = {
      {"android", "support", "lbl_support_title", true}, {"android", "redeem", "lbl_redeem_title", true},
      {"android", "error", "lbl_support_title", true},   {"tablet", "support", "lbl_support_title", false},
      {"tablet", "redeem", "lbl_redeem_title", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + c.type);
    Redeem t(c.profile);
    std::vector<harness::Shown> shows;
    harness::record_popup_shows(shows);
    auto p = t.open(c.type);
    ASSERT_TRUE(p);
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].name, tiltmoss::scene_webview::kName);
    const json& o = shows[0].options;
    EXPECT_EQ(o["isModal"], true);
    EXPECT_EQ(o["effect"], "fade");
    EXPECT_EQ(o["bgalpha"], 0.8);
    EXPECT_EQ(o["time"], 0);
    EXPECT_EQ(o["params"]["type"], c.type);

    bool titled = false;
    for (int i = 0; i < p->view->numChildren(); ++i)
      if (auto text = std::dynamic_pointer_cast<engine::Text>(p->view->child(i)))
        titled = titled || text->text() == lang(c.title);
    EXPECT_TRUE(titled);

    const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
    const auto& close = p->close_button();
    ASSERT_TRUE(close);
    const double bar = 2 * close->y();  // the button stands centred on the title bar
    EXPECT_GT(bar, 0);
    EXPECT_NEAR(close->x(), W - close->width(), 0.5);
    EXPECT_NEAR(p->page_view->width(), W, 0.5);
    EXPECT_NEAR(p->page_view->height(), (c.android ? 2 : 1) * (H - bar), 0.5);
    EXPECT_NEAR(p->page_view->y() - p->page_view->height() / 2, bar, 0.5);
    if (c.android) {
      EXPECT_NEAR(p->page_view->y(), H, 0.5);
    }

    // The support page waits for its load: the indicator turns 10 degrees every 33 ms.
    if (std::string(c.type) == "support") {
      ASSERT_TRUE(p->loading_shown());
      const double before = p->loading()->rotation();
      t.h.advance_ms(330);
      EXPECT_NEAR(p->loading()->rotation() - before, 100, 10);
      p->page_view->deliver({p->address, "loaded"});
      EXPECT_FALSE(p->loading_shown());
      const double stopped = p->loading()->rotation();
      t.h.advance_ms(200);
      EXPECT_EQ(p->loading()->rotation(), stopped);
    }
  }
}

TEST(WebView, AFailedPageShowsTheErrorPageWhoseReloadProbesAndWhoseCloseCloses) {
  Redeem t("tablet");  // a platform with the local error page
  auto p = t.open("support");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->address.rfind(t.server.url() + "/sp/?rt=", 0), 0u);
  EXPECT_TRUE(p->loading_shown());
  const std::string failed = p->address;
  p->page_view->deliver({failed, "other", -1, "offline"});
  ASSERT_TRUE(p->error_view);
  EXPECT_FALSE(p->page_view->isVisible());
  ASSERT_FALSE(p->error_view->requests().empty());
  EXPECT_NE(p->error_view->requests().back().find("tiltmoss/html/error.html"), std::string::npos);
  // The error page does not capture codes.
  p->error_view->deliver({"x?redeem=ABC", "link"});
  t.h.advance_ms(100);
  EXPECT_TRUE(t.popup());
  EXPECT_EQ(t.server.count(), 0u);
  // Reload: the failed address is probed with a plain GET, then loaded again when it answers.
  t.server.answer({200, "<html></html>", "text/html"});
  p->error_view->deliver({"file:///x/error.html#app://reload", "link"});
  t.settle();
  auto got = t.server.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "GET");
  EXPECT_TRUE(got[0].body.empty());
  EXPECT_EQ(p->error_view->requests().back(), failed);
  // A failure of that load in the error-page view itself changes nothing.
  const size_t loads = p->error_view->requests().size();
  p->error_view->deliver({failed, "other", -1, "offline"});
  t.h.frames(2);
  EXPECT_EQ(p->error_view->requests().size(), loads);
  EXPECT_TRUE(t.popup());
  // Down: the error page comes again.
  t.server.stop();
  p->error_view->deliver({"app://reload", "link"});
  t.settle();
  EXPECT_NE(p->error_view->requests().back().find("error.html"), std::string::npos);
  p->error_view->deliver({"app://close", "link"});
  t.h.advance_ms(200);
  EXPECT_FALSE(t.popup());
  EXPECT_EQ(t.reports, std::vector<bool>{false});
}

TEST(WebView, AndroidAsksBeforeItRetries) {
  Redeem t;
  auto p = t.open("support");
  ASSERT_TRUE(p);
  p->page_view->deliver({p->address, "other", -1, "offline"});
  EXPECT_EQ(t.alert_title(), "Connection failed!");
  // While the question is up, a finished load leaves the indicator turning.
  p->page_view->deliver({p->address, "loaded"});
  EXPECT_TRUE(p->loading_shown());
  const size_t loads = p->page_view->requests().size();
  t.press_alert(2);  // "Yes"
  EXPECT_TRUE(p->loading_shown());
  EXPECT_EQ(p->page_view->requests().size(), loads + 1);
  p->page_view->deliver({p->address, "other", -1, "offline"});
  EXPECT_EQ(t.alert_title(), "Connection failed!");
  t.press_alert(1);  // "No"
  EXPECT_FALSE(t.popup());
  EXPECT_EQ(t.reports, std::vector<bool>{false});
}

TEST(Redeem, ACodeTypedOnTheLocalPageIsRedeemedEndToEnd) {
  Redeem t;
  t.server.answer({200, kAccepted});
  const double hints = tiltmoss::bag_get_var("hint").value_or(0);
  ASSERT_TRUE(tiltmoss::mgr_level::get_stage_locked(2));
  auto p = t.open("redeem");
  ASSERT_TRUE(p);
  t.h.frames(2);
  harness::keep_screenshot(t.h.rt(), "webview_redeem.png");
  t.type_and_redeem(p, "GIFT-2024");
  // The page reports the address twice (navigation, then the finished load): one request.
  p->page_view->deliver({p->address + "?redeem=GIFT-2024", "loaded"});
  t.settle();
  auto got = t.server.received();
  ASSERT_EQ(got.size(), 1u);
  const auto& r = got[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, "/r/");
  ASSERT_EQ(r.body.rfind("fetchredeem=", 0), 0u);
  EXPECT_EQ(r.body, tiltmoss::mod_redeem::request_body("GIFT-2024"));
  EXPECT_EQ(r.header("content-length"), std::to_string(r.body.size()));
  EXPECT_EQ(r.header("x-api-ver"), "140");
  EXPECT_EQ(r.header("content-type"), "application/x-www-form-urlencoded;charset=UTF-8");
  EXPECT_EQ(r.header("x-signature"),
            engine::digest::sha1_hex(sign_word() + "\n" + t.server.url() + "/r/\n" + r.body));
  const json sent = engine::parse_json(r.body.substr(12)).value_or(json());
  EXPECT_EQ(sent["redeem_id"], "GIFT-2024");
  EXPECT_EQ(sent["target"], 2);
  EXPECT_EQ(sent["device_type"], sent["target"]);
  std::string did = tiltmoss::mod_utils::get_device_id();
  std::erase(did, '-');
  EXPECT_EQ(sent["did"], did);

  // Granted before the alert shows; the game unlocked the stage the code restores.
  EXPECT_EQ(tiltmoss::bag_get_var("hint").value_or(0), hints + 3);
  ASSERT_EQ(t.events.size(), 2u);
  EXPECT_EQ(t.events[0]["action"], "get_item");
  EXPECT_EQ(t.events[0]["reward_name"], "hint");
  EXPECT_EQ(t.events[1]["action"], "restore_level");
  EXPECT_EQ(t.events[1]["reward_name"], "2_3");
  EXPECT_FALSE(tiltmoss::mgr_level::get_stage_locked(2));
  // The popup waits for the success alert.
  EXPECT_EQ(t.alert_title(), lang("redeem_success_title"));
  EXPECT_TRUE(t.popup());
  EXPECT_TRUE(t.reports.empty());
  t.press_alert();
  EXPECT_FALSE(t.popup());
  EXPECT_EQ(t.reports, std::vector<bool>{true});
}

TEST(Redeem, TheBodyNamesTheStoreTheDeviceTheAppAndTheCodeAndNothingElse) {
  struct Case {
    const char* profile;
    int target;
    const char* device_model;  // the platform's architecture information
  };
  for (const Case& c : {Case{"android", 2, "arm64"}, Case{"ios", 1, "iPhone12,1"}}) {
    SCOPED_TRACE(c.profile);
    Redeem t(c.profile);
    t.server.answer({200, kAccepted});
    tiltmoss::mod_redeem::send_redeem_request("CODE-7", nullptr);
    t.settle();
    auto got = t.server.received();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].body.rfind("fetchredeem=", 0), 0u);
    const json sent = engine::parse_json(got[0].body.substr(12)).value_or(json());
    ASSERT_TRUE(sent.is_object()) << got[0].body;
    // The fields in the order of the request's table.
    const auto in_order = nlohmann::ordered_json::parse(got[0].body.substr(12), nullptr, false);
    std::vector<std::string> keys;
    for (auto& [k, v] : in_order.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"target", "device_model", "device_type", "did", "aid", "ver",
                                              "redeem_id"}));
    EXPECT_EQ(sent["target"], c.target);
    EXPECT_EQ(sent["device_type"], c.target);
    EXPECT_EQ(sent["device_model"], c.device_model);
    const json aid = tiltmoss::get_app_info("aid");
    const json ver = tiltmoss::get_app_info("ver");
    ASSERT_FALSE(engine::is_absent(aid));
    ASSERT_FALSE(engine::is_absent(ver));
    EXPECT_EQ(sent["aid"], aid);
    EXPECT_EQ(sent["ver"], ver);
    EXPECT_EQ(sent["redeem_id"], "CODE-7");
    std::string did = tiltmoss::mod_utils::get_device_id();
    std::erase(did, '-');
    EXPECT_EQ(sent["did"], did);
  }
}

TEST(Redeem, FailuresCloseAtOnceAndReportFalseBeforeTheirAlert) {
  struct Case {
    const char* name;
    harness::CannedAnswer answer;
    bool server_down;
    const char* alert;  // "" for none
  };
  const Case cases[] = {
      {"refused", {200, R"({"result":0,"error_msg":"This code was used."})"}, false, "Error!"},
      {"malformed", {200, "<html>oops"}, false, ""},
      {"no actions", {200, R"({"result":1,"redeem_data":{}})"}, false, ""},
      {"bad status", {500, "{}"}, false, "redeem_networkerror_title"},
      {"down", {}, true, "redeem_networkerror_title"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Redeem t;
    t.server.answer(c.answer);
    if (c.server_down) t.server.stop();
    auto p = t.open("redeem");
    ASSERT_TRUE(p);
    p->page_view->deliver({p->address + "?redeem=CODE1", "form"});
    t.settle();
    EXPECT_EQ(t.reports, std::vector<bool>{false});  // at once, before any alert
    EXPECT_EQ(t.alert_title(), std::string(c.alert) == "Error!" ? "Error!" : lang(c.alert));
    EXPECT_FALSE(t.popup());
    EXPECT_TRUE(t.events.empty());
  }
}

// What each answer leaves behind: the opener's report, the one alert with its texts and
// buttons, the analytics record "redeem" {v2 code, v3 result} (none for a failed transfer or an
// answer that is no JSON), the "redeem" events, and the error log's line for a bad status.
TEST(Redeem, EachAnswerEndsInItsReportAlertAndAnalyticsRecord) {
  struct Case {
    const char* name;
    harness::CannedAnswer answer;
    bool report;
    const char* title;  // language keys, or the texts themselves where the answer gives them
    const char* text;
    std::vector<const char*> buttons;
    std::optional<int> result;  // v3 of the analytics record; none when no record is made
    size_t events;
    const char* error_line;  // "" for none
  };
  const std::string bad_status = "Request failed. Response code: 503 is not valid (>=200 and <300)";
  const Case cases[] = {
      {"accepted, own message",
       {200, R"({"result":1,"redeem_data":{"actions":"[]","complete_msg":"Enjoy!"}})"},
       true,
       "redeem_success_title",
       "=Enjoy!",
       {"redeem_success_button"},
       1,
       0,
       ""},
      {"accepted, empty message",
       {200, R"({"result":1,"redeem_data":{"actions":"[]","complete_msg":""}})"},
       true,
       "redeem_success_title",
       "redeem_success_content",
       {"redeem_success_button"},
       1,
       0,
       ""},
      {"accepted, no message, actions no list",
       {200, R"({"result":1,"redeem_data":{"actions":"{\"a\":1}"}})"},
       true,
       "redeem_success_title",
       "redeem_success_content",
       {"redeem_success_button"},
       1,
       0,
       ""},
      {"accepted, one action passed on",
       {200,
        R"({"result":1,"redeem_data":{"actions":"[{\"action\":\"restore_level\",\"item_name\":\"1_2\",\"value\":1}]"}})"},
       true,
       "redeem_success_title",
       "redeem_success_content",
       {"redeem_success_button"},
       1,
       1,
       ""},
      {"refused",
       {200, R"({"result":2,"error_msg":"This code has expired."})"},
       false,
       "=Error!",
       "=This code has expired.",
       {"=OK"},
       0,
       0,
       ""},
      {"result as text",
       {200, R"({"result":"1","error_msg":"Bad answer.","redeem_data":{"actions":"[]"}})"},
       false,
       "=Error!",
       "=Bad answer.",
       {"=OK"},
       0,
       0,
       ""},
      {"accepted without actions",
       {200, R"({"result":1,"redeem_data":{"complete_msg":"x"}})"},
       false,
       "",
       "",
       {},
       0,
       0,
       ""},
      {"no JSON", {200, "not json"}, false, "", "", {}, std::nullopt, 0, ""},
      {"bad status",
       {503, R"({"result":1})"},
       false,
       "redeem_networkerror_title",
       "redeem_networkerror_content",
       {"redeem_networkerror_button"},
       std::nullopt,
       0,
       bad_status.c_str()},
  };
  // "=" marks a text given as it is; anything else is a language key.
  auto expected = [](const char* s) { return s[0] == '=' ? std::string(s + 1) : lang(s); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Redeem t;
    t.server.answer(c.answer);
    std::vector<bool> reports;
    tiltmoss::mod_redeem::send_redeem_request("CASE-9", [&](bool ok) { reports.push_back(ok); });
    t.settle();
    std::vector<json> records;
    for (const json& r : tiltmoss::gta_uploader::log_list())
      if (r.value("e", "") == "redeem") records.push_back(r);
    if (c.result) {
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(records[0]["v2"], "CASE-9");
      EXPECT_EQ(records[0]["v3"], *c.result);
    } else {
      EXPECT_TRUE(records.empty());
    }
    EXPECT_EQ(t.events.size(), c.events);
    const auto& open = t.h.rt().service<engine::Alerts>().open();
    t.h.advance_ms(300);
    if (!*c.title) {
      EXPECT_TRUE(open.empty());
    } else {
      ASSERT_EQ(open.size(), 1u);
      EXPECT_EQ(open[0].title, expected(c.title));
      EXPECT_EQ(open[0].message, expected(c.text));
      std::vector<std::string> buttons;
      for (const char* b : c.buttons) buttons.push_back(expected(b));
      EXPECT_EQ(open[0].buttons, buttons);
      if (c.report) {
        EXPECT_TRUE(reports.empty());  // success waits for the alert
      }
      t.press_alert();
    }
    EXPECT_EQ(reports, std::vector<bool>{c.report});
    const std::string errors = engine::Files::read(tiltmoss::log::_getErrorLogFile()).value_or("");
    if (*c.error_line) {
      EXPECT_NE(errors.find(c.error_line), std::string::npos) << errors;
    }
  }
}

TEST(Redeem, AnAnswerAfterThePopupClosedStillGrantsAndClosesNoOtherPopup) {
  Redeem t;
  t.server.answer({200, kAccepted, "application/json", 400});
  auto p = t.open("redeem");
  ASSERT_TRUE(p);
  p->page_view->deliver({p->address + "?redeem=SLOW-1", "form"});
  // A second, different code while the first is outstanding sends a second request.
  p->page_view->deliver({p->address + "?redeem=SLOW-2", "form"});
  t.h.back_key();
  t.h.advance_ms(200);
  EXPECT_FALSE(t.popup());
  EXPECT_EQ(t.reports, std::vector<bool>{false});
  auto again = t.open("redeem");
  ASSERT_TRUE(again);
  t.settle();
  EXPECT_EQ(t.server.count(), 2u);
  EXPECT_EQ(t.events.size(), 4u);
  EXPECT_EQ(t.alert_title(), lang("redeem_success_title"));
  t.press_alert();
  EXPECT_EQ(t.alert_title(), lang("redeem_success_title"));
  t.press_alert();
  EXPECT_EQ(t.reports, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(t.popup(), again);  // the popup opened meanwhile stays
}

TEST(Redeem, OnlyCodesOfLettersDigitsAndHyphensAreSent) {
  for (const char* good : {"A", "abc-123", "GIFT-2024-X"})
    EXPECT_TRUE(tiltmoss::mod_redeem::is_valid_code(good)) << good;
  for (const char* bad : {"", "a b", "a&b", "a+b", "a%20", "ü", "a=b", "a\nb"})
    EXPECT_FALSE(tiltmoss::mod_redeem::is_valid_code(bad)) << bad;
}

}  // namespace

namespace {

// The window's form of the support page: the popup's web view asks for the page through the
// HTTP client (here the loopback service) instead of waiting for a page to play its side.
TEST(WebView, InTheWindowAnAnsweredSupportPageStopsTheSpinnerAndOpensInTheBrowser) {
  Redeem t("tablet");
  t.h.rt().service<engine::WebPages>().set_fetches(true);
  t.server.answer({200, "<html>support</html>", "text/html"});
  auto p = t.open("support");
  ASSERT_TRUE(p);
  t.settle();
  auto got = t.server.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "GET");
  EXPECT_EQ(got[0].path.rfind("/sp/", 0), 0u);
  EXPECT_FALSE(p->loading_shown());
  EXPECT_TRUE(p->page_view->isVisible());
  EXPECT_TRUE(p->page_view->remote_page());
  EXPECT_FALSE(p->error_view);
  const auto& opened = t.h.rt().service<engine::SystemBrowser>().opened();
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened.back(), p->address);
  harness::keep_screenshot(t.h.rt(), "webview_support_window.png");
}

TEST(WebView, InTheWindowAFailedSupportPageShowsTheErrorPageWhoseLinksWork) {
  Redeem t("tablet");
  t.h.rt().service<engine::WebPages>().set_fetches(true);
  t.server.stop();
  auto p = t.open("support");
  ASSERT_TRUE(p);
  t.settle();
  ASSERT_TRUE(p->error_view);
  EXPECT_FALSE(p->loading_shown()) << "the local error page has loaded";
  // Once loaded, both views show, the error page above the failed one.
  EXPECT_TRUE(p->page_view->isVisible());
  EXPECT_TRUE(p->error_view->isVisible());
  EXPECT_GT(p->view->indexOf(p->error_view.get()), p->view->indexOf(p->page_view.get()));
  ASSERT_TRUE(p->reload_link() && p->error_close_link());
  EXPECT_TRUE(t.h.rt().service<engine::SystemBrowser>().opened().empty());
  harness::keep_screenshot(t.h.rt(), "webview_error_window.png");
  // "Try again" probes the failed address; still down, the error page comes back and loads.
  t.h.advance_ms(600);
  harness::tap_object(t.h.rt(), *p->reload_link());
  EXPECT_TRUE(p->loading_shown());
  t.settle();
  EXPECT_FALSE(p->loading_shown());
  EXPECT_NE(p->error_view->requests().back().find("error.html"), std::string::npos);
  t.h.advance_ms(600);
  harness::tap_object(t.h.rt(), *p->error_close_link());
  t.h.advance_ms(200);
  EXPECT_FALSE(t.popup());
  EXPECT_EQ(t.reports, std::vector<bool>{false});
}

}  // namespace
