// The more-apps list and its corner button: rows from the "more" list (price button, "Free",
// installed mark), clicks through the link endpoint, one link per tap, the slide in and out,
// the native page for an "mcb" list, and the corner button by position and parent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analytics_plugin.h"
#include "engine/display.h"
#include "engine/display_group.h"
#include "engine/display_image.h"
#include "engine/display_text.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/http.h"
#include "engine/native_ext.h"
#include "engine/png_fixture.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "engine/system_browser.h"
#include "engine/widget_button.h"
#include "engine/widget_tableview.h"
#include "support/harness.h"
#include "support/loopback_server.h"
#include "support/screenshot_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/mod_ad_more.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_busy.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/dlg_scene.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

using engine::json;
namespace more = tiltmoss::mod_ad_more;
using engine::widget::Button;
using engine::widget::TableRowPtr;
using engine::widget::TableView;

// The extra fields are applied after the base ones and key by key, so a test can override a
// default as well as add to it. Passing {"ad_method", "mcb"} replaces "app", and an array given
// for "appname" makes a malformed record.
json more_record(int adid, const std::string& aid, const std::string& name, json extra = json::object()) {
  json r = {{"adid", adid},
            {"aid", aid},
            {"ad_method", "app"},
            {"priority", 1},
            {"loc", "*"},
            {"begin_date", "0000-00-00 00:00:00"},
            {"end_date", "0000-00-00 00:00:00"},
            {"appname", name}};
  for (auto& [k, v] : extra.items()) r[k] = v;
  return r;
}

// Depth-first search that tests the object itself before its children and returns the first match
// in child order. The result therefore depends on the order in which a panel or row was filled. A
// null object yields null, since both casts fail on it.
template <class T>
std::shared_ptr<T> find_in(const engine::DisplayObjectPtr& obj) {
  if (auto t = std::dynamic_pointer_cast<T>(obj)) return t;
  if (auto g = std::dynamic_pointer_cast<engine::Group>(obj))
    for (const auto& c : g->children())
      if (auto t = find_in<T>(c)) return t;
  return nullptr;
}

// Only direct children count here, unlike find_in. Text nested in a deeper group is left out, so a
// row is expected to give exactly one text, its name.
std::vector<std::shared_ptr<engine::Text>> texts_in(const engine::GroupPtr& g) {
  std::vector<std::shared_ptr<engine::Text>> out;
  for (const auto& c : g->children())
    if (auto t = std::dynamic_pointer_cast<engine::Text>(c)) out.push_back(t);
  return out;
}

// The icons of a row: images of the icon size.
std::vector<engine::DisplayObjectPtr> icons_in(const engine::DisplayObjectPtr& obj, double size) {
  std::vector<engine::DisplayObjectPtr> out;
  // The sizes are compared exactly, which suits whole numbers such as 72. The null test comes
  // first, so an object that is no image never has its size read.
  if (auto img = std::dynamic_pointer_cast<engine::Image>(obj);
      img && img->width() == size && img->height() == size)
    out.push_back(img);
  if (auto g = std::dynamic_pointer_cast<engine::Group>(obj))
    for (const auto& c : g->children())
      for (auto& i : icons_in(c, size)) out.push_back(i);
  return out;
}

// A checkerboard of 12-pixel squares, six by six. At (0, 0) the sum of the square indices is 0,
// which gives the pale colour; at (12, 0) it is 1, which gives the colour passed in.
std::string icon_png(uint32_t colour) {
  return fixture::make_png(72, 72,
                           [colour](int x, int y) { return (x / 12 + y / 12) % 2 ? colour : 0xFFF8ECFFu; });
}

