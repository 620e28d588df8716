// The promotion bar: its records (installed apps out, the app parameter's limit, whole tiles
// only), the rectangle event, the tiles' scroll and pause over frames, a released tile opening
// its link, the more button, a geometry file that is missing or not whole, and hiding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analytics_plugin.h"
#include "engine/display.h"
#include "engine/display_shapes.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/png_fixture.h"
#include "engine/profile.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "engine/system_browser.h"
#include "support/harness.h"
#include "support/screenshot_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ads/ad_fixture.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/mod_ad_xbar.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/tiltmoss.h"

namespace {

using engine::json;
namespace xbar = tiltmoss::mod_ad_xbar;

// The all-zero dates, the "*" place and the "xb" method are the same in each record, so tests
// differ only in ids, name, priority and picture. Unless a test gives img, records share
// "icon.png", which is on disk only after cached() has written it.
json bar_record(int adid, const std::string& aid, const std::string& name, double priority = 1,
                const std::string& img = "icon.png") {
  return {{"adid", adid},
          {"aid", aid},
          {"ad_method", "xb"},
          {"priority", priority},
          {"loc", "*"},
          {"begin_date", "0000-00-00 00:00:00"},
          {"end_date", "0000-00-00 00:00:00"},
          {"img", img},
          {"appname", name}};
}

// Ids run from 1 and app ids from 101, so records(3) holds apps 101, 102 and 103. All have
// priority 1, and the tests that use them count tiles, not order.
std::vector<json> records(int n) {
  std::vector<json> out;
  for (int i = 1; i <= n; ++i)
    out.push_back(bar_record(i, std::to_string(100 + i), "App " + std::to_string(i)));
  return out;
}

// A geometry of three tiles of 150 in a 450 wide area (the shipped files' keys, other numbers).
json small_geometry() {
  return {{"xbar_width", 600},     {"xbar_height", 140},        {"xbar_bottom_space", 20},
          {"xbar_morebtn_x", 540}, {"xbar_morebtn_y", 70},      {"xbar_content_x", 10},
          {"xbar_content_y", 6},   {"xbar_content_width", 450}, {"xbar_content_height", 128},
          {"xbar_show_num", 2},    {"xbar_ad_width", 150},      {"xbar_ad_y", 64},
          {"xbar_icon_x", 39},     {"xbar_icon_y", 8},          {"xbar_title_width", 140},
          {"xbar_title_x", 5},     {"xbar_title_y", 100}};
}

// Kept outside the fixture because the listener lambda captures nothing. It outlives each test, so
// both the constructor and the destructor of Bar empty it.
std::vector<json> tad_events;

// Each test gets its own runtime, a 640 x 1136 stage and a scene to hold the bar. The parameters
// set here have no ax_max_num, so the number of records is unlimited until a test sets one.
struct Bar : ::testing::Test {
  // The geometry has to be on disk before the harness starts, so options() runs inside the
  // initialiser of h. It already uses the member fixture, which is therefore declared before h.
  explicit Bar(const json& geometry = nullptr) : h(options(geometry)) {
    engine::display::getCurrentStage().set_content_size(640, 1136);
    tiltmoss::load_root().init(nullptr);
    scene = std::make_shared<engine::Scene>("test.xbar");
    engine::display::getCurrentStage().root()->insert(scene->view());
    tiltmoss::mod_data::set_all("appparams", {{"ax_until", 0}, {"ax_interval", 0}, {"ax_home", 1}});
    tad_events.clear();
    h.rt().service<engine::Events>().add_listener("tiltmossEvent", [](const json& e) {
      if (engine::field(e, "type") == "xbar") tad_events.push_back(e);
    });
  }
  ~Bar() override { tad_events.clear(); }
  // Null adds no overlay, which leaves the shipped geometry in force. Anything else is written as
  // xbar_cfg_p.jsn in the temporary directory, and that directory is laid over the resources.
  harness::Options options(const json& geometry) {
    harness::Options o;
    if (!geometry.is_null()) {
      const std::string dir = fixture.path() + "/tiltmoss_app/images/ad_xbar";
      engine::Files::make_dirs(dir);
      // A json string is written as raw text, not as a quoted JSON value, so a subclass can supply
      // a file that does not parse. Objects are written with dump().
      engine::Files::write_atomic(dir + "/xbar_cfg_p.jsn",
                                  geometry.is_string() ? geometry.get<std::string>() : geometry.dump());
      o.overlays.push_back(fixture.path());
    }
    return o;
  }
  // Puts a 72 x 72 picture where the image cache looks for that name, so a tile can use it without
  // a download. The squares are 12 pixels wide, six to a side, and the top left one is pale
  // because (0 + 0) % 2 is 0. A failed ASSERT here leaves only this helper; the test itself goes
  // on.
  void cached(const std::string& name, uint32_t colour) {
    auto path = tiltmoss::mod_ad_cache::get_cache_image_pathfull(name);
    ASSERT_TRUE(path);
    engine::Files::make_dirs(path->substr(0, path->rfind('/')));
    ASSERT_TRUE(engine::Files::write_atomic(*path, fixture::make_png(72, 72, [colour](int x, int y) {
      return (x / 12 + y / 12) % 2 ? colour : 0xFFF8ECFFu;
    })));
  }
  // Replaces the whole advert data with a single "xbar" list, so nothing from an earlier call in
  // the same test remains.
  void lists(const std::vector<json>& list) { tiltmoss::mod_ads::set_ads_data({{"xbar", json(list)}}); }
  void show() { tiltmoss::mod_ads::ad_xbar_show(scene, "home"); }
  // Positions are relative to the tile area and come in child order, not from left to right. A
  // tile that wraps keeps its place in the vector: the first entry goes from -148 to 300. With no
  // bar the result is empty.
  std::vector<double> tile_xs() {
    std::vector<double> xs;
    if (auto area = xbar::ad_content_group())
      for (const auto& t : area->children()) xs.push_back(t->x());
    return xs;
  }
  const std::vector<std::string>& opened() { return h.rt().service<engine::SystemBrowser>().opened(); }
  // A log file that cannot be read gives an empty text, so a search in it fails the expectation
  // instead of throwing.
  std::string error_log() { return engine::Files::read(tiltmoss::log::_getErrorLogFile()).value_or(""); }

