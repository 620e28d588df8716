// Layout nodes built from small files written by each test: placement of the kinds the anchor
// rule moves, the node keys every kind reads, and the kinds with resources of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/display_image.h"
#include "engine/files.h"
#include "engine/png_fixture.h"
#include "engine/widget_scrollview.h"
#include "support/harness.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

using engine::json;
using namespace tiltmoss;

class TuiNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    put("res/images/panel.png", fixture::solid_png(90, 60, 0x336699FF));
    put("res/ccb/rows.tui", R"({"ver": 3, "type": "group", "id": "root", "boxsize": [200, 300, 0],
      "children": [{"type": "rect", "id": "row", "color": [9, 9, 9], "boxsize": [200, 50, 0], "pos": [0, 0, 1],
                    "anchor": [0, 1]}]})");
    harness::Options o;
    o.resource_dir = res_.path();
    h_ = std::make_unique<harness::Harness>(o);
    engine::display::getCurrentStage().set_content_size(640, 960);
  }
  void put(const std::string& name, const std::string& bytes) {
    std::string p = res_.path() + "/" + name;
    engine::Files::make_dirs(p.substr(0, p.find_last_of('/')));
    ASSERT_TRUE(engine::Files::write_atomic(p, bytes));
  }
  // A version-3 file whose root is a 400 x 400 group at (0, 0) holding the given children.
  engine::DisplayObjectPtr load_children(const std::string& children, mgr_tui::LoadOptionsPtr opts = nullptr) {
    static int serial = 0;
    std::string name = "ccb/t" + std::to_string(++serial) + ".tui";
    put("res/" + name, R"({"ver": 3, "type": "group", "id": "root", "boxsize": [400, 400, 0], "children": [)" +
                           children + "]}");
    if (!opts) opts = std::make_shared<mgr_tui::LoadOptions>();
    opts->root_no_pos = true;
    auto root = mgr_tui::loadtui(
        name,
        [this](const mgr_tui::TuiEvent& e) {
          events.push_back(e.name + ":" + e.target_id() + ":" + e.phase);
          return true;
        },
        opts);
    if (root) engine::display::getCurrentStage().root()->insert(root);
    return root;
  }
  static engine::Group& group(const engine::DisplayObjectPtr& obj) { return static_cast<engine::Group&>(*obj); }

  harness::TempDir res_;
  std::unique_ptr<harness::Harness> h_;
  std::vector<std::string> events;
};

TEST_F(TuiNodes, NineSlicesAreSizedBeforeTheAnchorRulePlacesThem) {
  struct {
    const char* keys;
    double x, y;                      // the node's origin
    double left, top, right, bottom;  // what it shows, in stage coordinates
  } cases[] = {
      {R"("anchor": [0.5, 0.5], "boxsize": [100, 40, 0], "pos": [200, 200, 1])", 150, 180, 150, 180, 250, 220},
      {R"("boxsize": [100, 40, 0], "pos": [10, 20, 0])", 10, 340, 10, 340, 110, 380},  // default anchor [0, 0]
      {R"("anchor": [1, 1], "boxsize": [50, 50, 1], "pos": [0, 0, 2])", 200, 0, 200, 0, 400, 200},
      {R"("anchor": [0.5, 0.5], "boxsize": [100, 40, 0], "pos": [200, 200, 1], "scale": [2, 2])", 100, 160, 100, 160,
       300, 240},
  };
  for (const auto& c : cases) {
    auto root = load_children(std::string(R"({"type": "scale9sprite", "id": "panel", "image": ["", "images/panel.png"],
        "imagesize": [90, 60], "insetleft": 0, "insettop": 0, "insetright": 0, "insetbottom": 0, )") +
                              c.keys + "}");
    ASSERT_TRUE(root) << c.keys;
    auto panel = mgr_tui::tui_all(root, "panel");
    ASSERT_TRUE(panel) << c.keys;
    EXPECT_DOUBLE_EQ(panel->x(), c.x) << c.keys;
    EXPECT_DOUBLE_EQ(panel->y(), c.y) << c.keys;
    engine::Bounds b = panel->contentBounds();
    EXPECT_NEAR(b.xMin, c.left, 1e-9) << c.keys;
    EXPECT_NEAR(b.yMin, c.top, 1e-9) << c.keys;
    EXPECT_NEAR(b.xMax, c.right, 1e-9) << c.keys;
    EXPECT_NEAR(b.yMax, c.bottom, 1e-9) << c.keys;
    mgr_tui::tui_removeSelf(root);
  }
}

