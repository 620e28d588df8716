// Settings sections and the saved-file text forms, driven through a run on the headless backend.
#include <gtest/gtest.h>

#include <filesystem>

#include "tiltmoss/core/c_settings.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/fw_data_support.h"

namespace {

using engine::json;
using fw_data_test::options;
using fw_data_test::Resources;
using fw_data_test::start_core;
namespace mod_data = tiltmoss::mod_data;
namespace mod_utils = tiltmoss::mod_utils;

// A Google phone whose shipped app parameters hold a few defaults.
struct SectionsTest : ::testing::Test {
  // Declared before h so that it is destroyed after it: the run reads its shipped files from this
  // folder for as long as it lives.
  Resources res;
  std::unique_ptr<harness::Harness> h;
  // The shipped files have to be in place before start_core() makes the sections, because
  // add_setting() is given their paths as the source of the defaults. On the "android" profile the
  // target is "google", which is why both names end in _google.
  void SetUp() override {
    res.write("tiltmoss_app/dat/appparams_google.jsn",
              R"({"bag_vd_hint": 3, "flag": true, "five": 5, "sub": {"a": 1}})");
    res.write("tiltmoss_app/dat/appcfg_google.jsn", R"({"aid": 7, "gametype": "stonebloom"})");
    h = std::make_unique<harness::Harness>(options("android", res.path()));
    start_core();
  }
  // Reads the file on disk rather than the section's memory, so a test can tell a written value
  // from one that is merely held. The decoding step is needed because a run outside debug mode
  // writes scrambled text. A file that does not exist gives null.
  json saved(const std::string& name) {
    auto text = h->read_document(name);
    return text ? mod_utils::jsn_zzz_decode(*text) : json();
  }
};

TEST_F(SectionsTest, StoredValuesWinOverDefaultsAndAbsentRemoves) {
  mod_data::set("appparams", "flag", false);
  EXPECT_EQ(mod_data::get("appparams", "flag"), false);
  // Storing null removes the key instead of storing a null, so the next read falls through to the
  // shipped true. The file must lose the key as well, or the null would come back at the next
  // load.
  mod_data::set("appparams", "flag", nullptr);
  EXPECT_EQ(mod_data::get("appparams", "flag"), true);
  EXPECT_FALSE(saved("appparams_google.jsn").contains("flag"));
  EXPECT_EQ(mod_data::get_default("appparams", "five"), 5);
  EXPECT_TRUE(mod_data::get("appparams", "missing").is_null());
}

TEST_F(SectionsTest, IncStartsFromDefaultsAndConvertsTexts) {
  struct Case {
    json stored;
    json by;
    // What inc() returns and also what it stores: the loop checks the returned value, the section
    // and the file against this one number. It is a double for the sake of the last row, 1.5 + 2 =
    // 3.5.
    double expect;
  } cases[] = {
      {nullptr, nullptr, 6},  // the default 5, plus 1
      {nullptr, 2, 7},        // the default 5, plus 2
      {"7", nullptr, 8},      // a text of digits counts as its number
      {"abc", nullptr, 1},    // not a number: from 0
      {json::array(), 4, 4},  // not a number: from 0
      {1.5, "2", 3.5},        // a "by" that arrives as text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.dump() + " + " + c.by.dump());
    // Every row overwrites what the row before left in "five". A null takes the stored value away,
    // so the first two rows count from the shipped 5, while a stored "abc" or array hides that
    // default and counts from 0 instead.
    mod_data::set("appparams", "five", c.stored);
    EXPECT_EQ(mod_data::inc("appparams", "five", c.by), c.expect);
    EXPECT_EQ(mod_data::get("appparams", "five"), c.expect);
    EXPECT_EQ(saved("appparams_google.jsn")["five"], c.expect);
  }
}

TEST_F(SectionsTest, SubEntriesChangeOnlyTheStoredTable) {
  // Nothing is stored under "sub" yet, so the entry comes from the shipped table.
  EXPECT_EQ(mod_data::get_sub("appparams", "sub", "a"), 1);
  // The first set_sub() starts a stored table of its own and does not copy the shipped {"a": 1}
  // into it. From then on get() returns {"b": "x"} alone, as a stored table hides the default one
  // whole; the two are not merged entry by entry.
  mod_data::set_sub("appparams", "sub", "b", "x");
  EXPECT_EQ(mod_data::get("appparams", "sub"), (json{{"b", "x"}}));
  // The stored "x" is not a number, so the count starts from 0 and gives 1. The line after it
  // shows that a missing table is created on the way: 0 + 3 = 3 under "other".
  EXPECT_EQ(mod_data::inc_sub("appparams", "sub", "b"), 1);
  EXPECT_EQ(mod_data::inc_sub("appparams", "other", "n", 3), 3);
  EXPECT_EQ(saved("appparams_google.jsn")["other"], (json{{"n", 3}}));
}

TEST_F(SectionsTest, SetAllKeepsDefaultsForMissingKeys) {
  // Replaces the whole stored table. get_all() then lays the stored values over the defaults, but
  // the file receives the stored part alone, so a default changed in a later build still reaches
  // players who never stored that key.
  mod_data::set_all("appparams", {{"only", 1}});
  json all = mod_data::get_all("appparams");
  EXPECT_EQ(all["only"], 1);
  EXPECT_EQ(all["bag_vd_hint"], 3);
  EXPECT_EQ(all["five"], 5);
  EXPECT_EQ(saved("appparams_google.jsn"), (json{{"only", 1}}));
  auto keys = mod_data::get_all_keys("appparams");
  EXPECT_EQ(keys.size(), 5u);  // four defaults, one stored
  // The key list is the default keys and the stored keys put together without removing repeats.
  // Once "five" is stored as well as shipped it appears twice, so a caller that counts or walks
  // the keys has to expect that.
  mod_data::set("appparams", "five", 9);
  auto again = mod_data::get_all_keys("appparams");
  EXPECT_EQ(std::count(again.begin(), again.end(), "five"), 2);
}

TEST_F(SectionsTest, AppInfoAndParamsReadTheirSections) {
  // get_appinfo() looks in "appcfg" and get_appparams() in "appparams"; a key found in neither the
  // stored values nor the defaults gives null.
  EXPECT_EQ(tiltmoss::mod_appinfo::get_appinfo("gametype"), "stonebloom");
  EXPECT_EQ(tiltmoss::mod_appinfo::get_appparams("bag_vd_hint"), 3);
  EXPECT_TRUE(tiltmoss::mod_appinfo::get_appinfo("nothing").is_null());
}

TEST_F(SectionsTest, CloudBackupFlagsFollowTheSectionTable) {
  struct Case {
    const char* section;
    // The names carry the target that start_core() built in, and the "ads" name carries the device
    // too, so these rows hold for the "android" profile only.
    std::string file;
    bool backup;
  } cases[] = {
      {"sys", "sys.jsn", false},
      {"ads", "ads_google_mobile.jsn", false},
      {"appcfg", "appcfg_google.jsn", false},
      {"appparams", "appparams_google.jsn", false},
      {"app", "app.jsn", true},
      {"levels", "levels.jsn", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    ASSERT_TRUE(mod_data::set(c.section, "k", 1));
    EXPECT_EQ(h->rt().files().backup(h->path_in(engine::Folder::Documents, c.file)), c.backup);
    // A write puts its file in place by a rename, so the backup flag is checked after an overwrite
    // as well as after the first creation.
    ASSERT_TRUE(mod_data::set(c.section, "k", 2));
    EXPECT_EQ(h->rt().files().backup(h->path_in(engine::Folder::Documents, c.file)), c.backup);
  }
}

TEST_F(SectionsTest, ASectionMadeWithoutABackupChoiceIsBackedUp) {
  struct Case {
    const char* section;
    // Three states: no choice given, yes and no. Leaving the choice out must act as yes, so a
    // section whose file should stay out of the backup has to say false explicitly.
    std::optional<bool> backup;
    bool want;
  } cases[] = {{"extra_default", std::nullopt, true}, {"extra_on", true, true}, {"extra_off", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    const std::string file = std::string(c.section) + ".jsn";
    mod_data::add_setting(c.section, file, engine::Folder::Documents, "", c.backup);
    ASSERT_TRUE(mod_data::set(c.section, "k", 1));
    EXPECT_EQ(h->rt().files().backup(h->path_in(engine::Folder::Documents, file)), c.want);
  }
}

TEST_F(SectionsTest, MemoryOnlySectionNeverWrites) {
  // start_core() gives "achievement" an empty file name, which makes it live in memory. set()
  // still reports success, because there is no write that could fail.
  EXPECT_TRUE(mod_data::set("achievement", "k", 1));
  EXPECT_EQ(mod_data::get("achievement", "k"), 1);
  // A directory iterator equals the default-constructed one only when there is nothing to visit.
  // The documents folder is therefore wholly empty, which also shows that making the sections
  // writes no file before the first change.
  EXPECT_EQ(std::filesystem::directory_iterator(h->documents()) == std::filesystem::directory_iterator(),
            true);
}

TEST_F(SectionsTest, FailedWriteReportsFailureKeepsValuesAndRetries) {
  // A folder where the file should be: the rename over it fails.
  std::filesystem::create_directory(h->path_in(engine::Folder::Documents, "sys.jsn"));
  // false tells of the failed write, not of a refused value: the new value is already in memory
  // and stays there.
  EXPECT_FALSE(mod_data::set("sys", "a", 1));
  EXPECT_EQ(mod_data::get("sys", "a"), 1);
  EXPECT_NE(fw_data_test::read_or_empty(tiltmoss::log::_getErrorLogFile()).find("cannot write\tsys.jsn"),
            std::string::npos);
  std::filesystem::remove(h->path_in(engine::Folder::Documents, "sys.jsn"));
  // Each write carries the whole table, so this second change also brings "a" to disk, the value
  // whose own write failed.
  EXPECT_TRUE(mod_data::set("sys", "b", 2));
  EXPECT_EQ(saved("sys.jsn"), (json{{"a", 1}, {"b", 2}}));
}

// Inside a group the write happens in the file writer after the group: its failure is reported
// later, and the section writes again at its next change, even one that changes nothing.
TEST_F(SectionsTest, AGroupedWriteThatFailsIsReportedAndWrittenAgain) {
  std::filesystem::create_directory(h->path_in(engine::Folder::Documents, "sys.jsn"));
  {
    // The group ends with this block. Until then nothing has been tried on disk, so set() returns
    // true although the folder blocks the file; inside a group, true means accepted and not
    // written.
    engine::WriteGroup group;
    EXPECT_TRUE(mod_data::set("sys", "a", 1));
  }
  // Waits for the file writer to finish. Without it the error log could be read before the failed
  // write has been reported.
  engine::Files::sync();
  EXPECT_NE(fw_data_test::read_or_empty(tiltmoss::log::_getErrorLogFile()).find("cannot write\tsys.jsn"),
            std::string::npos);
  std::filesystem::remove(h->path_in(engine::Folder::Documents, "sys.jsn"));
  {
    engine::WriteGroup group;
    // The same value as before, so by itself it would be no reason to write. The earlier failure
    // has left the section marked as unwritten, and that is what brings the file into being.
    EXPECT_TRUE(mod_data::set("sys", "a", 1));
  }
  EXPECT_EQ(saved("sys.jsn"), (json{{"a", 1}}));
}

// A change writes every value it did not touch as the file held it, whatever the file's layout,
// and a value changed in place is written as it now is: the file always reads back whole.
TEST_F(SectionsTest, AChangeKeepsEveryOtherValueOfTheFile) {
  struct Case {
    const char* name;
    std::string file;
    json table;
  } cases[] = {
      {"spaces and escapes",
       "{ \"a\\u0041\" : [1, 2 ,{\"x\":\"}\\\"]\"}] ,\"b\":1e300,\n\"c\":\"q\" }",
       {{"aA", {1, 2, {{"x", "}\"]"}}}}, {"b", 1e300}, {"c", "q"}}},
      {"a key given twice", R"({"k": 1, "c": 0, "k": 2})", {{"k", 2}, {"c", 0}}},
      {"empty values",
       R"({"e":{},"l":[],"s":"","n":null,"t":true})",
       {{"e", json::object()}, {"l", json::array()}, {"s", ""}, {"n", nullptr}, {"t", true}}},
      {"nothing", "{}", json::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    h->write_document("app.jsn", c.file);
    tiltmoss::c_settings& app = *mod_data::section("app");
    // The section was made before this file was written, so it has to be loaded by hand. Loading
    // also replaces the table: the "y" and "z" left by the row before must be gone for the next
    // check to hold.
    app.load();
    ASSERT_EQ(app._settings(), c.table);
    json want = c.table;
    // The first pass adds "z" as a new key and the second changes a key that the file already
    // holds.
    for (int z : {1, 2}) {
      ASSERT_TRUE(mod_data::set("app", "z", z));
      want["z"] = z;
      EXPECT_EQ(saved("app.jsn"), want);
    }
    // Writing straight into the table goes around set(), so the change reaches the file through an
    // explicit save().
    app._settings()["z"] = 3;
    ASSERT_TRUE(app.save());
    want["z"] = 3;
    EXPECT_EQ(saved("app.jsn"), want);
    mod_data::inc_sub("app", "y", "n");
    want["y"] = {{"n", 1}};
    EXPECT_EQ(saved("app.jsn"), want);
  }
}

TEST_F(SectionsTest, UnknownSectionIsLoggedAndChangesNothing) {
  // A misspelt section name does not stop the run: set() returns false, get() gives null and the
  // name lands in the error log.
  EXPECT_FALSE(mod_data::set("nosuch", "k", 1));
  EXPECT_TRUE(mod_data::get("nosuch", "k").is_null());
  EXPECT_NE(fw_data_test::read_or_empty(tiltmoss::log::_getErrorLogFile()).find("nosuch"), std::string::npos);
}

TEST_F(SectionsTest, CreatingASectionTwiceKeepsTheFirst) {
  mod_data::set("app", "k", 1);
  // The second call is ignored as a whole: the section keeps its first file name and the value
  // stored before.
  mod_data::add_setting("app", "other.jsn", engine::Folder::Documents, "");
  EXPECT_EQ(mod_data::section("app")->filename, "app.jsn");
  EXPECT_EQ(mod_data::get("app", "k"), 1);
}

// What a section loads from the file a previous run left, in each text form.
TEST(SectionFiles, LoadsEachTextFormAndFallsBackOnDamage) {
  Resources res;
  res.write("tiltmoss_app/dat/appparams_google.jsn", R"({"d": 1})");
  struct Case {
    const char* name;
    std::string profile;
    std::function<std::string()> bytes;  // made inside the run (scrambling needs it)
    json expect;
  } cases[] = {
      {"plain", "android", [] { return std::string(R"({"k": 2})"); }, {{"k", 2}}},
      {"byte-order mark", "android", [] { return std::string("\xEF\xBB\xBF{\"k\": 3}"); }, {{"k", 3}}},
      {"scrambled by the extension",
       "android",
       [] { return "zzz" + *tiltmoss::mod_tkext::string_encode(R"({"k": 4})"); },
       {{"k", 4}}},
      {"scrambled by the framework",
       "simulator",
       [] { return "zzz" + *tiltmoss::mod_tkext::string_encode(R"({"k": 5})"); },
       {{"k", 5}}},
      {"mark before zzz is not skipped", "android",
       [] { return "\xEF\xBB\xBFzzz" + *tiltmoss::mod_tkext::string_encode(R"({"k": 6})"); }, json::object()},
      {"zzz and garbage", "android", [] { return std::string("zzz\x01\x02garbage"); }, json::object()},
      {"damaged JSON", "android", [] { return std::string(R"({"k": )"); }, json::object()},
      {"not an object", "android", [] { return std::string("[1, 2]"); }, json::object()},
      {"empty", "android", [] { return std::string(); }, json::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    harness::Harness h(options(c.profile, res.path()));
    // The extension has to be up before c.bytes() runs, since some rows scramble their text with
    // it. start_core() comes later because the file must already lie there when the section is
    // made.
    tiltmoss::mod_tkext::init();
    std::string file = c.profile == "android" ? "appparams_google.jsn" : "appparams_apple.jsn";
    res.write("tiltmoss_app/dat/" + file, R"({"d": 1})");
    h.write_document(file, c.bytes());
    start_core();
    // Looks at the stored table alone, without defaults. A byte-order mark is dropped in front of
    // plain JSON, but in front of "zzz" it leaves a text that is read in neither form, so the
    // table is empty as for any damaged file.
    EXPECT_EQ(mod_data::section("appparams")->_settings(), c.expect);
    EXPECT_EQ(mod_data::get("appparams", "d"), 1);  // defaults stay in force
    // The next change replaces a damaged file.
    ASSERT_TRUE(mod_data::set("appparams", "n", 1));
    // Loads from disk again, so the value that follows comes from the file and not from memory.
    mod_data::section("appparams")->load();
    EXPECT_EQ(mod_data::get("appparams", "n"), 1);
  }
}

TEST(SectionFiles, WritesPlainInDebugModeAndScrambledOtherwise) {
  for (const char* profile : {"android", "simulator", "ios"}) {
    SCOPED_TRACE(profile);
    harness::Harness h(options(profile));
    start_core();
    ASSERT_TRUE(mod_data::set("app", "k", json{{"a", 1}}));
    auto text = h.read_document("app.jsn");
    ASSERT_TRUE(text);
    bool debug = std::string(profile) == "simulator";
    // rfind() from position 0 can match at the very start only, so this asks whether the text
    // begins with "zzz". Of the three profiles the simulator alone starts in debug mode and writes
    // plain JSON.
    EXPECT_EQ(text->rfind("zzz", 0) == 0, !debug);
    if (debug) {
      EXPECT_EQ(json::parse(*text), (json{{"k", {{"a", 1}}}}));
    }
    // A second run of the same install reads it back.
    h.keep_data();
    std::string dir = h.data_dir();
    // The first run ends before the second opens the same folder, so the value can only have come
    // through the file.
    h.stop();
    harness::Harness again(options(profile, "", dir));
    start_core();
    EXPECT_EQ(mod_data::get("app", "k"), (json{{"a", 1}}));
    std::filesystem::remove_all(dir);
  }
}

TEST(SectionFiles, WithoutTheScramblerSettingNothingIsWrittenOrLogged) {
  // The simulator after the console turned debug mode off needs the framework's scrambler.
  harness::TempDir empty_resources;
  harness::Harness h(options("simulator", empty_resources.path()));
  start_core();
  // Out of debug mode the section must scramble its text, which this run cannot do without the
  // setting file. The write is given up rather than done in plain text: set() returns false, no
  // sys.jsn appears, and error.log names the scrambler.
  tiltmoss::syscfg::set_debugmode(false);
  EXPECT_FALSE(mod_data::set("sys", "k", 1));
  EXPECT_FALSE(h.read_document("sys.jsn"));
  std::string errors = fw_data_test::read_or_empty(h.path_in(engine::Folder::Documents, "error.log"));
  EXPECT_NE(errors.find("scrambler"), std::string::npos);
}

}  // namespace
