// The simulated share popup and mail composer: availability set by the user's side, answers
// reaching the right popup's listener once, and the native alerts that present them in the
// window, whose buttons answer the popup.
#include "engine/share_popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace {

using engine::SocialPopupEvent;

// Keeps two popups open at once. show returns a nonzero id for a popup it opens, and answer uses
// that id to choose one, taking the newest open popup when the id is 0 or left out. open lists
// those still waiting for an answer, while shown keeps the answered ones as well.
TEST(SharePopup, OpensOnlyForAvailableServicesAndAnswersEachPopupOnce) {
  harness::Harness h;
  auto& popup = h.rt().service<engine::SharePopup>();
  popup.set_available("twitter", false);
  EXPECT_FALSE(popup.canShow("twitter"));
  EXPECT_FALSE(popup.canShow(""));
  EXPECT_TRUE(popup.canShow("facebook"));
  // The refused twitter popup would write here too, so the comparison further down also proves
  // that its listener was not called.
  std::vector<std::string> got;
  // A service that is not available gives id 0 and leaves no entry in shown.
  EXPECT_EQ(
      popup.show({"twitter", "m", {"u"}, {}}, [&](const SocialPopupEvent& e) { got.push_back(e.action); }),
      0u);
  EXPECT_TRUE(popup.shown().empty());

  const auto first = popup.show({"facebook", "one", {"https://a.example/"}, {}},
                                [&](const SocialPopupEvent& e) { got.push_back("first " + e.action); });
  popup.show({"facebook", "two", {"https://b.example/"}, {}},
             [&](const SocialPopupEvent& e) { got.push_back("second " + e.action + e.limitReached); });
  ASSERT_NE(first, 0u);
  ASSERT_EQ(popup.open().size(), 2u);
  EXPECT_TRUE(popup.answer("cancelled", first));
  EXPECT_FALSE(popup.answer("sent", first)) << "a popup closes once";
  // The third argument reaches the listener as limitReached, which it appends to its text. With
  // this popup closed none is open, so the next answer returns false.
  EXPECT_TRUE(popup.answer("sent", 0, "https://b.example/"));  // the newest open one
  EXPECT_FALSE(popup.answer("sent"));
  EXPECT_EQ(got, (std::vector<std::string>{"first cancelled", "second senthttps://b.example/"}));
  EXPECT_EQ(popup.shown().size(), 2u);
  EXPECT_TRUE(popup.open().empty());
  // Nothing was presented: a headless run shows no alerts unless asked.
  EXPECT_TRUE(h.rt().service<engine::Alerts>().open().empty());

  popup.set_available("twitter", true);
  EXPECT_TRUE(popup.canShow("twitter"));
}

// Each case opens a popup in a fresh harness and closes it in a different way: button 1 posts,
// button 2 cancels, the back key counts as a cancel, and an answer from the test side takes the
// alert away too. In all four the listener hears exactly one answer, and neither the alert nor the
// popup stays open.
TEST(SharePopup, PresentedAsAnAlertItsButtonsAnswerThePopup) {
  struct Case {
    int button;  // 0: answered from the test side instead; -1: dismissed by the back key
    const char* want;
  };
  for (const Case& c : {Case{1, "sent"}, Case{2, "cancelled"}, Case{0, "sent"}, Case{-1, "cancelled"}}) {
    SCOPED_TRACE(c.want);
    harness::Harness h;
    auto& popup = h.rt().service<engine::SharePopup>();
    auto& alerts = h.rt().service<engine::Alerts>();
    // Presentation is off by default; without this call there would be no alert to press.
    popup.set_present_as_alerts(true);
    std::vector<std::string> got;
    popup.show({"facebook", "Come and play", {"https://share.example/p"}, {}},
               [&](const SocialPopupEvent& e) { got.push_back(e.action); });
    // Has to be an ASSERT, because the lines after it dereference the pointer.
    ASSERT_NE(alerts.top(), nullptr);
    EXPECT_EQ(alerts.top()->title, "Share to Facebook");
    EXPECT_EQ(alerts.top()->message, "Come and play\nshare.example");
    EXPECT_EQ(alerts.top()->buttons, (std::vector<std::string>{"Post", "Cancel"}));
    if (c.button > 0)
      ASSERT_TRUE(alerts.press(c.button));
    else if (c.button < 0)
      ASSERT_TRUE(h.back_key());  // the default profile is an Android phone
    else
      ASSERT_TRUE(popup.answer("sent"));
    EXPECT_EQ(got, std::vector<std::string>{c.want});
    EXPECT_TRUE(alerts.open().empty());
    EXPECT_TRUE(popup.open().empty());
  }
}

// Without an account show returns false and records nothing, so composed holds one mail after the
// first two calls.
TEST(MailComposer, RecordsEachMailAndCannotOpenWithoutAnAccount) {
  harness::Harness h;
  auto& mail = h.rt().service<engine::MailComposer>();
  EXPECT_TRUE(mail.canShow());
  EXPECT_TRUE(mail.show({{"a@example.test"}, "Subject", "Body", {{"share.jpg", engine::Folder::Resource}}}));
  mail.set_account(false);
  EXPECT_FALSE(mail.canShow());
  EXPECT_FALSE(mail.show({{}, "Second", "", {}}));
  ASSERT_EQ(mail.composed().size(), 1u);
  EXPECT_EQ(mail.composed()[0].subject, "Subject");
  EXPECT_EQ(mail.composed()[0].attachment[0].filename, "share.jpg");

  // In the window the composer is presented with its recipients, text and attachments.
  mail.set_account(true);
  mail.set_present_as_alerts(true);
  // The subject becomes the alert's title. Its message has a line for the recipients, joined by
  // spaces, then the body and the attachment's name. The long address is cut to its first 37
  // characters plus three dots, 40 in all.
  EXPECT_TRUE(mail.show({{"a@example.test", "b@example.test"},
                         "Hi",
                         "Look https://share.example.test/nfs/a101_v1_t1_mapp_l0.html?rt=eyJhaWQiOiIxMDEi",
                         {{"share.png", engine::Folder::Temporary}}}));
  auto& alerts = h.rt().service<engine::Alerts>();
  ASSERT_NE(alerts.top(), nullptr);
  EXPECT_EQ(alerts.top()->title, "Hi");
  EXPECT_EQ(alerts.top()->message,
            "To: a@example.test b@example.test\nLook https://share.example.test/nfs/a101_v...\nAttached: "
            "share.png");
  EXPECT_EQ(mail.composed().back().body,
            "Look https://share.example.test/nfs/a101_v1_t1_mapp_l0.html?rt=eyJhaWQiOiIxMDEi")
      << "only the presentation is shortened";
  EXPECT_TRUE(alerts.press(1));
}

}  // namespace
