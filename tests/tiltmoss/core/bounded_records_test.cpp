// What a long run accumulates stays bounded: the logs in the shared download folder roll at
// their size limit, and the native extension keeps only its newest calls outside tests.
#include <gtest/gtest.h>

#include <string>

#include "engine/native_ext.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/fw_data_support.h"

namespace {

namespace log = tiltmoss::log;

TEST(BoundedRecords, TheErrorLogRollsAtItsSizeKeepingOnePreviousFile) {
  harness::Harness h(fw_data_test::options("android"));
  fw_data_test::start_core();
  const std::string path = log::_getErrorLogFile();
  ASSERT_NE(path.find("/download/"), std::string::npos);
  const std::string line(1000, 'e');
  const int lines_per_file = static_cast<int>(log::kMaxLogFileBytes / (line.size() + 2));
  for (int i = 0; i < 3 * lines_per_file + 10; ++i) log::error(line + std::to_string(i));
  auto now = engine::Files::attributes(path);
  auto before = engine::Files::attributes(path + ".1");
  ASSERT_TRUE(now && before);
  EXPECT_LE(now->size, log::kMaxLogFileBytes);
  EXPECT_LE(before->size, log::kMaxLogFileBytes);
  EXPECT_GT(before->size, log::kMaxLogFileBytes / 2);
  EXPECT_FALSE(engine::Files::exists(path + ".1.1"));
  // The newest line is in the current file, the lines just before the roll in the previous one.
  std::string last = line + std::to_string(3 * lines_per_file + 9);
  EXPECT_NE(engine::Files::read(path)->find(last), std::string::npos);
  EXPECT_EQ(engine::Files::read(path + ".1")->find(last), std::string::npos);
}

TEST(BoundedRecords, TheNativeExtensionKeepsItsNewestCallsOutsideTests) {
  harness::Harness h;
  auto& unbounded = h.rt().service<engine::NativeExt>();
  for (int i = 0; i < 3000; ++i) unbounded.ad_banner_hide();
  EXPECT_EQ(unbounded.calls().size(), 3000u);  // the harness keeps every call

  engine::NativeExt::set_call_record_limit(engine::NativeExt::kCallRecordLimit);
  engine::NativeExt bounded(h.rt());
  for (int i = 0; i < 5000; ++i) bounded.te_adjust_track_event(engine::json{{"n", i}});
  engine::NativeExt::set_call_record_limit(0);
  EXPECT_LE(bounded.calls().size(), engine::NativeExt::kCallRecordLimit);
  EXPECT_GE(bounded.calls().size(), engine::NativeExt::kCallRecordLimit / 2);
  EXPECT_EQ(bounded.calls().back().args, engine::json::array({engine::json{{"n", 4999}}}));
}

}  // namespace
