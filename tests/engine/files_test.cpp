// Whole-file reads that tell an absent file from one that cannot be read, grouped writes, and
// the moments that make what was written durable.
#include "engine/files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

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
  Files::sync();  // the file writer puts the closed group's bytes on the disk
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
  Files::sync();
  EXPECT_EQ(on_disk(other.path() + "/o"), "o");
  EXPECT_EQ(ran, (std::vector<std::string>{"a0", "a1", "b2", "a2", "b3", "b4", "o"}));
}

// A writer that writes bytes to path, as the saved files' writers do.
std::function<bool()> writes(const std::string& path, const std::string& bytes) {
  return [path, bytes] { return Files::write_atomic(path, bytes); };
}

// Releases the held file writer from another thread a little later, while this one waits.
struct ReleaseSoon {
  std::thread thread{[] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Files::hold_file_writer_for_testing(false);
  }};
  ~ReleaseSoon() { thread.join(); }
};

// The writes of a closed group reach the disk through the file writer: the program does not
// wait for them, the newest bytes of a path win, and anything that looks at the path waits.
TEST(Files, AClosedGroupHandsItsWritesToTheFileWriter) {
  harness::TempDir dir;
  const std::string a = dir.path() + "/a", b = dir.path() + "/b";
  ASSERT_TRUE(Files::write_atomic(a, "old"));
  Files::hold_file_writer_for_testing(true);
  for (const char* bytes : {"1", "2", "3"}) {
    engine::WriteGroup group;
    Files::write_or_defer(a, writes(a, bytes));
  }
  {
    engine::WriteGroup group;
    Files::write_or_defer(b, writes(b, "b"));
  }
  EXPECT_EQ(on_disk(a), "old");  // the groups closed without waiting for the disk
  EXPECT_EQ(on_disk(b), "");
  {
    ReleaseSoon release;
    EXPECT_EQ(Files::read(a), "3");
  }
  EXPECT_EQ(on_disk(a), "3");
  struct Case {
    const char* name;
    std::function<void(const std::string&)> look;
  } cases[] = {
      {"exists", [](const std::string& p) { EXPECT_TRUE(Files::exists(p)); }},
      {"list",
       [&](const std::string&) {
         EXPECT_EQ(Files::list(dir.path()), (std::vector<std::string>{"a", "b"}));
       }},
      {"a direct write", [](const std::string& p) { ASSERT_TRUE(Files::write_atomic(p, "direct")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Files::hold_file_writer_for_testing(true);
    {
      engine::WriteGroup group;
      Files::write_or_defer(b, writes(b, c.name));
    }
    ReleaseSoon release;
    c.look(b);
    EXPECT_EQ(on_disk(b), std::string(c.name) == "a direct write" ? "direct" : c.name);
  }
  Files::sync();
}

// sync(), the runtime's end and the process's exit put what the file writer holds on the disk.
TEST(Files, SyncTheRuntimesEndAndExitWriteWhatTheFileWriterHolds) {
  harness::TempDir dir;
  const std::string a = dir.path() + "/a";
  Files::sync();
  Files::hold_file_writer_for_testing(true);
  {
    engine::WriteGroup group;
    Files::write_or_defer(a, writes(a, "synced"));
  }
  {
    ReleaseSoon release;
    EXPECT_EQ(Files::sync(), 2);  // the file and its folder
  }
  EXPECT_EQ(on_disk(a), "synced");

  harness::Harness h;
  const std::string saved = h.documents() + "/saved";
  Files::hold_file_writer_for_testing(true);
  {
    engine::WriteGroup group;
    Files::write_or_defer(saved, writes(saved, "at the end"));
  }
  {
    ReleaseSoon release;
    h.stop();
  }
  EXPECT_EQ(on_disk(saved), "at the end");

  // A process that exits with its writer held still writes: the exit waits for the writer.
  const std::string big(4 << 20, 'x');
  std::fflush(nullptr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Files::hold_file_writer_for_testing(true);
    {
      engine::WriteGroup group;
      Files::write_or_defer(a, writes(a, big));
    }
    std::exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_TRUE(on_disk(a) == big);
}

// A write that fails in the file writer (a full disk) leaves the file as it was, no temporary
// file beside it, and is reported to its writer's owner on the program's thread.
TEST(Files, AWriteThatFailsInTheFileWriterIsReportedAndTheFileStaysWhole) {
  harness::TempDir dir;
  const std::string a = dir.path() + "/a";
  ASSERT_TRUE(Files::write_atomic(a, "kept"));
  Files::fail_writes_for_testing(a, ENOSPC);
  EXPECT_FALSE(Files::write_atomic(a, "direct"));  // a write outside a group fails at once
  int failed = 0;
  {
    engine::WriteGroup group;
    Files::write_or_defer(a, writes(a, std::string(100000, 'n')), [&] { ++failed; });
  }
  Files::sync();
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(on_disk(a), "kept");
  EXPECT_EQ(Files::list(dir.path()), std::vector<std::string>{"a"});
  Files::clear_write_failures_for_testing();
  {
    engine::WriteGroup group;
    Files::write_or_defer(a, writes(a, "new"), [&] { ++failed; });
  }
  EXPECT_EQ(Files::read(a), "new");
  EXPECT_EQ(failed, 1);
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