// The centre is in content coordinates, the ones the tests pass on to tap_at. It is a snapshot:
// take it once the object has stopped moving, or the tap lands where the object used to be.
engine::Point centre_of(const engine::DisplayObjectPtr& obj) {
  const engine::Bounds b = obj->contentBounds();
  return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

struct MoreApps : ::testing::Test {
  // The default constructor delegates to the one taking options, so a derived fixture can choose
  // another device profile and still get the same setup.
  MoreApps() : MoreApps(harness::Options{}) {}
  explicit MoreApps(harness::Options o) : h(std::move(o)) {
    engine::display::getCurrentStage().set_content_size(640, 1136);
    tiltmoss::load_root().init(nullptr);
    tiltmoss::mod_ads::init();
    // Keeps only framework events whose phase is "tad". An event without a phase reads as an empty
    // string and is dropped instead of throwing.
    h.rt().service<engine::Events>().add_listener("tiltmossEvent", [this](const json& e) {
      if (e.value("phase", "") == "tad") tad.push_back(e);
    });
  }
  // The entries are raw json and not built records, so a test can slip in something malformed,
  // such as a bare string.
  void lists(const std::vector<json>& more) { tiltmoss::mod_ads::set_ads_data({{"more", json(more)}}); }
  // Opens the list and lets it slide into place.
  engine::widget::TableViewPtr open(const std::string& button = "amc", const std::string& tag = "home") {
    // The 450 ms cover the slide. The result is null when no panel came up, and the tests of
    // native lists rely on that to tell that the framework's own list stayed closed.
    tiltmoss::ad_more_show(nullptr, button, tag);
    h.advance_ms(450);
    return more::panel() ? find_in<TableView>(more::panel()) : nullptr;
  }
  // Puts the image into the advert image cache as a download would have.
  void cached(const std::string& name, const std::string& bytes) {
    auto path = tiltmoss::mod_ad_cache::get_cache_image_pathfull(name);
    // A failed assertion in a helper returns from the helper only. The test is marked as failed
    // but goes on running without the picture.
    ASSERT_TRUE(path);
    engine::Files::make_dirs(path->substr(0, path->rfind('/')));
    ASSERT_TRUE(engine::Files::write_atomic(*path, bytes));
  }
  const std::vector<std::string>& opened() { return h.rt().service<engine::SystemBrowser>().opened(); }
  // Returns copies in the order they were logged. The log keeps growing during a test, so callers
  // compare against an earlier count and read the newest entry with back().
  std::vector<engine::AnalyticsPlugin::Logged> events(const std::string& name) {
    std::vector<engine::AnalyticsPlugin::Logged> out;
    for (const auto& e : h.rt().service<engine::AnalyticsPlugin>().logged())
      if (e.name == name) out.push_back(e);
    return out;
  }
  // The address the link endpoint gets for a record on the test's phone (device id, model
  // "Pixel 4", an Android store) from app 101.
  static std::string link(int adid, const std::string& aid) {
    // The tests compare the whole string, so the order of the parameters and the %20 for the space
    // both matter. For record 7 with aid "10" only ad=7 and ta=10 differ from another record's
    // address.
    return "https://api.tiltmoss.example/l/?ad=" + std::to_string(adid) +
           "&am=app&d=a1b2c3d4e5f60718&dv=1&fa=101&m=Pixel%204&t=2&ta=" + aid;
  }
  harness::Harness h;
  // The collected "tad" events in order of arrival; back() is the latest.
  std::vector<json> tad;
};

TEST_F(MoreApps, RowsShowAPriceFreeOrTheInstalledMarkAndSkipMalformedRecords) {
  // The installed ids are one comma-separated string. 300 matches the third record below, while
  // 301 matches none and must have no effect.
  tiltmoss::mod_data::set("sys", "aids", "300,301");
  // Seven entries give four rows. The width "wide", the array as a name and the bare string each
  // cost only their own entry. The priorities of the remaining records are 9, 1, 1 and 0, so the
  // expected rows follow the order written here.
  lists({more_record(1, "100", "Tilestorm", {{"price", "$0.99"}, {"priority", 9}}),
         more_record(2, "200", "Wordfall"), more_record(3, "300", "Installed One", {{"price", "$1.99"}}),
         more_record(4, "400", "Bad Size", {{"width", "wide"}, {"img", "x.png"}}),
         more_record(5, "500", "Bad Name", {{"appname", json::array({1, 2})}}), "not a record",
         more_record(6, "600", "Priced As Number", {{"price", 2}, {"priority", 0}})});
  auto table = open();
  ASSERT_TRUE(table);
  EXPECT_TRUE(tiltmoss::ad_is_moreapps_showout());
  struct Want {
    const char* name;
    const char* label;  // "" for the installed mark
  };
  // The installed record also has a price of $1.99, yet it is expected to show the mark: being
  // installed wins over the price. A numeric price of 2 is shown as the text "2".
  const Want want[] = {
      {"Tilestorm", "$0.99"}, {"Wordfall", "Free"}, {"Installed One", ""}, {"Priced As Number", "2"}};
  ASSERT_EQ(table->getNumRows(), 4);
  // Table rows count from 1 and the array from 0, hence the i - 1 below.
  for (int i = 1; i <= 4; ++i) {
    const Want& w = want[i - 1];
    SCOPED_TRACE(w.name);
    TableRowPtr row = table->getRowAtIndex(i);
    auto names = texts_in(row);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0]->text(), w.name);
    auto button = find_in<Button>(row);
    // An empty label stands for the installed mark, and such a row must hold no button at all.
    if (*w.label) {
      ASSERT_TRUE(button);
      EXPECT_EQ(button->getLabel(), w.label);
      // The button sits at the row's right margin, centred on the row.
      EXPECT_NEAR(button->x() + button->width() / 2, 640 - 30, 0.5);
      EXPECT_NEAR(button->y(), 65, 0.5);
    } else {
      EXPECT_FALSE(button);
    }
  }
  // The module's own row list leaves out the malformed entries too, so it agrees with the table.
  EXPECT_EQ(more::rows().size(), 4u);
}

