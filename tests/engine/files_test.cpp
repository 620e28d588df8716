// Whole-file reads that tell an absent file from one that cannot be read, grouped writes, and
// the moments that make what was written durable.
#include "engine/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "engine/alert.h"
#include "engine/system_browser.h"
#include "support/harness.h"

namespace {

using engine::Files;
using engine::ReadStatus;

// What is on the disk, read around Files (which would run a deferred writer first).
std::string on_disk(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Files, ReadTellsAnAbsentFileFromOneThatCannotBeRead) {
  harness::TempDir dir;
  const std::string d = dir.path();
  ASSERT_TRUE(Files::write_atomic(d + "/full", "bytes"));
  ASSERT_TRUE(Files::write_atomic(d + "/empty", ""));
  ASSERT_TRUE(Files::make_dirs(d + "/folder.jsn"));
  ASSERT_TRUE(Files::write_atomic(d + "/denied", "kept"));
  ASSERT_TRUE(Files::write_atomic(d + "/broken", "kept"));
  Files::fail_reads_for_testing(d + "/denied", EACCES);
  Files::fail_reads_for_testing(d + "/broken", EIO);
  struct Case {
    std::string name;
    ReadStatus status;
    std::string bytes;
  } cases[] = {
      {"full", ReadStatus::Ok, "bytes"},
      {"empty", ReadStatus::Ok, ""},
      {"missing", ReadStatus::Absent, ""},
      {"no/such/folder", ReadStatus::Absent, ""},
      {"full/below_a_file", ReadStatus::Absent, ""},
      {"folder.jsn", ReadStatus::Unreadable, ""},  // a folder where the file should be
      {"denied", ReadStatus::Unreadable, ""},
      {"broken", ReadStatus::Unreadable, ""},
  };
  for (const auto& c : cases) {
    engine::ReadResult r = Files::read_checked(d + "/" + c.name);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.bytes, c.bytes) << c.name;
    EXPECT_EQ(Files::read(d + "/" + c.name).has_value(), c.status == ReadStatus::Ok) << c.name;
  }
  EXPECT_EQ(Files::read_checked(d + "/denied").error, EACCES);
  Files::clear_read_failures_for_testing();
  EXPECT_EQ(Files::read(d + "/denied"), "kept");
}

