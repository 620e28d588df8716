// The web-view opener: a blank view over its rectangle, its page events in the debug log, and
// the "Error!" alert of a failed load, whose answer closes the view.
#include "tiltmoss/online/mod_webview.h"

#include <gtest/gtest.h>

#include "engine/alert.h"
#include "engine/files.h"
#include "engine/stage.h"
#include "support/harness.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/tiltmoss.h"

namespace {

namespace wv = tiltmoss::mod_webview;

harness::Options simulator() {
  harness::Options o;
  o.profile = "simulator";  // debug mode: page events reach the debug log
  return o;
}

TEST(WebView, OpensBlankOverItsRectangleAndLogsPageEvents) {
  harness::Harness h(simulator());
  tiltmoss::load_root().init(nullptr);
  wv::show_webview("support", 160, 240, 300, 400);
  auto view = wv::webView();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->parent(), h.rt().service<engine::Stage>().root().get());
  EXPECT_EQ(view->x(), 160);
  EXPECT_EQ(view->y(), 240);
  EXPECT_EQ(view->width(), 300);
  EXPECT_EQ(view->height(), 400);
  // No kind names a page.
  EXPECT_TRUE(view->requests().empty());

  // Events are handed to the view directly as URL, kind, error code and message, so no page is
  // fetched. The kind "link" is logged under the word "url", while "loaded" keeps its own word, as
  // the two searches below expect.
  view->deliver({"https://example.invalid/help", "link", 0, ""});
  view->deliver({"https://example.invalid/help", "loaded", 0, ""});
  // With no log file the text falls back to an empty string, so the searches fail as ordinary
  // expectations.
  auto log = engine::Files::read(tiltmoss::log::_getDebugLogFile()).value_or("");
  EXPECT_NE(log.find("webview url\thttps://example.invalid/help"), std::string::npos);
  EXPECT_NE(log.find("webview loaded\thttps://example.invalid/help"), std::string::npos);
  // Both events carried error code 0, and neither may raise an alert.
  EXPECT_TRUE(h.rt().service<engine::Alerts>().open().empty());
}

TEST(WebView, AFailedLoadAlertsAndItsAnswerClosesTheView) {
  harness::Harness h(simulator());
  tiltmoss::load_root().init(nullptr);
  wv::show_webview("redeem", 100, 100, 200, 200);
  auto view = wv::webView();
  // A non-zero code marks the failure, and its message becomes the text of the alert.
  view->deliver(
      {"https://example.invalid/", "other", -1009, "The Internet connection appears to be offline."});
  h.frames(10);
  auto& alerts = h.rt().service<engine::Alerts>();
  ASSERT_NE(alerts.top(), nullptr);
  EXPECT_EQ(alerts.top()->title, "Error!");
  EXPECT_EQ(alerts.top()->message, "The Internet connection appears to be offline.");
  EXPECT_EQ(alerts.top()->buttons, (std::vector<std::string>{"OK"}));
  // Buttons count from 1, so this presses "OK", the only one.
  ASSERT_TRUE(alerts.press(1));
  h.frames(10);
  // The pointer taken earlier lets the test ask the closed view about itself after webView() has
  // gone back to null.
  EXPECT_TRUE(view->removed());
  EXPECT_EQ(wv::webView(), nullptr);
}

TEST(WebView, ASecondViewClosesTheFirst) {
  harness::Harness h;
  wv::show_webview("support", 0, 0, 10, 10);
  // Taken before the second call, since webView() then answers with the new view. The widths, 10
  // and 20, tell the two apart.
  auto first = wv::webView();
  wv::show_webview("other", 0, 0, 20, 20);
  EXPECT_TRUE(first->removed());
  EXPECT_EQ(wv::webView()->width(), 20);
}

}  // namespace
