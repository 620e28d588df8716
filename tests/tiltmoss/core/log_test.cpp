// Logging lines and files, and the debug switch with its sources.
#include "tiltmoss/core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tiltmoss/fw_data_support.h"

namespace {

using engine::json;
using fw_data_test::options;
using fw_data_test::read_or_empty;
using fw_data_test::Resources;
using fw_data_test::start_core;
namespace log = tiltmoss::log;
namespace syscfg = tiltmoss::syscfg;

// Reads the file anew on each call, so a test sees what has been logged up to that moment; a log
// not yet written reads as empty.
std::string debug_log() {
  return read_or_empty(log::_getDebugLogFile());
}
std::string error_log() {
  return read_or_empty(log::_getErrorLogFile());
}
// The place as the log writes it, with this file's own name; renaming the file means changing it
// here too.
std::string here(int line) {
  return "log_test.cpp:" + std::to_string(line) + " ";
}

// A nil between other arguments is printed, while empty ones at the end are dropped: the first
// call ends in "true" although an empty optional follows, and the second leaves just "alone".
TEST(Log, DebugLinesCarryDateSourceAndTabSeparatedArguments) {
  harness::Harness h(options("simulator"));
  start_core();
  // Has to stay directly above the call, since the expected text is built from this line number.
  int line = __LINE__ + 1;
  log::debug("first", nullptr, "second", 3, 2.5, true, std::optional<int>());
  log::debug("alone", nullptr, std::nullopt);
  std::string text = debug_log();
  // The virtual clock starts at 2026-12-26 12:00:00 UTC.
  EXPECT_EQ(text, "Sat Dec 26 12:00:00 2026" + here(line) + "first\tnil\tsecond\t3\t2.5\ttrue\r\n" +
                      "Sat Dec 26 12:00:00 2026" + here(line + 1) + "alone\r\n");
  EXPECT_EQ(h.path_in(engine::Folder::Documents, "debug.log"), log::_getDebugLogFile());
}

// The ios profile with no debug setting leaves debug mode off, so the error line is written and
// the debug line is dropped.
TEST(Log, ErrorLinesHaveNoDateAndAreWrittenInEveryMode) {
  harness::Harness h(options("ios"));
  start_core();
  int line = __LINE__ + 1;
  log::error("cannot read", json{{"k", 1}}.dump());
  log::debug("not written");
  EXPECT_EQ(error_log(), here(line) + "cannot read\t{\"k\":1}\r\n");
  EXPECT_EQ(debug_log(), "");
}

// The download folder is shared between programs, so the package name in the file name keeps these
// logs apart from others.
TEST(Log, AndroidLogsLieInTheDownloadFolderNamedAfterThePackage) {
  harness::Harness h(options("android"));
  start_core();
  log::error("x");
  std::string dl = h.rt().files().root(engine::Folder::Download);
  EXPECT_EQ(log::_getErrorLogFile(), dl + "/com.tiltmoss.wordblocks.error.log");
  EXPECT_EQ(log::_getDebugLogFile(), dl + "/com.tiltmoss.wordblocks.debug.log");
  EXPECT_NE(read_or_empty(dl + "/com.tiltmoss.wordblocks.error.log").find("x"), std::string::npos);
}

TEST(Log, LoadStartsTheDebugLogAfreshOnlyInDebugMode) {
  harness::Harness h(options("simulator"));
  h.write_document("debug.log", "old\r\n");
  // Calling this before the core has started must not clear the file, because the debug switch is
  // still undecided and an older log could be lost.
  log::initInFileEnd();  // debug mode not settled yet: appended to
  EXPECT_EQ(debug_log(), "old\r\n");
  start_core();
  log::initInFileEnd();
  EXPECT_EQ(debug_log(), "logstart:Sat Dec 26 12:00:00 2026\r\n");
}

// The limit counts the outermost table as the first level. A table beyond it still shows its key,
// but its contents are replaced by a note.
TEST(Log, TableDumpsFollowTheDepthLimit) {
  json t = {{"a", 1}, {"s", "txt"}, {"sub", {{"deep", {{"x", 1}}}}}};
  std::string dump = log::_table2str(t, 3);
  EXPECT_NE(dump.find("  [a] => 1\n"), std::string::npos);
  EXPECT_NE(dump.find("  [s] => \"txt\"\n"), std::string::npos);
  EXPECT_NE(dump.find("  [sub] => table: "), std::string::npos);
  // sub is one level down and listed; deep is two down and cut.
  EXPECT_NE(dump.find("           [deep] => table: "), std::string::npos);
  EXPECT_NE(dump.find("           more than 3 level\n"), std::string::npos);
  EXPECT_EQ(dump.find("[x]"), std::string::npos);
  // With no limit given, the same table is printed down to x.
  EXPECT_NE(log::_table2str(t).find("[x] => 1"), std::string::npos);
  EXPECT_EQ(dump.substr(dump.size() - 3), "}\n\n");
  EXPECT_EQ(log::_table2str(5), "  5\n\n");
  EXPECT_EQ(log::_tostring(nullptr), "nil");
  // Lists are keyed from 1.
  EXPECT_NE(log::_table2str(json::array({"p"})).find("  [1] => \"p\"\n"), std::string::npos);
}

// A separator at the end gives an empty last piece, so "a,,b," makes four pieces, and a text
// without the separator comes back whole.
TEST(Log, SplitKeepsEmptyPieces) {
  EXPECT_EQ(log::Split("a,,b,", ","), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(log::Split("abc", ","), (std::vector<std::string>{"abc"}));
}

// The five sources of debug mode, first that applies.
TEST(DebugSwitch, SourcesTakePrecedenceInOrder) {
  // An empty optional means that the file is not written at all, which is a different case from a
  // file holding false.
  struct Case {
    const char* name;
    const char* profile;
    std::optional<std::string> debug_file;  // "tiltmoss_app/debug.jsn"
    std::optional<std::string> app_file;    // "app.jsn" in the documents folder
    bool expect;
  } cases[] = {
      {"simulator beats everything", "simulator", R"({"debug": false})", R"({"debugbkdoor": false})", true},
      {"nothing set", "android", std::nullopt, std::nullopt, false},
      {"resource file on", "android", R"({"debug": 1})", std::nullopt, true},
      {"resource file 0 counts as on", "android", R"({"debug": 0})", std::nullopt, true},
      {"resource false, app value on", "android", R"({"debug": false})", R"({"debugbkdoor": true})", true},
      {"resource on, app value off", "android", R"({"debug": true})", R"({"debugbkdoor": false})", true},
      {"app value on", "ios", std::nullopt, R"({"debugbkdoor": ""})", true},
      {"app value off", "ios", std::nullopt, R"({"debugbkdoor": false})", false},
      {"damaged resource file", "android", "{{{", std::nullopt, false},
      {"damaged app file", "android", std::nullopt, "zzz###", false},
  };
  // The files have to be in place before start_core, which settles the switch. A resource value of
  // false lets the app value decide, but a resource value that is on wins over an app value of
  // false. The values 0 and "" count as on, and a damaged file counts as not set.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Resources res;
    if (c.debug_file) res.write("tiltmoss_app/debug.jsn", *c.debug_file);
    harness::Harness h(options(c.profile, res.path()));
    if (c.app_file) h.write_document("app.jsn", *c.app_file);
    start_core();
    EXPECT_EQ(engine::truthy(syscfg::debug()), c.expect);
    EXPECT_EQ(syscfg::debug_on(), c.expect);
    EXPECT_EQ(syscfg::simulator(), std::string(c.profile) == "simulator");
    log::debug("probe");
    // Checks the effect as well as the answer: the probe line reaches the file exactly when debug
    // mode is expected to be on.
    EXPECT_EQ(debug_log().empty(), !c.expect);
  }
}

// Three runs share one data folder, each in its own scope so that one harness has ended before the
// next starts. The value stored by the console switch has to survive into the second run, and the
// resource file has to win over it in the third.
TEST(DebugSwitch, ConsoleSwitchActsAtOnceAndLastsAcrossRuns) {
  Resources res;
  std::string dir;
  {
    harness::Harness h(options("android", res.path()));
    start_core();
    syscfg::set_debugmode(true);
    EXPECT_TRUE(syscfg::debug_on());
    // Stored already in the new mode's form.
    EXPECT_EQ(json::parse(*h.read_document("app.jsn")), (json{{"debugbkdoor", true}}));
    syscfg::set_debugmode(false);
    log::debug("dropped");
    EXPECT_EQ(debug_log(), "");
    tiltmoss::mod_data::set("sys", "k", 1);
    // With debug mode off, stored files are scrambled and begin with "zzz"; app.jsn above could be
    // parsed as plain JSON because the mode had just been turned on.
    EXPECT_EQ(h.read_document("sys.jsn")->substr(0, 3), "zzz");
    // Keeps the folder when this harness ends, so the later runs can open it; the test deletes it
    // itself at the end.
    h.keep_data();
    dir = h.data_dir();
  }
  {
    harness::Harness h(options("android", res.path(), dir));
    start_core();
    EXPECT_FALSE(syscfg::debug_on());
  }
  {
    // The resource file still turns it on.
    res.write("tiltmoss_app/debug.jsn", R"({"debug": true})");
    harness::Harness h(options("android", res.path(), dir));
    start_core();
    EXPECT_TRUE(syscfg::debug_on());
  }
  std::filesystem::remove_all(dir);
}

// debug_on gives the switch as set for this run, while is_debug works from the sources, where the
// simulator still comes first.
TEST(DebugSwitch, TheSimulatorCanBeTurnedOffForTheRun) {
  harness::Harness h(options("simulator"));
  start_core();
  syscfg::set_debugmode(false);
  EXPECT_FALSE(syscfg::debug_on());
  EXPECT_EQ(syscfg::is_debug(), true);  // the simulator still answers on
}

// The switch belongs to the run and not to the process: after a simulator run had it on, a new
// harness starts with it off.
TEST(DebugSwitch, OffBeforeInitAndInAnotherRun) {
  harness::Harness h(options("simulator"));
  EXPECT_FALSE(syscfg::debug_on());
  EXPECT_TRUE(syscfg::debug().is_null());
  start_core();
  EXPECT_TRUE(syscfg::debug_on());
  h.stop();
  harness::Harness other(options("android"));
  EXPECT_FALSE(syscfg::debug_on());
}

// The part before the point must be at least 2013 and the part after it at least 2100, each judged
// by itself: 2016.1200 fails in spite of its higher first part. A missing second part passes, an
// empty text does not.
TEST(DebugSwitch, GraphicsGenerationFromTheBuildText) {
  struct Case {
    const char* build;
    bool expect;
  } cases[] = {
      {"2013.2100", true}, {"2013.2099", false}, {"2016.1200", false}, {"2012.3000", false},
      {"2024.3703", true}, {"2013", true},       {"", false},
  };
  harness::Harness h(options("android"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.build);
    // The build text changes while the harness runs, so the answer has to be worked out on each
    // call and not remembered.
    h.rt().mutable_profile().build = c.build;
    EXPECT_EQ(syscfg::is_graphic2(), c.expect);
    EXPECT_EQ(tiltmoss::mod_utils::is_graphic2(), c.expect);
  }
}

// Saves once with debug mode off and once with it on, so that both ways of writing a file have run
// before the logs are searched.
TEST(DebugSwitch, TheScramblerKeyIsNeverLogged) {
  harness::Harness h(options("simulator"));
  start_core();
  syscfg::set_debugmode(false);
  tiltmoss::mod_data::set("sys", "k", 1);
  syscfg::set_debugmode(true);
  tiltmoss::mod_data::set("sys", "k", 2);
  json key = json::parse(*engine::Files::read(harness::resource_dir() + "/tiltmoss/dat/scrambler.jsn"));
  // The beginning of the key is enough to search for, so a print that was cut short after it would
  // be found as well.
  std::string k = key["key"];
  for (const std::string& text : {debug_log(), error_log()})
    EXPECT_EQ(text.find(k.substr(0, 20)), std::string::npos);
}

}  // namespace

