// The shipped game-scene layouts: every node the scene looks up is there in each app's file,
// every image a node names is shipped, and the key sheet has the size its 30 frames need.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/image.h"
#include "engine/json.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

engine::json read_json(const fs::path& p) {
  std::ifstream in(p);
  return engine::json::parse(in, nullptr, false);
}

void walk(const engine::json& node, const std::function<void(const engine::json&)>& fn) {
  fn(node);
  if (node.contains("children"))
    for (const auto& c : node["children"]) walk(c, fn);
}

// An image of the shared resources, or of the app's own layer over them.
bool shipped(const std::string& app, const std::string& name) {
  const fs::path res = harness::resource_dir();
  return fs::exists(res / "apps" / app / "res" / name) || fs::exists(res / "res" / name);
}

class SceneLayout : public ::testing::TestWithParam<std::string> {};

TEST_P(SceneLayout, HoldsEveryNodeTheSceneUsesAndShipsItsImages) {
  const std::string app = GetParam();
  const engine::json root =
      read_json(fs::path(harness::resource_dir()) / "apps" / app / "res/ccb/scn_game.tui");
  ASSERT_TRUE(root.is_object());
  EXPECT_GE(root.value("ver", 0), 3);
  EXPECT_EQ(root.value("id", ""), "root");

  std::set<std::string> ids;
  walk(root, [&](const engine::json& n) {
    ids.insert(n.value("id", "unknow"));
    std::vector<engine::json> refs;
    for (const char* key : {"image", "imagedefault", "imageover"})
      if (n.contains(key)) refs.push_back(n[key]);
    for (const engine::json& ref : refs) {
      const std::string name = ref.is_array() ? ref[1].get<std::string>() : ref.get<std::string>();
      EXPECT_TRUE(shipped(app, name)) << app << ": " << name;
    }
  });
  for (const char* id : {"root", "layer_game", "bg", "layer_bg", "grp_banner", "lblTitle", "layerHint",
                         "lblHint", "sprNotInThisStage", "btn_home", "btn_map", "btn_game_pause", "btn_hint",
                         "btn_hint_unlimit", "btn_onekey"})
    EXPECT_TRUE(ids.count(id)) << app << " lacks " << id;
}

INSTANTIATE_TEST_SUITE_P(Apps, SceneLayout,
                         ::testing::Values("stonebloom", "bellpath", "rainglass", "shellcove"));

TEST(SceneArt, KeySheetBarsAndStagePicturesAreShipped) {
  const fs::path images = fs::path(harness::resource_dir()) / "res/images";
  auto size = engine::image::read_size((images / "keys.png").string());
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 680);  // 10 x 3 frames of 68 x 68
  EXPECT_EQ(size->height, 204);
  for (const char* colour : {"green", "red", "yellow"}) {
    const std::string c = colour;
    auto body = engine::image::read_size((images / (c + "0.png")).string());
    ASSERT_TRUE(body) << c;
    EXPECT_EQ(body->width, 1) << c;  // scaled by the wanted width in px
    for (const char* cap : {"_left.png", "_right.png"}) {
      auto s = engine::image::read_size((images / (c + cap)).string());
      ASSERT_TRUE(s) << c << cap;
      EXPECT_EQ(s->height, body->height) << c << cap;
    }
  }
  for (int stage = 1; stage <= 10; ++stage)
    EXPECT_TRUE(engine::image::read_size((images / "stages" / (std::to_string(stage) + ".jpg")).string()))
        << stage;
  EXPECT_TRUE(engine::image::read_size((images / "hand.png").string()));
}

}  // namespace

#include "engine/stage.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

namespace tui = tiltmoss::mgr_tui;

// Built by the layout builder on the shortest and the tallest screen: the header hangs from
// the top, the board's layer stands on the bottom, the word bar and the tip lie in between.
class SceneLayoutBuilt : public ::testing::TestWithParam<std::tuple<std::string, double>> {};

