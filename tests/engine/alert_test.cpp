#include "engine/alert.h"

#include <gtest/gtest.h>

#include <array>
#include <iostream>

#include "engine/files.h"
#include "support/harness.h"
#include "support/screenshot_helpers.h"

namespace {

TEST(Alert, PressReportsTheButtonFromOne) {
  harness::Harness h;
  std::vector<engine::AlertEvent> got;
  engine::native::showAlert("Title", "Message", {"Yes", "No"},
                            [&](const engine::AlertEvent& e) { got.push_back(e); });
  auto& alerts = h.rt().service<engine::Alerts>();
  ASSERT_NE(alerts.top(), nullptr);
  EXPECT_EQ(alerts.top()->title, "Title");
  EXPECT_FALSE(alerts.press(3));  // no such button
  EXPECT_FALSE(alerts.press(0));
  EXPECT_TRUE(alerts.press(2));
  EXPECT_EQ(alerts.top(), nullptr);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].name, "completion");
  EXPECT_EQ(got[0].action, "clicked");
  EXPECT_EQ(got[0].index, 2);
  EXPECT_FALSE(alerts.press(1));  // nothing open
}

// Asked with no button, the alert still offers one way out: an "OK" that answers like a first
// button, and the window draws it as it draws an alert asked with "OK".
TEST(Alert, AnAlertAskedWithNoButtonOffersOneOK) {
  harness::Harness h;
  auto& alerts = h.rt().service<engine::Alerts>();
  std::vector<engine::AlertEvent> got;
  engine::native::showAlert("Bare", "No buttons", {}, [&](const engine::AlertEvent& e) { got.push_back(e); });
  ASSERT_NE(alerts.top(), nullptr);
  EXPECT_EQ(alerts.top()->buttons, std::vector<std::string>{"OK"});
  auto bare = harness::keep_screenshot(h.rt(), "alert_bare.png");
  EXPECT_TRUE(alerts.press(1));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].action, "clicked");
  EXPECT_EQ(got[0].index, 1);
  EXPECT_EQ(alerts.top(), nullptr);

  engine::native::showAlert("Bare", "No buttons", {"OK"});
  auto asked = harness::keep_screenshot(h.rt(), "alert_ok.png");
  ASSERT_TRUE(bare && asked);
  EXPECT_TRUE(bare->rgba == asked->rgba);
}

TEST(Alert, CancelAndStackingAndListenerOpeningTheNext) {
  harness::Harness h;
  auto& alerts = h.rt().service<engine::Alerts>();
  std::vector<std::string> log;
  engine::AlertId a = engine::native::showAlert("a", "", {"OK"}, [&](const engine::AlertEvent& e) {
    log.push_back("a:" + e.action);
    engine::native::showAlert("c", "", {"OK"}, {});
  });
  engine::AlertId b = engine::native::showAlert(
      "b", "", {"OK"}, [&](const engine::AlertEvent& e) { log.push_back("b:" + e.action); });
  EXPECT_EQ(alerts.top()->title, "b");
  EXPECT_TRUE(engine::native::cancelAlert(a));
  EXPECT_FALSE(engine::native::cancelAlert(a));
  EXPECT_EQ(alerts.top()->title, "c");  // opened by a's listener, above b
  EXPECT_TRUE(alerts.press(1, b));
  EXPECT_EQ(log, (std::vector<std::string>{"a:cancelled", "b:clicked"}));
  ASSERT_EQ(alerts.open().size(), 1u);
  EXPECT_EQ(alerts.top()->title, "c");
}

// On Android an open native alert has the back key before the program's listeners: the release
// cancels the top alert and neither edge reaches them. Elsewhere there is no such key, and with
// no alert open the listeners get it as before.
TEST(Alert, OnAndroidTheBackKeyCancelsTheTopAlertBeforeTheProgramHearsIt) {
  struct Case {
    const char* profile;
    bool cancels;
  };
  for (const Case& c : {Case{"android", true}, Case{"amazon_phone", true}, Case{"ios", false}}) {
    SCOPED_TRACE(c.profile);
    harness::Options o;
    o.profile = c.profile;
    harness::Harness h(o);
    std::vector<std::string> heard;
    h.rt().add_key_listener([&](const engine::KeyEvent& e) {
      heard.push_back(e.phase);
      return true;
    });
    std::vector<engine::AlertEvent> got;
    engine::native::showAlert("lower", "", {"OK"}, {});
    engine::native::showAlert("top", "", {}, [&](const engine::AlertEvent& e) { got.push_back(e); });
    auto& alerts = h.rt().service<engine::Alerts>();
    EXPECT_TRUE(h.back_key());
    if (c.cancels) {
      EXPECT_TRUE(heard.empty());
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].action, "cancelled");
      EXPECT_EQ(got[0].index, 0);
      ASSERT_NE(alerts.top(), nullptr);
      EXPECT_EQ(alerts.top()->title, "lower");
      EXPECT_TRUE(h.back_key());
      EXPECT_EQ(alerts.top(), nullptr);
      EXPECT_TRUE(heard.empty());
      EXPECT_TRUE(h.back_key());  // nothing open: the program hears the key again
      EXPECT_EQ(heard, (std::vector<std::string>{"down", "up"}));
    } else {
      EXPECT_EQ(heard, (std::vector<std::string>{"down", "up"}));
      EXPECT_TRUE(got.empty());
      EXPECT_EQ(alerts.open().size(), 2u);
    }
  }
}

TEST(Alert, AReplacementTakesEveryCallButTheNativeOne) {
  harness::Harness h;
  auto& alerts = h.rt().service<engine::Alerts>();
  std::vector<std::string> queued;
  alerts.replace_show(
      [&](const std::string& t, const std::string&, const std::vector<std::string>&, engine::AlertListener) {
        queued.push_back(t);
        return engine::AlertId{0};
      });
  engine::native::showAlert("q", "", {"OK"});
  EXPECT_EQ(queued, std::vector<std::string>{"q"});
  EXPECT_TRUE(alerts.open().empty());
  alerts.show_native("n", "", {"OK"}, {});
  EXPECT_EQ(alerts.open().size(), 1u);
}

}  // namespace

#include "engine/backend.h"
#include "engine/image.h"

namespace {

TEST(Alert, TheScreenShowsTheOpenAlertAboveADimmedStage) {
  harness::Harness h;
  engine::native::showAlert("Connect error", "Game center is unable to connect now. Please try again later.",
                            {"OK", "Cancel"});
  auto bmp = harness::keep_screenshot(h.rt(), "alert.png");
  ASSERT_TRUE(bmp);
  auto px = [&](int x, int y) {
    const uint8_t* p = &bmp->rgba[(static_cast<size_t>(y) * bmp->width + x) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  auto corner = px(5, 5);
  EXPECT_LT(corner[0], 0xF6 - 40);  // the stage is dimmed
  // Down a column left of the text: the card's face (#FFF8EC) shows in the middle third only.
  int face_rows = 0, x = bmp->width * 15 / 100;
  for (int y = 0; y < bmp->height; ++y) {
    auto c = px(x, y);
    bool face = std::abs(c[0] - 0xFF) < 4 && std::abs(c[1] - 0xF8) < 4 && std::abs(c[2] - 0xEC) < 4;
    if (face) {
      ++face_rows;
      EXPECT_GT(y, bmp->height / 4);
      EXPECT_LT(y, bmp->height * 3 / 4);
    }
  }
  EXPECT_GT(face_rows, bmp->height / 10);
}

}  // namespace
