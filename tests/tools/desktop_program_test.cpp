// The desktop program as a user starts it: its options, the messages of a bad start, and a
// clean end on a stop signal with the saves written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/files.h"
#include "engine/json.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

const std::string& program() {
  static const std::string p = std::string(TILTMOSS_BUILD_DIR) + "/wordblocks";
  return p;
}

struct Outcome {
  int status = -1;
  std::string output;  // stdout and stderr
};

Outcome run(const std::string& args) {
  Outcome o;
  std::string cmd = "cd / && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + program() + " " + args + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return o;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) o.output.append(buf, n);
  int st = ::pclose(p);
  o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return o;
}

TEST(DesktopProgram, OptionsAndBadStartsSayWhatIsWrong) {
  ASSERT_TRUE(fs::exists(program()));
  harness::TempDir empty;
  struct Case {
    std::string args;
    int status;
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {"--help", 0, {"--headless", "--screenshot", "--resources", "SIGTERM", "until it is stopped"}},
      {"--resources " + empty.path() + " --headless --frames 1",
       2,
       {"resource folder was not found", empty.path()}},
      {"--app nope --headless --frames 1", 2, {"unknown app nope", "stonebloom", "rainglass"}},
      {"--profile nope", 2, {"unknown profile nope"}},
      {"--frames", 2, {"usage:"}},
      {"--bogus", 2, {"usage:"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Outcome o = run(c.args);
    EXPECT_EQ(o.status, c.status) << o.output;
    for (const auto& s : c.says) EXPECT_NE(o.output.find(s), std::string::npos) << s << "\n" << o.output;
  }
}

// Started from another folder (/) with no --resources, the program finds the resource folder
// it was built with.
TEST(DesktopProgram, FindsItsResourcesFromAnotherFolder) {
  harness::TempDir data;
  harness::TempDir out;
  Outcome o = run("--headless --frames 3 --screenshot " + out.path() + "/shot.png --data " + data.path());
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(fs::exists(out.path() + "/shot.png"));
}

// The shipped advert fixture named relatively is found from another folder (/), in the source
// tree the program was built from; a name found nowhere is refused.
TEST(DesktopProgram, TheShippedAdvertFixtureIsFoundFromAnotherFolder) {
  harness::TempDir data;
  Outcome o =
      run("--profile simulator --ad-fixture dev/ad_fixture --headless --frames 1 --data " + data.path());
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_NE(o.output.find("/dev/ad_fixture: "), std::string::npos) << o.output;
  Outcome missing =
      run("--profile simulator --ad-fixture dev/no_such_fixture --headless --frames 1 --data " + data.path());
  EXPECT_EQ(missing.status, 2) << missing.output;
  EXPECT_NE(missing.output.find("not loaded"), std::string::npos) << missing.output;
}

TEST(DesktopProgram, AStopSignalEndsAHeadlessRunCleanlyWithItsSaves) {
  harness::TempDir data;
  const std::string sys = data.path() + "/stonebloom/documents/sys.jsn";
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    fs::remove_all(data.path() + "/stonebloom");
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::setenv("SDL_VIDEODRIVER", "dummy", 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      int devnull = ::open("/dev/null", O_WRONLY);
      if (devnull >= 0) {
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
      }
      ::execl(program().c_str(), program().c_str(), "--headless", "--profile", "simulator", "--data",
              data.path().c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Wait (without a time limit of its own: ctest's timeout is the limit) until start-up has
    // written its first saves, then stop the run.
    while (!fs::exists(sys)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(::kill(pid, sig), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The suspend on the way out saved the play time and the moment of leaving.
    auto text = engine::Files::read(sys);
    ASSERT_TRUE(text);
    engine::json saved = engine::json::parse(*text, nullptr, false);
    EXPECT_TRUE(saved.contains("time_suspend")) << *text;
    EXPECT_TRUE(saved.contains("playseconds")) << *text;
  }
}

// An install puts the program in bin/ and its resources, dictionary included, in
// share/wordblocks/, and the installed program takes its resources from there.
TEST(DesktopProgram, AnInstalledProgramFindsItsInstalledResources) {
  harness::TempDir prefix;
  std::string cmd = std::string(TILTMOSS_CMAKE_COMMAND) + " --install " + TILTMOSS_BUILD_DIR + " --prefix " +
                    prefix.path() + " >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::string data = prefix.path() + "/share/wordblocks";
  EXPECT_TRUE(fs::exists(data + "/res/dat/dict.sqlite"));
  EXPECT_TRUE(fs::is_directory(data + "/apps/stonebloom"));
  const std::string installed = prefix.path() + "/bin/wordblocks";
  ASSERT_TRUE(fs::exists(installed));
  // The message of an unknown app names the folder the program chose.
  FILE* p = ::popen(("cd / && " + installed + " --app nope 2>&1").c_str(), "r");
  ASSERT_TRUE(p);
  std::string out;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  EXPECT_NE(out.find(fs::weakly_canonical(data).string() + "/apps"), std::string::npos) << out;
}

}  // namespace
