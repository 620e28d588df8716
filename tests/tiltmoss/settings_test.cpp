/*
 * Saves a section under a device profile and a simulator profile, checks which file is scrambled
 * on disk, and loads both forms back to the same value.
 */
#include <gtest/gtest.h>

#include "support/harness.h"
#include "tiltmoss/mod_data.h"
#include "tiltmoss/mod_tkext.h"
#include "tiltmoss/syscfg.h"

namespace {

using engine::json;
namespace mod_data = tiltmoss::mod_data;

void start(harness::Harness&) {
  tiltmoss::mod_tkext::init();
  tiltmoss::syscfg::init();
}

TEST(Settings, SavesScrambledOnDeviceAndPlainInSimulatorAndReadsBoth) {
  for (const char* profile : {"android", "simulator"}) {
    SCOPED_TRACE(profile);
    harness::Options o;
    o.profile = profile;
    harness::Harness h(o);
    start(h);
    mod_data::add_setting("app", "app.jsn", engine::Folder::Documents, "");
    ASSERT_TRUE(mod_data::set("app", "k", json{{"a", 1}}));
    auto text = h.read_document("app.jsn");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->rfind("zzz", 0) == 0, std::string(profile) == "android");
    // Loads the file again, so the value compared comes from disk and not from what set left in
    // memory.
    mod_data::section("app")->load();
    EXPECT_EQ(mod_data::get("app", "k"), (json{{"a", 1}}));
  }
}

}  // namespace
