/*
 * Checks how mgr_tui turns .tui layout files into trees of display objects, and how those trees
 * answer lookups, timed sequences and touches. The placement test calls the geometry functions
 * directly, while the others go through TuiFixture, whose load() builds a tree from a fixture
 * file, puts it on the stage and records button events in presses. Time moves when a test steps
 * the harness with advance_ms or frames, so a check on an animated value has to follow such a
 * step. Problems met while building are looked for in the error log. The expected numbers and ids
 * mirror the fixture files, so the two have to change together.
 */
#include "tiltmoss/ui/mgr_tui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/display_image.h"
#include "engine/emitter.h"
#include "engine/touch.h"
#include "engine/widget_scrollview.h"
#include "support/harness.h"
#include "tiltmoss/ui/mgr_lang.h"

namespace {

using engine::json;
using namespace tiltmoss;

// The third number of an entry picks the rule. In the 100 x 200 box, 10, 20 with code 0 measures y
// up from the bottom (200 - 20 = 180), and code 3 measures from the right and bottom (90, 180).
// Code 4 takes percentages: 50 of 200 gives 100. An entry without a code acts like code 0, and the
// unlisted code 9 leaves the pair as it is.
TEST(TuiPlacement, PositionAndSizeCodes) {
  struct {
    json entry;
    double x, y;
  } positions[] = {
      {json::array({10, 20, 0}), 10, 180},    {json::array({10, 20, 1}), 10, 20},
      {json::array({10, 20, 2}), 90, 20},     {json::array({10, 20, 3}), 90, 180},
      {json::array({50, 50, 4}), 50, 100},    {json::array({10, 20, 5}), 10, 180},
      {json::array({10, 20, 9}), 10, 20},     {json::array({10, 20}), 10, 180},
      {json::array({10, 20, 1, 2}), 90, 160}, {json::array({10, 20, 2, 0}), 10, 180},
  };
  for (auto& c : positions) {
    engine::Point p = mgr_tui::position_in_box(c.entry, 100, 200);
    EXPECT_DOUBLE_EQ(p.x, c.x) << c.entry.dump();
    EXPECT_DOUBLE_EQ(p.y, c.y) << c.entry.dump();
  }
  // Against a 320 x 480 box, code 1 takes both numbers as percentages (50 gives 160 and 240) and
  // code 2 subtracts them from the box (320 - 20 = 300, 480 - 10 = 470). Codes 3 and 4 mix the
  // two: only the width, or only the height, is a percentage. A null entry gives a zero size.
  struct {
    json entry;
    double w, h;
  } sizes[] = {{json::array({20, 10, 0}), 20, 10},   {json::array({50, 50, 1}), 160, 240},
               {json::array({20, 10, 2}), 300, 470}, {json::array({50, 30, 3}), 160, 30},
               {json::array({20, 50, 4}), 20, 240},  {json(), 0, 0}};
  for (auto& c : sizes) {
    auto [w, h] = mgr_tui::size_in_box(c.entry, 320, 480);
    EXPECT_DOUBLE_EQ(w, c.w) << c.entry.dump();
    EXPECT_DOUBLE_EQ(h, c.h) << c.entry.dump();
  }
}

struct TuiFixture : ::testing::Test {
  // Declared first, so the engine is set up before any other member and torn down after them. The
  // options function is static because it runs while the fixture is still being constructed.
  harness::Harness h{harness_options()};
  std::vector<std::string> presses;
  static harness::Options harness_options() {
    harness::Options o;
    o.resource_dir = harness::source_dir() + "/tests/tiltmoss/fixtures/tui";
    return o;
  }
  // Returns null when the file can't be built, and then nothing is inserted. By default the root
  // is put at the origin; pass false to test the root's own placement rules. Each call adds
  // another tree to the stage and leaves earlier ones in place.
  engine::DisplayObjectPtr load(const std::string& path, bool no_pos = true) {
    engine::display::getCurrentStage().set_content_size(640, 960);
    auto opts = std::make_shared<mgr_tui::LoadOptions>();
    opts->root_no_pos = no_pos;
    auto root = mgr_tui::loadtui(
        path,
        [this](const mgr_tui::TuiEvent& e) {
          // One entry per reported event, such as "btn_play:began", so a test can compare the
          // whole order of events at once.
          presses.push_back(e.target_id() + ":" + e.phase);
          return true;
        },
        opts);
    if (root) engine::display::getCurrentStage().root()->insert(root);
    return root;
  }
  // Reads the file afresh on each call. A log that doesn't exist reads as an empty text, so a
  // check that a message is absent also passes when nothing was logged.
  std::string error_log() {
    return engine::Files::read(
               h.path_in(engine::Folder::Download, h.rt().profile().package_name + ".error.log"))
        .value_or("");
  }
};

TEST_F(TuiFixture, NodesArePlacedByTheirRules) {
  auto root = load("ccb/screen.tui", false);
  ASSERT_TRUE(root);
  // The root's anchor point (bottom-left) goes to the top-left corner of the content area.
  EXPECT_DOUBLE_EQ(root->y(), -200);
  auto bg = mgr_tui::tui_all(root, "grp_bg");
  EXPECT_DOUBLE_EQ(bg->x(), -100);  // anchor [0.5, 0.5] of a 100 x 40 box at scale 2
  EXPECT_DOUBLE_EQ(bg->y(), -40);
  auto centred = mgr_tui::tui_all(root, "centred");
  EXPECT_DOUBLE_EQ(centred->x(), 0);  // the container measures from its centre
  EXPECT_DOUBLE_EQ(centred->y(), 0);
  // Fetched by index, counted from 0, so reordering the nodes in screen.tui changes which object
  // this is.
  auto green = std::static_pointer_cast<engine::Group>(root)->child(1);
  EXPECT_DOUBLE_EQ(green->x(), 90);  // code 2: from the top-right of the 100 x 200 root box
  EXPECT_DOUBLE_EQ(green->y(), 20);
  EXPECT_DOUBLE_EQ(green->anchorY(), 1);  // anchor [0, 0]: bottom-left
}

TEST_F(TuiFixture, RootNoPosPutsTheRootAtTheOrigin) {
  struct Case {
    const char* file;
    double x, y;  // where the root's own rules put it
    const char* child;
  };
  // The screen root already has x 0, so only offset.tui, placed at -20, -60, shows that both
  // coordinates are reset.
  const Case cases[] = {
      {"ccb/screen.tui", 0, -200, "grp_bg"},
      {"ccb/offset.tui", 30 - 50, 40 - 100, "mark"},  // its position less half its box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto placed = load(c.file, false);
    ASSERT_TRUE(placed);
    EXPECT_DOUBLE_EQ(placed->x(), c.x);
    EXPECT_DOUBLE_EQ(placed->y(), c.y);
    auto root = load(c.file, true);
    ASSERT_TRUE(root);
    EXPECT_DOUBLE_EQ(root->x(), 0);
    EXPECT_DOUBLE_EQ(root->y(), 0);
    // Only the root moves: its children keep their places.
    EXPECT_DOUBLE_EQ(mgr_tui::tui_all(root, c.child)->x(), mgr_tui::tui_all(placed, c.child)->x());
    EXPECT_DOUBLE_EQ(mgr_tui::tui_all(root, c.child)->y(), mgr_tui::tui_all(placed, c.child)->y());
  }
}

TEST_F(TuiFixture, IdsFullIdsAndSkippedNodes) {
  auto root = load("ccb/screen.tui");
  auto x = mgr_tui::tui_all(root, "x");
  EXPECT_EQ(x->fillColor().r, 1);  // pre-order: grp_bg's child comes first
  // The search includes the object it starts from, not just its descendants.
  EXPECT_EQ(mgr_tui::tui_all(root, "root"), root);
  EXPECT_FALSE(mgr_tui::tui_all(root, "nobody"));
  EXPECT_TRUE(mgr_tui::tui_all(root, "unknow"));
  // A full id is the file's name without folder or extension, followed by the ids from the root
  // down to the node.
  EXPECT_EQ(mgr_tui::get_full_id(mgr_tui::tui_all(root, "lbl_title")), "screen.root.lbl_title");
  EXPECT_EQ(mgr_tui::get_full_id(x), "screen.root.grp_bg.x");
  // The rectangle without a colour and the node of an unknown kind are left out.
  EXPECT_EQ(std::static_pointer_cast<engine::Group>(root)->numChildren(), 8);
  EXPECT_NE(error_log().find("lacks color"), std::string::npos);

  mgr_tui::set_child_text(root, "lbl_title", "Changed");
  EXPECT_EQ(mgr_tui::node(mgr_tui::tui_all(root, "lbl_title"))->getText(), "Changed");
  mgr_tui::set_child_visible(root, "grp_bg", false);
  EXPECT_FALSE(mgr_tui::tui_all(root, "grp_bg")->isVisible());
  mgr_tui::set_child_text(root, "nobody", "x");  // nothing happens
}

TEST_F(TuiFixture, SequencesPlayOnTheVirtualClock) {
  auto root = load("ccb/screen.tui");
  auto fader = mgr_tui::tui_all(root, "fader");
  // The return value is the length in milliseconds, so the next step of 1250 lands halfway through
  // the fade.
  EXPECT_DOUBLE_EQ(mgr_tui::play_autoplay(root), 2500);
  h.advance_ms(1250);
  // On an even fade over 2500 ms, 0.02 is 50 ms of slack, which covers a start delayed to the next
  // frame.
  EXPECT_NEAR(fader->alpha(), 0.5, 0.02);
  std::vector<std::string> ends;
  auto tl = mgr_tui::play(root, "blink", 0, [&](const c_timeline::Event& e) { ends.push_back(e.type); });
  ASSERT_TRUE(tl);
  // The extra frame applies the key at 0 ms and also puts the later checks slightly past 500 and
  // 1000 ms.
  h.frames(1);
  EXPECT_FALSE(fader->isVisible());  // hidden from 0 ms
  h.advance_ms(500);
  EXPECT_TRUE(fader->isVisible());
  h.advance_ms(500);
  EXPECT_FALSE(fader->isVisible());
  // Asking for an unknown sequence returns null but still cancels the one that is playing.
  EXPECT_FALSE(mgr_tui::play(root, "no such", 1));
  EXPECT_EQ(ends, std::vector<std::string>{"canceled"});  // the running one was stopped
}

TEST_F(TuiFixture, RemovingTheTreeEndsItsSequence) {
  auto root = load("ccb/screen.tui");
  std::vector<std::string> ends;
  mgr_tui::play(root, "intro", 0, [&](const c_timeline::Event& e) { ends.push_back(e.type); });
  h.frames(2);
  // The cancel event arrives during this call: no frame runs before the check below.
  mgr_tui::tui_removeSelf(root);
  EXPECT_EQ(ends, std::vector<std::string>{"canceled"});
  EXPECT_TRUE(root->removed());
  h.advance_ms(3000);  // the breathing button's pulse ends on its own
}

TEST_F(TuiFixture, ButtonsZoomAndShareTheGuard) {
  auto root = load("ccb/screen.tui");
  auto play_btn = mgr_tui::tui_all(root, "btn_play");
  auto& touch = h.rt().service<engine::Touch>();
  engine::Bounds b = play_btn->contentBounds();
  double px = (b.xMin + b.xMax) / 2, py = (b.yMin + b.yMax) / 2;
  touch.inject("began", px, py);
  EXPECT_DOUBLE_EQ(play_btn->xScale(), 0.9);
  touch.inject("ended", px, py);
  EXPECT_DOUBLE_EQ(play_btn->xScale(), 1);
  // These 300 ms are too short for the guard to lapse. The second button's "began" is still
  // reported, but its "ended" is swallowed because of the first button's release.
  h.advance_ms(300);
  auto home = mgr_tui::tui_all(root, "btn_home");
  engine::Bounds hb = home->contentBounds();
  double hx = (hb.xMin + hb.xMax) / 2, hy = (hb.yMin + hb.yMax) / 2;
  touch.inject("began", hx, hy);
  touch.inject("ended", hx, hy);
  EXPECT_EQ(presses, (std::vector<std::string>{"btn_play:began", "btn_play:ended", "btn_home:began"}));
}

TEST_F(TuiFixture, TheBreathingPulseStopsAtTheFirstTouch) {
  auto root = load("ccb/screen.tui");
  auto home = mgr_tui::tui_all(root, "btn_home");
  EXPECT_DOUBLE_EQ(home->xScale(), 2);
  h.advance_ms(1150);
  EXPECT_NEAR(home->xScale(), 2.08, 3e-3);  // the pulse starts with the next frame
  // One pulse is 1150 ms up to 1.04 times the base scale of 2, then 700 ms back down. The next
  // step of 575 ms is half of the second climb.
  h.advance_ms(700);
  EXPECT_NEAR(home->xScale(), 2.0, 3e-3);
  h.advance_ms(575);
  double mid = home->xScale();
  // Makes the last check meaningful: with mid above 2.02, a button that snapped back to 2 would
  // miss the 0.02 tolerance.
  EXPECT_GT(mid, 2.02);
  engine::Bounds hb = home->contentBounds();
  auto& touch = h.rt().service<engine::Touch>();
  touch.inject("began", (hb.xMin + hb.xMax) / 2, (hb.yMin + hb.yMax) / 2);
  h.advance_ms(1000);
  EXPECT_NEAR(home->xScale(), mid, 0.02);
}

TEST_F(TuiFixture, NestedFilesAndFailures) {
  auto root = load("ccb/nested.tui");
  ASSERT_TRUE(root);
  auto name = mgr_tui::tui_all(root, "lbl_name");
  ASSERT_TRUE(name);
  // A nested file's nodes take their full ids from their own file, not from the outer one, though
  // a search from the outer root still finds them.
  EXPECT_EQ(mgr_tui::get_full_id(name), "inner.root.lbl_name");
  // A missing nested file is logged and the rest of the outer tree is still built.
  EXPECT_NE(error_log().find("tui_file not found"), std::string::npos);
  EXPECT_TRUE(load("ccb/old.tui"));  // built by the older files' builder
  EXPECT_FALSE(load("ccb/none.tui"));
  EXPECT_NE(error_log().find("!!!error in load tui ccb/none.tui  not exist"), std::string::npos);
  // Two loads of one file are independent trees.
  auto a = load("ccb/screen.tui"), b = load("ccb/screen.tui");
  mgr_tui::set_child_visible(a, "grp_bg", false);
  EXPECT_TRUE(mgr_tui::tui_all(b, "grp_bg")->isVisible());
}

TEST_F(TuiFixture, AFileThatNestsItselfIsBuiltOnce) {
  auto root = load("ccb/self.tui");
  ASSERT_TRUE(root);
  auto again = mgr_tui::tui_all(root, "again");
  ASSERT_TRUE(again);
  // The repeated node stays in the tree as an empty group, so looking it up by id still works.
  EXPECT_EQ(std::static_pointer_cast<engine::Group>(again)->numChildren(), 0);
  EXPECT_NE(error_log().find("layout ccb/self.tui nests itself, not built again"), std::string::npos);
  EXPECT_TRUE(load("ccb/self.tui"));  // and again, from the top
}

TEST_F(TuiFixture, AFrameStripAnimationPlaysItsFramesFromTheResourceFolder) {
  auto root = load("ccb/strip.tui");
  ASSERT_TRUE(root);
  auto anim = std::dynamic_pointer_cast<engine::Sprite>(mgr_tui::tui_all(root, "anim"));
  ASSERT_TRUE(anim);
  EXPECT_EQ(anim->numFrames(), 4);
  EXPECT_DOUBLE_EQ(anim->width(), 10);
  const int first = anim->frame();
  // Nothing here starts the animation: it plays from the moment it is loaded.
  h.advance_ms(150);
  EXPECT_NE(anim->frame(), first);
  EXPECT_EQ(error_log().find("animation strip missing"), std::string::npos);
}

TEST_F(TuiFixture, LabelTextsComeFromTheLanguageByTheirParentsFullId) {
  // Must come before load, because the labels already carry their language texts when load
  // returns.
  tiltmoss::mgr_lang::init();
  auto root = load("ccb/kinds.tui");
  ASSERT_TRUE(root);
  auto text = [&](const char* id) { return mgr_tui::node(mgr_tui::tui_all(root, id))->getText(); };
  struct {
    const char* id;
    const char* text;
  } cases[] = {
      {"lbl_title", "Welcome"},        // the key exists
      {"lbl_plain", "from the file"},  // no such key
      {"lbl_table", "from the file"},  // the key's value is not a text
      {"lbl_ok", "Okay"},              // inside a button: the button's full id carries the file name
  };
  for (auto& c : cases) EXPECT_EQ(text(c.id), c.text) << c.id;
  EXPECT_EQ(mgr_tui::get_full_id(mgr_tui::tui_all(root, "lbl_ok")), "kinds.root.btn_ok.lbl_ok");
  mgr_tui::set_child_text(root, "inp_name", "xyz");
  EXPECT_EQ(text("inp_name"), "xyz");
}

TEST_F(TuiFixture, SpritesAreInsertedWhereTheLayoutSays) {
  auto root = load("ccb/kinds.tui");
  ASSERT_TRUE(root);
  for (const char* id : {"spr_plain", "spr_group", "spr_child"}) {
    auto n = mgr_tui::tui_all(root, id);
    ASSERT_TRUE(n) << id;
    EXPECT_FALSE(n->removed()) << id;
  }
  EXPECT_EQ(mgr_tui::tui_all(root, "spr_plain")->parent(), root.get());
}

TEST_F(TuiFixture, AScrollViewReachesTheWholeOfItsContent) {
  auto root = load("ccb/kinds.tui");
  ASSERT_TRUE(root);
  // The scroll view and its content root share this id; the search meets the outer one first,
  // which the cast relies on.
  auto sv = std::dynamic_pointer_cast<engine::widget::ScrollView>(mgr_tui::tui_all(root, "scr_list"));
  ASSERT_TRUE(sv);
  // The content root takes the scroll view's id and stands at the top of the content.
  auto content_root = sv->content()->child(0);
  ASSERT_TRUE(content_root);
  EXPECT_EQ(mgr_tui::node(content_root)->id, "scr_list");
  EXPECT_DOUBLE_EQ(content_root->y(), 0);
  EXPECT_DOUBLE_EQ(sv->scrollHeight(), 600);
  sv->scrollTo("bottom", 0);
  h.frames(2);
  // The content moves up by what doesn't fit: 600 of content less a view of 100 gives -500.
  EXPECT_DOUBLE_EQ(sv->getContentPosition().y, -500);
  // The last row is now on view: the box's bottom edge is its bottom edge.
  auto last = mgr_tui::tui_all(root, "row_last");
  EXPECT_NEAR(last->contentBounds().yMax, sv->contentBounds().yMax, 1e-6);
}

TEST_F(TuiFixture, AnEmitterNodeSpawnsParticlesAndABrokenOneIsSkipped) {
  auto root = load("ccb/kinds.tui");
  ASSERT_TRUE(root);
  auto fx = std::dynamic_pointer_cast<engine::Emitter>(mgr_tui::tui_all(root, "fx_sparks"));
  ASSERT_TRUE(fx);
  // Emitters carry a node record with no kind, so code that walks the tree has to test tui_type
  // before reading it.
  EXPECT_FALSE(mgr_tui::node(fx)->tui_type.has_value());
  EXPECT_EQ(fx->params().maxParticles, 8);
  h.advance_ms(300);
  EXPECT_GT(fx->liveParticles(), 0);
  EXPECT_FALSE(mgr_tui::tui_all(root, "fx_broken"));
  EXPECT_NE(error_log().find("fx_broken"), std::string::npos);
  // fillTimeLineSet walks past an emitter without a kind.
  auto tl = tiltmoss::c_timeline::create();
  mgr_tui::fillTimeLineSet(root, tl, 0);
  mgr_tui::tui_removeSelf(root);
  EXPECT_TRUE(fx->removed());
}

}  // namespace
