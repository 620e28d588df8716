// Step tutorials over a layout of our own: the mask with its holes, the tip with its text and
// OK button, pointers, drag steps in both directions and one way only, click and objclick
// steps, the wait between steps, the end; the mask image saved once per name, step and
// version on a device; and a screenshot of a step kept under the build folder's artefacts.
#include "tiltmoss/ui/mod_tutorial.h"

#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <string>
#include <vector>

#include "engine/backend.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/stage.h"
#include "support/harness.h"
#include "support/screenshot_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

namespace tut = tiltmoss::mod_tutorial;
using engine::json;

const json kSteps = json::parse(R"({
  "1": {"anchor_id": "_screen_cc",
        "tip": {"tui": "ccb/tutorial/itm_tip.tui", "txt": "Drag the tile right", "anchor_id": "_screen_lt",
                "pos": {"x": 170, "y": 480}, "scale_font": 1.2},
        "mask": {"transparent_areas": [{"type": "anchor_rect", "anchor_id": "grid_1_1"},
                                       {"type": "anchor_rect", "anchor_id": "grid_2_1"},
                                       {"type": "circle", "anchor_id": "challenge_1"}], "alpha": 0.9},
        "pointers": [{"tui": "ccb/tutorial/itm_finger.tui", "anchor_id": "grid_1_1", "pos": {"x": 10, "y": 40},
                      "rotation": 30}],
        "actions": [{"type": "drag", "anchor_id_begin": "grid_1_1", "anchor_id_end": "grid_2_1", "cmd": "move",
                     "cmd_params": {"from": 1, "to": 2}}],
        "wait_time_ms": 2000},
  "2": {"anchor_id": "btn_boost",
        "tip": {"tui": "ccb/tutorial/itm_tip.tui", "txt": "Tap Boost", "pos": {"x": -300, "y": 100}, "btn": false},
        "mask": {"transparent_areas": [{"type": "anchor_rect", "anchor_id": "btn_boost"}]},
        "actions": [{"type": "objclick", "anchor_id": "btn_boost"}]},
  "3": {"tip": {"tui": "ccb/tutorial/itm_tip.tui", "txt": "Tap the challenge", "anchor_id": "_screen_lb",
                "pos": {"x": 170, "y": -200}},
        "tip_button": {"tui": "ccb/tutorial/itm_button.tui", "anchor_id": "_screen_rt", "pos": {"x": -110, "y": 10}},
        "actions": [{"type": "click", "anchor_id": "challenge_1", "cmd": "click", "cmd_params": {"n": 1}}]},
  "4": {"tip": {"tui": "ccb/tutorial/itm_tip.tui", "txt": "All done", "btn": true, "anchor_id": "_screen_lt",
                "pos": {"x": 170, "y": 400}},
        "actions": [{"type": "click", "anchor_id": "nothing_here", "cmd": "anywhere"}]}
})");

struct TutorialFixture : ::testing::Test {
  std::unique_ptr<harness::Harness> h;
  engine::DisplayObjectPtr root;
  std::vector<std::string> commands;  // "move {...}"
  std::vector<std::string> presses;   // layout buttons of the screen released

  void start(const std::string& profile) {
    harness::Options o;
    o.profile = profile;
    o.resource_dir = harness::source_dir() + "/tests/tiltmoss/fixtures/tutorial";
    h = std::make_unique<harness::Harness>(o);
    engine::display::getCurrentStage().set_content_size(640, 960);
    root =
        tiltmoss::mgr_tui::loadtui("ccb/tutorial_screen.tui", [this](const tiltmoss::mgr_tui::TuiEvent& e) {
          if (e.name == "button" && e.phase == "ended") presses.push_back(e.target_id());
          return true;
        });
    ASSERT_TRUE(root);
    engine::display::getCurrentStage().root()->insert(root);
    h->advance_ms(600);  // past the buttons' press guard
  }
  void SetUp() override { start("simulator"); }

  tut::TutorialPtr make(const json& steps = kSteps, const std::string& name = "intro") {
    return tut::create(root, name, steps, nullptr, nullptr, [this](const json& cmd, const json& params) {
      commands.push_back(cmd.get<std::string>() + " " + params.dump());
    });
  }
  engine::DisplayObjectPtr node(const std::string& id) { return tiltmoss::mgr_tui::tui_all(root, id); }
  void drag(double x0, double y0, double x1, double y1) {
    harness::trace_path(h->rt(), {{x0, y0}, {(x0 + x1) / 2, (y0 + y1) / 2}, {x1, y1}});
  }
};

