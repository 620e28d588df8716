// A process killed in the middle of saves leaves the old file or the new one, never a torn one,
// for every file the program saves; the kills land inside writes, and the next start removes
// the temporary files the killed writes left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "tiltmoss/fw_data_support.h"
#include "tiltmoss/tiltmoss.h"

namespace {

using engine::json;
namespace mod_data = tiltmoss::mod_data;

// Every record carries its own check: a torn or mixed file cannot pass it.
json record(int n, size_t pad = 30000) {
  return {{"n", n}, {"check", n * 7}, {"pad", std::string(pad, static_cast<char>('a' + n % 26))}};
}

bool is_record(const json& v, int* n, size_t pad = 30000) {
  if (!v.is_object() || !v.contains("n") || !v["n"].is_number_integer()) return false;
  *n = v["n"].get<int>();
  return v == record(*n, pad);
}

void kill_during_saves(const std::string& profile) {
  harness::Harness h(fw_data_test::options(profile));
  fw_data_test::start_core();
  ASSERT_TRUE(mod_data::set_all("app", record(0)));
  std::mt19937 rng(20261226);
  std::uniform_int_distribution<int> delay_us(200, 20000);
  int last = 0, advanced = 0;
  for (int round = 0; round < 40; ++round) {
    std::fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int n = last + 1;; ++n) mod_data::set_all("app", record(n));
    }
    usleep(static_cast<useconds_t>(delay_us(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto text = h.read_document("app.jsn");
    ASSERT_TRUE(text) << "round " << round;
    int n = -1;
    ASSERT_TRUE(is_record(tiltmoss::mod_utils::jsn_zzz_decode(*text), &n)) << "round " << round;
    ASSERT_GE(n, last);
    if (n > last) ++advanced;
    last = n;
    // The parent carries on from what is on disk, as the next start would.
    mod_data::section("app")->load();
    ASSERT_EQ(mod_data::get("app", "n"), n);
  }
  // The kills did land among the saves.
  EXPECT_GT(advanced, 0);
}

TEST(SaveCrash, KilledDuringScrambledSavesLeavesOldOrNewFile) {
  kill_during_saves("android");
}

TEST(SaveCrash, KilledDuringPlainSavesLeavesOldOrNewFile) {
  kill_during_saves("simulator");
}

// The program's saves close a write group, and the file writer's thread writes them: a kill
// that lands while it writes leaves each file old or new as well.
TEST(SaveCrash, KilledWhileTheFileWriterWritesLeavesOldOrNewFile) {
  harness::Harness h(fw_data_test::options("android"));
  fw_data_test::start_core();
  // Large enough that a kill lands inside the writing of the file, not only between writes.
  constexpr size_t kPad = 256 << 10;
  ASSERT_TRUE(mod_data::set_all("app", record(0, kPad)));
  std::mt19937 rng(20261228);
  std::uniform_int_distribution<int> delay_us(2000, 40000);
  int last = 0, advanced = 0;
  // On a busy machine a child may be killed before its first write is done in every one of
  // the 40 rounds: then it goes on, with children living five times as long, until one has.
  for (int round = 0; round < 40 || (advanced == 0 && round < 200); ++round) {
    std::fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int n = last + 1;; ++n) {
        engine::WriteGroup frame;
        mod_data::set_all("app", record(n, kPad));
      }
    }
    usleep(static_cast<useconds_t>(delay_us(rng) * (round < 40 ? 1 : 5)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto text = h.read_document("app.jsn");
    ASSERT_TRUE(text) << "round " << round;
    int n = -1;
    ASSERT_TRUE(is_record(tiltmoss::mod_utils::jsn_zzz_decode(*text), &n, kPad)) << "round " << round;
    ASSERT_GE(n, last);
    if (n > last) ++advanced;
    last = n;
    mod_data::section("app")->load();
  }
  EXPECT_GT(advanced, 0);
}

// ---- every saved file ----

// The files the program saves: each section with a file, the level progress (in its section),
// and the analytics files, written as their modules write them.
struct SavedFile {
  std::string name;
  std::function<bool(int n)> save;
};

std::vector<SavedFile> saved_files() {
  std::vector<SavedFile> files;
  for (const char* section : {"ads", "sys", "app", "levels", "appcfg", "appparams"}) {
    std::string name = mod_data::section(section)->filename;
    files.push_back({name, [section](int n) { return mod_data::set_all(section, record(n)); }});
  }
  for (const char* name : {"gta_params.jsn", "gta_log_list"})
    files.push_back({name, [name = std::string(name)](int n) {
                       return tiltmoss::mod_utils::write_file_jsnobj(name, engine::Folder::Documents,
                                                                     record(n));
                     }});
  return files;
}

// What the child reports through its pipe: 'S' before a write, 'E' after it, each with the index
// of the file; the last report tells whether the kill fell inside a write.
void report(int fd, char what, size_t file) {
  char line[2] = {what, static_cast<char>('0' + file)};
  ssize_t ignored = ::write(fd, line, sizeof line);
  (void)ignored;
}

std::vector<std::string> temporaries(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& name : engine::Files::list(dir))
    if (name.find(".tmp") != std::string::npos) out.push_back(name);
  return out;
}

void kill_during_every_save(const std::string& profile) {
  std::string dir;
  std::vector<int> last;
  {
    harness::Harness h(fw_data_test::options(profile));
    h.keep_data();
    dir = h.data_dir();
    fw_data_test::start_core();
    for (const auto& f : saved_files()) ASSERT_TRUE(f.save(0)) << f.name;
    last.assign(saved_files().size(), 0);
  }
  std::mt19937 rng(20261227);
  std::uniform_int_distribution<int> delay_us(500, 30000);
  int inside = 0, between = 0, leftovers = 0;
  // A save is mostly encoding, and the temporary file lives only from its open to its rename
  // (the disk is not flushed on each save): past the 30 rounds, more run until a kill has landed
  // in that span, so that the next start's tidying is seen at work.
  for (int round = 0; round < 30 || (leftovers == 0 && round < 400); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    {
      harness::Harness h(fw_data_test::options(profile, "", dir));
      fw_data_test::start_core();
      auto files = saved_files();
      // The start at the end of the last round added its own values: every file is a bare
      // record again before the saves under test.
      for (size_t i = 0; i < files.size(); ++i) ASSERT_TRUE(files[i].save(last[i])) << files[i].name;
      int pipe_fd[2];
      ASSERT_EQ(::pipe(pipe_fd), 0);
      std::fflush(nullptr);
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ::close(pipe_fd[0]);
        for (int n = 1;; ++n)
          for (size_t i = 0; i < files.size(); ++i) {
            report(pipe_fd[1], 'S', i);
            files[i].save(last[i] + n);
            report(pipe_fd[1], 'E', i);
          }
      }
      ::close(pipe_fd[1]);
      usleep(static_cast<useconds_t>(delay_us(rng)));
      kill(pid, SIGKILL);
      int status = 0;
      waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status));
      std::string reports;
      char buf[4096];
      for (ssize_t got; (got = ::read(pipe_fd[0], buf, sizeof buf)) > 0;)
        reports.append(buf, static_cast<size_t>(got));
      ::close(pipe_fd[0]);
      if (reports.size() >= 2) (reports[reports.size() - 2] == 'S' ? inside : between)++;

