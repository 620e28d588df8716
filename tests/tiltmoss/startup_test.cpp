// Start-up through the harness: the order of init, the version check with the migration
// callback, the one-time move of old files and the kept managers.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/harness.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/tiltmoss_private.h"

namespace {

namespace fs = std::filesystem;
using engine::json;

struct Call {
  json last_version;
  json old_settings;
};

// Runs the root and init the way the game's entry does, recording the callback's calls.
std::vector<Call> start() {
  // The callback refers to this local list, so the result holds the calls made before init
  // returns.
  std::vector<Call> calls;
  tiltmoss::load_root().init([&](const json& last, const json& old) { calls.push_back({last, old}); });
  return calls;
}

// Reads the stored file itself, which shows what was saved and not just what a section holds in
// memory.
json saved(const std::string& name) {
  return tiltmoss::mod_utils::read_file_jsnobj(name, engine::Folder::Documents);
}

void write_file(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  // A failed ASSERT leaves this helper only; the calling test carries on.
  ASSERT_TRUE(engine::Files::write_atomic(path, bytes));
}

TEST(Startup, FirstRunOnAnEmptyDocumentsFolder) {
  harness::Harness h;
  int level_during_callback = 0;
  bool sys_ready_during_callback = false;
  int calls = 0;
  // Placeholders that are not null, so a null seen later must have come from the callback's
  // arguments.
  json last = "unset", old = "unset";
  // ver_cur is still null inside the callback and is 1 once init has returned, so the version is
  // recorded after the migration has had its turn.
  tiltmoss::load_root().init([&](const json& l, const json& o) {
    ++calls;
    last = l;
    old = o;
    // The sections and the level catalogue are ready before the callback runs.
    sys_ready_during_callback = tiltmoss::mod_data::get("sys", "ver_cur").is_null();
    level_during_callback = tiltmoss::mgr_level::get_current_levelid();
  });

  // The order is part of the contract. Old files are moved in the first step because the sections
  // load from the documents folder in mod_data; moved later, they would be missed and fresh values
  // used instead.
  const std::vector<std::string> expected = {"transfer_file",    "randomseed",
                                             "mod_tkext",        "syscfg",
                                             "fix_alert",        "mod_data",
                                             "mod_appinfo",      "mgr_level",
                                             "transfer_init",    "mod_action",
                                             "mod_log_event",    "mod_ads",
                                             "mod_api",          "mod_ad_scene_helper",
                                             "mod_notification", "mod_facebook",
                                             "mgr_lang",         "mgr_lives",
                                             "mgr_audio",        "mgr_gamenetworks",
                                             "first_start",      "system_listener",
                                             "key_listener",     "debug_dump"};
  EXPECT_EQ(tiltmoss::tiltmoss_private::init_steps(), expected);

  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(last.is_null());
  EXPECT_TRUE(old.is_null());
  EXPECT_TRUE(sys_ready_during_callback);
  EXPECT_EQ(level_during_callback, 1);

  std::string marker = h.documents() + "/files_transfered";
  EXPECT_TRUE(engine::Files::exists(marker));
  EXPECT_EQ(h.rt().files().backup(marker), std::optional<bool>(false));

  json sys = saved("sys.jsn");
  EXPECT_EQ(sys["open_times"], 1);
  EXPECT_EQ(sys["last_open_date"], "20261226");
  EXPECT_EQ(sys["ver_cur"], 1);
  // Outside the simulator a saved file is scrambled on disk.
  EXPECT_EQ(h.read_document("sys.jsn")->substr(0, 3), "zzz");

  h.system_event("applicationStart");
  // The first start counted one opening and the start event adds the second. Reading the file
  // again shows that the new count was saved at once.
  sys = saved("sys.jsn");
  EXPECT_EQ(sys["open_times"], 2);
  EXPECT_EQ(sys["last_open_date"], "20261226");
  EXPECT_FALSE(sys["appstarttime"].is_null());
  // The session request falls due 2 s after the session start.
  h.advance_ms(1900);
  EXPECT_TRUE(tiltmoss::mod_data::get("sys", "play_sessions").is_null());
  h.advance_ms(200);
  EXPECT_EQ(tiltmoss::mod_data::get("sys", "play_sessions"), 1);
}

TEST(Startup, InDebugModeTheLastStepDumpsTheAdvertsAppInfoParametersAndLevel) {
  for (bool debug : {true, false}) {
    SCOPED_TRACE(debug);
    harness::Harness h;
    if (debug) h.write_document("app.jsn", json{{"debugbkdoor", 1}}.dump());
    // Each section gets a key and a value of its own, so a dump of one table cannot be mistaken
    // for another.
    h.write_document("ads_google_mobile.jsn", json{{"probe_ads", 11}}.dump());
    h.write_document("appcfg_google.jsn", json{{"probe_appcfg", 22}}.dump());
    h.write_document("appparams_google.jsn", json{{"probe_appparams", 33}}.dump());
    start();
    const std::string text = engine::Files::read(tiltmoss::log::_getDebugLogFile()).value_or("");
    // Each section's merged table, then the level, on lines of their own.
    auto dumped = [&](const std::string& key, const std::string& probe) {
      // Finds the section's heading first and looks for the probe from there on, so text logged
      // earlier does not count.
      auto at = text.find(" " + key + "\t");
      return at != std::string::npos && text.find(probe, at) != std::string::npos;
    };
    EXPECT_EQ(dumped("ads", "[probe_ads] => 11"), debug);
    EXPECT_EQ(dumped("appcfg", "[probe_appcfg] => 22"), debug);
    EXPECT_EQ(dumped("appparams", "[probe_appparams] => 33"), debug);
    EXPECT_EQ(text.find(" current level\t1") != std::string::npos, debug);
  }
}

TEST(Startup, TheGameEntryStartsTheFrameworkAndTheFirstSession) {
  harness::Options o;
  o.start_game = true;
  harness::Harness h(o);
  // The test sends no start event itself: the count of 2 shows that running the game's entry
  // covers both init and the first session.
  EXPECT_EQ(tiltmoss::mod_data::get("sys", "open_times"), 2);
  EXPECT_EQ(tiltmoss::mod_data::get("appcfg", "gametype"), "stonebloom");
}

TEST(Startup, EveryAppAndStoreTargetShipsItsAppInfoAndParameters) {
  // Four apps on four profiles make 16 separate starts, each with a harness of its own, so an app
  // lacking the data for one store fails under its own trace.
  for (std::string app : {"stonebloom", "bellpath", "rainglass", "shellcove"})
    for (std::string profile : {"android", "ios", "amazon", "simulator"}) {
      SCOPED_TRACE(app + " on " + profile);
      harness::Options o;
      o.app = app;
      o.profile = profile;
      harness::Harness h(o);
      start();
      EXPECT_EQ(tiltmoss::mod_data::get("appcfg", "gametype"), app);
      EXPECT_EQ(tiltmoss::mod_data::get("appcfg", "game_path"), "game");
      EXPECT_TRUE(tiltmoss::mod_data::get("appcfg", "ver").is_number());
      EXPECT_FALSE(tiltmoss::mod_data::get("appparams", "bag_vd_hint").is_null());
      EXPECT_FALSE(tiltmoss::mod_data::get_all("achievement").empty());
      EXPECT_TRUE(tiltmoss::mod_data::get("ads", "banner").is_array());
    }
}

// ---- the version check ----

struct VersionCase {
  // One row: the files present before the start, and what the callback and the saved state must
  // show afterwards. A null file means that it is not written.
  const char* name;
  const char* sys;       // "sys.jsn" before the start, or null
  const char* settings;  // "settings.jsn", or null
  const char* app;       // "app.jsn", or null
  json want_last;
  json want_old;
  bool want_old_transfered;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of the bytes of the struct.
void PrintTo(const VersionCase& c, std::ostream* os) {
  *os << c.name;
}

class VersionCheck : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionCheck, HandsTheRightStateToTheCallbackAndRecordsTheVersion) {
  const VersionCase& c = GetParam();
  harness::Harness h;
  if (c.sys) h.write_document("sys.jsn", c.sys);
  if (c.settings) h.write_document("settings.jsn", c.settings);
  if (c.app) h.write_document("app.jsn", c.app);
  auto calls = start();
  // The callback runs once in every row, even when nothing has changed; in that case both
  // arguments are null.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].last_version, c.want_last);
  EXPECT_EQ(calls[0].old_settings, c.want_old);
  EXPECT_EQ(tiltmoss::mod_data::get("sys", "ver_cur"), 1);
  // Checks that the mark exists as a boolean, which separates a hand-over that took place from a
  // key that was never written.
  EXPECT_EQ(tiltmoss::mod_data::get("sys", "old_setting_transfered").is_boolean(), c.want_old_transfered);
}

// Old settings that were not handed over yet win over the app file and come with no version. Once
// they are marked as handed over, the app file is passed instead, and a missing version then
// counts as 1. Any recorded version that is not the number 1 is an update, so the text "1" is one
// too, while the number 1 gives two nulls. Damaged settings yield null but are still marked, so
// they are not tried again. The app file may begin with a UTF-8 byte order mark.
INSTANTIATE_TEST_SUITE_P(
    Rows, VersionCheck,
    ::testing::Values(
        VersionCase{"PreFrameworkSettings", nullptr, R"({"hint": 4})", R"({"x": 1})", nullptr,
                    json{{"hint", 4}}, true},
        VersionCase{"SettingsHandedOverOnce", R"({"old_setting_transfered": true})", R"({"hint": 4})",
                    R"({"x": 1})", 1, json{{"x", 1}}, true},
        VersionCase{"AppFileWithoutARecordedVersion", nullptr, nullptr, "\xEF\xBB\xBF{\"x\": 1}", 1,
                    json{{"x", 1}}, false},
        VersionCase{"NothingOld", nullptr, nullptr, nullptr, nullptr, nullptr, false},
        VersionCase{"Update", R"({"ver_cur": 0})", nullptr, R"({"level_config": {}})", 0,
                    json{{"level_config", json::object()}}, false},
        VersionCase{"TextVersionIsNotTheNumber", R"({"ver_cur": "1"})", nullptr, R"({"x": 2})", "1",
                    json{{"x", 2}}, false},
        VersionCase{"SameVersion", R"({"ver_cur": 1})", nullptr, R"({"x": 1})", nullptr, nullptr, false},
        VersionCase{"DamagedSettings", nullptr, "zzz\x01\x02garbage", nullptr, nullptr, nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VersionHistory, AnUpdateIsSeenOnceAndAFailingCallbackStillRecordsTheVersion) {
  harness::Harness first;
  // The second harness opens this folder, so it has to survive the first one; the test deletes it
  // itself at the end.
  first.keep_data();
  first.write_document("sys.jsn", R"({"ver_cur": 0})");
  first.write_document("app.jsn", R"({"a": 1})");
  // The exception must not leave init. It goes to the error log, and the version is recorded all
  // the same, so a failing migration is not repeated at every start.
  tiltmoss::load_root().init([](const json&, const json&) { throw std::runtime_error("migration failed"); });
  EXPECT_EQ(tiltmoss::mod_data::get("sys", "ver_cur"), 1);
  auto error_log = engine::Files::read(tiltmoss::log::_getErrorLogFile());
  ASSERT_TRUE(error_log.has_value());
  EXPECT_NE(error_log->find("migration failed"), std::string::npos);
  std::string dir = first.data_dir();
  first.stop();

  harness::Options o;
  o.reuse_data_dir = dir;
  harness::Harness second(o);
  auto calls = start();
  ASSERT_EQ(calls.size(), 1u);
  // The app file is still there, but the recorded version now equals the current one, so nothing
  // is handed over.
  EXPECT_TRUE(calls[0].last_version.is_null());
  EXPECT_TRUE(calls[0].old_settings.is_null());
  fs::remove_all(dir);
}

// The sections start-up makes keep their files in or out of the device's cloud backup by the
// section table: the framework's own records out, the player's progress in.
TEST(Startup, EachSectionsFileIsInOrOutOfTheCloudBackupByItsKind) {
  harness::Harness h;
  start();
  struct Case {
    const char* section;
    const char* file;
    bool backup;
  };
  const Case cases[] = {
      {"ads", "ads_google_mobile.jsn", false},
      {"sys", "sys.jsn", false},
      {"appcfg", "appcfg_google.jsn", false},
      {"appparams", "appparams_google.jsn", false},
      {"app", "app.jsn", true},
      {"levels", "levels.jsn", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    // Setting a value makes the section save, so there is a file whose backup flag can be read.
    ASSERT_TRUE(tiltmoss::mod_data::set(c.section, "probe_backup", 1));
    EXPECT_EQ(h.rt().files().backup(h.documents() + "/" + c.file), std::optional<bool>(c.backup));
  }
}

// ---- the one-time move ----

TEST(TransferFile, MovesOldFilesIntoTheDocumentsFolderOnce) {
  harness::Harness h;
  std::string caches = h.caches(), tmp = h.temporary(), docs = h.documents();
  write_file(caches + "/sys.jsn", R"({"open_times": 7})");
  write_file(caches + "/appparams_google.jsn", R"({"au_interval": 5})");
  write_file(tmp + "/gta_params.jsn", R"({"max_level": 3})");
  // The same file in both folders with different values: ver tells which of them was loaded.
  write_file(caches + "/appcfg_google.jsn", R"({"ver": 9})");
  write_file(docs + "/appcfg_google.jsn", R"({"ver": 1})");
  start();

  for (std::string name : {"sys.jsn", "appparams_google.jsn", "gta_params.jsn"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(engine::Files::exists(docs + "/" + name));
    EXPECT_EQ(h.rt().files().backup(docs + "/" + name), std::optional<bool>(false));
  }
  // The old files are gone from both source folders, so this is a move and not a copy.
  EXPECT_FALSE(engine::Files::exists(caches + "/sys.jsn"));
  EXPECT_FALSE(engine::Files::exists(tmp + "/gta_params.jsn"));
  // A file the documents folder holds already is left alone, and so is the old one.
  EXPECT_TRUE(engine::Files::exists(caches + "/appcfg_google.jsn"));
  EXPECT_EQ(tiltmoss::mod_data::get("appcfg", "ver"), 1);
  // The sections load the moved files: the old session count goes on.
  EXPECT_EQ(tiltmoss::mod_data::get("sys", "open_times"), 7);
  EXPECT_EQ(tiltmoss::mod_data::get("appparams", "au_interval"), 5);
}

TEST(TransferFile, AFailedCopyLeavesNothingThatCountsAsPresent) {
  harness::Harness h;
  // A folder where the old file should be cannot be read as a file: the copy fails.
  fs::create_directories(h.caches() + "/sys.jsn");
  start();
  EXPECT_TRUE(fs::is_directory(h.caches() + "/sys.jsn"));
  // The marker is written even though one file failed, so the move is not attempted again at the
  // next start.
  EXPECT_TRUE(engine::Files::exists(h.documents() + "/files_transfered"));
  // The listing below reads the folder itself: let the file writer finish the start-up's own
  // saves first, whose temporary files would otherwise show up while they are being written.
  engine::Files::sync();
  for (const auto& entry : fs::directory_iterator(h.documents()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  // The section starts without that file; start-up writes a fresh one.
  EXPECT_EQ(tiltmoss::mod_data::get("sys", "open_times"), 1);
}

TEST(TransferFile, DoesNothingOnceTheMarkerExists) {
  harness::Harness h;
  // The marker is empty: its existence decides, not its content.
  h.write_document("files_transfered", "");
  write_file(h.caches() + "/sys.jsn", R"({"open_times": 7})");
  start();
  EXPECT_TRUE(engine::Files::exists(h.caches() + "/sys.jsn"));
  // The old file's 7 was not taken over, so the count is that of a fresh start.
  EXPECT_EQ(tiltmoss::mod_data::get("sys", "open_times"), 1);
}

// ---- the root ----

TEST(Root, KeepsManagersTheHostMadeAndInitLeavesTheMarkedOnesAlone) {
  harness::Harness h;
  // Both are put in place before load_root, which has to find them there and keep them instead of
  // creating its own.
  auto& audio = h.run().put("tiltmoss.mgr_audio", std::make_unique<tiltmoss::ModuleState>());
  auto& popup = h.run().put("tiltmoss.mgr_popup", std::make_unique<tiltmoss::ModuleState>());
  const tiltmoss::Facade& facade = tiltmoss::load_root();
  // A repeated call returns the same object, so the root is set up once in a run.
  EXPECT_EQ(&facade, &tiltmoss::load_root());
  // Both managers are kept, but only the audio one is marked, and the mark is what makes init
  // leave a manager alone. A manager the host did not supply reads as unmarked.
  EXPECT_TRUE(audio.tk_old_mod);
  EXPECT_FALSE(popup.tk_old_mod);
  EXPECT_TRUE(tiltmoss::tk_old_mod("tiltmoss.mgr_audio"));
  EXPECT_FALSE(tiltmoss::tk_old_mod("tiltmoss.mgr_gamenetworks"));
  facade.init(nullptr);
  // Comparing addresses shows that init neither replaced nor recreated the host's objects, so
  // references taken before it stay valid.
  EXPECT_EQ(h.run().get("tiltmoss.mgr_audio"), &audio);
  EXPECT_EQ(h.run().get("tiltmoss.mgr_popup"), &popup);
}

TEST(Root, ASecondInitIsRefused) {
  harness::Harness h;
  start();
  auto calls = start();
  // The second init returns before the version check, so its callback is not called and the
  // opening is not counted again.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(tiltmoss::mod_data::get("sys", "open_times"), 1);
}

}  // namespace