  // The order of the members matters: the directory must exist while h is built and is removed
  // only after h is gone.
  harness::TempDir fixture;
  harness::Harness h;
  engine::ScenePtr scene;
};

// ---------------------------------------------------------------- records

TEST_F(Bar, RecordsAreTheFilteredListCutToTheLimitAndWholeTilesOnly) {
  // One row is one full setup: limit is the value of ax_max_num, with null meaning the key is
  // absent, and aids is the comma-separated list of installed apps. adids gives the expected ids
  // in their expected order.
  struct Case {
    const char* what;
    json limit;
    std::string aids;
    std::vector<json> list;
    std::vector<int> adids;
  };
  // The priorities 1, 5, 3, 4, 2 differ from the list order, so the sorted result 2, 4, 3, 5, 1
  // cannot come from an unsorted list.
  const std::vector<json> five = {bar_record(1, "11", "One", 1), bar_record(2, "12", "Two", 5),
                                  bar_record(3, "13", "Three", 3), bar_record(4, "14", "Four", 4),
                                  bar_record(5, "15", "Five", 2)};
  // Two ways of not being a whole tile: here the key is absent, and in the next record appname is
  // present but is a number. The plain string "junk" in the table is a third, not an object at
  // all.
  json no_img = bar_record(6, "16", "Six");
  no_img.erase("img");
  json no_name = bar_record(7, "17", "Seven");
  no_name["appname"] = 7;
  // The last two rows fix the order of the steps. With app 14 installed, cutting to three first
  // would leave 2 and 3, but dropping it first gives 2, 3, 5. In the last row the three bad
  // entries lead the list, and a limit of 2 counted before skipping them would leave nothing.
  const std::vector<Case> cases = {
      {"a limit of three: the three of highest priority", 3, "", five, {2, 4, 3}},
      {"no limit: all five", nullptr, "", five, {2, 4, 3, 5, 1}},
      {"a limit as text", "2", "", five, {2, 4}},
      {"a limit above the list", 9, "", five, {2, 4, 3, 5, 1}},
      {"installed apps are dropped before the limit", 3, "14,99", five, {2, 3, 5}},
      {"records that are not whole tiles are skipped before the limit",
       2,
       "",
       {no_img, no_name, json("junk"), bar_record(10, "20", "Ten"), bar_record(11, "21", "Eleven"),
        bar_record(12, "22", "Twelve")},
       {10, 11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from the stored parameters keeps the other keys from the constructor. The erase is
    // needed because the row before has left its own limit behind.
    json params = tiltmoss::mod_data::get_all("appparams");
    if (c.limit.is_null())
      params.erase("ax_max_num");
    else
      params["ax_max_num"] = c.limit;
    tiltmoss::mod_data::set_all("appparams", params);
    // Set on every pass, also when empty, so that "14,99" does not carry over into the row after
    // it.
    tiltmoss::mod_data::set("sys", "aids", c.aids);
    lists(c.list);
    std::vector<int> got;
    for (const auto& r : xbar::get_more_data()) got.push_back(r["adid"].get<int>());
    EXPECT_EQ(got, c.adids);
  }
  EXPECT_NE(error_log().find("a record without a text img and appname is skipped"), std::string::npos);
}

// Three roads to an empty bar: no "xbar" key, an empty list, and a list whose only app, 101, is
// installed. There is no hide between them, so a bar built by any of the three shows would still
// be seen by the checks at the end.
TEST_F(Bar, NoListOrNoRecordsShowsNoBarAndSendsNoEvent) {
  tiltmoss::mod_ads::set_ads_data(json::object());
  show();
  lists({});
  show();
  tiltmoss::mod_data::set("sys", "aids", "101");
  lists(records(1));  // the only app is installed
  show();
  EXPECT_FALSE(xbar::xbar_group());
  EXPECT_TRUE(tad_events.empty());
  EXPECT_EQ(scene->view()->numChildren(), 0);
}

// With ax_home at 2 every second show at "home" succeeds, so four shows give two bars and two
// events. The refused shows count too, otherwise the second would be refused like the first.
TEST_F(Bar, TheShowRuleDecidesAtEachShow) {
  tiltmoss::mod_data::set_all("appparams", {{"ax_until", 0}, {"ax_interval", 0}, {"ax_home", 2}});
  lists(records(2));
  std::vector<bool> shown;
  for (int i = 0; i < 4; ++i) {
    show();
    shown.push_back(xbar::xbar_group() != nullptr);
    // Without this the bar from the second show would still be up when the third is judged, and a
    // refused show would look like a successful one.
    tiltmoss::mod_ads::ad_xbar_hide(scene);
  }
  EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(tad_events.size(), 2u);
}

// ---------------------------------------------------------------- placing and the event

TEST_F(Bar, TheBarSitsAtTheBottomAndTellsItsConfiguredRectangle) {
  lists(records(4));
  show();
  auto bar = xbar::xbar_group();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->parent(), scene->view().get());
  // The shipped portrait geometry: 620 x 152, 10 above the bottom of 640 x 1136.
  const json& g = xbar::xbar_cfg();
  const double w = g["xbar_width"].get<double>(), hh = g["xbar_height"].get<double>();
  // With the shipped numbers this gives x = (640 - 620) / 2 = 10 and y = 1136 - 152 - 10 = 974.
  const double x = (640 - w) / 2, y = 1136 - hh - g["xbar_bottom_space"].get<double>();
  EXPECT_DOUBLE_EQ(bar->x(), x);
  EXPECT_DOUBLE_EQ(bar->y(), y);
  ASSERT_EQ(tad_events.size(), 1u);
  // The whole object is compared, so an extra or renamed key fails as well as a wrong number.
  EXPECT_EQ(tad_events[0], (json{{"name", "tiltmossEvent"},
                                 {"phase", "tad"},
                                 {"type", "xbar"},
                                 {"x", x},
                                 {"y", y},
                                 {"width", w},
                                 {"height", hh}}));
  // The background is pinned at the bar's origin; the tiles stand one tile width apart.
  engine::Bounds b = xbar::xbar_group()->child(0)->contentBounds();
  EXPECT_DOUBLE_EQ(b.xMin, x);
  EXPECT_DOUBLE_EQ(b.yMin, y);
  const double ad_w = g["xbar_ad_width"].get<double>();
  // Read before any frame has run, so these are the starting places.
  EXPECT_EQ(tile_xs(), (std::vector<double>{0, ad_w, 2 * ad_w, 3 * ad_w}));
}

// The bar stands at x = (640 - 600) / 2 = 20 and y = 1136 - 140 - 20 = 976. Three tiles of 150
// would fill the 450 wide area, but xbar_show_num is 2, and the scroll goes by that: two tiles
// stand still and three move.
struct SmallBar : Bar {
  SmallBar() : Bar(small_geometry()) {}
};

TEST_F(SmallBar, ATileHoldsItsBackgroundIconAndCutName) {
  // Must come before show(), so that the icon is a picture of known size when the tile is built.
  cached("icon.png", 0x118AB2FFu);
  lists({bar_record(1, "11", "Wordfall - Daily Tile Puzzle"),
         bar_record(2, "12", "Abcdefghijklmnopqrstuvwxyz")});
  show();
  h.frames(1);
  auto area = xbar::ad_content_group();
  ASSERT_TRUE(area);
  ASSERT_EQ(area->numChildren(), 2);
  auto tile = std::dynamic_pointer_cast<engine::Group>(area->child(0));
  ASSERT_TRUE(tile);
  // The order background, icon, name is relied on by index here and in the fixture tests below.
  ASSERT_EQ(tile->numChildren(), 3);
  // The bar at (20, 976); its tile area at (10, 6) inside it.
  const double ox = 20 + 10, oy = 1136 - 140 - 20 + 6;
  // The origin of the area is (30, 982). The background is placed by its left edge and vertical
  // middle, so its middle is at 982 + 64 = 1046, while the icon is placed by its top left corner
  // at (69, 990).
  engine::Bounds bg = tile->child(0)->contentBounds();
  EXPECT_DOUBLE_EQ(bg.xMin, ox);
  EXPECT_DOUBLE_EQ((bg.yMin + bg.yMax) / 2, oy + 64);
  engine::Bounds icon = tile->child(1)->contentBounds();
  EXPECT_DOUBLE_EQ(icon.xMin, ox + 39);
  EXPECT_DOUBLE_EQ(icon.yMin, oy + 8);
  EXPECT_DOUBLE_EQ(icon.width(), 72);
  EXPECT_DOUBLE_EQ(icon.height(), 72);
  auto name = std::dynamic_pointer_cast<engine::Text>(tile->child(2));
  ASSERT_TRUE(name);
  // The name ends before " - ", so a subtitle is not shown.
  EXPECT_EQ(name->text(), "Wordfall");
  engine::Bounds nb = name->contentBounds();
  EXPECT_DOUBLE_EQ(nb.xMin, ox + 5);
  EXPECT_DOUBLE_EQ((nb.yMin + nb.yMax) / 2, oy + 100);
  auto second = std::dynamic_pointer_cast<engine::Text>(
      std::dynamic_pointer_cast<engine::Group>(area->child(1))->child(2));
  // A name without a dash is cut by length: 18 letters stay, and three dots follow.
  EXPECT_EQ(second->text(), "Abcdefghijklmnopqr...");
}

// ---------------------------------------------------------------- scrolling

TEST_F(SmallBar, NoMoreTilesThanFitStandStill) {
  lists(records(2));
  show();
  // Well past the 30 frames of the pause, so a bar that did scroll would have moved by now.
  h.frames(120);
  EXPECT_EQ(tile_xs(), (std::vector<double>{0, 150}));
}

TEST_F(SmallBar, OneTileMoreMovesAfterThePauseAndWrapsBehindTheOthers) {
  lists(records(3));
  show();
  h.frames(30);
  EXPECT_EQ(tile_xs(), (std::vector<double>{0, 150, 300}));  // the first pause
  // The 31st frame is the first that moves, by 4 to the left for each tile.
  h.frames(1);
  EXPECT_EQ(tile_xs(), (std::vector<double>{-4, 146, 296}));
  h.frames(36);  // 37 steps: -148 is still above -150
  EXPECT_EQ(tile_xs(), (std::vector<double>{-148, 2, 152}));
  h.frames(1);  // the 38th step: -152 wraps to the end
  // The wrapped tile lands on 300, the third tile's starting place, while the others keep the
  // position of the step, -2 and 148.
  EXPECT_EQ(tile_xs(), (std::vector<double>{300, -2, 148}));
  // The wrap sets the counter back to a full pause, so the tiles hold for 30 frames and the 31st
  // moves them again.
  EXPECT_EQ(xbar::stopframes(), 30);
  h.frames(30);
  EXPECT_EQ(tile_xs(), (std::vector<double>{300, -2, 148}));
  h.frames(1);
  EXPECT_EQ(tile_xs(), (std::vector<double>{296, -6, 144}));
}

TEST_F(SmallBar, HidingStopsTheScrollAndRemovesTheBar) {
  lists(records(3));
  show();
  // 30 frames of pause and 10 steps bring the first tile to -40, so the scroll is truly running
  // when the bar is hidden.
  h.frames(40);
  // Holding the pointer keeps the removed area alive, so its position can still be compared after
  // the hide; a frame handler left behind would move it.
  auto area = xbar::ad_content_group();
  ASSERT_TRUE(area);
  const double x = area->child(0)->x();
  tiltmoss::mod_ads::ad_xbar_hide(scene);
  EXPECT_FALSE(xbar::xbar_group());
  EXPECT_EQ(scene->view()->numChildren(), 0);
  h.frames(40);
  EXPECT_EQ(area->child(0)->x(), x);
  tiltmoss::mod_ads::ad_xbar_hide(scene);  // nothing shown: nothing happens
  // Shown again, the bar starts afresh with its pause.
  show();
  h.frames(30);
  EXPECT_EQ(tile_xs(), (std::vector<double>{0, 150, 300}));
}

TEST_F(SmallBar, ASecondShowReplacesTheBar) {
  lists(records(3));
  show();
  // The old group is held so that it can be asked whether it was removed once the second show has
  // taken its place.
  auto first = xbar::xbar_group();
  show();
  EXPECT_TRUE(first->removed());
  EXPECT_EQ(scene->view()->numChildren(), 1);
  EXPECT_EQ(tad_events.size(), 2u);
  h.frames(31);
  EXPECT_EQ(tile_xs(), (std::vector<double>{-4, 146, 296}));  // one step a frame, not two
}

// ---------------------------------------------------------------- touches

TEST_F(SmallBar, AReleasedTileLogsAndOpensItsLink) {
  // Two records are used so that the tap must find the right one: every id in the link and in the
  // log has to be that of the second tile.
  lists({bar_record(31, "9031", "Thirty-one"), bar_record(32, "9032", "Thirty-two")});
  show();
  h.frames(1);
  // The second tile's centre: bar (20, 976), area (10, 6), tile at 150, background 142 wide.
  harness::tap_at(h.rt(), 20 + 10 + 150 + 70, 976 + 6 + 64);
  h.frames(1);
  ASSERT_EQ(opened().size(), 1u);
  // The parameters stand in alphabetical order, and the device id, the own app id and the model
  // are escaped. The expected text is built from the same sources, so it does not depend on their
  // values here.
  const std::string base = tiltmoss::mod_appinfo::get_appinfo("service_url").get<std::string>() + "/l/?";
  const std::string want =
      base + "ad=32&am=xb&d=" + tiltmoss::mod_utils::url_escape(tiltmoss::mod_utils::get_device_id()) +
      "&dv=1&fa=" +
      tiltmoss::mod_utils::url_escape(engine::text_of(tiltmoss::mod_appinfo::get_appinfo("aid"))) +
      "&m=" + tiltmoss::mod_utils::url_escape(h.rt().profile().model) + "&t=2&ta=9032";
  EXPECT_EQ(opened()[0], want);
  const auto& logged = h.rt().service<engine::AnalyticsPlugin>().logged();
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back().name, "XbarClick");
  EXPECT_EQ(logged.back().params,
            (json{{"adid", 32}, {"ad_tag", "home"}, {"ad_method", "xb"}, {"aid", "9032"}}));
  // A press that only began opens nothing; outside the tile area nothing opens either.
  engine::touch::inject("began", 20 + 10 + 70, 976 + 6 + 64);
  h.frames(1);
  harness::tap_at(h.rt(), 20 + 560, 976 + 6 + 64);
  h.frames(1);
  EXPECT_EQ(opened().size(), 1u);
}

TEST_F(SmallBar, TheMoreButtonOpensTheMoreAppsList) {
  json more = bar_record(40, "9040", "Listed");
  tiltmoss::mod_ads::set_ads_data({{"xbar", json(records(2))}, {"more", json::array({more})}});
  show();
  auto button = xbar::btn_more();
  ASSERT_TRUE(button);
  engine::Bounds b = button->contentBounds();
  EXPECT_DOUBLE_EQ((b.xMin + b.xMax) / 2, 20 + 540);
  EXPECT_DOUBLE_EQ((b.yMin + b.yMax) / 2, 976 + 70);
  // Checked before the tap, so that the true afterwards can only come from the button.
  EXPECT_FALSE(tiltmoss::mod_ads::ad_is_moreapps_show());
  EXPECT_TRUE(harness::tap_object(h.rt(), *button));
  h.frames(2);
  EXPECT_TRUE(tiltmoss::mod_ads::ad_is_moreapps_show());
  const auto& logged = h.rt().service<engine::AnalyticsPlugin>().logged();
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back().name, "ShowMoreApps");
  EXPECT_EQ(logged.back().params["button_name"], "xbar");
  // The button shows the list inside the app and leaves the browser alone.
  EXPECT_TRUE(opened().empty());
}