TEST_P(SceneLayoutBuilt, PlacesTheHeaderTheWordBarAndTheBoardsLayer) {
  const auto& [app, height] = GetParam();
  harness::Options o;
  o.app = app;
  harness::Harness h(o);
  h.rt().service<engine::Stage>().set_content_size(640, height);
  auto root = tui::loadtui("ccb/scn_game.tui");
  ASSERT_TRUE(root) << app;
  auto at = [&](const char* id) {
    auto n = tui::tui_all(root, id);
    EXPECT_TRUE(n) << id;
    return n ? n->localToContent(0, 0) : engine::Point{};
  };
  engine::Point layer = at("layer_game"), bar = at("layerHint"), title = at("lblTitle"),
                home = at("btn_home"), pause = at("btn_game_pause"), hint = at("btn_hint_unlimit"),
                tip = at("sprNotInThisStage");
  EXPECT_DOUBLE_EQ(layer.x, 287);
  EXPECT_DOUBLE_EQ(layer.y, height - 100);
  EXPECT_DOUBLE_EQ(bar.x, 320);
  EXPECT_DOUBLE_EQ(tip.x, 320);
  EXPECT_DOUBLE_EQ(bar.y, 168);
  EXPECT_LT(title.y, 120);
  EXPECT_TRUE(tui::tui_all(root, "bg"));
  EXPECT_TRUE(tui::tui_all(root, "spr_header"));
  EXPECT_LT(home.x, title.x);
  EXPECT_LT(title.x, hint.x);
  EXPECT_LT(hint.x, pause.x);
  EXPECT_GT(tip.y, bar.y);
  // The top row of a full board (ten rows above the bottom one) stays below the header.
  EXPECT_GT(layer.y + 25 - 10 * 66 - 34, 120 - (height < 1000 ? 60 : 0));
  EXPECT_FALSE(tui::tui_all(root, "btn_hint")->isVisible());
  EXPECT_TRUE(tui::tui_all(root, "btn_hint_unlimit")->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Apps, SceneLayoutBuilt,
                         ::testing::Combine(::testing::Values("stonebloom", "bellpath", "rainglass",
                                                              "shellcove"),
                                            ::testing::Values(960.0, 1136.0)));

// On a screen wider than the header art (a tablet's) the header's bar spans the screen, and the
// buttons, the title, the word bar, the tip and the board's layer keep the distance from the
// screen's centre that they have on a phone.
class SceneHeaderWide : public ::testing::TestWithParam<std::string> {};

TEST_P(SceneHeaderWide, SpansTheScreenAndKeepsTheButtonsTheTitleTheWordBarAndTheBoardCentred) {
  harness::Options o;
  o.app = GetParam();
  harness::Harness h(o);
  const char* const ids[] = {"btn_home", "btn_map",          "lblTitle",
                             "btn_hint", "btn_hint_unlimit", "btn_game_pause"};
  std::map<std::string, double> on_phone;
  for (const double width : {640.0, 768.0}) {
    SCOPED_TRACE(width);
    h.rt().service<engine::Stage>().set_content_size(width, 1024);
    auto root = tui::loadtui("ccb/scn_game.tui");
    ASSERT_TRUE(root);
    const engine::Bounds art = tui::tui_all(root, "spr_header")->contentBounds();
    EXPECT_DOUBLE_EQ(art.xMin, 0);
    EXPECT_DOUBLE_EQ(art.xMax, width);
    EXPECT_DOUBLE_EQ(art.yMin, 0);
    EXPECT_DOUBLE_EQ(art.yMax, 120);
    for (const char* id : ids) {
      SCOPED_TRACE(id);
      auto n = tui::tui_all(root, id);
      ASSERT_TRUE(n);
      const engine::Bounds b = n->contentBounds();
      EXPECT_GE(b.xMin, art.xMin);
      EXPECT_LE(b.xMax, art.xMax);
      EXPECT_LE(b.yMax, art.yMax);
      const double from_centre = (b.xMin + b.xMax) / 2 - width / 2;
      if (width == 640)
        on_phone[id] = from_centre;
      else
        EXPECT_DOUBLE_EQ(from_centre, on_phone[id]);
    }
    for (const char* id : {"layerHint", "sprNotInThisStage", "layer_game"}) {
      SCOPED_TRACE(id);
      auto n = tui::tui_all(root, id);
      ASSERT_TRUE(n);
      const double from_centre = n->localToContent(0, 0).x - width / 2;
      if (width == 640)
        on_phone[id] = from_centre;
      else
        EXPECT_DOUBLE_EQ(from_centre, on_phone[id]);
    }
    tui::tui_removeSelf(root);
  }
}

INSTANTIATE_TEST_SUITE_P(Apps, SceneHeaderWide,
                         ::testing::Values("stonebloom", "bellpath", "rainglass", "shellcove"));

}  // namespace
