// Older layout files (no "ver", or below 3) built through mgr_tui::loadtui. The fixtures under
// fixtures/tui0 are copied, with a few of the shipped images and a bitmap font, into a fresh
// resource folder for every case.
#include "tiltmoss/ui/mgr_tui_0.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/display_image.h"
#include "engine/widget_scrollview.h"
#include "support/harness.h"
#include "support/touch_helpers.h"
#include "tiltmoss/core/syscfg.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_res.h"
#include "tiltmoss/ui/mgr_tui.h"
#include "tiltmoss/ui/ui_label.h"
#include "tiltmoss/ui/ui_text.h"

namespace {

namespace fs = std::filesystem;
using engine::json;
using namespace tiltmoss;

std::string fixture_resources(const harness::TempDir& dir) {
  fs::copy(harness::source_dir() + "/tests/tiltmoss/fixtures/tui0", dir.path(), fs::copy_options::recursive);
  const std::string shipped = harness::resource_dir() + "/res/";
  for (const char* f :
       {"images/btn_home.png", "images/btn_home_over.png", "fonts/bmf_white.fnt", "fonts/bmf_white.png"}) {
    fs::create_directories(fs::path(dir.path() + "/res/" + f).parent_path());
    fs::copy_file(shipped + f, dir.path() + "/res/" + f);
  }
  return dir.path();
}

// The engine build text decides the graphics generation: the default profile's is the newer.
struct Legacy : ::testing::TestWithParam<const char*> {
  harness::TempDir resources;
  harness::Harness h{options()};
  std::vector<std::string> events;