TEST_F(TuiNodes, ANineSliceCutsItsImageByItsInsetsAndStretchesOnlyTheMiddle) {
  auto root = load_children(R"({"type": "scale9sprite", "id": "panel", "image": ["", "images/panel.png"],
      "imagesize": [90, 60], "insetleft": 0, "insettop": 0, "insetright": 0, "insetbottom": 0,
      "boxsize": [100, 40, 0], "pos": [0, 0, 1], "anchor": [0, 1]},
     {"type": "scale9sprite", "id": "framed", "image": ["", "images/panel.png"], "imagesize": [90, 60],
      "insetleft": 10, "insettop": 5, "insetright": 20, "insetbottom": 15, "boxsize": [100, 40, 0]})");
  ASSERT_TRUE(root);
  auto panel = mgr_tui::tui_all(root, "panel");
  mgr_tui::Node* n = mgr_tui::node(panel);
  ASSERT_TRUE(n && n->setSize);
  n->setSize(200, 100);
  EXPECT_EQ(n->tui_content_width, 200);
  EXPECT_EQ(n->tui_content_height, 100);
  // Insets 0 are a third of the image: 30, 20, 30, 20.
  struct {
    int part;
    double x, y, w, h;  // centre and size of each part, in the node's coordinates
  } parts[] = {{0, 15, 10, 30, 20},  {1, 100, 10, 140, 20}, {2, 185, 10, 30, 20}, {3, 15, 50, 30, 60},
               {4, 100, 50, 140, 60}, {5, 185, 50, 30, 60}, {6, 15, 90, 30, 20}, {8, 185, 90, 30, 20}};
  for (const auto& p : parts) {
    auto part = group(panel).child(p.part);
    EXPECT_DOUBLE_EQ(part->x(), p.x) << p.part;
    EXPECT_DOUBLE_EQ(part->y(), p.y) << p.part;
    EXPECT_DOUBLE_EQ(part->width(), p.w) << p.part;
    EXPECT_DOUBLE_EQ(part->height(), p.h) << p.part;
  }
  // Insets of their own: the corners keep them, the middle takes the rest.
  auto& framed = group(mgr_tui::tui_all(root, "framed"));
  EXPECT_DOUBLE_EQ(framed.child(0)->width(), 10);
  EXPECT_DOUBLE_EQ(framed.child(0)->height(), 5);
  EXPECT_DOUBLE_EQ(framed.child(4)->width(), 70);
  EXPECT_DOUBLE_EQ(framed.child(4)->height(), 20);
  EXPECT_DOUBLE_EQ(framed.child(8)->width(), 20);
  EXPECT_DOUBLE_EQ(framed.child(8)->height(), 15);
}

TEST_F(TuiNodes, AScrollViewIsPlacedByTheAnchorRuleLikeAGroup) {
  struct {
    const char* keys;
    double x, y;                      // the view's origin
    double left, top, right, bottom;  // its box, in stage coordinates
  } cases[] = {
      {R"("anchor": [0.5, 0.5], "boxsize": [200, 100, 0], "pos": [200, 300, 1])", 100, 250, 100, 250, 300, 350},
      {R"("boxsize": [200, 100, 0], "pos": [0, 0, 0])", 0, 300, 0, 300, 200, 400},
      {R"("anchor": [0, 1], "boxsize": [50, 25, 1], "pos": [10, 10, 1])", 10, 10, 10, 10, 210, 110},
  };
  for (const auto& c : cases) {
    auto root = load_children(std::string(R"({"type": "scrollview", "id": "list", "tui": "ccb/rows.tui", )") + c.keys +
                              "}");
    ASSERT_TRUE(root) << c.keys;
    auto sv = std::dynamic_pointer_cast<engine::widget::ScrollView>(mgr_tui::tui_all(root, "list"));
    ASSERT_TRUE(sv) << c.keys;
    EXPECT_DOUBLE_EQ(sv->x(), c.x) << c.keys;
    EXPECT_DOUBLE_EQ(sv->y(), c.y) << c.keys;
    engine::Bounds b = sv->contentBounds();
    EXPECT_NEAR(b.xMin, c.left, 1e-9) << c.keys;
    EXPECT_NEAR(b.yMin, c.top, 1e-9) << c.keys;
    EXPECT_NEAR(b.xMax, c.right, 1e-9) << c.keys;
    EXPECT_NEAR(b.yMax, c.bottom, 1e-9) << c.keys;
    // The content's first row stands at the top-left of the box.
    engine::Bounds row = mgr_tui::tui_all(root, "row")->contentBounds();
    EXPECT_NEAR(row.xMin, c.left, 1e-9) << c.keys;
    EXPECT_NEAR(row.yMin, c.top, 1e-9) << c.keys;
    mgr_tui::tui_removeSelf(root);
  }
}

}  // namespace