TEST_F(MoreApps, EveryWayOfTouchingARowOpensItsLinkOnceThroughTheLinkEndpoint) {
  // Marks the third record as installed. Its row has no button, but a tap on it must still open
  // the link.
  tiltmoss::mod_data::set("sys", "aids", "30");
  lists({more_record(7, "10", "Priced", {{"price", "$0.99"}}), more_record(8, "20", "Free One"),
         more_record(9, "30", "Installed")});
  auto table = open("xbar", "");
  ASSERT_TRUE(table);
  struct Case {
    const char* what;
    int row;
    bool on_button;
    int adid;
    const char* aid;
  };
  const Case cases[] = {{"price button", 1, true, 7, "10"},
                        {"free button", 2, true, 8, "20"},
                        {"name of a priced row", 1, false, 7, "10"},
                        {"installed row", 3, false, 9, "30"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The opened links and logged clicks add up over the cases, so each case measures its own
    // increase.
    const size_t before = opened().size();
    const size_t clicks = events("ClickMoreApps").size();
    TableRowPtr row = table->getRowAtIndex(c.row);
    // Both branches are converted to the base pointer because the conditional operator needs one
    // common type, and a button and a text do not share one by themselves.
    engine::DisplayObjectPtr target = c.on_button ? engine::DisplayObjectPtr(find_in<Button>(row))
                                                  : engine::DisplayObjectPtr(texts_in(row)[0]);
    ASSERT_TRUE(target);
    const engine::Point p = centre_of(target);
    harness::tap_at(h.rt(), p.x, p.y);
    h.frames(2);
    // Exactly one more, not at least one: a tap on the button must not also count as a tap on the
    // row that holds it.
    ASSERT_EQ(opened().size(), before + 1);
    EXPECT_EQ(opened().back(), link(c.adid, c.aid));
    auto logged = events("ClickMoreApps");
    ASSERT_EQ(logged.size(), clicks + 1);
    EXPECT_EQ(logged.back().params["adid"], c.adid);
    EXPECT_EQ(logged.back().params["aid"], c.aid);
    EXPECT_EQ(logged.back().params["ad_method"], "app");
  }
  // A drag along the list scrolls it and opens nothing.
  const size_t before = opened().size();
  const engine::Point p = centre_of(texts_in(table->getRowAtIndex(2))[0]);
  // The finger goes down on the name of the second row and moves up by 60 in three steps of 20.
  // The same spot opens a link when it is tapped, so the movement alone makes the difference.
  harness::trace_path(h.rt(), {{p.x, p.y}, {p.x, p.y - 20}, {p.x, p.y - 40}, {p.x, p.y - 60}});
  h.frames(2);
  EXPECT_EQ(opened().size(), before);
}

TEST_F(MoreApps, TheShowIsLoggedDimsTheScreenAndPausesTheBannerUntilTheCloseButtonSlidesItAway) {
  lists({more_record(1, "100", "One")});
  auto table = open("amc", "map");
  ASSERT_TRUE(table);
  auto shown = events("ShowMoreApps");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].params["button_name"], "amc");
  EXPECT_EQ(shown[0].params["ad_tag"], "map");
  EXPECT_EQ(shown[0].params["more_type"], "tiltmoss");
  EXPECT_TRUE(shown[0].params.contains("playseconds"));
  EXPECT_TRUE(shown[0].params.contains("max_level"));
  EXPECT_TRUE(tiltmoss::mod_busy::is_busy());
  EXPECT_EQ(tiltmoss::mod_ads::banner_pause_count(), 1);
  auto panel = more::panel();
  EXPECT_NEAR(panel->y(), 0, 0.01);
  // A second open while it is shown changes nothing.
  tiltmoss::ad_more_show(nullptr, "amc", "map");
  // The log still holds one show and the panel is the same object, so the second call neither
  // rebuilt the list nor reported it again.
  EXPECT_EQ(events("ShowMoreApps").size(), 1u);
  EXPECT_EQ(more::panel(), panel);

  auto close = find_in<Button>(panel);  // the first button of the panel is its close button
  ASSERT_TRUE(close);
  // The expected position is (590, 50), which is 50 in from the right edge and 50 down from the
  // top.
  EXPECT_NEAR(close->x(), 640 - 50, 0.5);
  EXPECT_NEAR(close->y(), 50, 0.5);
  const engine::Point c = centre_of(close);
  harness::tap_at(h.rt(), c.x, c.y);
  // Only one frame passes, so the checks below run in the middle of the slide. The busy state and
  // the banner pause end when closing starts, whereas the list counts as shown until the slide is
  // over.
  h.frames(1);
  EXPECT_FALSE(tiltmoss::mod_busy::is_busy());
  EXPECT_EQ(tiltmoss::mod_ads::banner_pause_count(), 0);  // resumed at once
  EXPECT_TRUE(tiltmoss::ad_is_moreapps_showout());        // still sliding out
  // Opening from the corner while it slides out does nothing.
  tiltmoss::ad_more_show(nullptr, "amc", "map");
  EXPECT_EQ(events("ShowMoreApps").size(), 1u);
  h.advance_ms(450);
  EXPECT_FALSE(tiltmoss::ad_is_moreapps_showout());
  // The local pointer keeps the panel object alive, so it can still be asked whether it was
  // removed after the module has let go of it.
  EXPECT_TRUE(panel->removed());
  EXPECT_FALSE(more::panel());
  EXPECT_TRUE(opened().empty());
  // Once gone, it opens again.
  EXPECT_TRUE(open());
  EXPECT_EQ(events("ShowMoreApps").size(), 2u);
}

