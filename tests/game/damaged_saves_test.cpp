// Real starts of the game over saved files a crash, a full disk or an older release left
// damaged: every start completes, and no progress held in the framework's files is lost.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/files.h"
#include "game/roundwork.h"
#include "support/harness.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"

namespace {

namespace fs = std::filesystem;
namespace lv = tiltmoss::mgr_level;
using engine::json;

std::string nested(int depth) {
  return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

// One install: documents written before a start, then the game started on them.
class Install {
 public:
  Install() {
    harness::Harness first;
    first.keep_data();
    dir_ = first.data_dir();
  }
  ~Install() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string documents() const { return dir_ + "/documents"; }
  void write(const std::string& name, const std::string& bytes) const {
    ASSERT_TRUE(engine::Files::write_atomic(documents() + "/" + name, bytes));
  }
  std::optional<std::string> read(const std::string& name) const {
    return engine::Files::read(documents() + "/" + name);
  }
  // Starts the game (framework start-up, migration, first scene) and runs a few frames.
  std::unique_ptr<harness::Harness> start() const {
    harness::Options o;
    o.reuse_data_dir = dir_;
    o.start_game = true;
    auto h = std::make_unique<harness::Harness>(o);
    h->frames(5);
    return h;
  }

 private:
  std::string dir_;
};

json decoded(const std::optional<std::string>& text) {
  return text ? tiltmoss::mod_utils::jsn_zzz_decode(*text) : json();
}

TEST(DamagedSaves, DeeplyNestedSavedFilesAreDamagedInputNotACrash) {
  struct Case {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"sys.jsn", "{\"a\": " + nested(60000) + "}"},
      {"sys.jsn", nested(30000)},
      {"app.jsn", "{\"x\": " + nested(300) + "}"},
      {"levels.jsn", "{\"level_config\": " + nested(100000) + "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.bytes.size()) + " bytes");
    Install install;
    install.write(c.file, c.bytes);
    auto h = install.start();
    // The section started from its defaults and saved again: its file reads back whole.
    EXPECT_TRUE(decoded(install.read(c.file)).is_object() || !install.read(c.file));
    EXPECT_EQ(install.read(std::string(c.file) + ".damaged"), c.bytes);
    h->stop();
    auto again = install.start();  // and every later start is a normal one
    EXPECT_GE(lv::get_current_levelid(), 1);
  }
}

TEST(DamagedSaves, NumbersNoIntegerCanHoldAreIgnored) {
  struct Case {
    const char* name;
    const char* sys;
    const char* settings;
    const char* app;
  } cases[] = {
      {"open times", R"({"open_times": 1e300, "ver_cur": 1})", nullptr, nullptr},
      {"negative open times", R"({"open_times": -1e300, "ver_cur": 1})", nullptr, nullptr},
      {"first format", nullptr,
       R"({"Map.UnlockLevel": 1e300, "Map.CurrentLevel": 1.8e20, "LevelStar": {"1e300": 3, "2": 1e300},
           "Map.LevelData": {"-1e300": 1}, "Map.StageData": {"4e9": 1}, "hint": 1e300})",
       nullptr},
      {"second format", R"({"ver_cur": 0})", nullptr,
       R"({"level_config": {"levels": [{"id": 1e300, "unlocked": 1, "clear": 1, "star": 1e300},
                                         {"id": 2, "unlocked": 1, "clear": 1, "star": -1e300}],
                            "stages": [{"stageid": -1e300, "unlocked": 1}], "_level": 1e300}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Install install;
    if (c.sys) install.write("sys.jsn", c.sys);
    if (c.settings) install.write("settings.jsn", c.settings);
    if (c.app) install.write("app.jsn", c.app);
    auto h = install.start();
    EXPECT_GE(lv::get_current_levelid(), 1);
    EXPECT_TRUE(tiltmoss::mod_data::get("sys", "open_times").is_number());
    h->system_event("applicationSuspend");
    h->system_event("applicationResume");
    h->frames(2);
  }
}

// Progress in the framework's files, then a truncated "sys.jsn" (which holds the mark that the
// pre-framework save was handed over) beside that older save.
TEST(DamagedSaves, ATruncatedSysFileDoesNotBringBackAnOlderSave) {
  Install install;
  {
    auto h = install.start();
    // Past the first-run tour: the main menu makes level 1 current while it is unfinished.
    tiltmoss::set_app_value("_tour_finish", 1);
    lv::set_level_clear(4, 3);
    lv::set_current_levelid(5);
    game::roundwork::set_hint(40);
  }
  install.write("settings.jsn",
                R"({"Map.UnlockLevel": 2, "Map.CurrentLevel": 2, "hint": 3, "LevelStar": {"1": 1}})");
  std::string sys = *install.read("sys.jsn");
  install.write("sys.jsn", sys.substr(0, sys.size() / 2));

  auto h = install.start();
  EXPECT_EQ(lv::get_current_levelid(), 5);
  EXPECT_TRUE(lv::get_level_clear(4));
  EXPECT_NE(game::roundwork::get_hint(), 3);
  // The older save stays where it is, and the damaged file is kept aside.
  EXPECT_TRUE(install.read("settings.jsn"));
  EXPECT_EQ(install.read("sys.jsn.damaged"), sys.substr(0, sys.size() / 2));
  h->stop();

  auto again = install.start();
  EXPECT_EQ(lv::get_current_levelid(), 5);
}

