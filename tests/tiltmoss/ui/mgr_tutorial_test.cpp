// The guide overlay led through a layout by a guide file of our own: a tap step with its
// arrow, its hit rectangle and its delay; a drag step with the hand's and the ghost's flight,
// the backdrop letting touches through only on the source, and the game's backFunction; the
// support buttons; the end at the first missing step; and files that cannot be shown.
#include "tiltmoss/ui/mgr_tutorial.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/files.h"
#include "engine/png_fixture.h"
#include "engine/scene.h"
#include "support/harness.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

namespace guide = tiltmoss::mgr_tutorial;
using engine::json;

// The fixture's layout and guide files, with the guide's images drawn into the copy.
struct GuideResources {
  harness::TempDir dir;
  GuideResources() {
    std::filesystem::copy(harness::source_dir() + "/tests/tiltmoss/fixtures/guide", dir.path(),
                          std::filesystem::copy_options::recursive);
    const std::string images = dir.path() + "/res/images";
    engine::Files::make_dirs(images + "/tutorial");
    for (const char* arrow : {"1", "2", "3", "4"})
      engine::Files::write_atomic(images + "/tutorial/" + arrow + ".png",
                                  fixture::solid_png(40, 40, 0xEF476FFF));
    engine::Files::write_atomic(images + "/tutorial/hand.png", fixture::solid_png(60, 60, 0xFFF8ECFF));
    engine::Files::write_atomic(images + "/card.png", fixture::solid_png(80, 80, 0x118AB2FF));
  }
};

struct GuideFixture : ::testing::Test {
  GuideResources res;
  harness::Harness h{options()};
  std::vector<std::string> events;  // "btn_play:ended" ...
  engine::DisplayObjectPtr root;

  harness::Options options() {
    harness::Options o;
    o.resource_dir = res.dir.path();
    return o;
  }
  void SetUp() override {
    engine::display::getCurrentStage().set_content_size(640, 960);
    root = tiltmoss::mgr_tui::loadtui("ccb/guide_screen.tui", [this](const tiltmoss::mgr_tui::TuiEvent& e) {
      if (e.phase == "ended") events.push_back(e.target_id() + ":" + e.phase);
      return true;
    });
    ASSERT_TRUE(root);
    engine::display::getCurrentStage().root()->insert(root);
  }
  engine::DisplayObjectPtr node(const std::string& id) { return tiltmoss::mgr_tui::tui_all(root, id); }
  // Frames until pred holds (at most five seconds of them).
  template <class Pred>
  void wait_until(Pred pred) {
    for (int i = 0; i < 150 && !pred(); ++i) h.frames(1);
    ASSERT_TRUE(pred());
  }
  static void expect_at(const engine::DisplayObjectPtr& o, double x, double y) {
    ASSERT_TRUE(o);
    EXPECT_NEAR(o->x(), x, 1e-6);
    EXPECT_NEAR(o->y(), y, 1e-6);
  }
  std::string error_log() {
    return engine::Files::read(
               h.path_in(engine::Folder::Download, h.rt().profile().package_name + ".error.log"))
        .value_or("");
  }
};

TEST_F(GuideFixture, TapStepPointsWaitsForTheTapAndShowsTheNextStepAfterItsDelay) {
  guide::doGuide(root, "res/guide/first.jsn", {{"isModal", true}, {"effect", "fade"}});
  ASSERT_TRUE(guide::guide_group());
  EXPECT_EQ(guide::step_counter(), 2);  // already names the next step
  // btn_play stands in the top-left quarter: the arrow "3" rests below right of it and
  // bounces 20 units toward it.
  auto arrow = guide::arrow();
  ASSERT_TRUE(arrow);
  EXPECT_NE(arrow->path().find("tutorial/3.png"), std::string::npos);
  const double w = node("btn_play")->width(), hh = node("btn_play")->height();
  const double rest_x = 100 + w / 2 + 20, rest_y = 100 + hh / 2 + 20;
  expect_at(arrow, rest_x, rest_y);
  h.advance_ms(300);
  expect_at(arrow, rest_x - 20, rest_y - 20);
  h.advance_ms(300);
  expect_at(arrow, rest_x, rest_y);

  // A stray tap on the modal backdrop is taken and hurries the arrow for two seconds.
  harness::tap_at(h.rt(), 320, 500);
  EXPECT_TRUE(events.empty());
  EXPECT_DOUBLE_EQ(guide::leg_time_ms(), 200);
  h.advance_ms(2000);
  EXPECT_DOUBLE_EQ(guide::leg_time_ms(), 300);

  // The tap on the hit rectangle reaches the button; the next step shows 500 ms later.
  harness::tap_at(h.rt(), 100, 100);
  EXPECT_EQ(events, (std::vector<std::string>{"btn_play:ended"}));
  EXPECT_FALSE(guide::arrow());
  EXPECT_TRUE(arrow->removed());
  h.advance_ms(450);
  EXPECT_FALSE(guide::hand());
  h.advance_ms(100);
  EXPECT_TRUE(guide::hand());
}

