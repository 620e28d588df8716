// The system browser stand-in: every address is recorded; only http(s) addresses without
// spaces or control characters would be handed to the desktop's opener, and a headless run
// starts nothing.
#include "engine/system_browser.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace {

TEST(SystemBrowser, RecordsEveryAddressAndOpensOnlyPlainWebAddresses) {
  struct Case {
    const char* url;
    bool may_open;
  };
  const Case cases[] = {
      {"https://example.test/l/?d=1&ad=2", true},
      {"http://127.0.0.1:8080/x", true},
      {"file:///etc/passwd", false},
      {"app://close", false},
      {"javascript:alert(1)", false},
      {"https://example.test/a b", false},
      {"https://example.test/\n--new-window", false},
      {"-https://example.test", false},
  };
  harness::Harness h;
  auto& browser = h.rt().service<engine::SystemBrowser>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(engine::SystemBrowser::may_open(c.url), c.may_open);
    EXPECT_TRUE(browser.openURL(c.url));
    EXPECT_EQ(browser.opened().back(), c.url);
  }
  EXPECT_FALSE(browser.openURL(""));
  EXPECT_EQ(browser.opened().size(), std::size(cases));
}

}  // namespace
