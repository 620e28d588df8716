// A whole start of the game with one saved file replaced by the input, then a suspend, a resume
// and a second start of the same install. Selector byte: which file, and the profile.
#include <filesystem>

#include "fuzz_target.h"
#include "support/harness.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/progress/mgr_level.h"

namespace {

const char* const kFiles[] = {"sys.jsn",
                              "app.jsn",
                              "levels.jsn",
                              "settings.jsn",
                              "ads_google_android.jsn",
                              "appcfg_google.jsn",
                              "appparams_google.jsn",
                              "files_transfered"};

// Every section's file that exists reads back as a table: each save was written whole.
void check_sections_on_disk() {
  for (const char* name : {"sys", "app", "levels", "ads", "appcfg", "appparams"}) {
    const tiltmoss::c_settings* s = tiltmoss::mod_data::section(name);
    FUZZ_CHECK(s && s->_settings().is_object());
    if (s->filename.empty()) continue;
    auto path = tiltmoss::mod_utils::path_for_file_safe(s->filename, s->filedir);
    if (!path || !engine::Files::exists(*path)) continue;
    FUZZ_CHECK(tiltmoss::mod_utils::read_file_jsnobj(s->filename, s->filedir).is_object());
  }
}

}  // namespace

FUZZ_TARGET(startup) {
  fuzz::Input in(data, size);
  const uint8_t selector = in.take_byte();
  const char* file = kFiles[selector % std::size(kFiles)];
  std::string dir;
  {
    harness::Harness first;
    first.keep_data();
    dir = first.data_dir();
    first.write_document(file, in.rest());
  }
  for (int start = 0; start < 2; ++start) {
    harness::Options o;
    o.reuse_data_dir = dir;
    o.start_game = true;
    harness::Harness h(o);
    h.frames(3);
    FUZZ_CHECK(tiltmoss::mgr_level::get_current_levelid() >= 1);
    FUZZ_CHECK(!engine::is_absent(tiltmoss::mod_data::get("sys", "ver_cur")));
    h.system_event("applicationSuspend");
    h.system_event("applicationResume");
    h.frames(2);
    check_sections_on_disk();
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