TEST_F(GuideFixture, DragStepFliesTheHandAndGhostUntilTheGameReportsTheDrag) {
  guide::doGuide(root, "res/guide/first.jsn", {{"isModal", true}});
  harness::tap_at(h.rt(), 100, 100);
  wait_until([] { return guide::hand() != nullptr; });
  auto hand = guide::hand(), ghost = guide::ghost();
  ASSERT_TRUE(hand && ghost);
  // The hand's top-left corner on the source; the ghost on the source, half transparent.
  expect_at(hand, 120 + 30, 800 + 30);
  expect_at(ghost, 120, 800);
  EXPECT_DOUBLE_EQ(ghost->alpha(), 0.5);
  EXPECT_DOUBLE_EQ(node("spr_card")->fields["rememberx"].get<double>(), 120);

  wait_until([&] { return !ghost->isVisible(); });  // the hand has arrived
  expect_at(hand, 480 + 30, 300 + 30);
  wait_until([&] { return ghost->isVisible(); });
  expect_at(hand, 150, 830);
  expect_at(ghost, 120, 800);
  h.advance_ms(300 + 500);  // flying again
  EXPECT_LT(hand->y(), 830);

  // The backdrop hands touches to the source beneath it, and takes every other one.
  int on_source = 0;
  node("spr_card")->add_touch_listener([&](const engine::TouchEvent& e) {
    if (e.phase == "began") ++on_source;
    return true;
  });
  harness::tap_at(h.rt(), 150, 830);
  harness::tap_at(h.rt(), 300, 830);
  EXPECT_EQ(on_source, 1);

  auto slot = node("spr_slot");
  EXPECT_TRUE(guide::backFunction(slot));
  EXPECT_TRUE(hand->removed());
  EXPECT_TRUE(ghost->removed());
  wait_until([] { return guide::arrow() != nullptr; });                         // no delay: at the next frame
  EXPECT_NE(guide::arrow()->path().find("tutorial/2.png"), std::string::npos);  // bottom-right
  auto next = node("btn_next");
  expect_at(guide::arrow(), 500 - next->width() / 2 - 20, 800 - next->height() / 2 - 20);
  EXPECT_FALSE(guide::backFunction(node("spr_card")));

  // Step 3 done, step 4 missing: the guide ends, step 5 is never shown.
  auto group = guide::guide_group();
  harness::tap_at(h.rt(), 500, 800);
  EXPECT_EQ(events.back(), "btn_next:ended");
  EXPECT_FALSE(guide::guide_group());
  EXPECT_TRUE(group->removed());
  EXPECT_EQ(slot->fields["rubbish"], true);
  EXPECT_FALSE(slot->attachment<void>("backFunction"));
  h.advance_ms(600);                  // past the buttons' press guard
  harness::tap_at(h.rt(), 100, 100);  // the screen is the player's again
  EXPECT_EQ(events.back(), "btn_play:ended");
}

TEST_F(GuideFixture, ASecondShowingOfADragStepStartsFromTheSourcesFirstPlace) {
  guide::doGuide(root, "res/guide/first.jsn");
  harness::tap_at(h.rt(), 100, 100);
  wait_until([] { return guide::hand() != nullptr; });
  node("spr_card")->set_x(300);  // the player moved it
  guide::doGuide(root, "res/guide/first.jsn");
  harness::tap_at(h.rt(), 100, 100);
  wait_until([] { return guide::ghost() != nullptr; });
  expect_at(guide::ghost(), 120, 800);
}

TEST_F(GuideFixture, SupportButtonsStayUsable) {
  h.advance_ms(600);  // past the buttons' press guard
  guide::doGuide(root, "res/guide/first.jsn", {{"isModal", true}});
  auto pause = node("btn_pause");
  // Its rectangle: the screen x of its origin plus half its width, its own y plus half its
  // height plus half the screen's height beyond 640.
  const double x = 560 + pause->width() / 2, y = pause->y() + pause->height() / 2 + (960 - 640) / 2.0;
  harness::tap_at(h.rt(), x, y);
  EXPECT_EQ(events, (std::vector<std::string>{"btn_pause:ended"}));
  EXPECT_EQ(guide::step_counter(), 2);  // the step is still shown
}

TEST_F(GuideFixture, TheGuideJoinsTheCurrentScene) {
  auto& scenes = h.rt().service<engine::SceneManager>();
  int overlays = 0;
  scenes.register_scene("host", [&](const std::string& name) {
    auto s = std::make_shared<engine::Scene>(name);
    s->handlers["on_overlay_began"] = [&](const json& e) {
      EXPECT_FALSE(e.contains("sceneName"));
      ++overlays;
    };
    return s;
  });
  scenes.change("host", json::object());
  h.advance_ms(600);
  guide::doGuide(root, "res/guide/first.jsn");
  EXPECT_EQ(overlays, 1);
  EXPECT_EQ(guide::guide_group()->parent(), scenes.currentScene()->view().get());
  guide::hide();
  EXPECT_FALSE(guide::guide_group());
  EXPECT_EQ(scenes.currentScene()->view()->numChildren(), 0);
}

TEST_F(GuideFixture, FilesThatCannotBeShownShowNothing) {
  guide::doGuide(root, "res/guide/none.jsn");
  EXPECT_FALSE(guide::guide_group());
  // adjustType must be a text: the number 2 places nothing, and the guide ends at once.
  guide::doGuide(root, "res/guide/numeric_type.jsn");
  EXPECT_FALSE(guide::guide_group());
  EXPECT_FALSE(guide::arrow());
  EXPECT_NE(error_log().find("guide step 1 cannot be shown"), std::string::npos);
}

TEST(GuideObjects, DestroyObjRemovesChildrenLastFirstThenTheParent) {
  harness::Harness h;
  auto outer = engine::display::newGroup();
  auto inner = engine::display::newGroup(outer);
  std::vector<engine::DisplayObjectPtr> leaves;
  for (int i = 0; i < 3; ++i) leaves.push_back(engine::display::newRect(inner, i, 0, 1, 1));
  auto last = engine::display::newRect(outer, 9, 0, 1, 1);
  guide::destroyObj(outer);
  for (const auto& o : leaves) EXPECT_TRUE(o->removed());
  EXPECT_TRUE(inner->removed());
  EXPECT_TRUE(last->removed());
  EXPECT_TRUE(outer->removed());
}

}  // namespace
