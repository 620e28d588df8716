// Shared set-up of the data-layer tests: a run on a chosen profile, optionally over a small
// resource folder that the test writes, with the core started as start-up would.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "support/harness.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_tkext.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/syscfg.h"

namespace fw_data_test {

// A resource folder of the test's own, holding the build's scrambler setting.
class Resources {
 public:
  Resources() {
    write("tiltmoss/dat/scrambler.jsn",
          *engine::Files::read(harness::resource_dir() + "/tiltmoss/dat/scrambler.jsn"));
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = std::filesystem::path(dir_.path()) / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  const std::string& path() const { return dir_.path(); }

 private:
  harness::TempDir dir_;
};

inline harness::Options options(const std::string& profile, const std::string& resource_dir = "",
                                const std::string& reuse_data_dir = "") {
  harness::Options o;
  o.profile = profile;
  o.resource_dir = resource_dir;
  o.reuse_data_dir = reuse_data_dir;
  return o;
}

// The native extension, the debug switch and the seven sections, as start-up makes them.
inline void start_core() {
  using engine::Folder;
  namespace mod_utils = tiltmoss::mod_utils;
  tiltmoss::mod_tkext::init();
  tiltmoss::syscfg::init();
  tiltmoss::mod_data::init();
  std::string target = mod_utils::get_target();
  std::string ads = "ads_" + target + "_" + mod_utils::get_device() + ".jsn";
  std::string appcfg = "appcfg_" + target + ".jsn";
  std::string appparams = "appparams_" + target + ".jsn";
  tiltmoss::mod_data::add_setting("ads", ads, Folder::Documents, "tiltmoss_app/ads/" + ads, false);
  tiltmoss::mod_data::add_setting("achievement", "", Folder::Documents, "tiltmoss_app/dat/achievement.jsn");
  tiltmoss::mod_data::add_setting("sys", "sys.jsn", Folder::Documents, "", false);
  tiltmoss::mod_data::add_setting("app", "app.jsn", Folder::Documents, "", true);
  tiltmoss::mod_data::add_setting("levels", "levels.jsn", Folder::Documents, "", true);
  tiltmoss::mod_data::add_setting("appcfg", appcfg, Folder::Documents, "tiltmoss_app/dat/" + appcfg, false);
  tiltmoss::mod_data::add_setting("appparams", appparams, Folder::Documents, "tiltmoss_app/dat/" + appparams,
                                  false);
}

inline std::string read_or_empty(const std::string& path) {
  return engine::Files::read(path).value_or("");
}

}  // namespace fw_data_test