TEST_F(TutorialFixture, AStepShowsItsMaskTipAndPointersAtTheirAnchors) {
  auto t = make();
  ASSERT_TRUE(t->is_tutorialing());
  ASSERT_TRUE(t->group);
  // The mask at the back: the screen dimmed, holes over the two cells, none for the circle.
  auto mask = std::dynamic_pointer_cast<engine::Snapshot>(t->group->child(0));
  ASSERT_TRUE(mask);
  EXPECT_DOUBLE_EQ(mask->alpha(), 0.9);
  ASSERT_EQ(mask->group()->numChildren(), 3);
  // Under the mask's own alpha, the dimming is black at 0.7 over the whole content area.
  auto dim = mask->group()->child(0);
  const engine::Color shade = dim->fillColor();
  EXPECT_EQ(shade.r + shade.g + shade.b, 0);
  EXPECT_NEAR(shade.a, 0.7, 1e-9);
  EXPECT_DOUBLE_EQ(dim->width(), 640);
  EXPECT_DOUBLE_EQ(dim->height(), 960);
  auto hole = mask->group()->child(2);
  EXPECT_EQ(hole->blendMode(), engine::BlendMode::Erase);
  EXPECT_DOUBLE_EQ(hole->x() + 320, 220);
  EXPECT_DOUBLE_EQ(hole->y() + 480, 300);
  EXPECT_DOUBLE_EQ(hole->width(), 80);

  // The tip at its anchor plus pos, its text set and scaled, no OK button without "btn".
  ASSERT_TRUE(t->itm_tip);
  EXPECT_DOUBLE_EQ(t->itm_tip->x(), 170);
  EXPECT_DOUBLE_EQ(t->itm_tip->y(), 480);
  auto label = tiltmoss::mgr_tui::tui_all(t->itm_tip, "lbl_tip");
  EXPECT_EQ(tiltmoss::mgr_tui::node(label)->getText(), "Drag the tile right");
  EXPECT_DOUBLE_EQ(label->xScale(), 1.2);
  EXPECT_FALSE(tiltmoss::mgr_tui::tui_all(t->itm_tip, "btn_action")->isVisible());
  EXPECT_NEAR(t->itm_tip->alpha(), 0.01, 1e-9);  // fading in
  h->advance_ms(400);
  EXPECT_DOUBLE_EQ(t->itm_tip->alpha(), 1);

  // The pointer at its anchor (the cell's centre) plus pos, turned, its sequence looping.
  auto pointer = t->group->child(t->group->numChildren() - 1);
  EXPECT_DOUBLE_EQ(pointer->x(), 130);
  EXPECT_DOUBLE_EQ(pointer->y(), 340);
  EXPECT_DOUBLE_EQ(pointer->rotation(), 30);
  auto finger = tiltmoss::mgr_tui::tui_all(pointer, "spr_finger");
  h->advance_ms(3250);
  EXPECT_LT(finger->alpha(), 0.9);  // still pulsing after three rounds

  // Touches on the screen are the tutorial's: a tap that matches no action does nothing.
  harness::tap_at(h->rt(), 500, 150);
  EXPECT_TRUE(presses.empty());
  EXPECT_EQ(t->curr_step, 1);
}

TEST_F(TutorialFixture, ADragGoesEitherWayUnlessSingleTrackAndIssuesItsCommandOnRelease) {
  struct Case {
    bool single_track;
    double x0, x1;  // from one cell's centre to the other's, along y 300
    bool done;
  };
  const Case cases[] = {{false, 120, 220, true},
                        {false, 220, 120, true},
                        {true, 120, 220, true},
                        {true, 220, 120, false},
                        {false, 120, 600, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.single_track << " " << c.x0 << "->" << c.x1);
    json steps = kSteps;
    steps["1"]["actions"][0]["single_track"] = c.single_track;
    commands.clear();
    auto t = make(steps, "drag");
    drag(c.x0, 300, c.x1, 300);
    EXPECT_EQ(t->curr_step, c.done ? 2 : 1);
    EXPECT_EQ(commands,
              c.done ? std::vector<std::string>{R"(move {"from":1,"to":2})"} : std::vector<std::string>{});
    // End what is left, so that the next case starts on a clear screen.
    t->clear_group();
    t->curr_step = 99;
    t->show_step();
    EXPECT_FALSE(t->is_tutorialing());
    h->advance_ms(2500);
  }
}