TEST_F(MoreApps, TheBackKeyClosesTheListBeforeTheScreenHearsIt) {
  lists({more_record(1, "100", "One")});
  ASSERT_TRUE(open());
  EXPECT_TRUE(h.back_key());
  h.advance_ms(450);
  EXPECT_FALSE(tiltmoss::ad_is_moreapps_showout());
  // Closing by key has to release the busy state just as the close button does, or it would stay
  // set with no list on screen.
  EXPECT_FALSE(tiltmoss::mod_busy::is_busy());
}

TEST_F(MoreApps, TheBackKeyUnderTheListReachesNeitherThePopupNorTheScene) {
  // The list covers the screen: the key closes it and goes no further down the chain.
  std::vector<std::string> went_back;
  auto& sm = engine::scene::manager();
  sm.register_scene("under", [&](const std::string& name) {
    auto s = std::make_shared<engine::Scene>(name);
    // The scene and the popup write into the same vector, so its content tells which of them heard
    // the key and in what order.
    s->handlers["goBack"] = [&](const json&) { went_back.push_back("scene"); };
    return s;
  });
  sm.gotoScene("under", {{"time", 0}});
  tiltmoss::mgr_popup::register_popup("pop_under", [&](const std::string&) {
    auto p = tiltmoss::mgr_popup::newDlgScene();
    p->goBack = [&] { went_back.push_back("popup"); };
    return p;
  });
  tiltmoss::mgr_popup::show("pop_under");
  // Gives the popup time to finish opening before the list is put over it.
  h.advance_ms(500);
  lists({more_record(1, "100", "One")});
  ASSERT_TRUE(open());
  EXPECT_TRUE(h.back_key());
  h.advance_ms(450);
  EXPECT_FALSE(tiltmoss::ad_is_moreapps_showout());
  EXPECT_TRUE(went_back.empty());
  EXPECT_TRUE(tiltmoss::mgr_popup::getScene("pop_under"));
  // With the list gone the key reaches the popup again.
  EXPECT_TRUE(h.back_key());
  // Only the popup is recorded, not the scene: one key press is taken by the topmost holder and
  // goes no further down.
  EXPECT_EQ(went_back, std::vector<std::string>{"popup"});
}

