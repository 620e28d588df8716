// The facade over the started framework: stored values, the event log, the promotion chain's
// after-use offers and the scenes' advert declarations.
#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/tiltmoss_public.h"

namespace {

using engine::json;

harness::Options profile(const std::string& name) {
  harness::Options o;
  o.profile = name;
  return o;
}

TEST(Facade, StoredValuesReachTheirSectionsAndFiles) {
  harness::Harness h(profile("simulator"));
  tiltmoss::load_root().init(nullptr);
  tiltmoss::set_sys_value("k", 3);
  tiltmoss::set_app_value("Settings.Sound", 0);
  EXPECT_EQ(tiltmoss::get_sys_value("k"), 3);
  // The simulator runs in debug mode, so the file is plain JSON and needs no decoding before it is
  // parsed.
  EXPECT_EQ(json::parse(*h.read_document("app.jsn"))["Settings.Sound"], 0);
  EXPECT_EQ(tiltmoss::get_app_info("gametype"), "stonebloom");
  EXPECT_EQ(tiltmoss::get_app_params("bag_vd_hint"), 5);
  // A bag counter that was never stored starts from the app parameter "bag_vd_" plus its name,
  // here bag_vd_hint with 5. Adding 2 then gives 7.
  EXPECT_EQ(tiltmoss::bag_get_var("hint"), 5.0);
  EXPECT_EQ(tiltmoss::bag_inc_var("hint", 2), 7.0);
}

TEST(Facade, OnlyTheNumberOneCountsAsASocialConnection) {
  harness::Harness h;
  tiltmoss::load_root().init(nullptr);
  // None of these count, though a looser test would take true, "1" or 2 as a yes. The stored value
  // has to be the number 1 itself.
  for (const json& v : {json(true), json("1"), json(2), json(nullptr)}) {
    tiltmoss::set_sys_value("facebook_connected", v);
    EXPECT_FALSE(tiltmoss::is_task_fb_connected()) << v;
  }
  tiltmoss::set_sys_value("facebook_connected", 1);
  EXPECT_TRUE(tiltmoss::is_task_fb_connected());
}

TEST(Facade, ToolUseIsLoggedWithPlayTimeAndHighestLevel) {
  harness::Harness h(profile("simulator"));
  tiltmoss::load_root().init(nullptr);
  h.system_event("applicationStart");
  // Play time runs from the applicationStart event and is logged in whole seconds: 12000 ms gives
  // playsecond=12. The clock does not move between the two uses, so both lines show 12.
  h.advance_ms(12000);
  tiltmoss::_log_use_tools("hint");
  // Without this value the first line reports max_level=0; the second picks up the stored 4.
  tiltmoss::set_sys_value("max_level", 4);
  tiltmoss::_log_use_tools("hint");
  auto file = h.read_document("debug_log_event.log");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(*file,
            "Use itemname=hint,max_level=0,playsecond=12\r\n"
            "Use itemname=hint,max_level=4,playsecond=12\r\n");
}

TEST(Facade, OutsideDebugModeNoEventIsWrittenLocally) {
  harness::Harness h;
  tiltmoss::load_root().init(nullptr);
  tiltmoss::log_event("LevelStart", {{"level_id", 1}});
  EXPECT_FALSE(h.read_document("debug_log_event.log").has_value());
}

struct AfterUseCase {
  const char* name;
  bool clicked;
  json ar_after_use;
  // Null leaves ar_disable_varname out of the parameters altogether, which is not the same as
  // naming a counter that is not held.
  json disable_varname;
  bool disable_var_stored;
  bool levelend;
  // Tells whether the follow-up has run by the time the call returns. When false it must still run
  // within the 400 ms that the test lets pass.
  bool want_callback_at_once;
  bool want_clicked_after;
};

// GoogleTest finds this by its name and argument types and prints the row's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const AfterUseCase& c, std::ostream* os) {
  *os << c.name;
}

class AfterUse : public ::testing::TestWithParam<AfterUseCase> {};

