// The three-slice bars on images of known sizes: the horizontal word bar widened to a word,
// and the vertical stage-list bar with its separate top-cap group.
#include "common/flexbar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/png_fixture.h"
#include "game/obj_flexbar.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

// A resource folder holding res/images/<name>.png of the given sizes.
struct BarImages {
  harness::TempDir dir;
  BarImages() {
    fs::create_directories(dir.path() + "/res/images");
    put("body", 1, 40);
    put("cap_l", 20, 40);
    put("cap_r", 20, 40);
    put("vbody", 30, 1);
    put("vtop", 30, 24);
    put("vbottom", 30, 16);
  }
  void put(const std::string& name, int w, int h) {
    std::ofstream(dir.path() + "/res/images/" + name + ".png", std::ios::binary)
        << fixture::make_png(w, h, [](int, int) { return 0x33AA55FFu; });
  }
};

harness::Options options(const BarImages& images) {
  harness::Options o;
  o.resource_dir = images.dir.path();
  return o;
}

TEST(Flexbar, HorizontalCapsTouchTheBodyAtEveryWidth) {
  BarImages images;
  harness::Harness h(options(images));
  auto bar = game::obj_flexbar::create({.left = "cap_l.png", .right = "cap_r.png", .body = "body.png"});
  // At the body's natural width of one pixel.
  EXPECT_DOUBLE_EQ(bar->left()->x(), -10.5);
  EXPECT_DOUBLE_EQ(bar->right()->x(), 10.5);
  struct Case {
    double width, left, right;
  };
  for (const Case& c : {Case{125, -72.5, 72.5}, Case{50, -35, 35}, Case{0, -10, 10}}) {
    bar->setWidth(c.width);
    EXPECT_DOUBLE_EQ(bar->body()->contentWidth(), c.width) << c.width;
    EXPECT_DOUBLE_EQ(bar->left()->x(), c.left) << c.width;
    EXPECT_DOUBLE_EQ(bar->right()->x(), c.right) << c.width;
    EXPECT_DOUBLE_EQ(bar->left()->y(), 0);
  }
  // Drawing order: body, left cap, right cap.
  EXPECT_EQ(bar->child(0), bar->body());
  EXPECT_EQ(bar->child(2), bar->right());
}

TEST(Flexbar, VerticalBarSpansHeightPlusTwentyWithTheTopCapOverlappingIt) {
  BarImages images;
  harness::Harness h(options(images));
  auto [bar, cap] =
      common::flexbar::newVertical({.body = "vbody.png", .top = "vtop.png", .bottom = "vbottom.png"});
  ASSERT_TRUE(bar && cap);
  EXPECT_EQ(cap, bar->cap());
  bar->setHeight(100);
  // The body hangs from its top edge: 120 px from -50 to 70.
  EXPECT_DOUBLE_EQ(bar->body()->y(), -50);
  EXPECT_DOUBLE_EQ(bar->body()->height() * bar->body()->yScale(), 120);
  EXPECT_DOUBLE_EQ(bar->bottom()->y(), 70);
  // The 24-px top cap ends 11 px below the body's top.
  EXPECT_DOUBLE_EQ(bar->top()->y() + 24, -39);

  auto parent = engine::Group::create();
  parent->insert(cap);
  parent->insert(bar);
  bar->setPosition(40, 300);
  EXPECT_DOUBLE_EQ(cap->x(), 40);
  EXPECT_DOUBLE_EQ(cap->y(), 300);
  bar->setBack();
  EXPECT_EQ(parent->child(0), std::static_pointer_cast<engine::DisplayObject>(bar));
  EXPECT_EQ(parent->child(1), cap);
}

}  // namespace
