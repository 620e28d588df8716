// The simulated game network's views in the window: a shown view is presented as a native alert
// listing what the run posted, "Done" or the Android back key closes it, and the show's listener
// answers on the next frame whether or not it is presented.
#include "engine/game_network.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/alert.h"
#include "support/harness.h"

namespace {

using engine::json;

void post_score(engine::GameNetwork& net, const std::string& category, const json& value) {
  net.request("setHighScore", {{"localPlayerScore", {{"category", category}, {"value", value}}}});
}

void unlock(engine::GameNetwork& net, const std::string& identifier) {
  net.request("unlockAchievement",
              {{"achievement",
                {{"identifier", identifier}, {"percentComplete", 100}, {"showsCompletionBanner", true}}}});
}

TEST(GameNetwork, PresentedViewsListWhatTheRunPostedAndCloseWithDone) {
  struct Case {
    const char* view;
    bool posted;  // scores and achievements were sent before the show
    const char* title;
    const char* message;
    bool back_key;  // closed by the Android back key instead of "Done"
  };
  const Case cases[] = {
      {"leaderboards", false, "Leaderboards", "No scores yet", false},
      {"leaderboards", true, "Leaderboards", "a.levels: 30\nb.levels: 7", false},
      {"achievements", false, "Achievements", "No achievements yet", false},
      {"achievements", true, "Achievements", "level10\nlevel20", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.view) + (c.posted ? " posted" : " empty"));
    harness::Harness h;
    auto& net = h.rt().service<engine::GameNetwork>();
    auto& alerts = h.rt().service<engine::Alerts>();
    net.set_present_as_alerts(true);
    if (c.posted) {
      post_score(net, "a.levels", 20);
      post_score(net, "a.levels", 30);
      post_score(net, "a.levels", 10);  // a lower score keeps the best
      post_score(net, "b.levels", 7);
      unlock(net, "level10");
      unlock(net, "level20");
      unlock(net, "level10");  // listed once
    }
    std::vector<json> answers;
    net.show(c.view, nullptr, [&](const json& e) { answers.push_back(e); });
    ASSERT_NE(alerts.top(), nullptr);
    EXPECT_EQ(alerts.top()->title, c.title);
    EXPECT_EQ(alerts.top()->message, c.message);
    EXPECT_EQ(alerts.top()->buttons, std::vector<std::string>{"Done"});
    h.frames(1);
    EXPECT_EQ(answers, (std::vector<json>{{{"type", c.view}, {"name", "show"}}}))
        << "the listener answers on the next frame, the view still open";
    EXPECT_NE(alerts.top(), nullptr);
    if (c.back_key)
      ASSERT_TRUE(h.back_key());  // the default profile is an Android phone
    else
      ASSERT_TRUE(alerts.press(1));
    EXPECT_TRUE(alerts.open().empty());
    EXPECT_EQ(answers.size(), 1u);
  }
}

TEST(GameNetwork, HeadlessShowsRecordAndAnswerWithoutPresenting) {
  harness::Harness h;
  auto& net = h.rt().service<engine::GameNetwork>();
  post_score(net, "a.levels", 10);
  int answers = 0;
  net.show("leaderboards", nullptr, [&](const json&) { ++answers; });
  EXPECT_TRUE(h.rt().service<engine::Alerts>().open().empty());
  EXPECT_EQ(net.calls_of("show", "leaderboards").size(), 1u);
  h.frames(1);
  EXPECT_EQ(answers, 1);
}

}  // namespace