TEST(Files, AWriteGroupWritesEachPathOnceWhenTheOutermostGroupCloses) {
  harness::TempDir dir;
  const std::string a = dir.path() + "/a", b = dir.path() + "/b";
  std::vector<std::string> ran;
  auto writer = [&](const std::string& path, const std::string& bytes) {
    return [&ran, path, bytes] {
      ran.push_back(bytes);
      return Files::write_atomic(path, bytes);
    };
  };
  // Outside a group the writer runs at once and its result is the call's.
  EXPECT_TRUE(Files::write_or_defer(a, writer(a, "a0")));
  EXPECT_FALSE(Files::write_or_defer(a, [] { return false; }));
  EXPECT_EQ(ran, std::vector<std::string>{"a0"});
  {
    engine::WriteGroup outer;
    {
      engine::WriteGroup inner;
      EXPECT_TRUE(Files::write_or_defer(b, writer(b, "b1")));
      EXPECT_TRUE(Files::write_or_defer(a, writer(a, "a1")));
      EXPECT_TRUE(Files::write_or_defer(b, writer(b, "b2")));
    }
    EXPECT_TRUE(Files::grouping());
    EXPECT_EQ(ran.size(), 1u);  // the inner group leaves them to the outer one
    EXPECT_EQ(on_disk(a), "a0");
    // Anything that looks at the file through Files sees the newest change.
    EXPECT_EQ(Files::read(a), "a1");
    EXPECT_EQ(on_disk(a), "a1");
    EXPECT_EQ(on_disk(b), "");
  }
  EXPECT_FALSE(Files::grouping());
  // Each path once, the newest writer, in the order the paths were first deferred.
  EXPECT_EQ(ran, (std::vector<std::string>{"a0", "a1", "b2"}));
  EXPECT_EQ(on_disk(b), "b2");
  // A direct write of a path with a deferred change lands after that change.
  {
    engine::WriteGroup group;
    Files::write_or_defer(a, writer(a, "a2"));
    ASSERT_TRUE(Files::write_atomic(a, "direct"));
    Files::write_or_defer(b, writer(b, "b3"));
    EXPECT_TRUE(Files::remove(b));
  }
  EXPECT_EQ(on_disk(a), "direct");
  EXPECT_FALSE(Files::exists(b));
  // A listing shows the folder's deferred files as they will be, and leaves other folders' alone.
  harness::TempDir other;
  {
    engine::WriteGroup group;
    Files::write_or_defer(other.path() + "/o", writer(other.path() + "/o", "o"));
    Files::write_or_defer(b, writer(b, "b4"));
    EXPECT_EQ(Files::list(dir.path()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(on_disk(other.path() + "/o"), "");
  }
  EXPECT_EQ(on_disk(other.path() + "/o"), "o");
  EXPECT_EQ(ran, (std::vector<std::string>{"a0", "a1", "b2", "a2", "b3", "b4", "o"}));
}

TEST(Files, SyncMakesEveryFileWrittenSinceTheLastSyncDurable) {
  harness::TempDir dir;
  Files::sync();
  const uint64_t before = Files::sync_count();
  ASSERT_TRUE(Files::write_atomic(dir.path() + "/a", "1"));
  ASSERT_TRUE(Files::write_atomic(dir.path() + "/a", "2"));
  {
    engine::WriteGroup group;
    Files::write_or_defer(dir.path() + "/b", [&] { return Files::write_atomic(dir.path() + "/b", "b"); });
    // Two files and their folder; the deferred write is written first.
    EXPECT_EQ(Files::sync(), 3);
    EXPECT_EQ(on_disk(dir.path() + "/b"), "b");
  }
  EXPECT_EQ(Files::sync_count(), before + 3);
  EXPECT_EQ(Files::sync(), 0);  // nothing written since
}

// The moments a power loss would cost progress: leaving the app in any way, and the collector
// confirming analytics records (tested with the queue). An ordinary frame syncs nothing.
TEST(Files, WhatIsWrittenIsSyncedWhenTheAppMayBeEnded) {
  struct Case {
    const char* moment;
    std::function<void(harness::Harness&)> run;
    bool syncs;
  } cases[] = {
      {"frame", [](harness::Harness& h) { h.frames(3); }, false},
      {"suspend", [](harness::Harness& h) { h.system_event("applicationSuspend"); }, true},
      {"resume", [](harness::Harness& h) { h.system_event("applicationResume"); }, false},
      {"exit", [](harness::Harness& h) { h.system_event("applicationExit"); }, true},
      {"native alert",
       [](harness::Harness& h) { h.rt().service<engine::Alerts>().show_native("t", "m", {"OK"}, nullptr); },
       true},
      {"system browser",
       [](harness::Harness& h) { h.rt().service<engine::SystemBrowser>().openURL("https://example.org/"); },
       true},
  };
  for (const auto& c : cases) {
    harness::Harness h;
    h.frames(1);
    Files::sync();
    const uint64_t before = Files::sync_count();
    ASSERT_TRUE(Files::write_atomic(h.documents() + "/saved", c.moment));
    c.run(h);
    EXPECT_EQ(Files::sync_count() > before, c.syncs) << c.moment;
  }
}

TEST(Files, FramesAndEventsGroupTheirWrites) {
  harness::Harness h;
  std::vector<bool> grouped;
  engine::timer::performWithDelay(10,
                                  [&](const engine::TimerEvent&) { grouped.push_back(Files::grouping()); });
  h.rt().add_system_listener([&](const engine::SystemEvent&) { grouped.push_back(Files::grouping()); });
  h.rt().add_key_listener([&](const engine::KeyEvent&) {
    grouped.push_back(Files::grouping());
    return false;
  });
  h.frames(2);
  h.system_event("applicationResume");
  h.rt().dispatch_key_event({"back", "down"});
  EXPECT_EQ(grouped, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(Files::grouping());
}

}  // namespace
