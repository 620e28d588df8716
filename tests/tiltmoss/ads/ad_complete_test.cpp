// Completion rows: records of the "complete" list fill prepared rows in their order, without any
// show rule; a released press on a row opens its link, and quick repeats are dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analytics_plugin.h"
#include "engine/display.h"
#include "engine/display_group.h"
#include "engine/display_text.h"
#include "engine/files.h"
#include "engine/png_fixture.h"
#include "engine/stage.h"
#include "engine/system_browser.h"
#include "engine/widget_button.h"
#include "support/harness.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/ads/mod_complete.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/tiltmoss_public.h"

namespace {

using engine::json;

// The description is built from the name, so a test can tell that both texts of a row came from
// the same record. Records left at the default priority tie, and then fill rows in list order.
json complete_record(int adid, const std::string& aid, const std::string& name, int priority = 1) {
  return {{"adid", adid},
          {"aid", aid},
          {"ad_method", "cpl"},
          {"priority", priority},
          {"loc", "*"},
          {"begin_date", "0000-00-00 00:00:00"},
          {"end_date", "0000-00-00 00:00:00"},
          {"img", "icon.png"},
          {"width", 72},
          {"height", 72},
          {"appname", name},
          {"target_desc", "desc of " + name}};
}

struct Row {
  engine::GroupPtr row, icon;
  std::shared_ptr<engine::Text> name, desc;
};

// The content size is set before any row exists, so that the rows' positions, down to y = 600, lie
// on the stage and can be tapped.
struct CompleteRows : ::testing::Test {
  CompleteRows() {
    engine::display::getCurrentStage().set_content_size(640, 1136);
    tiltmoss::load_root().init(nullptr);
  }
  // Builds a row as a screen would prepare it, with placeholder texts and an empty icon group. A
  // row that was refused can then be told by "Name", "Desc" and an icon without children. It is
  // put on the stage so that taps can reach it.
  Row row(double y) {
    Row r;
    r.row = engine::Group::create();
    r.row->set_y(y);
    r.icon = engine::Group::create();
    r.icon->set_x(10);
    r.name = engine::Text::create({.text = "Name", .fontSize = 24});
    r.desc = engine::Text::create({.text = "Desc", .fontSize = 20});
    r.name->set_x(200);
    r.desc->set_x(200);
    r.desc->set_y(30);
    r.row->insert(r.icon);
    r.row->insert(r.name);
    r.row->insert(r.desc);
    engine::display::getCurrentStage().root()->insert(r.row);
    return r;
  }
  // k counts from 1 and picks the k-th usable record; the result is false when there is none. The
  // default titlenum equals the cut used when no params are passed.
  bool fill(int k, const Row& r, const json& params = {{"titlenum", 22}}) {
    return tiltmoss::ad_set_complete(nullptr, "complete", k, r.row, r.name, r.desc, r.icon, params);
  }
  const std::vector<std::string>& opened() { return h.rt().service<engine::SystemBrowser>().opened(); }
  harness::Harness h;
};

TEST_F(CompleteRows, RecordsFillRowsInPriorityOrderAndARowWithoutARecordStaysUntouched) {
  // A show rule that would refuse everything: rows are filled all the same.
  tiltmoss::mod_data::set_all("appparams", {{"ac_default", 0}});
  tiltmoss::mod_ads::set_ads_data(
      {{"complete", {complete_record(1, "11", "Low", 1), complete_record(2, "12", "High", 5)}}});
  // The list holds Low (priority 1) before High (priority 5), yet row 1 gets High. The third row
  // finds no record left.
  Row a = row(100), b = row(200), c = row(300);
  EXPECT_TRUE(fill(1, a));
  EXPECT_TRUE(fill(2, b));
  EXPECT_FALSE(fill(3, c));
  EXPECT_EQ(a.name->text(), "High");
  EXPECT_EQ(a.desc->text(), "desc of High");
  EXPECT_EQ(b.name->text(), "Low");
  EXPECT_EQ(c.name->text(), "Name");
  EXPECT_EQ(c.desc->text(), "Desc");
  EXPECT_EQ(c.icon->numChildren(), 0);
  EXPECT_EQ(a.icon->numChildren(), 1);
  // Filling rows leaves no count behind under the show rule's name.
  EXPECT_TRUE(engine::is_absent(tiltmoss::mod_data::get("sys", "ac_default_times")));
}

// A missing list and an empty one behave alike: false, with no error and the row's text kept.
TEST_F(CompleteRows, WithoutAListNothingIsFilled) {
  Row a = row(100);
  EXPECT_FALSE(fill(1, a));
  EXPECT_EQ(a.name->text(), "Name");
  tiltmoss::mod_ads::set_ads_data({{"complete", json::array()}});
  EXPECT_FALSE(fill(1, a));
  EXPECT_FALSE(fill(0, a));
}

TEST_F(CompleteRows, InstalledAppsAreSkippedAndLongNamesCut) {
  // This matches the aid of the first record, so the other two move up to positions 1 and 2 and
  // position 3 is empty.
  tiltmoss::mod_data::set("sys", "aids", "11");
  tiltmoss::mod_ads::set_ads_data(
      {{"complete",
        {complete_record(1, "11", "Installed"), complete_record(2, "12", "Tilestorm - Words Across Time"),
         complete_record(3, "13", "Averyveryverylongappname")}}});
  Row a = row(100), b = row(200), c = row(300);
  EXPECT_TRUE(fill(1, a));
  EXPECT_TRUE(fill(2, b));
  EXPECT_FALSE(fill(3, c));
  // A title with " - " loses everything from the dash on and gets no dots. The other name has 24
  // letters, over the limit of 22, and keeps its first 20 followed by three dots.
  EXPECT_EQ(a.name->text(), "Tilestorm");
  EXPECT_EQ(b.name->text(), "Averyveryverylongapp...");
  // Without params the title is cut at 22 as well; titlenum changes the cut.
  Row d = row(400);
  // Position 2 gives the same record as before: filling a row doesn't use a record up. The
  // description and icon may be null.
  EXPECT_TRUE(tiltmoss::ad_set_complete(nullptr, "complete", 2, d.row, d.name, nullptr, nullptr));
  EXPECT_EQ(d.name->text(), "Averyveryverylongapp...");
  EXPECT_TRUE(fill(2, d, {{"titlenum", 30}}));
  EXPECT_EQ(d.name->text(), "Averyveryverylongappname");
}

TEST_F(CompleteRows, AReleasedPressOpensTheLinkLaterAndRepeatsAreDropped) {
  // json::array makes the one-record list explicit, since a braced list with a single json value
  // may be read as a copy of that value.
  tiltmoss::mod_ads::set_ads_data({{"complete", json::array({complete_record(9, "19", "Nine")})}});
  Row a = row(500);
  ASSERT_TRUE(fill(1, a));
  h.advance_ms(600);
  // Measured after the fill, because the new title changes the width of the text and so its
  // centre.
  const engine::Bounds b = a.name->contentBounds();
  const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
  harness::tap_at(h.rt(), x, y);
  h.frames(1);
  EXPECT_TRUE(opened().empty());
  h.advance_ms(250);
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_NE(opened()[0].find("ad=9"), std::string::npos);
  EXPECT_NE(opened()[0].find("/l/"), std::string::npos);
  // This tap comes about 250 ms after the first and is dropped. The next comes about 900 ms after
  // the first, 650 ms after the dropped one, and opens the link again.
  harness::tap_at(h.rt(), x, y);
  h.advance_ms(250);
  EXPECT_EQ(opened().size(), 1u);
  h.advance_ms(400);
  harness::tap_at(h.rt(), x, y);
  h.advance_ms(250);
  EXPECT_EQ(opened().size(), 2u);
}

TEST_F(CompleteRows, AClickIsLoggedWithTheRecordAndTheTagCompleteWhateverTheCallersTag) {
  tiltmoss::mod_ads::set_ads_data({{"complete", json::array({complete_record(9, "19", "Nine")})}});
  Row a = row(500);
  // The caller's tag is "allclear", yet the row is filled from the "complete" list and the click
  // is logged under that tag.
  ASSERT_TRUE(tiltmoss::ad_set_complete(nullptr, "allclear", 1, a.row, a.name, a.desc, a.icon));
  h.advance_ms(600);
  // Reads the whole log anew on each call, so the result can be compared before and after the
  // delay.
  auto clicks = [this] {
    std::vector<json> out;
    for (const auto& e : h.rt().service<engine::AnalyticsPlugin>().logged())
      if (e.name == "CompleteClick") out.push_back(e.params);
    return out;
  };
  harness::tap_object(h.rt(), *a.name);
  h.frames(1);
  EXPECT_TRUE(clicks().empty());  // logged with the link, 200 ms later
  h.advance_ms(250);
  const auto logged = clicks();
  ASSERT_EQ(logged.size(), 1u);
  json fields = json::object();
  // Values are turned into text first, so the comparison holds whether adid is logged as the
  // number 9 or as "9".
  for (auto& [k, v] : logged[0].items()) fields[k] = engine::text_of(v);
  EXPECT_EQ(fields, (json{{"adid", "9"}, {"ad_tag", "complete"}, {"ad_method", "cpl"}, {"aid", "19"}}));
}

TEST_F(CompleteRows, AButtonRowGetsThePressInPlaceOfItsOwnEventFunction) {
  tiltmoss::mod_ads::set_ads_data({{"complete", json::array({complete_record(7, "17", "Seven")})}});
  // Counts calls of the button's own event function. It must stay at 0, which shows that the row's
  // press handling took its place rather than running beside it.
  int own = 0;
  engine::widget::ButtonOptions o;
  o.textOnly = true;
  o.width = 300;
  o.height = 80;
  o.onEvent = [&own](const engine::widget::ButtonEvent&) {
    ++own;
    return true;
  };
  auto button = engine::widget::Button::create(o);
  button->set_x(320);
  button->set_y(600);
  engine::display::getCurrentStage().root()->insert(button);
  ASSERT_TRUE(tiltmoss::ad_set_complete(nullptr, "complete", 1, button, nullptr, nullptr, nullptr));
  h.advance_ms(600);
  harness::tap_at(h.rt(), 320, 600);
  // Long enough for the link, which opens 200 ms after the press.
  h.advance_ms(250);
  EXPECT_EQ(own, 0);
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_NE(opened()[0].find("ad=7"), std::string::npos);
  // The picture went into the button, as no image group was given.
  EXPECT_GT(button->numChildren(), 0);
}

}  // namespace
