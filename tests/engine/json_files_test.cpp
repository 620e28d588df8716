#include <gtest/gtest.h>

#include "engine/files.h"
#include "engine/json.h"
#include "support/harness.h"

namespace {

using engine::json;

TEST(JsonRules, TruthAndNumbersFromText) {
  struct Case {
    json v;
    bool truthy;
  } cases[] = {{json(), false}, {json(false), false}, {json(true), true}, {json(0), true},
               {json(""), true}, {json::object(), true}};
  for (auto& c : cases) EXPECT_EQ(engine::truthy(c.v), c.truthy) << c.v.dump();

  EXPECT_EQ(engine::to_number(json("12.5")), 12.5);
  EXPECT_EQ(engine::to_number(json(" 7 ")), 7.0);
  EXPECT_EQ(engine::to_number(json(3)), 3.0);
  EXPECT_FALSE(engine::to_number(json("12abc")));
  EXPECT_FALSE(engine::to_number(json("")));
  EXPECT_FALSE(engine::to_number(json(true)));
  EXPECT_FALSE(engine::parse_json("{bad"));
}

TEST(Files, PathsStayInsideTheirFolder) {
  harness::TempDir dir;
  engine::Files files(engine::make_folder_roots(dir.path() + "/res", dir.path()));
  EXPECT_TRUE(files.path_for("a/b.jsn", engine::Folder::Documents));
  EXPECT_FALSE(files.path_for("../x", engine::Folder::Documents));
  EXPECT_FALSE(files.path_for("a/../../x", engine::Folder::Documents));
  EXPECT_FALSE(files.path_for("/etc/passwd", engine::Folder::Documents));
  EXPECT_FALSE(files.path_for("", engine::Folder::Documents));
  EXPECT_TRUE(files.path_for("a..b", engine::Folder::Documents));
}

TEST(Files, ResourceOverlayWinsWhereItHoldsTheFile) {
  harness::TempDir dir;
  std::string base = dir.path() + "/res", over = dir.path() + "/over";
  engine::Files::make_dirs(base);
  engine::Files::make_dirs(over);
  engine::Files::write_atomic(base + "/a.txt", "base");
  engine::Files::write_atomic(base + "/b.txt", "base");
  engine::Files::write_atomic(over + "/a.txt", "over");
  engine::Files files(engine::make_folder_roots(base, dir.path(), {over}));
  EXPECT_EQ(*engine::Files::read(*files.path_for("a.txt", engine::Folder::Resource)), "over");
  EXPECT_EQ(*engine::Files::read(*files.path_for("b.txt", engine::Folder::Resource)), "base");
}

TEST(Files, AtomicWriteReplacesWholeAndReportsFailure) {
  harness::TempDir dir;
  std::string p = dir.path() + "/f.jsn";
  ASSERT_TRUE(engine::Files::write_atomic(p, "old"));
  ASSERT_TRUE(engine::Files::write_atomic(p, "new contents"));
  EXPECT_EQ(*engine::Files::read(p), "new contents");
  EXPECT_FALSE(engine::Files::write_atomic(dir.path() + "/missing/f.jsn", "x"));
  // No temporary files are left behind.
  EXPECT_EQ(engine::Files::list(dir.path()), std::vector<std::string>{"f.jsn"});
}

TEST(Files, CopyOfAMissingSourceLeavesNoDestination) {
  harness::TempDir dir;
  EXPECT_FALSE(engine::Files::copy(dir.path() + "/none", dir.path() + "/dest"));
  EXPECT_FALSE(engine::Files::exists(dir.path() + "/dest"));
}

TEST(Dates, UtcDatesRoundTrip) {
  engine::Date d = engine::utc_date(1798286400);
  EXPECT_EQ(d.year, 2026);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 26);
  EXPECT_EQ(d.hour, 12);
  EXPECT_EQ(d.weekday, 6);
  EXPECT_EQ(engine::epoch_from_utc(d), 1798286400);
  EXPECT_EQ(engine::utc_date(0).year, 1970);
  EXPECT_EQ(engine::utc_date(951782400).day, 29);  // 2000-02-29
}

}  // namespace