      // Every file holds a whole record, as new as or newer than the last seen.
      for (size_t i = 0; i < files.size(); ++i) {
        auto text = h.read_document(files[i].name);
        ASSERT_TRUE(text) << files[i].name;
        int n = -1;
        ASSERT_TRUE(is_record(tiltmoss::mod_utils::jsn_zzz_decode(*text), &n)) << files[i].name;
        ASSERT_GE(n, last[i]) << files[i].name;
        last[i] = n;
      }
      leftovers += static_cast<int>(temporaries(h.documents()).size());
    }
    // The next start of the install removes what the killed write left.
    harness::Harness next(fw_data_test::options(profile, "", dir));
    tiltmoss::load_root().init(nullptr);
    EXPECT_EQ(temporaries(next.documents()), std::vector<std::string>{});
  }
  ::testing::Test::RecordProperty("kills_inside_writes", inside);
  ::testing::Test::RecordProperty("kills_between_writes", between);
  ::testing::Test::RecordProperty("temporary_files_left", leftovers);
  // The kills fell inside writes (and between them), and some left a temporary file behind.
  EXPECT_GT(inside, 0);
  EXPECT_GT(leftovers, 0);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

TEST(SaveCrash, KilledDuringAnySaveLeavesEveryFileWholeAndTheNextStartTidies) {
  kill_during_every_save("android");
}

TEST(SaveCrash, KilledDuringAnyPlainSaveLeavesEveryFileWholeAndTheNextStartTidies) {
  kill_during_every_save("simulator");
}

}  // namespace