TEST_F(TutorialFixture, ARecognisedDragCountsWhereverTheFingerIsLifted) {
  auto t = make();
  auto& touch = h->rt().service<engine::Touch>();
  touch.inject("began", 120, 300);
  h->frames(1);
  touch.inject("moved", 220, 300);  // recognised here
  h->frames(1);
  touch.inject("moved", 600, 900);
  h->frames(1);
  touch.inject("ended", 600, 900);
  EXPECT_EQ(t->curr_step, 2);
  EXPECT_EQ(commands.size(), 1u);
}

TEST_F(TutorialFixture, StepsFollowOneAnotherWithTheirWaitsToTheEnd) {
  auto t = make();
  auto first = t->group;
  drag(120, 300, 220, 300);
  ASSERT_EQ(t->curr_step, 2);
  // Wait 2000: the step fades out in 100 ms and goes at 200 ms; the next shows 200 ms after
  // the wait; touches in between do nothing.
  h->advance_ms(110);
  EXPECT_DOUBLE_EQ(first->alpha(), 0);
  EXPECT_FALSE(first->removed());
  h->advance_ms(110);
  EXPECT_TRUE(first->removed());
  harness::tap_at(h->rt(), 500, 150);
  EXPECT_TRUE(presses.empty());
  h->advance_ms(1900);
  EXPECT_EQ(t->group, first);
  h->advance_ms(100);
  ASSERT_NE(t->group, first);

  // Step 2: "btn" false still shows the OK button; the tap on Boost is handed to the button.
  EXPECT_TRUE(tiltmoss::mgr_tui::tui_all(t->itm_tip, "btn_action")->isVisible());
  EXPECT_DOUBLE_EQ(t->itm_tip->x(), 500 - 300);  // the step's anchor: the button's centre
  harness::tap_at(h->rt(), 500, 150);
  EXPECT_EQ(presses, (std::vector<std::string>{"btn_boost"}));
  EXPECT_EQ(t->curr_step, 3);  // no wait: shown at once

  // Step 3: a tap inside the click area advances, then the command.
  h->advance_ms(300);
  harness::tap_at(h->rt(), 400, 710);
  EXPECT_EQ(commands.back(), R"(click {"n":1})");
  EXPECT_EQ(t->curr_step, 4);

  // Step 4: an anchor that names nothing is the whole screen; its OK button moves on too.
  auto ok = tiltmoss::mgr_tui::tui_all(t->itm_tip, "btn_action");
  h->advance_ms(600);
  harness::tap_object(h->rt(), *ok);
  EXPECT_EQ(t->curr_step, 5);
  EXPECT_FALSE(t->is_tutorialing());
  EXPECT_FALSE(t->_mast_rect);
  h->advance_ms(600);
  harness::tap_at(h->rt(), 500, 150);  // the screen is the player's again
  EXPECT_EQ(presses.back(), "btn_boost");
  EXPECT_EQ(presses.size(), 2u);
}

TEST_F(TutorialFixture, AnchorsComeFromTheOwnerThenTheScreenThenTheLayout) {
  auto t = tut::create(
      root, "anchors", json::object(), nullptr,
      [](const std::string& id) -> std::optional<tut::Anchor> {
        if (id == "mine") return tut::Anchor{1, 2, 3, 4};
        return std::nullopt;
      },
      nullptr);
  EXPECT_FALSE(t->is_tutorialing());  // no step 1: over at once
  struct Case {
    const char* id;
    double x, y, w, h;
  };
  const Case cases[] = {
      {"mine", 1, 2, 3, 4},
      {"_screen_lt", 0, 0, 640, 960},
      {"_screen_tc", 320, 0, 640, 960},
      {"_screen_rt", 640, 0, 640, 960},
      {"_screen_cl", 0, 480, 640, 960},
      {"_screen_cc", 320, 480, 640, 960},
      {"_screen_rc", 640, 480, 640, 960},
      {"_screen_bl", 0, 960, 640, 960},
      {"_screen_cb", 320, 960, 640, 960},
      {"_screen_br", 640, 960, 640, 960},
      {"grid_2_1", 220, 300, 80, 80},
      {"nowhere", 320, 480, 640, 960},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const tut::Anchor a = t->get_anchor_info(c.id);
    EXPECT_DOUBLE_EQ(a.x, c.x);
    EXPECT_DOUBLE_EQ(a.y, c.y);
    EXPECT_DOUBLE_EQ(a.w, c.w);
    EXPECT_DOUBLE_EQ(a.h, c.h);
  }
  // A button is pointed at by its centre.
  const engine::Bounds b = node("btn_boost")->contentBounds();
  const tut::Anchor boost = t->get_anchor_info("btn_boost");
  EXPECT_DOUBLE_EQ(boost.x, (b.xMin + b.xMax) / 2);
  EXPECT_DOUBLE_EQ(boost.y, (b.yMin + b.yMax) / 2);
}