TEST_F(MoreApps, IconsSitAtTheRowsLeftMarginWhetherCachedOrDownloadedLater) {
  cached("cached.png", icon_png(0x118AB2FFu));
  harness::LoopbackServer server;
  server.answer({200, icon_png(0xEF476FFFu), "image/png"});
  // The height is given as a string on purpose of the case: numeric text is accepted as a size,
  // whereas "wide" makes a record malformed.
  const json icon = {{"width", 72}, {"height", "72"}};
  json a = more_record(1, "100", "Cached"), b = more_record(2, "200", "Downloaded");
  a.update(icon);
  b.update(icon);
  a["img"] = "cached.png";
  b["img"] = "fresh.png";
  lists({a, b});
  // The base has to be set before the list is shown, because the icon that is not cached is
  // requested from it.
  tiltmoss::mod_data::set("ads", "img_base", server.url() + "/img/");
  // Answers come only through the frame loop: right after the show the icon is not there yet,
  // and the row is there all the same.
  tiltmoss::ad_more_show(nullptr, "amc", "home");
  // The table is looked up directly and not through open(), which would run 450 ms of frames and
  // might already deliver the icon.
  auto table = find_in<TableView>(more::panel());
  ASSERT_TRUE(table);
  ASSERT_EQ(table->getNumRows(), 2);
  EXPECT_EQ(icons_in(table->getRowAtIndex(2), 72).size(), 0u);
  h.advance_ms(450);
  // The wait lets the transfer finish, and the frames after it deliver the answer to the row.
  // Without those frames the icon would still be absent.
  ASSERT_TRUE(h.rt().service<engine::Http>().wait_transfers(10000));
  h.frames(2);
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    TableRowPtr row = table->getRowAtIndex(i);
    auto icons = icons_in(row, 72);
    ASSERT_EQ(icons.size(), 1u);
    const engine::Point at = centre_of(icons[0]);
    // The icon's left edge is at the margin of 30 and half of its width of 72 is 36, so its centre
    // is at x = 66 within the row. The conversion to content coordinates takes care of where the
    // row lies.
    const engine::Point want = row->localToContent(30 + 36, 65);
    EXPECT_NEAR(at.x, want.x, 0.5);
    EXPECT_NEAR(at.y, want.y, 0.5);
  }
}

TEST_F(MoreApps, AnEmptyListOpensThePanelWithoutRows) {
  // The list shipped with the app is empty until the service sends one.
  auto table = open();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->getNumRows(), 0);
  // A list without rows still takes over the screen like a full one, so it has to be closed in the
  // same way.
  EXPECT_TRUE(tiltmoss::mod_busy::is_busy());
}