// ---------------------------------------------------------------- the geometry file

TEST(BarGeometry, EveryKeyIsRequiredAndANumber) {
  EXPECT_TRUE(xbar::parse_geometry(small_geometry()));
  // Each key gets a fresh copy and is tried absent, as text that is no number, and as numeric
  // text. The exact reasons matter, because the tests of partial and damaged files search the
  // error log for the same words.
  for (const char* key : xbar::kGeometryKeys) {
    SCOPED_TRACE(key);
    json g = small_geometry();
    g.erase(key);
    std::string why;
    EXPECT_FALSE(xbar::parse_geometry(g, &why));
    EXPECT_EQ(why, std::string("missing key ") + key);
    g[key] = "wide";
    EXPECT_FALSE(xbar::parse_geometry(g, &why));
    EXPECT_EQ(why, std::string("key ") + key + " is not a number");
    g[key] = "12";  // numeric text is a number
    EXPECT_TRUE(xbar::parse_geometry(g, &why));
  }
  struct Bad {
    json value;
    const char* key;
    const char* why;
  };
  // Sizes must be above 0, and very large values are refused in either direction, also for a plain
  // offset such as xbar_icon_x. The first row's reason reads "key xbar_ad_width is not above 0".
  for (const Bad& bad :
       {Bad{0, "xbar_ad_width", "is not above 0"}, Bad{-5, "xbar_content_width", "is not above 0"},
        Bad{0, "xbar_height", "is not above 0"}, Bad{1e9, "xbar_ad_width", "is out of range"},
        Bad{-1e300, "xbar_icon_x", "is out of range"}}) {
    json g = small_geometry();
    g[bad.key] = bad.value;
    std::string why;
    EXPECT_FALSE(xbar::parse_geometry(g, &why));
    EXPECT_EQ(why, std::string("key ") + bad.key + " " + bad.why);
  }
  // Values that are not objects are refused too, and the pointer for the reason may be left out.
  EXPECT_FALSE(xbar::parse_geometry(json::array()));
  EXPECT_FALSE(xbar::parse_geometry(nullptr));
}

