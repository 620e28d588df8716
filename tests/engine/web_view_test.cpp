// The web view stand-in: where pages are fetched (the window) a remote address is asked for
// through the HTTP client, an answer shows the address, opens it in the system browser and
// reports "loaded", a failure reports a failed load; local addresses, and every address in a
// headless run, are only recorded.
#include "engine/web_view.h"

#include <gtest/gtest.h>

#include "engine/display_text.h"
#include "engine/http.h"
#include "engine/system_browser.h"
#include "support/harness.h"
#include "support/loopback_server.h"

namespace {

struct Page {
  harness::Harness h;
  engine::WebViewPtr view = engine::WebView::create(600, 800);
  std::vector<engine::UrlRequestEvent> events;

  explicit Page(bool fetches) {
    h.rt().service<engine::WebPages>().set_fetches(fetches);
    view->add_url_listener([this](const engine::UrlRequestEvent& e) { events.push_back(e); });
  }
  void settle() {
    ASSERT_TRUE(h.rt().service<engine::Http>().wait_transfers(10000));
    h.frames(2);
  }
  const std::vector<std::string>& opened() { return h.rt().service<engine::SystemBrowser>().opened(); }
  // Every text the drawn remote page shows, in order.
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    if (!view->remote_page()) return out;
    for (const auto& c : view->remote_page()->children())
      if (auto t = std::dynamic_pointer_cast<engine::Text>(c)) out.push_back(t->text());
    return out;
  }
};

TEST(WebView, HeadlessRunsOnlyRecordTheAddress) {
  harness::Harness h;
  EXPECT_FALSE(h.rt().service<engine::WebPages>().fetches());
  harness::LoopbackServer server;
  auto view = engine::WebView::create(600, 800);
  view->request(server.url() + "/sp/");
  h.frames(3);
  EXPECT_EQ(view->requests().size(), 1u);
  EXPECT_EQ(server.count(), 0u);
}

TEST(WebView, AnAnsweredPageShowsItsAddressOpensInTheBrowserAndReportsLoaded) {
  Page p(true);
  harness::LoopbackServer server;
  server.answer({404, "<html>gone</html>", "text/html"});  // any answer is a page
  const std::string url = server.url() + "/sp/?rt=abc";
  p.view->request(url);
  p.settle();
  ASSERT_EQ(server.count(), 1u);
  EXPECT_EQ(server.received()[0].method, "GET");
  ASSERT_EQ(p.events.size(), 1u);
  EXPECT_EQ(p.events[0].type, "loaded");
  EXPECT_EQ(p.events[0].url, url);
  EXPECT_EQ(p.events[0].errorCode, 0);
  ASSERT_EQ(p.opened().size(), 1u);
  EXPECT_EQ(p.opened()[0], url);
  EXPECT_EQ(p.shown(), (std::vector<std::string>{url, "This page opened in the system browser."}));
  // A later address takes the drawn page away.
  p.view->request("file:///res/tiltmoss/html/error.html");
  EXPECT_FALSE(p.view->remote_page());
}

TEST(WebView, ALongAddressIsCutIntoLinesThatFitTheView) {
  Page p(true);
  harness::LoopbackServer server;
  server.answer({200, "ok", "text/plain"});
  const std::string url = server.url() + "/sp/?rt=" + std::string(2000, 'Q');
  p.view->request(url);
  p.settle();
  ASSERT_EQ(p.shown().size(), 2u);
  const std::string shown = p.shown()[0];
  EXPECT_EQ(shown.rfind(server.url() + "/sp/?rt=QQ", 0), 0u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  auto text = std::dynamic_pointer_cast<engine::Text>(p.view->remote_page()->child(1));
  EXPECT_LE(text->width(), 600);
  EXPECT_EQ(p.opened().back(), url) << "the browser gets the whole address";
}

TEST(WebView, ARefusedPageReportsAFailedLoadAndOpensNothing) {
  Page p(true);
  std::string url;
  {
    harness::LoopbackServer closed;
    url = closed.url() + "/sp/";
  }
  p.view->request(url);
  p.settle();
  ASSERT_EQ(p.events.size(), 1u);
  EXPECT_EQ(p.events[0].url, url);
  EXPECT_NE(p.events[0].errorCode, 0);
  EXPECT_FALSE(p.events[0].errorMessage.empty());
  EXPECT_TRUE(p.opened().empty());
  EXPECT_FALSE(p.view->remote_page());
}

TEST(WebView, OnlyWebAddressesAreFetchedAndAStoppedOrRemovedViewHearsNothing) {
  Page p(true);
  harness::LoopbackServer server;
  for (const char* local : {"file:///res/tiltmoss/html/redeem.html", "app://close", "/res/error.html"}) {
    SCOPED_TRACE(local);
    EXPECT_FALSE(engine::WebView::is_remote(local));
    p.view->request(local);
  }
  p.settle();
  EXPECT_EQ(server.count(), 0u);
  EXPECT_TRUE(p.events.empty());
  server.answer({200, "ok", "text/plain", 300});
  p.view->request(server.url() + "/a");
  p.view->stop();
  p.settle();
  EXPECT_TRUE(p.events.empty());
  server.answer({200, "ok", "text/plain", 300});
  p.view->request(server.url() + "/b");
  p.view->removeSelf();
  p.settle();
  EXPECT_TRUE(p.events.empty());
  EXPECT_TRUE(p.opened().empty());
}

}  // namespace