TEST_F(MoreApps, AListNamingTheNativeMethodOpensOnlyTheNativePage) {
  // One record with the "mcb" method decides for the whole list: the "app" record beside it gets
  // no row because the panel does not open at all.
  lists({more_record(1, "100", "Own"), more_record(2, "200", "Native", {{"ad_method", "mcb"}})});
  EXPECT_FALSE(open("amc", "home"));
  EXPECT_FALSE(tiltmoss::ad_is_moreapps_showout());
  EXPECT_FALSE(tiltmoss::mod_busy::is_busy());
  EXPECT_EQ(h.rt().service<engine::NativeExt>().calls_of("ad_moreapps_show").size(), 1u);
  auto shown = events("ShowMoreApps");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].params["more_type"], "chartboost");
  // The two ways of showing log different keys: "playsecond" for the native page and "playseconds"
  // for the panel. Both are checked so that the spellings are not merged by accident.
  EXPECT_TRUE(shown[0].params.contains("playsecond"));
  EXPECT_FALSE(shown[0].params.contains("playseconds"));
  // The native page's own event comes back as the framework's "tad" event.
  ASSERT_FALSE(tad.empty());
  EXPECT_EQ(tad.back()["type"], "moreapps_show");
  h.rt().service<engine::NativeExt>().send_event("moreapps_hide");
  // The event sent by the extension reaches the listener through the frame loop, so it is not
  // there before these frames have run.
  h.frames(2);
  EXPECT_EQ(tad.back()["type"], "moreapps_hide");
}

// Not derived from MoreApps, whose constructor sets the content size to 640 by 1136. Here the size
// must be the one that the tablet profile produces.
struct Tablet : ::testing::Test {
  static harness::Options tablet() {
    harness::Options o;
    o.profile = "tablet";
    return o;
  }
  harness::Harness h{tablet()};
};

TEST_F(Tablet, ThePanelFillsTheTabletsScreenAndItsRowsReachItsRightMargin) {
  tiltmoss::load_root().init(nullptr);
  const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
  tiltmoss::mod_ads::set_ads_data(
      {{"more", json::array({more_record(1, "100", "Tilestorm", {{"price", "$0.99"}}),
                             more_record(2, "200", "Wordfall")})}});
  tiltmoss::ad_more_show(nullptr, "amc", "home");
  h.advance_ms(450);
  auto panel = more::panel();
  ASSERT_TRUE(panel);
  auto table = find_in<TableView>(panel);
  ASSERT_TRUE(table);
  EXPECT_NEAR(table->width(), W, 0.5);
  // The table leaves out the top 100 units of the screen, the strip in which the close button is
  // centred at a height of 50.
  EXPECT_NEAR(table->height(), H - 100, 0.5);
  auto button = find_in<Button>(table->getRowAtIndex(1));
  ASSERT_TRUE(button);
  EXPECT_NEAR(button->contentBounds().xMax, W - 30, 0.5);
  ASSERT_TRUE(harness::keep_screenshot(h.rt(), "ad_more_list_tablet.png"));
}

struct Simulator : MoreApps {
  // Static because it is called to build the argument of the base constructor, before any part of
  // the object exists.
  static harness::Options simulator() {
    harness::Options o;
    o.profile = "simulator";
    return o;
  }
  Simulator() : MoreApps(simulator()) {}
};

TEST_F(Simulator, WithoutTheExtensionANativeListOpensNothing) {
  lists({more_record(2, "200", "Native", {{"ad_method", "mcb"}})});
  // There is no fallback: the panel does not replace the native page, and no link is opened
  // either.
  EXPECT_FALSE(open());
  EXPECT_FALSE(tiltmoss::ad_is_moreapps_showout());
  EXPECT_TRUE(opened().empty());
}

// ---------------------------------------------------------------- the corner button

struct Corner : MoreApps {
  // Runs after the setup of MoreApps. The default of 1 lets a position show its button, and the
  // value of 0 for "settings" refuses that one position.
  Corner() {
    tiltmoss::mod_data::set_all("appparams", {{"amc_default", 1}, {"amc_settings", 0}});
    lists({more_record(1, "100", "One")});
    scene = std::make_shared<engine::Scene>("scn_test");
    engine::display::getCurrentStage().root()->insert(scene->view());
  }
  // Searches direct children only. The parent group is itself a child of the scene's view, so a
  // deep search from the view would also find a button inside the parent, and the two placements
  // could not be told apart.
  std::shared_ptr<Button> corner_in(const engine::GroupPtr& g) {
    for (const auto& c : g->children())
      if (auto b = std::dynamic_pointer_cast<Button>(c)) return b;
    return nullptr;
  }
  std::shared_ptr<engine::Scene> scene;
};