struct PartialBar : Bar {
  // The key is removed inside the base initialiser, since Bar writes the file while it is being
  // constructed and a later change would come too late.
  PartialBar()
      : Bar([] {
          json g = small_geometry();
          g.erase("xbar_icon_y");
          return g;
        }()) {}
};

TEST_F(PartialBar, APartialFileShowsNoBarAndLogsTheMissingKey) {
  lists(records(3));
  show();
  EXPECT_FALSE(xbar::xbar_group());
  EXPECT_TRUE(tad_events.empty());
  EXPECT_NE(error_log().find("missing key xbar_icon_y"), std::string::npos) << error_log();
}

struct DamagedBar : Bar {
  // This is a json string holding text cut off in its second key, not a parsed object, so
  // options() writes it to the file exactly as it stands.
  DamagedBar() : Bar(json("{\"xbar_width\": 600, \"xbar_he")) {}
};

TEST_F(DamagedBar, AnUnreadableFileCountsAsEmpty) {
  lists(records(3));
  show();
  EXPECT_FALSE(xbar::xbar_group());
  EXPECT_EQ(xbar::xbar_cfg(), json::object());
  // xbar_width is named as missing although the damaged text contains it: nothing is salvaged from
  // a file that does not parse.
  EXPECT_NE(error_log().find("missing key xbar_width"), std::string::npos) << error_log();
}