namespace more {

// A chain of calls whose places the traceback shows; each records the line of its call.
int line_outer = 0, line_middle = 0, line_inner = 0;
// Staying out of line gives the function a stack frame of its own, and the asm after the call
// keeps that call from becoming a tail call; otherwise this level could be missing from the
// traceback. The same holds for the two functions below.
__attribute__((noinline)) void trace_inner() {
  line_inner = __LINE__ + 1;
  tiltmoss::log::traceback("why", 1);
  asm volatile("" ::: "memory");
}
__attribute__((noinline)) void trace_middle() {
  line_middle = __LINE__ + 1;
  trace_inner();
  asm volatile("" ::: "memory");
}
__attribute__((noinline)) void trace_outer() {
  line_outer = __LINE__ + 1;
  trace_middle();
  asm volatile("" ::: "memory");
}

// Whatever follows the last newline is added too, even when empty: "a\nb" gives two lines and
// "a\n" gives "a" and an empty one.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    out.push_back(text.substr(at, nl - at));
  out.push_back(text.substr(at));
  return out;
}

TEST(Log, TracebackBlockAndDeeperDumps) {
  harness::Harness h(options("simulator"));
  start_core();
  int line = __LINE__ + 1;
  trace_outer();
  std::string text = debug_log();
  std::string place = "log_test.cpp:";
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  // The final line ending is cut off first, or the split would give an eleventh, empty line.
  auto lines = lines_of(text.substr(0, text.size() - 2));
  ASSERT_EQ(lines.size(), 10u) << text;
  EXPECT_EQ(lines[0], "Sat Dec 26 12:00:00 2026");
  EXPECT_EQ(lines[1], "***************** log traceback *****************");
  // C5 and C4 lie in the test runner; C3 .. C1 are the calls that led here, C0 the traceback call.
  EXPECT_FALSE(lines[3].empty());
  EXPECT_EQ(lines[4], place + std::to_string(line));
  EXPECT_EQ(lines[5], place + std::to_string(line_outer));
  // The arguments given to traceback, "why" and 1, appear beside the nearest caller, trace_middle;
  // the call to traceback itself follows after a blank line.
  EXPECT_EQ(lines[6], place + std::to_string(line_middle) + "\t called \twhy\t1");
  EXPECT_EQ(lines[7], "");
  EXPECT_EQ(lines[8], place + std::to_string(line_inner) + "\t called \t log.traceback ");
  EXPECT_EQ(lines[9], "*********************************************");

  // The value d lies in the fourth table counted from outside, too deep for debug but within reach
  // of debug6. The log is emptied first so that the traceback text plays no part.
  json deep = {{"a", {{"b", {{"c", {{"d", 1}}}}}}}};
  h.write_document("debug.log", "");
  tiltmoss::log::debug(deep);
  EXPECT_EQ(debug_log().find("[d] => 1"), std::string::npos);
  tiltmoss::log::debug6(deep);
  EXPECT_NE(debug_log().find("[d] => 1"), std::string::npos);
}

// A default argument is evaluated where the function is called, so loc names the line of
// wrapper("x"). Taken inside the body, it would name the wrapper's own line instead.
TEST(Log, WrappersPassTheirCallersPlace) {
  harness::Harness h(options("simulator"));
  start_core();
  auto wrapper = [](const std::string& what, std::source_location loc = std::source_location::current()) {
    tiltmoss::log::debugx(loc, "wrapped", what);
  };
  int line = __LINE__ + 1;
  wrapper("x");
  EXPECT_NE(debug_log().find(here(line) + "wrapped\tx\r\n"), std::string::npos);
}

}  // namespace more