TEST(DamagedSaves, ADamagedFileIsSetAsideOnceAndTheNewestKept) {
  Install install;
  install.write("app.jsn", R"({"k": )");
  {
    auto h = install.start();
    EXPECT_EQ(install.read("app.jsn.damaged"), R"({"k": )");
    auto log = engine::Files::read(tiltmoss::log::_getErrorLogFile()).value_or("");
    size_t first = log.find("damaged file kept as app.jsn.damaged");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("damaged file kept as app.jsn.damaged", first + 1), std::string::npos);
    tiltmoss::mod_data::set("app", "after", 1);
  }
  {
    auto h = install.start();  // the file saved since is sound: nothing is set aside
    EXPECT_EQ(tiltmoss::mod_data::get("app", "after"), 1);
    EXPECT_EQ(install.read("app.jsn.damaged"), R"({"k": )");
  }
  install.write("app.jsn", "zzz\x01\x02");
  auto h = install.start();
  EXPECT_EQ(install.read("app.jsn.damaged"), "zzz\x01\x02");
}

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A saved file that is there but cannot be read (no permission for an ordinary user, an I/O
// error on a phone) is never taken for an absent one: the start logs it once, the run keeps
// its values in memory and never writes over the file, and the next start reads it again.
TEST(DamagedSaves, AFileThatCannotBeReadIsNeverReplaced) {
  struct Case {
    const char* file;
    int error;
    const char* logged;
  } cases[] = {
      {"levels.jsn", EACCES, "levels.jsn is there but cannot be read"},
      {"levels.jsn", EIO, "levels.jsn is there but cannot be read"},
      {"sys.jsn", EACCES, "sys.jsn is there but cannot be read"},
      {"app.jsn", EIO, "app.jsn is there but cannot be read"},
      {"gta_params.jsn", EACCES, "gta_params.jsn is there but cannot be read"},
      {"gta_log_list", EIO, "the queue file is there but cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::strerror(c.error));
    Install install;
    {
      auto h = install.start();
      tiltmoss::set_app_value("_tour_finish", 1);
      for (int level = 1; level <= 5; ++level) lv::set_level_clear(level, 3);
      lv::set_current_levelid(6);
      game::roundwork::set_hint(40);
    }
    // An older save beside the progress: a migration run again would put it over the progress.
    install.write("settings.jsn", R"({"Map.UnlockLevel": 2, "Map.CurrentLevel": 2, "hint": 3})");
    const std::string path = install.documents() + "/" + c.file;
    const auto before = install.read(c.file);
    ASSERT_TRUE(before);
    engine::Files::fail_reads_for_testing(path, c.error);
    {
      auto h = install.start();
      // Play on: every saved file is written several times.
      lv::set_level_clear(6, 2);
      lv::set_current_levelid(7);
      game::roundwork::set_hint(41);
      tiltmoss::set_sys_value("seen", 1);
      h->frames(3);
      h->system_event("applicationSuspend");
      h->system_event("applicationResume");
      h->frames(3);
      EXPECT_TRUE(lv::get_level_clear(6));  // the run goes on from memory
      EXPECT_NE(game::roundwork::get_hint(), 3);
      // The migration did not run again: it would have marked the version it migrated from.
      EXPECT_TRUE(engine::is_absent(tiltmoss::get_app_value("last_ver")));
      engine::Files::clear_read_failures_for_testing();
      EXPECT_EQ(install.read(c.file), before);
      const std::string log = engine::Files::read(tiltmoss::log::_getErrorLogFile()).value_or("");
      EXPECT_EQ(count_of(log, c.logged), 1u) << log;
      EXPECT_FALSE(engine::Files::exists(path + ".damaged"));
      engine::Files::fail_reads_for_testing(path, c.error);
    }
    engine::Files::clear_read_failures_for_testing();
    EXPECT_EQ(install.read(c.file), before);
    // Readable again, the file's progress is all there.
    auto h = install.start();
    for (int level = 1; level <= 5; ++level) EXPECT_TRUE(lv::get_level_clear(level)) << level;
    EXPECT_NE(game::roundwork::get_hint(), 3);
    EXPECT_GE(lv::get_current_levelid(), 6);
  }
}

TEST(DamagedSaves, StartUpRemovesTemporaryFilesOfSavesThatDied) {
  Install install;
  const std::string own = "app.jsn.tmp" + std::to_string(::getpid()) + "_7";
  struct Case {
    std::string name;
    bool stays;
  } cases[] = {
      {"app.jsn.tmp2147483000_3", false},  // no such process
      {"levels.jsn.tmp2147483001_0", false},
      {own, true},          // this process's own save in progress
      {"notes.tmp", true},  // not a save's temporary file
      {"app.jsn.tmp12x_3", true},
      {"app.jsn.tmp1_", true},
  };
  for (const auto& c : cases) install.write(c.name, "partial");
  fs::create_directories(install.documents() + "/sub");
  install.write("sub/x.jsn.tmp2147483002_1", "partial");
  auto h = install.start();
  for (const auto& c : cases)
    EXPECT_EQ(engine::Files::exists(install.documents() + "/" + c.name), c.stays) << c.name;
  EXPECT_FALSE(engine::Files::exists(install.documents() + "/sub/x.jsn.tmp2147483002_1"));
}

}  // namespace