// ---------------------------------------------------------------- the simulator's fixture

TEST(BarFixture, TheShippedFixtureShowsAScrollingBarAtHome) {
  harness::Options o;
  o.profile = "simulator";
  harness::Harness h(o);
  engine::display::getCurrentStage().set_content_size(640, 1136);
  tiltmoss::load_root().init(nullptr);
  // Loaded after the root is up and before the show, which takes its records from the advert data
  // in place at that moment.
  auto loaded = tiltmoss::ad_fixture::load(harness::source_dir() + "/dev/ad_fixture");
  ASSERT_TRUE(loaded.ok) << loaded.error;
  auto scene = std::make_shared<engine::Scene>("test.xbar");
  engine::display::getCurrentStage().root()->insert(scene->view());
  tiltmoss::mod_ads::ad_xbar_show(scene, "home");
  auto area = xbar::ad_content_group();
  ASSERT_TRUE(area);
  // Without more tiles than xbar_show_num the bar would stand still, and the position -4 below
  // could not be reached.
  ASSERT_GT(static_cast<double>(area->numChildren()), xbar::xbar_cfg()["xbar_show_num"].get<double>());
  h.frames(31);
  EXPECT_DOUBLE_EQ(area->child(0)->x(), -4);
  // Every tile's icon came from the fixture's pictures.
  for (const auto& tile : area->children()) {
    auto icon = std::dynamic_pointer_cast<engine::Group>(tile)->child(1);
    EXPECT_FALSE(icon->isGroup()) << "an icon still waiting for a download";
  }
}

