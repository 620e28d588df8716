// Log events: the outside plugin on a device (started with the app's key), the social app event
// of a first completion in every mode, and the local file in debug mode.
#include "tiltmoss/online/mod_log_event.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/analytics_plugin.h"
#include "engine/files.h"
#include "engine/native_ext.h"
#include "support/harness.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/syscfg.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/tiltmoss_public.h"

namespace {

using engine::json;

// Picks the simulated platform by name and leaves the other harness options at their defaults.
harness::Options profile(const std::string& name) {
  harness::Options o;
  o.profile = name;
  return o;
}

TEST(LogEvents, OnADeviceThePluginGetsEveryEventAndNoFileIsWritten) {
  harness::Harness h;
  // The settings document has to be in place before init, because the plugin takes its key while
  // the framework starts.
  h.write_document("appparams_google.jsn", R"({"flurry_id": "KEY-FROM-PARAMS"})");
  tiltmoss::load_root().init(nullptr);
  auto& plugin = h.rt().service<engine::AnalyticsPlugin>();
  ASSERT_TRUE(plugin.started());
  EXPECT_EQ(plugin.key(), "KEY-FROM-PARAMS");
  auto& ext = h.rt().service<engine::NativeExt>();
  // Start-up may make native calls of its own, so they are cleared here and the social calls
  // counted below come from the events of this test alone.
  ext.clear_calls();

  tiltmoss::log_event("LevelCompleteFT", {{"level_id", 12}});
  tiltmoss::log_event("AllLevelComplete");
  // Analytics events go through the same wrapper.
  tiltmoss::mgr_gta::init();
  tiltmoss::mgr_gta::trackevent_item_use("hint");

  // Starting the analytics manager may add events of its own, so the size is only a lower bound.
  // The first two events are checked by index and the item use, sent last, from the back.
  ASSERT_GE(plugin.logged().size(), 3u);
  EXPECT_EQ(plugin.logged()[0].name, "LevelCompleteFT");
  EXPECT_EQ(plugin.logged()[0].params, json({{"level_id", 12}}));
  EXPECT_EQ(plugin.logged()[1].name, "AllLevelComplete");
  // An event logged without parameters arrives with an empty object, not with null.
  EXPECT_EQ(plugin.logged()[1].params, json::object());
  EXPECT_EQ(plugin.logged().back().name, "item_use");
  EXPECT_EQ(plugin.logged().back().params["item_id"], "hint");
  auto social = ext.calls_of("fb_event_level_completeFT");
  // Only LevelCompleteFT makes this social call. AllLevelComplete does not, and the level travels
  // as a bare number, not as an object.
  ASSERT_EQ(social.size(), 1u);
  EXPECT_EQ(social[0].args[0], 12);
  EXPECT_FALSE(h.read_document("debug_log_event.log").has_value());
  EXPECT_FALSE(h.read_document("debug_track_event_gta.log").has_value());
}

TEST(LogEvents, TheAnalyticsManagersOwnStartStartsThePluginUnderTheSameConditions) {
  for (const char* name : {"android", "simulator"}) {
    SCOPED_TRACE(name);
    const bool device = std::string(name) == "android";
    harness::Harness h(profile(name));
    // The name of the settings file follows the store of the profile, so each pass writes the one
    // its profile reads.
    h.write_document(device ? "appparams_google.jsn" : "appparams_none.jsn",
                     R"({"flurry_id": "KEY-FROM-PARAMS"})");
    h.write_document("app.jsn", R"({"debugbkdoor": true})");  // debug mode at start-up: no plugin
    tiltmoss::load_root().init(nullptr);
    auto& plugin = h.rt().service<engine::AnalyticsPlugin>();
    // Both profiles must still be without the plugin here. Otherwise the check after the second
    // start could pass because of init.
    ASSERT_FALSE(plugin.started());
    tiltmoss::syscfg::set_debugmode(false);  // the console switches it off
    // Debug mode has to be off before this call, since the same condition that held the plugin
    // back during init applies here too.
    tiltmoss::mgr_gta::init_track_event_extension();
    EXPECT_EQ(plugin.started(), device);  // never in the simulator
    if (device) {
      EXPECT_EQ(plugin.key(), "KEY-FROM-PARAMS");
    }
  }
}

TEST(LogEvents, WithoutAKeyThePluginStillStarts) {
  harness::Harness h;
  tiltmoss::load_root().init(nullptr);
  auto& plugin = h.rt().service<engine::AnalyticsPlugin>();
  EXPECT_TRUE(plugin.started());
  // A missing key is passed on as an absent value, and the plugin is started all the same.
  EXPECT_TRUE(engine::is_absent(plugin.key()));
}

TEST(LogEvents, InTheSimulatorEachEventIsALineOfTheFileAndNothingIsSent) {
  harness::Harness h(profile("simulator"));
  tiltmoss::load_root().init(nullptr);
  tiltmoss::log_event("ShareStart", {{"service_name", "mail"}, {"scene_name", "scn_map"}});
  tiltmoss::log_event("LevelCompleteFT", {{"level_id", 12}});
  tiltmoss::log_event("Backdoor");
  // Parameters come out in key order, not in the order given: service_name was passed first but
  // scene_name is written first. An event without parameters keeps the blank after its name, and
  // each line ends in a carriage return and a line feed.
  EXPECT_EQ(h.read_document("debug_log_event.log").value_or(""),
            "ShareStart scene_name=scn_map,service_name=mail\r\n"
            "LevelCompleteFT level_id=12\r\n"
            "Backdoor \r\n");
  EXPECT_FALSE(h.rt().service<engine::AnalyticsPlugin>().started());
  // LevelCompleteFT was among the events, so this also shows that its social call is held back in
  // the simulator.
  EXPECT_TRUE(h.rt().service<engine::NativeExt>().calls().empty());
}

// Each line of the debug file also goes to the debug log.
TEST(LogEvents, InDebugModeTheLineAlsoGoesToTheDebugLog) {
  harness::Harness h(profile("simulator"));
  tiltmoss::load_root().init(nullptr);
  tiltmoss::log_event("ClickTask", {{"adid", 4}, {"aid", 77}});
  // A log file that cannot be read becomes an empty string, so the search below fails with a
  // message instead of reading an empty optional.
  const std::string log = engine::Files::read(tiltmoss::log::_getDebugLogFile()).value_or("");
  EXPECT_NE(log.find("ClickTask adid=4,aid=77"), std::string::npos) << log;
}

TEST(LogEvents, AnEventBeforeStartUpIsDroppedQuietly) {
  harness::Harness h(profile("simulator"));
  // The harness exists but the framework was never initialised. The call must return without
  // throwing and without creating the file.
  tiltmoss::mod_log_event::log_event("LevelStart", {{"level_id", 1}});
  EXPECT_FALSE(h.read_document("debug_log_event.log").has_value());
}

}  // namespace
