// The settings sections that start-up creates, for tests that run the level modules without
// the whole start-up.
#pragma once

#include <filesystem>
#include <string>

#include "support/harness.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"

namespace progress_test {

inline void add_sections() {
  using engine::Folder;
  using tiltmoss::mod_data::add_setting;
  std::string target = tiltmoss::mod_utils::get_target();
  add_setting("sys", "sys.jsn", Folder::Documents, "", false);
  add_setting("app", "app.jsn", Folder::Documents, "", true);
  add_setting("levels", "levels.jsn", Folder::Documents, "", true);
  add_setting("appcfg", "appcfg_" + target + ".jsn", Folder::Documents,
              "tiltmoss_app/dat/appcfg_" + target + ".jsn", false);
  add_setting("appparams", "appparams_" + target + ".jsn", Folder::Documents,
              "tiltmoss_app/dat/appparams_" + target + ".jsn", false);
}

// A copy of a fixture folder (under tests/) as a resource folder, with the shipped scrambler
// setting that saving outside debug mode needs.
class FixtureResources {
 public:
  explicit FixtureResources(const std::string& fixture = "") {
    namespace fs = std::filesystem;
    if (!fixture.empty())
      fs::copy(harness::source_dir() + "/tests/" + fixture, dir_.path(), fs::copy_options::recursive);
    fs::create_directories(dir_.path() + "/tiltmoss/dat");
    fs::copy_file(harness::resource_dir() + "/tiltmoss/dat/scrambler.jsn",
                  dir_.path() + "/tiltmoss/dat/scrambler.jsn", fs::copy_options::overwrite_existing);
  }
  const std::string& path() const { return dir_.path(); }

 private:
  harness::TempDir dir_;
};

}  // namespace progress_test