  harness::Options options() {
    harness::Options o;
    o.resource_dir = fixture_resources(resources);
    return o;
  }
  void SetUp() override {
    if (*GetParam()) h.rt().mutable_profile().build = GetParam();
    syscfg::init();
    mgr_lang::init();
    engine::display::getCurrentStage().set_content_size(320, 480);
  }
  mgr_tui::Handler recorder() {
    return [this](const mgr_tui::TuiEvent& e) {
      events.push_back(e.name + ":" + e.target_id() + ":" + e.phase);
      return true;
    };
  }
  engine::DisplayObjectPtr load(const std::string& path, mgr_tui::LoadOptionsPtr opts = nullptr,
                                bool handler = true) {
    auto root = mgr_tui::loadtui(path, handler ? recorder() : nullptr, std::move(opts));
    if (root) engine::display::getCurrentStage().root()->insert(root);
    return root;
  }
  engine::DisplayObjectPtr find(const engine::DisplayObjectPtr& root, const std::string& id) {
    auto n = mgr_tui::tui_all(root, id);
    EXPECT_TRUE(n) << id;
    return n;
  }
  std::string error_log() {
    return engine::Files::read(
               h.path_in(engine::Folder::Download, h.rt().profile().package_name + ".error.log"))
        .value_or("");
  }
};

TEST(LegacyRules, PositionAndSizeEntries) {
  struct {
    json entry;
    double x, y;
  } positions[] = {
      {json::array({10, 20, 0}), 10, 180},   {json::array({10, 20, 1}), 10, 20},
      {json::array({10, 20, 2}), 90, 20},    {json::array({10, 20, 3}), 90, 180},
      {json::array({50, 50, 4}), 50, 100},   {json::array({10, 20, 5}), 10, 180},
      {json::array({10, 20, 7}), 10, 20},    {json::array({10, 20}), 10, 20},
      {json::array({10, 20, 1, 2}), 10, 20}, {json::array({10, 20, 0, 1}), 10, 180},
  };
  for (auto& c : positions) {
    engine::Point p = mgr_tui_0::position_in_box(c.entry, 100, 200);
    EXPECT_DOUBLE_EQ(p.x, c.x) << c.entry.dump();
    EXPECT_DOUBLE_EQ(p.y, c.y) << c.entry.dump();
  }
  struct {
    json entry;
    double w, h;
  } sizes[] = {{json(), 320, 480}, {json::array({20, 10, 2}), 300, 470}, {json::array({50, 30, 3}), 160, 30}};
  for (auto& c : sizes) {
    auto [w, h] = mgr_tui_0::size_in_box(c.entry, 320, 480);
    EXPECT_DOUBLE_EQ(w, c.w) << c.entry.dump();
    EXPECT_DOUBLE_EQ(h, c.h) << c.entry.dump();
  }
}

using Newer = Legacy;
using Older = Legacy;
INSTANTIATE_TEST_SUITE_P(Generation, Newer, ::testing::Values(""));
INSTANTIATE_TEST_SUITE_P(Generation, Older, ::testing::Values("2012.1800"));

TEST_P(Newer, NodesArePlacedByTheirReferencePoints) {
  ASSERT_TRUE(syscfg::graphic2());
  auto root = load("ccb/legacy_screen.tui");
  ASSERT_TRUE(root);
  struct {
    const char* id;
    double x, y;
  } places[] = {
      {"root", 0, 0},
      {"grp_box", 100, 80},    // anchor [0, 0] of a 40 x 20 box at (100, 100): y is not flipped
      {"rect_red", 100, 100},  // the renderer anchor places centre-measured kinds
      {"spr_home", 100, 100},
      {"spr_group", 200, 200},  // a sprite group keeps its origin on the position
      {"spr_child", -44, -44},  // its children measure from the image's corner
      {"s9_panel", 160, 240},
      {"lbl_title", 60, 20},  // a label is measured by its box
      {"btn_play", 16, 356},  // anchor (0, 0): its corner, for its centre at (60, 400)
      {"lbl_play", 0, 58},    // inside the button's 88 x 88 box, measured from its centre
      {"tui_inner", 0, 100},
      {"rect_scaled", 10, 20},  // placed before its scale: the anchor ignores it
  };
  for (auto& p : places) {
    auto n = find(root, p.id);
    ASSERT_TRUE(n);
    EXPECT_DOUBLE_EQ(n->x(), p.x) << p.id;
    EXPECT_DOUBLE_EQ(n->y(), p.y) << p.id;
  }
  auto home = find(root, "spr_home");
  EXPECT_DOUBLE_EQ(home->anchorX(), 0.5);
  EXPECT_DOUBLE_EQ(home->anchorY(), 0.5);
  EXPECT_DOUBLE_EQ(mgr_tui::node(home)->xReference, 0);
  EXPECT_DOUBLE_EQ(mgr_tui::node(home)->yReference, 0);
  // The button's box is where the tap lands.
  engine::Bounds b = find(root, "btn_play")->contentBounds();
  EXPECT_DOUBLE_EQ((b.xMin + b.xMax) / 2, 60);
  EXPECT_DOUBLE_EQ((b.yMin + b.yMax) / 2, 400);
}

TEST_P(Older, NodesArePlacedByTheirReferencePoints) {
  ASSERT_FALSE(syscfg::graphic2());
  auto root = load("ccb/legacy_screen.tui");
  ASSERT_TRUE(root);
  struct {
    const char* id;
    double x, y;
  } places[] = {
      {"grp_box", 100, 80},
      {"rect_red", 100, 100},
      {"s9_panel", 160, 240},
      {"lbl_title", 60, 20},
      {"btn_play", 16, 356},
      // The sprite group's reference point, from its origin (the image's centre), lands on the
      // position; its children measure from that origin.
      {"spr_group", 156, 156},
      {"spr_child", 0, 0},
  };
  for (auto& p : places) {
    auto n = find(root, p.id);
    ASSERT_TRUE(n);
    EXPECT_DOUBLE_EQ(n->x(), p.x) << p.id;
    EXPECT_DOUBLE_EQ(n->y(), p.y) << p.id;
  }
  // Colours of 0..255 are red in this generation too.
  engine::Color red = find(root, "rect_red")->fillColor();
  EXPECT_DOUBLE_EQ(red.r, 1);
  EXPECT_DOUBLE_EQ(red.g, 0);
}

TEST_P(Newer, KindsSizesAndCommonKeys) {
  auto opts = std::make_shared<mgr_tui::LoadOptions>();
  opts->auto_play = 1;
  opts->root_parent_width = 100;
  opts->root_parent_height = 100;
  auto root = load("ccb/legacy_screen.tui", opts);
  ASSERT_TRUE(root);
  // Without a size entry a group is the whole parent box; the root's is the content area,
  // whatever the options say.
  auto full = find(root, "grp_full");
  EXPECT_DOUBLE_EQ(*mgr_tui::node(full)->tui_content_width, 320);
  EXPECT_DOUBLE_EQ(*mgr_tui::node(full)->tui_content_height, 480);
  EXPECT_TRUE(full->isVisible());  // "visible" is not a key of older files
  EXPECT_DOUBLE_EQ(find(root, "rect_half")->width(), 160);
  EXPECT_DOUBLE_EQ(find(root, "rect_half")->height(), 240);
  engine::Color red = find(root, "rect_red")->fillColor();
  EXPECT_DOUBLE_EQ(red.r, 1);
  EXPECT_DOUBLE_EQ(red.b, 0);

  auto scaled = find(root, "rect_scaled");
  EXPECT_DOUBLE_EQ(scaled->xScale(), -2);
  EXPECT_DOUBLE_EQ(scaled->yScale(), 3);
  EXPECT_DOUBLE_EQ(scaled->rotation(), 30);
  EXPECT_DOUBLE_EQ(scaled->alpha(), 0.5);

  auto group = find(root, "spr_group");
  EXPECT_DOUBLE_EQ(*mgr_tui::node(group)->tui_content_width, 88);
  EXPECT_EQ(*mgr_tui::node(group)->tui_type, "spritegroup");
  auto panel = std::static_pointer_cast<engine::Group>(find(root, "s9_panel"));
  EXPECT_EQ(panel->numChildren(), 9);
  EXPECT_DOUBLE_EQ(panel->width(), 200);
  EXPECT_DOUBLE_EQ(panel->child(4)->width(), 200 - 29 * 2);  // insets 0 are a third of 88

  auto strip = std::dynamic_pointer_cast<engine::Sprite>(find(root, "anim_strip"));
  ASSERT_TRUE(strip);
  EXPECT_TRUE(strip->isPlaying());
  EXPECT_DOUBLE_EQ(strip->xScale(), -1);

  // Containers, emitters, unknown kinds and nodes that lack a key are left out.
  for (const char* id :
       {"ctr_skipped", "ctr_child", "fx_skipped", "odd_skipped", "rect_nocolor", "btn_noimage", "anim_sheet"})
    EXPECT_FALSE(mgr_tui::tui_all(root, id)) << id;
  for (const char* missing :
       {"rect_nocolor of kind rect lacks color", "btn_noimage of kind button lacks imagedefault",
        "anim_sheet of kind animation lacks s_name"})
    EXPECT_NE(error_log().find(missing), std::string::npos) << missing;

  // No sequences: the auto-play option and the file's animated properties do nothing.
  EXPECT_FALSE(mgr_tui::node(root)->has_sequences);
  EXPECT_DOUBLE_EQ(mgr_tui::play_autoplay(root), 0);
  h.advance_ms(500);
  EXPECT_DOUBLE_EQ(find(root, "rect_red")->alpha(), 1);

  // The input named "inputtext" is placed by its own setPos, at the uncorrected position.
  auto pos = std::static_pointer_cast<ui_text::InputText>(find(root, "inputtext"))->getPos();
  EXPECT_DOUBLE_EQ(pos.x, 10);
  EXPECT_DOUBLE_EQ(pos.y, 460);
}

TEST_P(Newer, TextsComeFromTheLanguageByTheNodesOwnFullId) {
  auto root = load("ccb/legacy_screen.tui");
  ASSERT_TRUE(root);
  auto text = [&](const char* id) { return mgr_tui::node(find(root, id))->getText(); };
  struct {
    const char* id;
    const char* text;
  } cases[] = {
      {"lbl_title", "Welcome back"},
      {"lbl_plain", "plain"},  // only the version-3 form of its key exists
      {"lbl_play", "Go"},      // inside a button
      {"lbl_name", "Ada"},     // in a nested file: that file's name
      {"bmf_score", "99"},
  };
  for (auto& c : cases) EXPECT_EQ(text(c.id), c.text) << c.id;
  EXPECT_EQ(mgr_tui::get_full_id(find(root, "lbl_name")), "legacy_inner.root.lbl_name");
  // The label places its text in its box: right-aligned "plain" ends at the box's edge.
  auto plain = std::static_pointer_cast<ui_label::Label0>(find(root, "lbl_plain"));
  EXPECT_DOUBLE_EQ(plain->label_obj()->x() + plain->label_obj()->width() / 2, 100);

  mgr_tui::set_child_text(root, "lbl_title", "Changed");
  EXPECT_EQ(text("lbl_title"), "Changed");
  mgr_tui::set_child_text(root, "inp_name", "typed");
  EXPECT_EQ(text("inp_name"), "typed");
  mgr_tui::set_child_visible(root, "grp_box", false);
  EXPECT_FALSE(find(root, "grp_box")->isVisible());
}

TEST_P(Newer, ButtonsShareThePressGuardAndTouchableNodesReport) {
  auto root = load("ccb/legacy_screen.tui");
  ASSERT_TRUE(root);
  auto tap = [&](const char* id) { harness::tap_object(h.rt(), *find(root, id)); };
  tap("btn_play");
  h.advance_ms(300);
  tap("btn_home");  // its release comes within 500 ms of the accepted one
  tap("btn_free");  // a guard of 0 passes every release
  h.advance_ms(600);
  tap("btn_home");
  EXPECT_EQ(events, (std::vector<std::string>{"button:btn_play:began", "button:btn_play:ended",
                                              "button:btn_home:began", "button:btn_free:began",
                                              "button:btn_free:ended", "button:btn_home:began",
                                              "button:btn_home:ended"}));
  // Every release is the analytics origin, the guarded one too (no scene yet: no scene part).
  EXPECT_EQ(mgr_gta::trackevent_get_event_from(), ".btn_home@.btn_free");
  events.clear();
  tap("rect_pad");
  EXPECT_EQ(events, (std::vector<std::string>{"touch:grp_touch:began", "touch:grp_touch:ended",
                                              "tap:grp_touch:ended"}));
}

TEST_P(Newer, TheOptionsGuardTimeAndAnAbsentHandler) {
  auto opts = std::make_shared<mgr_tui::LoadOptions>();
  opts->protectedms = 100;
  auto root = load("ccb/legacy_screen.tui", opts);
  harness::tap_object(h.rt(), *find(root, "btn_play"));
  h.advance_ms(200);
  harness::tap_object(h.rt(), *find(root, "btn_home"));
  EXPECT_EQ(events.size(), 4u);
  // Without a handler, buttons and touchable nodes send their events nowhere.
  events.clear();
  auto quiet = load("ccb/legacy_screen.tui", nullptr, false);
  ASSERT_TRUE(quiet);
  mgr_tui::tui_removeSelf(root);
  harness::tap_object(h.rt(), *find(quiet, "btn_play"));
  harness::tap_object(h.rt(), *find(quiet, "rect_pad"));
  EXPECT_TRUE(events.empty());
}

TEST_P(Newer, AScrollViewHoldsItsContentFile) {
  auto root = load("ccb/legacy_screen.tui");
  ASSERT_TRUE(root);
  auto sv = std::dynamic_pointer_cast<engine::widget::ScrollView>(find(root, "scr_list"));
  ASSERT_TRUE(sv);
  EXPECT_DOUBLE_EQ(sv->x(), 60);
  EXPECT_DOUBLE_EQ(sv->y(), 180);
  auto content_root = sv->content()->child(0);
  ASSERT_TRUE(content_root);
  EXPECT_EQ(mgr_tui::node(content_root)->id, "scr_list");
  EXPECT_DOUBLE_EQ(content_root->y(), 0);
  EXPECT_DOUBLE_EQ(sv->scrollHeight(), 300);  // grown to hold the whole content
  sv->scrollTo("bottom", 0);
  h.frames(2);
  auto last = find(root, "row_last");
  EXPECT_NEAR(last->contentBounds().yMax, sv->contentBounds().yMax, 1e-6);
}

TEST_P(Newer, AReplacementScrollViewMakerIsUsedWhenSet) {
  int made = 0;
  mgr_tui_0::set_alt_scroll_widget([&](const engine::widget::ScrollViewOptions& o) {
    ++made;
    EXPECT_DOUBLE_EQ(o.width, 200);
    return engine::widget::ScrollView::create(o);
  });
  auto root = load("ccb/legacy_screen.tui");
  ASSERT_TRUE(root);
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(find(root, "row_first"));
}

TEST_P(Newer, BadFilesFailQuietly) {
  struct {
    const char* path;
    bool logged;
  } cases[] = {{"ccb/none.tui", true}, {"ccb/legacy_torn.tui", true}, {"ccb/legacy_list.tui", true}};
  for (auto& c : cases) {
    EXPECT_FALSE(load(c.path)) << c.path;
    EXPECT_NE(error_log().find(std::string("!!!error in load tui ") + c.path + "  not exist"),
              std::string::npos)
        << c.path;
  }
  // A file that nests itself is built once; a missing nested file leaves its node empty.
  auto loop = load("ccb/legacy_loop.tui");
  ASSERT_TRUE(loop);
  auto again = std::static_pointer_cast<engine::Group>(find(loop, "tui_again"));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->numChildren(), 0);
  EXPECT_NE(error_log().find("ccb/legacy_loop.tui nests itself"), std::string::npos);
  std::string before = error_log();
  auto root = load("ccb/legacy_screen.tui");
  EXPECT_EQ(std::static_pointer_cast<engine::Group>(find(root, "tui_missing"))->numChildren(), 0);
  EXPECT_EQ(error_log().find("none.tui", before.size()), std::string::npos);
}

