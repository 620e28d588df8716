// A process killed in the middle of saves leaves the old file or the new one, never a torn one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "tiltmoss/fw_data_support.h"

namespace {

using engine::json;
namespace mod_data = tiltmoss::mod_data;

// Every record carries its own check: a torn or mixed file cannot pass it.
json record(int n) {
  return {{"n", n}, {"check", n * 7}, {"pad", std::string(30000, static_cast<char>('a' + n % 26))}};
}

bool is_record(const json& v, int* n) {
  if (!v.is_object() || !v.contains("n") || !v["n"].is_number_integer()) return false;
  *n = v["n"].get<int>();
  return v == record(*n);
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

TEST(SaveCrash, KilledDuringScrambledSavesLeavesOldOrNewFile) { kill_during_saves("android"); }

TEST(SaveCrash, KilledDuringPlainSavesLeavesOldOrNewFile) { kill_during_saves("simulator"); }

}  // namespace
