// Both layout builders on damaged files: nesting beyond the builders' limit, nesting beyond the
// parser's, and numbers no int can hold. Each loads quietly (or fails quietly), never crashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/display.h"
#include "support/harness.h"
#include "tiltmoss/ui/mgr_tui.h"
#include "tiltmoss/ui/mgr_tui_0.h"

namespace {

using engine::json;
using namespace tiltmoss;

// A layout whose root holds a chain of groups depth levels deep.
std::string chain(int ver, int depth) {
  // The version key goes into the outermost group alone, and a ver of 0 leaves it out. chain(3, 2)
  // gives group g0 with "ver": 3, inside it g1 without the key, and inside that the leaf.
  std::string head = ver ? "{\"ver\": " + std::to_string(ver) + ", " : "{";
  std::string s;
  for (int i = 0; i < depth; ++i)
    s += (i == 0 ? head : std::string("{")) + "\"type\": \"group\", \"id\": \"g" + std::to_string(i) +
         "\", \"children\": [";
  s += "{\"type\": \"rect\", \"id\": \"leaf\", \"color\": [1, 1, 1, 1], \"boxsize\": [1, 1, 0]}";
  // Closes one children list and one group per level; with a depth of 0 both loops are idle and
  // the bare leaf remains.
  for (int i = 0; i < depth; ++i) s += "]}";
  return s;
}

// Walks down the first children and counts groups until it meets a leaf, a group without children
// or null, so null or a lone leaf gives 0.
int tree_depth(const engine::DisplayObjectPtr& obj) {
  int depth = 0;
  for (engine::DisplayObjectPtr o = obj; o && o->isGroup();) {
    auto& g = static_cast<engine::Group&>(*o);
    ++depth;
    o = g.numChildren() ? g.children().front() : nullptr;
  }
  return depth;
}

struct LayoutDamage : ::testing::Test {
  harness::TempDir resources;
  std::unique_ptr<harness::Harness> h;

  void SetUp() override {
    auto write = [&](const std::string& name, const std::string& bytes) {
      std::filesystem::path p = std::filesystem::path(resources.path()) / "res/ccb" / name;
      std::filesystem::create_directories(p.parent_path());
      std::ofstream(p, std::ios::binary) << bytes;
    };
    for (int ver : {3, 2}) {
      std::string v = std::to_string(ver);
      // The leaf takes up a level as well, so this is the longest chain that still keeps its leaf.
      write("within" + v + ".tui", chain(ver, mgr_tui::kMaxNodeDepth - 1));
      write("deep" + v + ".tui", chain(ver, 100));          // within the parser's limit, past the builders'
      write("very_deep" + v + ".tui", chain(ver, 100000));  // past the parser's limit
    }
    harness::Options o;
    o.resource_dir = resources.path();
    h = std::make_unique<harness::Harness>(o);
    engine::display::getCurrentStage().set_content_size(640, 960);
  }
  engine::DisplayObjectPtr load(const std::string& path) {
    auto opts = std::make_shared<mgr_tui::LoadOptions>();
    auto root = mgr_tui::loadtui(path, nullptr, opts);
    // Being on the stage gives the tree a parent for removeSelf to take it from; a failed load
    // inserts nothing and returns null.
    if (root) engine::display::getCurrentStage().root()->insert(root);
    return root;
  }
  std::string error_log() {
    return engine::Files::read(
               h->path_in(engine::Folder::Download, h->rt().profile().package_name + ".error.log"))
        .value_or("");
  }
};

TEST_F(LayoutDamage, NestingPastTheBuildersLimitIsCutThere) {
  for (const char* ver : {"3", "2"}) {
    SCOPED_TRACE(ver);
    // The log grows across both rounds, so the searches start at its present length. Otherwise the
    // second round would find the message left by the first.
    const size_t logged = error_log().size();
    auto within = load("ccb/within" + std::string(ver) + ".tui");
    ASSERT_TRUE(within);
    EXPECT_EQ(tree_depth(within), mgr_tui::kMaxNodeDepth - 1);  // and the leaf below the last group
    EXPECT_TRUE(mgr_tui::tui_all(within, "leaf"));
    // Has to come before the deep file is loaded, since that load writes the very message searched
    // for here.
    EXPECT_EQ(error_log().find("nests deeper", logged), std::string::npos);

    auto deep = load("ccb/deep" + std::string(ver) + ".tui");
    ASSERT_TRUE(deep);
    // Of the 100 groups the outer 64 survive; the other 36 go, and the leaf with them.
    EXPECT_EQ(tree_depth(deep), mgr_tui::kMaxNodeDepth);
    EXPECT_FALSE(mgr_tui::tui_all(deep, "leaf"));
    EXPECT_NE(error_log().find("nests deeper than 64 levels", logged), std::string::npos);
    mgr_tui::tui_updateChildrenLayout(deep);
    deep->removeSelf();
    within->removeSelf();
  }
}

TEST_F(LayoutDamage, NestingPastTheParsersLimitLoadsNothing) {
  for (const char* ver : {"3", "2"}) {
    SCOPED_TRACE(ver);
    EXPECT_FALSE(load("ccb/very_deep" + std::string(ver) + ".tui"));
  }
  h->frames(2);
}

TEST(LayoutNumbers, PositionAndSizeCodesNoIntCanHoldTakeTheDefault) {
  harness::Harness h;
  // 2147483648 is one more than the largest 32-bit int, so it tests the exact edge; the others lie
  // far outside on both sides.
  for (double code : {1.8e20, -1.8e20, 1e300, 2147483648.0}) {
    SCOPED_TRACE(code);
    json three = json::array({10, 20, code});
    json four = json::array({10, 20, code, code});
    engine::Point p = mgr_tui::position_in_box(three, 100, 200);
    EXPECT_DOUBLE_EQ(p.x, 10);
    // The y offset counts from the far edge of the box: 200 - 20 = 180.
    EXPECT_DOUBLE_EQ(p.y, 180);  // as code 0
    p = mgr_tui::position_in_box(four, 100, 200);
    EXPECT_DOUBLE_EQ(p.x, 10);
    EXPECT_DOUBLE_EQ(p.y, 180);
    auto [w, hgt] = mgr_tui::size_in_box(three, 320, 480);
    EXPECT_DOUBLE_EQ(w, 10);
    EXPECT_DOUBLE_EQ(hgt, 20);
    p = mgr_tui_0::position_in_box(three, 100, 200);
    EXPECT_DOUBLE_EQ(p.x, 10);
    EXPECT_DOUBLE_EQ(p.y, 20);  // the older builder's unknown code
  }
}

}  // namespace