TEST_P(AfterUse, RunsTheFollowUpWhenNoPromptOpens) {
  const AfterUseCase& c = GetParam();
  harness::Harness h;
  tiltmoss::load_root().init(nullptr);
  // Both switches get the same value, so one column serves the rows that go through
  // show_rate_after_use() and the one that goes through show_rate_levelend_use().
  json params = {{"ar_after_use", c.ar_after_use}, {"ar_levelend_use", c.ar_after_use}};
  if (!c.disable_varname.is_null()) params["ar_disable_varname"] = c.disable_varname;
  tiltmoss::mod_data::set_all("appparams", params);
  if (c.disable_var_stored) tiltmoss::bag_set_var("rated_gift", 1);
  tiltmoss::mgr_level::set_clicked(c.clicked);
  int calls = 0;
  auto follow_up = [&] { ++calls; };
  if (c.levelend)
    tiltmoss::show_rate_levelend_use(nullptr, "usehint", nullptr, follow_up);
  else
    tiltmoss::show_rate_after_use(nullptr, "usehint", nullptr, follow_up);
  EXPECT_EQ(calls, c.want_callback_at_once ? 1 : 0);
  h.advance_ms(400);
  // Exactly one call in every row: a delayed follow-up must arrive, and one that ran at once must
  // not be repeated.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(tiltmoss::mgr_level::clicked(), c.want_clicked_after);
}

// The offer is taken up when the mark is set, the switch is 1 and a counter is named but not held;
// that row clears the mark and delays the follow-up. If one of these is lacking the follow-up runs
// at once and the mark stays as it was, except at a level's end, which clears it even with the
// switch at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AfterUse,
    ::testing::Values(AfterUseCase{"NotClicked", false, 1, "rated_gift", false, false, true, false},
                      AfterUseCase{"OfferedButNotDue", true, 1, "rated_gift", false, false, false, false},
                      AfterUseCase{"NoDisableCounterNamed", true, 1, nullptr, false, false, true, true},
                      AfterUseCase{"CounterHeld", true, 1, "rated_gift", true, false, true, true},
                      AfterUseCase{"SwitchedOff", true, 0, "rated_gift", false, false, true, true},
                      AfterUseCase{"LevelEndClearsTheMark", true, 0, "rated_gift", false, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Facade, AdvertDeclarationsAreWrittenOnTheScene) {
  harness::Harness h;
  tiltmoss::load_root().init(nullptr);
  auto scene = std::make_shared<engine::Scene>("scn_game");
  // A banner turned off is still written, as false together with its tag, while the corner advert
  // turned off leaves no field at all.
  tiltmoss::ad_set_banner(scene, false, "game", nullptr);
  tiltmoss::ad_set_morecorner(scene, false, "game", nullptr);
  tiltmoss::ad_set_xbar(scene, true, "map", {{"pos", "bottom"}});
  EXPECT_EQ(scene->fields["tk_banner"], false);
  EXPECT_EQ(scene->fields["tk_banner_ad_tag"], "game");
  EXPECT_FALSE(scene->fields.contains("tk_morecorner"));
  EXPECT_EQ(scene->fields["tk_xbar"], true);
  EXPECT_EQ(scene->fields["tk_xbar_params"]["pos"], "bottom");
}

TEST(Facade, SceneChangesStillWorkThroughTheAdvertHooks) {
  harness::Harness h;
  tiltmoss::load_root().init(nullptr);
  auto& scenes = h.rt().service<engine::SceneManager>();
  scenes.register_scene("scn_a", [](const std::string& n) { return std::make_shared<engine::Scene>(n); });
  engine::scene::gotoScene("scn_a", {{"time", 0}});
  // Even with a time of 0 the change is not complete when gotoScene() returns, so frames have to
  // pass before the current scene is asked for.
  h.frames(2);
  EXPECT_EQ(scenes.getSceneName("current"), "scn_a");
}

}  // namespace
