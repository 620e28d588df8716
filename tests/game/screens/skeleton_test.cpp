// The shared shape of screens and popups, through the real start-up with small fixture members:
// the input guard, the back key, the follow-up popup, replacing on top, the hand-over of
// functions and popups, and promotion declarations on popups.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/registry.h"
#include "screens/popup.h"
#include "screens/screen.h"
#include "support/harness.h"
#include "support/screen_helpers.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

using engine::json;
using game::screens::Popup;
using game::screens::Screen;

// What the fixture members did, in order.
std::vector<std::string>& trail() {
  static std::vector<std::string> t;
  return t;
}

constexpr const char* kLayout = "ccb/fixture_card.tui";

// A popup with two buttons: "btn_ok" closes it, "btn_next" closes it and names the follow-up
// "again" just after the hide call; it remembers how often its own fields were touched.
class CardPopup : public Popup {
 public:
  int presses = 0;
  void on_create(const json&) override {
    load_layout(kLayout, 0, view);
    trail().push_back(sceneName + ":create");
    if (sceneName != "fixture.pop_card" && tiltmoss::mgr_popup::getScene("fixture.pop_card"))
      trail().push_back(sceneName + ":created over the card");
    tiltmoss::ad_set_banner(self(), true, "card");
  }
  void on_will_enter(const json&) override { slide_close_scene_away(); }
  void on_enter(const json&) override {
    b_click_disable = false;
    hide_close_scene();
    trail().push_back(sceneName + ":enter");
  }
  void on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent&) override {
    ++presses;
    trail().push_back(sceneName + ":" + id + ":" + std::to_string(presses));
    b_click_disable = true;
    close();
    if (id == "btn_next") gotoSceneBeforeExit = "again";
  }
  void on_back() override {
    trail().push_back(sceneName + ":back");
    close();
  }
  void on_destroy(const json&) override {
    trail().push_back(sceneName + ":destroy");
    handed_over().run("callback", true);
  }
  void open_follow_up(const std::string& name) override {
    if (name == "again") game::screens::show_popup("fixture.pop_second", "pop_game_pause");
  }
};

// A screen that keeps what its entry was handed.
class CardScreen : public Screen {
 public:
  using Screen::Screen;
  int opened = 0;
  void on_create(const json&) override { load_layout(kLayout, 0, view()); }
  void on_enter(const json&) override {
    b_click_disable = false;
    handed_over().run("callopen");
  }
  void on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent&) override {
    trail().push_back(name() + ":" + id);
  }
  void on_back() override { trail().push_back(name() + ":back"); }

 protected:
  void declare() override {
    tiltmoss::ad_set_xbar(std::static_pointer_cast<Screen>(self().lock()), true, "card");
  }
};

class ScreensSkeleton : public ::testing::Test {
 protected:
  void SetUp() override {
    trail().clear();
    harness::Options o;
    o.start_game = true;
    o.overlays = {harness::source_dir() + "/tests/game/screens/fixtures"};
    h = std::make_unique<harness::Harness>(o);
    game::screens::add_popup<CardPopup>("fixture.pop_card");
    game::screens::add_popup<CardPopup>("fixture.pop_second");
    game::screens::add_scene<CardScreen>("fixture.scn_card");
    game::screens::add_scene<CardScreen>("fixture.scn_other");
    h->advance_ms(1000);
  }
  void open_card(tiltmoss::Handover handover = {}) {
    game::screens::show_popup("fixture.pop_card", "pop_game_pause", nullptr, std::move(handover));
  }
  std::unique_ptr<harness::Harness> h;
};

TEST_F(ScreensSkeleton, InputWaitsForEnterAndActsOnceOnRelease) {
  open_card();
  ASSERT_EQ(harness::open_popups(), std::vector<std::string>{"fixture.pop_card"});
  // Before on_enter the guard holds: neither the button nor the back key does anything.
  EXPECT_TRUE(harness::tap_node(*h, "btn_ok"));
  h->back_key();
  h->advance_ms(100);
  EXPECT_EQ(trail(), (std::vector<std::string>{"fixture.pop_card:create", "fixture.pop_card:enter"}));
  // Only the release acts; a second press and the back key during the exit are ignored.
  auto& touch = h->rt().service<engine::Touch>();
  auto ok = harness::find_node(*h, "btn_ok");
  auto b = ok->contentBounds();
  const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
  touch.inject("began", x, y, 1);
  EXPECT_EQ(trail().size(), 2u);
  touch.inject("ended", x, y, 1);
  EXPECT_TRUE(harness::tap_node(*h, "btn_ok"));
  h->back_key();
  h->advance_ms(200);
  EXPECT_EQ(trail(), (std::vector<std::string>{"fixture.pop_card:create", "fixture.pop_card:enter",
                                               "fixture.pop_card:btn_ok:1", "fixture.pop_card:destroy"}));
  EXPECT_TRUE(harness::open_popups().empty());
}

TEST_F(ScreensSkeleton, BackKeyRunsTheMainWayOutOnceInputIsOn) {
  open_card();
  h->advance_ms(100);
  h->back_key();
  h->back_key();
  h->advance_ms(200);
  EXPECT_EQ(std::count(trail().begin(), trail().end(), "fixture.pop_card:back"), 1);
  EXPECT_TRUE(harness::open_popups().empty());
}