// With the shipped geometry and the fixture's names, every tile that stands in the area while
// the bar pauses shows its whole name inside its own background: a name wider than the box
// wraps at its spaces, and the box starts at the tile's title point. Only a moving tile is cut,
// by the area's mask as it slides out.
TEST(BarFixture, WhileTheBarPausesEveryNameStandsWholeInsideItsTile) {
  harness::Options o;
  o.profile = "simulator";
  harness::Harness h(o);
  engine::display::getCurrentStage().set_content_size(640, 1136);
  tiltmoss::load_root().init(nullptr);
  auto loaded = tiltmoss::ad_fixture::load(harness::source_dir() + "/dev/ad_fixture");
  ASSERT_TRUE(loaded.ok) << loaded.error;
  auto scene = std::make_shared<engine::Scene>("test.xbar");
  engine::display::getCurrentStage().root()->insert(scene->view());
  tiltmoss::mod_ads::ad_xbar_show(scene, "home");
  auto area = xbar::ad_content_group();
  ASSERT_TRUE(area);
  const json cfg = xbar::xbar_cfg();
  const double shown = cfg["xbar_show_num"].get<double>(),
               area_width = cfg["xbar_content_width"].get<double>();
  // The first pause, then a whole tile's travel and the pause after its wrap.
  int wrapped_lines = 0;
  // The checks run after frame 1 and after frame 72 in total. The second must fall after the first
  // wrap and before its 30 frame pause ends, so another tile width, step or pause may need another
  // count here.
  for (int frames : {1, 30 + 40 + 1}) {
    h.frames(frames);
    const double left = area->localToContent(0, 0).x;
    for (int i = 0; i < area->numChildren(); ++i) {
      auto tile = std::dynamic_pointer_cast<engine::Group>(area->child(i));
      ASSERT_TRUE(tile);
      // Only tiles starting inside the window of xbar_show_num tiles are judged; one that has
      // begun to slide out has a negative x and is passed over.
      if (tile->x() < 0 || tile->x() >= shown * cfg["xbar_ad_width"].get<double>()) continue;
      auto name = std::dynamic_pointer_cast<engine::Text>(tile->child(2));
      ASSERT_TRUE(name);
      SCOPED_TRACE(name->text());
      const engine::Bounds bg = tile->child(0)->contentBounds(), box = name->contentBounds();
      const auto& l = name->layout();
      ASSERT_FALSE(l.lines.empty());
      for (size_t k = 0; k < l.lines.size(); ++k) {
        // Lines are centred in the box, so each starts half of the spare width in: a line of 100
        // in a box of 140 runs from 20 to 120.
        const double from = box.xMin + (box.width() - l.line_widths[k]) / 2, to = from + l.line_widths[k];
        EXPECT_GE(from, bg.xMin) << l.lines[k];
        EXPECT_LE(to, bg.xMax) << l.lines[k];
        EXPECT_GE(from, left) << l.lines[k];
        EXPECT_LE(to, left + area_width) << l.lines[k];
      }
      // Counts names of more than one line, not lines. The check at the end keeps the test from
      // passing without a wrapped name.
      if (l.lines.size() > 1) ++wrapped_lines;
    }
  }
  EXPECT_GT(wrapped_lines, 0);  // the fixture has names that need two lines
}

