// The screen utilities on the harness: header slides and their images, the node above the
// banner area, key-sized sheets and their cache, the 640-wide image pick.
#include "game/mod_game_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/display.h"
#include "engine/display_shapes.h"
#include "engine/png_fixture.h"
#include "engine/stage.h"
#include "support/harness.h"
#include "tiltmoss/ui/mgr_res.h"

namespace {

namespace gu = game::mod_game_utils;

class GameUtils : public ::testing::Test {
 protected:
  GameUtils() : h(opts()) {
    h.rt().service<engine::Stage>().set_content_size(640, 1136);
    header = engine::display::newRect(nullptr, 320, 40, 640, 80);
    header->fields["tui_content_height"] = 80;
  }
  harness::Options opts() {
    std::filesystem::create_directories(res.path() + "/res/images");
    put("keys.png", 680, 204);
    put("key_1.png", 68, 68);
    harness::Options o;
    o.resource_dir = res.path();
    return o;
  }
  void put(const std::string& name, int w, int hgt) {
    std::ofstream(res.path() + "/res/images/" + name, std::ios::binary)
        << fixture::make_png(w, hgt, [](int, int) { return 0xFFFFFFFFu; });
  }
  int stage_children() { return engine::display::getCurrentStage().root()->numChildren(); }

  harness::TempDir res;
  harness::Harness h;
  engine::RectPtr header;
};

TEST_F(GameUtils, HeaderOutSlidesItsImageUpAndRemovesItBeforeCallingBack) {
  const int before = stage_children();
  int called = 0;
  gu::hide_scene_banner({.obj = header, .time = 500, .callback = [&] { ++called; }});
  EXPECT_FALSE(header->isVisible());
  EXPECT_EQ(header->alpha(), 0);
  ASSERT_EQ(stage_children(), before + 1);
  auto image = engine::display::getCurrentStage().root()->child(before);
  h.advance_ms(400);
  EXPECT_EQ(called, 0);
  EXPECT_LT(image->y(), -100);
  h.advance_ms(100);
  EXPECT_DOUBLE_EQ(image->y(), -120);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(stage_children(), before);
}

TEST_F(GameUtils, OverlappingHeaderSlidesEachRemoveTheirOwnImage) {
  const int before = stage_children();
  gu::hide_scene_banner(header);
  h.advance_ms(200);
  gu::hide_scene_banner(header);
  h.advance_ms(1000);
  EXPECT_EQ(stage_children(), before);
}

TEST_F(GameUtils, HeaderInSlidesAHiddenHeaderAndOnlyResetsAVisibleOne) {
  int called = 0;
  header->set_y(33);
  header->set_alpha(0.5);
  gu::show_scene_banner({.obj = header, .callback = [&] { ++called; }});
  EXPECT_EQ(header->y(), 0);
  EXPECT_EQ(header->alpha(), 1);
  EXPECT_EQ(called, 1);

  gu::hide_scene_banner_on_create(header);
  gu::show_scene_banner({.obj = header, .callback = [&] { ++called; }});
  EXPECT_TRUE(header->isVisible());
  EXPECT_DOUBLE_EQ(header->y(), -80);
  h.advance_ms(600);
  EXPECT_DOUBLE_EQ(header->y(), 0);
  EXPECT_EQ(called, 2);
}

TEST_F(GameUtils, CallbacksRunWithoutAHeaderAndFailuresAreContained) {
  int called = 0;
  gu::hide_scene_banner({.obj = nullptr, .callback = [&] { ++called; }});
  gu::show_scene_banner({.obj = nullptr, .callback = [&] { ++called; }});
  EXPECT_EQ(called, 2);
  gu::hide_scene_banner({.obj = header, .time = 100, .callback = [] { throw std::runtime_error("boom"); }});
  h.advance_ms(200);
}

TEST_F(GameUtils, NodeSitsJustAboveTheBannerArea) {
  auto node = engine::display::newRect(nullptr, 0, 0, 600, 50);
  node->fields["tui_content_height"] = 90;
  gu::set_smartbanner_height(node, 100, 10);
  EXPECT_DOUBLE_EQ(node->y(), 1136 - 110 - 90);
  gu::set_smartbanner_height(nullptr, 100);
}

TEST_F(GameUtils, SheetOfKeySizedFramesIsCutOnceAndCached) {
  auto sheet = gu::load_imgesheet("images/keys.png", "images/key_1.png");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->count, 30);
  EXPECT_EQ(sheet->width, 680);
  EXPECT_EQ(sheet->sheet->frame_count(), 30);
  auto again = gu::load_imgesheet("images/keys.png", "images/no_such_key.png");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->sheet, sheet->sheet);
  EXPECT_FALSE(gu::load_imgesheet("images/missing.png", "images/key_1.png"));
  EXPECT_EQ(tiltmoss::mgr_res::storedResource().count("images/missing.png"), 0u);
}

TEST_F(GameUtils, ThePickOfTwoImagesFollowsTheContentWidth) {
  auto a = engine::display::newRect(nullptr, 0, 0, 10, 10);
  auto b = engine::display::newRect(nullptr, 0, 0, 10, 10);
  gu::set_smarty_640_768(a, b);
  EXPECT_TRUE(a->isVisible());
  EXPECT_FALSE(b->isVisible());
  h.rt().service<engine::Stage>().set_content_size(768, 1024);
  gu::set_smarty_640_768(a, b);
  EXPECT_FALSE(a->isVisible());
  EXPECT_TRUE(b->isVisible());
  gu::set_smarty_640_768(a, nullptr);
  EXPECT_TRUE(b->isVisible());
}

}  // namespace