TEST_F(ScreensSkeleton, FollowUpNamedAfterTheHideOpensOnceTheFirstHasGone) {
  open_card();
  h->advance_ms(100);
  ASSERT_TRUE(harness::tap_node(*h, "btn_next"));
  // Still the first popup alone while it leaves.
  EXPECT_EQ(harness::open_popups(), std::vector<std::string>{"fixture.pop_card"});
  h->advance_ms(30);
  h->frames(3);
  EXPECT_EQ(harness::open_popups(), std::vector<std::string>{"fixture.pop_second"});
  // The first has left the popup stack when the follow-up is made; the follow-up opens before
  // the first's own clearing up runs.
  const auto& t = trail();
  auto destroyed = std::find(t.begin(), t.end(), "fixture.pop_card:destroy");
  auto created = std::find(t.begin(), t.end(), "fixture.pop_second:create");
  ASSERT_NE(created, t.end());
  ASSERT_NE(destroyed, t.end());
  EXPECT_LT(created, destroyed);
  EXPECT_EQ(std::count(t.begin(), t.end(), "fixture.pop_second:created over the card"), 0);
}

TEST_F(ScreensSkeleton, EachShowingStartsWithFreshFields) {
  for (int round = 0; round < 2; ++round) {
    open_card();
    h->advance_ms(100);
    auto popup = harness::top_popup<CardPopup>();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->presses, 0);
    EXPECT_FALSE(popup->gotoSceneBeforeExit);
    ASSERT_TRUE(harness::tap_node(*h, "btn_ok"));
    h->advance_ms(200);
  }
}

TEST_F(ScreensSkeleton, HandedFunctionRunsAndOneFromAGoneScreenDoesNothing) {
  int runs = 0;
  json got;
  tiltmoss::Handover given;
  given.set_call("callback", [&](const json& arg) {
    ++runs;
    got = arg;
  });
  open_card(given);
  h->advance_ms(100);
  ASSERT_TRUE(harness::tap_node(*h, "btn_ok"));
  h->advance_ms(200);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(got, json(true));

  // A refresh bound by a screen that has been destroyed since.
  engine::scene::gotoScene("fixture.scn_card", json{{"effect", "fade"}, {"time", 0}});
  h->advance_ms(100);
  auto screen = harness::current_scene<CardScreen>(*h);
  ASSERT_TRUE(screen);
  int refreshes = 0;
  auto refresh = screen->bind([&](const json&) { ++refreshes; });
  refresh(nullptr);
  EXPECT_EQ(refreshes, 1);
  engine::scene::gotoScene("fixture.scn_other", json{{"effect", "fade"}, {"time", 0}});
  h->advance_ms(100);
  ASSERT_TRUE(harness::scenes(*h).removeScene("fixture.scn_card"));
  refresh(nullptr);
  EXPECT_EQ(refreshes, 1);
}

TEST_F(ScreensSkeleton, SceneEntryTakesItsHandover) {
  int opened = 0;
  tiltmoss::Handover given;
  given.set_call("callopen", [&](const json&) { ++opened; });
  tiltmoss::gotoScene("fixture.scn_card", json{{"effect", "fade"}, {"time", 0}}, given);
  h->advance_ms(100);
  EXPECT_EQ(opened, 1);
  // The hand-over belongs to that entry only.
  engine::scene::gotoScene("fixture.scn_other", json{{"effect", "fade"}, {"time", 0}});
  h->advance_ms(100);
  engine::scene::gotoScene("fixture.scn_card", json{{"effect", "fade"}, {"time", 0}});
  h->advance_ms(100);
  EXPECT_EQ(opened, 1);
  // Screens get the back key and their buttons through the same shape.
  ASSERT_TRUE(harness::tap_node(*h, "btn_next"));
  h->back_key();
  EXPECT_EQ(trail(), (std::vector<std::string>{"fixture.scn_card:btn_next", "fixture.scn_card:back"}));
}

TEST_F(ScreensSkeleton, ReplacingOnTopSlidesTheOtherAwayAndHidesIt) {
  open_card();
  h->advance_ms(100);
  auto first = harness::top_popup<CardPopup>();
  tiltmoss::Handover given;
  given.set_popup("closeScene", first);
  game::screens::show_popup("fixture.pop_second", "pop_game_pause", nullptr, given);
  EXPECT_EQ(harness::open_popups(), (std::vector<std::string>{"fixture.pop_card", "fixture.pop_second"}));
  h->advance_ms(200);
  EXPECT_EQ(harness::open_popups(), std::vector<std::string>{"fixture.pop_second"});
  EXPECT_EQ(std::count(trail().begin(), trail().end(), "fixture.pop_card:destroy"), 1);
}

TEST_F(ScreensSkeleton, PopupsAndScreensCarryPromotionDeclarations) {
  open_card();
  auto popup = harness::top_popup<CardPopup>();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->fields["tk_banner"], true);
  EXPECT_EQ(popup->fields["tk_banner_ad_tag"], "card");
  auto parent = engine::Group::create();
  tiltmoss::ad_set_morecorner(popup, true, "card", nullptr, parent);
  EXPECT_EQ(popup->fields["tk_morecorner_ad_tag"], "card");
  EXPECT_EQ(tiltmoss::mod_ads::morecorner_parent(popup), parent);

  engine::scene::gotoScene("fixture.scn_card", json{{"effect", "fade"}, {"time", 0}});
  h->advance_ms(100);
  auto screen = harness::current_scene<CardScreen>(*h);
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->fields["tk_xbar"], true);
  EXPECT_EQ(screen->fields["tk_xbar_ad_tag"], "card");
}

}  // namespace