TEST(TutorialOnADevice, TheMaskIsSavedOnceAndInputWaitsForIt) {
  harness::Options o;
  o.resource_dir = harness::source_dir() + "/tests/tiltmoss/fixtures/tutorial";
  harness::Harness h(o);  // an Android phone
  engine::display::getCurrentStage().set_content_size(640, 960);
  auto root = tiltmoss::mgr_tui::loadtui("ccb/tutorial_screen.tui");
  engine::display::getCurrentStage().root()->insert(root);
  const json steps = {{"1", kSteps["1"]}};
  const std::string file = tut::mask_file_name("saved", 1);
  EXPECT_TRUE(file.starts_with("saved_1_ver"));
  EXPECT_TRUE(file.ends_with("_tutorial_snapshot.png"));

  int moves = 0;
  auto counting = [&](const json&, const json&) { ++moves; };
  auto t = tut::create(root, "saved", steps, nullptr, nullptr, counting);
  EXPECT_TRUE(t->touch_disable);
  EXPECT_TRUE(engine::Files::exists(h.path_in(engine::Folder::Temporary, file)));
  EXPECT_FALSE(t->itm_tip);  // the rest follows once the image is ready
  harness::trace_path(h.rt(), {{120, 300}, {170, 300}, {220, 300}});
  EXPECT_EQ(moves, 0);  // input disabled
  h.advance_ms(250);
  EXPECT_FALSE(t->touch_disable);
  ASSERT_TRUE(t->itm_tip);
  auto image = std::dynamic_pointer_cast<engine::Image>(t->group->child(0));
  ASSERT_TRUE(image);  // the saved picture stands in for the drawing
  EXPECT_DOUBLE_EQ(image->width(), 640);
  harness::trace_path(h.rt(), {{120, 300}, {170, 300}, {220, 300}});
  EXPECT_EQ(moves, 1);

  // Shown again under the same name, step and version: the file is reused, input at once.
  auto again = tut::create(root, "saved", steps, nullptr, nullptr, counting);
  EXPECT_FALSE(again->touch_disable);
  EXPECT_TRUE(again->itm_tip);
}

TEST(TutorialSamples, TheShippedSampleTablesHaveFourStepsEach) {
  harness::Harness h;
  for (int which : {1, 2}) {
    SCOPED_TRACE(which);
    const json steps = tut::sample_steps(which);
    for (const char* n : {"1", "2", "3", "4"}) EXPECT_TRUE(steps.contains(n)) << n;
    EXPECT_FALSE(steps.contains("5"));
    EXPECT_EQ(steps["default"]["support_buttons"].size(), 2u);
  }
  EXPECT_EQ(tut::sample_steps(2)["2"]["actions"][0]["cmd_params"]["grid"]["x"], 4);
}

TEST_F(TutorialFixture, ScreenshotOfAStep) {
  auto t = make();
  h->advance_ms(400);
  auto bmp = harness::keep_screenshot(h->rt(), "tutorial_step.png");
  ASSERT_TRUE(bmp);
  auto& stage = h->rt().service<engine::Stage>();
  auto at = [&](double cx, double cy) {
    engine::Point p = stage.content_to_output(cx, cy, bmp->width, bmp->height);
    const uint8_t* px = &bmp->rgba[(static_cast<size_t>(p.y) * bmp->width + static_cast<size_t>(p.x)) * 4];
    return std::array<int, 3>{px[0], px[1], px[2]};
  };
  // Through the holes the cells show in their own yellow; around them the screen is dimmed.
  for (auto [x, y] : {std::pair{100.0, 280.0}, std::pair{240.0, 320.0}}) {
    auto px = at(x, y);
    EXPECT_NEAR(px[0], 0xFF, 8);
    EXPECT_NEAR(px[1], 0xD1, 8);
  }
  for (auto [x, y] : {std::pair{20.0, 20.0}, std::pair{320.0, 700.0}, std::pair{600.0, 900.0}}) {
    auto px = at(x, y);
    EXPECT_LT(px[0], 0x80);
    EXPECT_LT(px[1], 0x80);
  }
}

}  // namespace