// ---------------------------------------------------------------- on screen

TEST_F(Bar, TheBarOnScreen) {
  const uint32_t colours[] = {0x118AB2FFu, 0xEF476FFFu, 0x2A9D8FFFu, 0xFFD166FFu, 0x073B4CFFu};
  std::vector<json> list;
  const char* names[] = {"Wordfall", "Tile Garden", "Letter Lake - Daily", "Quiet Crossword", "Mosaic Words"};
  for (int i = 0; i < 5; ++i) {
    const std::string img = "icon" + std::to_string(i) + ".png";
    // Each tile gets its own picture and colour, so neighbouring tiles can be told apart in the
    // kept screenshot.
    cached(img, colours[i]);
    list.push_back(bar_record(i + 1, std::to_string(200 + i), names[i], 1, img));
  }
  lists(list);
  auto bg = engine::Rect::create(642, 1138);
  bg->set_x(320);
  bg->set_y(568);
  bg->setFillColor(0xF6 / 255.0, 0xEF / 255.0, 0xE3 / 255.0);
  // Inserted before show(), so the bar is drawn over it.
  scene->view()->insert(bg);
  show();
  // 20 steps of 4 put the first tile at -80.
  h.frames(30 + 20);  // the pause, then 20 steps: the first tile is half out of the area
  auto shot = harness::keep_screenshot(h.rt(), "ad_xbar_bar.png");
  ASSERT_TRUE(shot);
  // Left of the tile area the bar's own face shows, not the tile sliding out beneath it.
  const double y = 1136 - 10 - 152;
  // The point is (18, 1050), 8 in from the bar's left edge and halfway down its height of 152.
  const harness::Rgb face = harness::pixel_at(*shot, 10 + 8, y + 76, 640, 1136);
  EXPECT_TRUE(harness::near_colour(face, {0xFF, 0xF8, 0xEC}, 12))
      << face[0] << "," << face[1] << "," << face[2];
  // The more button's face.
  const harness::Rgb more = harness::pixel_at(*shot, 10 + 557, y + 76 - 30, 640, 1136);
  // Sampled at (567, 1020), 30 above the bar's middle line, with a wider tolerance than the face.
  EXPECT_TRUE(harness::near_colour(more, {0x11, 0x8A, 0xB2}, 30))
      << more[0] << "," << more[1] << "," << more[2];
}

}  // namespace