TEST_F(Corner, EachDeclaredPositionGetsItsButtonUnlessTheRuleRefusesIt) {
  struct Case {
    const char* tag;
    bool with_parent;
    bool shown;
  };
  const Case cases[] = {{"home", true, true},
                        {"map", true, true},
                        {"settings", true, false},
                        {"pack", false, true},
                        {"game", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    auto s = std::make_shared<engine::Scene>(std::string("scn_") + c.tag);
    engine::display::getCurrentStage().root()->insert(s->view());
    // The group is added in every case, even when it is not passed on, so the test can also check
    // that it stays empty.
    auto parent = engine::Group::create();
    parent->set_x(100);
    parent->set_y(200);
    s->view()->insert(parent);
    tiltmoss::ad_set_morecorner(s, true, c.tag, nullptr, c.with_parent ? parent : nullptr);
    // The tag and the parameters are read back from the fields that the declaration left on the
    // scene. The parent is not handed over here, so the show has to find it from what was
    // declared.
    tiltmoss::mod_ads::ad_morecorner_show(s, s->fields["tk_morecorner_ad_tag"].get<std::string>(),
                                          s->fields["tk_morecorner_params"]);
    auto in_parent = corner_in(parent), in_view = corner_in(s->view());
    if (!c.shown) {
      EXPECT_FALSE(in_parent);
      EXPECT_FALSE(in_view);
      continue;
    }
    if (c.with_parent) {
      ASSERT_TRUE(in_parent);
      EXPECT_FALSE(in_view);
      // Zero in the parent's own coordinates, so on screen the button follows the group, which
      // sits at (100, 200).
      EXPECT_EQ(in_parent->x(), 0);
      EXPECT_EQ(in_parent->y(), 0);
    } else {
      ASSERT_TRUE(in_view);
      EXPECT_FALSE(in_parent);
      // The top-right corner of the screen.
      const engine::Bounds b = in_view->contentBounds();
      EXPECT_NEAR(b.xMax, 640, 0.5);
      EXPECT_NEAR(b.yMin, 0, 0.5);
    }
  }
}

TEST_F(Corner, AScreenEnteredAgainKeepsOneCornerButton) {
  auto parent = engine::Group::create();
  scene->view()->insert(parent);
  auto popup = tiltmoss::DlgScene::create();
  for (int entry = 1; entry <= 3; ++entry) {
    SCOPED_TRACE(entry);
    // The same two holders are entered three times. Counting after each round shows that a new
    // show leaves one button in each holder and does not stack another on top.
    tiltmoss::mod_ads::ad_morecorner_show(scene, "home");
    tiltmoss::mod_ads::ad_morecorner_show(popup, "pack");
    int in_view = 0;
    for (const auto& c : scene->view()->children())
      in_view += std::dynamic_pointer_cast<Button>(c) != nullptr;
    EXPECT_EQ(in_view, 1);
    int in_popup = 0;
    for (const auto& c : popup->view->children()) in_popup += std::dynamic_pointer_cast<Button>(c) != nullptr;
    EXPECT_EQ(in_popup, 1);
  }
  // A button the caller placed itself is not the show's to replace.
  auto own = tiltmoss::new_morecorner(scene, "home");
  scene->view()->insert(own);
  tiltmoss::mod_ads::ad_morecorner_show(scene, "home");
  // The caller's button lies in the same view as the one the show placed, so the show must tell
  // its own button from others and not clear every button it finds.
  EXPECT_FALSE(own->removed());
}

TEST_F(Corner, ItsReleaseOpensTheListWithItsPositionAndTheDefaultSkin) {
  tiltmoss::ad_set_morecorner(scene, true, "game", {{"style", "dark"}});
  tiltmoss::mod_ads::ad_morecorner_show(scene, "game", {{"style", "dark"}});
  auto button = corner_in(scene->view());
  ASSERT_TRUE(button);
  const engine::Point p = centre_of(button);
  harness::tap_at(h.rt(), p.x, p.y);
  h.advance_ms(450);
  ASSERT_TRUE(tiltmoss::ad_is_moreapps_showout());
  EXPECT_EQ(more::ad_tag(), "game");
  // The corner was given a style, but the list opens with an empty object: the parameters of the
  // button are not passed on to the panel.
  EXPECT_EQ(more::params(), json::object());
  auto shown = events("ShowMoreApps");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].params["button_name"], "amc");
  // The name comes from the scene that holds the button, not from the position tag "game".
  EXPECT_EQ(shown[0].params["scene_name"], "scn_test");
  // The corner under the panel hears nothing more: the dim cover takes the touch.
  harness::tap_at(h.rt(), p.x, p.y);
  h.frames(1);
  EXPECT_EQ(events("ShowMoreApps").size(), 1u);
}