TEST_P(Newer, FilesAreDecodedOnceAndEachLoadIsItsOwnTree) {
  auto a = load("ccb/legacy_screen.tui");
  auto& store = mgr_res::tuistoredResource();
  ASSERT_TRUE(store.count("ccb/legacy_screen.tui"));
  auto cached = store["ccb/legacy_screen.tui"];
  auto b = load("ccb/legacy_screen.tui");
  EXPECT_EQ(store["ccb/legacy_screen.tui"], cached);
  EXPECT_TRUE(store.count("ccb/legacy_inner.tui"));
  mgr_tui::set_child_visible(a, "grp_box", false);
  EXPECT_TRUE(find(b, "grp_box")->isVisible());
  mgr_tui::tui_removeSelf(a);
  EXPECT_TRUE(a->removed());
  EXPECT_FALSE(b->removed());
  // A version-2 file builds too.
  EXPECT_TRUE(load("ccb/legacy_inner.tui"));
}

TEST_P(Newer, PlacingAgainFollowsTheOlderRules) {
  auto root = load("ccb/legacy_screen.tui");
  auto box = find(root, "grp_box");
  box->set_x(0);
  mgr_tui::tui_updateLayout(box);  // the version-3 entry hands older nodes over
  EXPECT_DOUBLE_EQ(box->x(), 100);
  EXPECT_DOUBLE_EQ(box->y(), 80);
  auto home = find(root, "btn_home");
  home->set_y(0);
  mgr_tui_0::tui_updateChildrenLayout(root);
  EXPECT_DOUBLE_EQ(home->y(), 356);
}

TEST_P(Newer, ATipFadesAwayInTheMiddleOfTheScreen) {
  auto tip = mgr_tui_0::showTip("Saved");
  EXPECT_DOUBLE_EQ(tip->x(), 160);
  EXPECT_DOUBLE_EQ(tip->y(), 240);
  EXPECT_EQ(tip->numChildren(), 2);
  h.advance_ms(750);
  EXPECT_NEAR(tip->alpha(), 0.5, 0.05);
  h.advance_ms(900);
  EXPECT_TRUE(tip->removed());
}

}  // namespace