TEST_F(Corner, NewMorecornerWithoutParentIsReturnedForTheCallerAndWithOneIsNot) {
  auto loose = tiltmoss::new_morecorner(scene, "home");
  ASSERT_TRUE(loose);
  // Without a parent the button is attached to nothing, so the caller has to insert it before it
  // can appear.
  EXPECT_FALSE(loose->parent());
  auto parent = engine::Group::create();
  // With a parent the button is inserted there and null is returned, so a caller must not expect a
  // pointer in this case.
  EXPECT_FALSE(tiltmoss::new_morecorner(scene, "home", nullptr, parent));
  EXPECT_TRUE(corner_in(parent));
  // A popup is a holder too: the button goes into its view.
  auto popup = tiltmoss::DlgScene::create();
  popup->sceneName = "pop_test";
  tiltmoss::mod_ads::ad_morecorner_show(popup, "pack");
  EXPECT_TRUE(corner_in(popup->view));
}

TEST_F(MoreApps, ScreenshotOfTheListAndTheCorner) {
  // Id 103 belongs to the third record, as 101 + 2, so "Letter Garden" shows the installed mark in
  // spite of its price.
  tiltmoss::mod_data::set("sys", "aids", "103");
  tiltmoss::mod_data::set_all("appparams", {{"amc_default", 1}});
  std::vector<json> list;
  const char* names[] = {"Tilestorm", "Wordfall Deluxe", "Letter Garden", "Puzzle Harbour", "Crossword Kite"};
  const char* prices[] = {"$0.99", "", "$1.99", "", "$2.99"};
  for (int i = 0; i < 5; ++i) {
    json extra = json::object();
    // An empty price leaves the field out altogether, which is what makes a row show "Free".
    if (*prices[i]) extra["price"] = prices[i];
    const std::string img = "icon" + std::to_string(i) + ".png";
    const uint32_t colours[] = {0x118AB2FFu, 0xEF476FFFu, 0x06D6A0FFu, 0xFFD166FFu, 0x073B4CFFu};
    cached(img, icon_png(colours[i]));
    extra.update({{"img", img}, {"width", 72}, {"height", 72}});
    list.push_back(more_record(i + 1, std::to_string(101 + i), names[i], extra));
  }
  lists(list);
  auto s = std::make_shared<engine::Scene>("scn_test");
  engine::display::getCurrentStage().root()->insert(s->view());
  tiltmoss::mod_ads::ad_morecorner_show(s, "home");
  h.frames(1);
  // Taken before the list opens, since the panel would cover the corner.
  auto corner = harness::keep_screenshot(h.rt(), "ad_more_corner.png");
  ASSERT_TRUE(corner);
  ASSERT_TRUE(open());
  auto shot = harness::keep_screenshot(h.rt(), "ad_more_list.png");
  ASSERT_TRUE(shot);
  // The title in its blue, the first row's grey, the first price button's accent.
  auto table = find_in<TableView>(more::panel());
  const engine::Point b = centre_of(find_in<Button>(table->getRowAtIndex(1)));
  // The sample lies 40 to the left of the button's centre, because the centre itself could fall on
  // a letter of the label instead of the fill.
  const harness::Rgb button = harness::pixel_at(*shot, b.x - 40, b.y, 640, 1136);
  EXPECT_TRUE(harness::near_colour(button, {0x11, 0x8A, 0xB2}, 40));
  // The table starts at 100, so y = 110 is 10 into the first row, and x = 20 is left of the icon,
  // which begins at 30. The point therefore shows the bare row colour.
  const harness::Rgb row = harness::pixel_at(*shot, 20, 100 + 10, 640, 1136);
  EXPECT_TRUE(harness::near_colour(row, {233, 233, 233}, 12));
}

}  // namespace
