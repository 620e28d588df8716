/*
 * Checks the rules the engine lays over JSON values, files on disk and calendar dates. The JSON
 * tests follow a value from text through the depth limit to truth, number and integer conversion,
 * where a value that does not fit gives an empty result instead of a wrapped one. The file tests
 * build their folder roots inside a temporary folder and check which path a name resolves to and
 * what a failed write or copy leaves behind. The date tests convert in both directions between
 * epoch seconds and UTC fields.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/files.h"
#include "engine/json.h"
#include "support/harness.h"

namespace {

using engine::json;

TEST(JsonRules, TruthAndNumbersFromText) {
  // Only null and false count as false here; zero, the empty string and an empty object are true,
  // unlike in C++.
  struct Case {
    json v;
    bool truthy;
  } cases[] = {{json(), false}, {json(false), false}, {json(true), true},
               {json(0), true}, {json(""), true},     {json::object(), true}};
  for (auto& c : cases) EXPECT_EQ(engine::truthy(c.v), c.truthy) << c.v.dump();

  EXPECT_EQ(engine::to_number(json("12.5")), 12.5);
  // Spaces around the number are skipped, but the rest of the text must be a number in full: 12abc
  // gives nothing, not 12.
  EXPECT_EQ(engine::to_number(json(" 7 ")), 7.0);
  EXPECT_EQ(engine::to_number(json(3)), 3.0);
  EXPECT_FALSE(engine::to_number(json("12abc")));
  EXPECT_FALSE(engine::to_number(json("")));
  EXPECT_FALSE(engine::to_number(json(true)));
  EXPECT_FALSE(engine::parse_json("{bad"));
}

// Repeats open and close around inner, so depth 2 with brackets gives [[1]]. The number inside
// adds no level; an opening text with two containers in it adds two per step.
std::string nested(const std::string& open, const std::string& close, int depth,
                   const std::string& inner = "1") {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

TEST(JsonParse, NestingBeyondTheLimitIsRefusedWithoutExhaustingTheStack) {
  const int limit = engine::kMaxJsonDepth;
  // The mixed rows open an array and an object in each step, so limit / 2 steps stay within the
  // limit and one step more goes past it.
  struct Case {
    std::string text;
    bool parses;
  } cases[] = {
      {nested("[", "]", limit), true},
      {nested("[", "]", limit + 1), false},
      {nested("{\"a\":", "}", limit), true},
      {nested("{\"a\":", "}", limit + 1), false},
      {nested("[{\"k\":", "}]", limit / 2), true},
      {nested("[{\"k\":", "}]", limit / 2 + 1), false},
      // Deep enough to overflow any recursive copy, dump or compare of the value.
      {"{\"aids\":" + nested("[", "]", 100000) + "}", false},
      {nested("{\"a\":", "}", 60000), false},
      // Unclosed deep text fails as well, not only well-formed deep text.
      {std::string(200000, '['), false},
      {"\xEF\xBB\xBF{\"a\":1}", true},
      {"{\"a\":1} trailing", false},
      {"", false},
  };
  for (const auto& c : cases) {
    auto v = engine::parse_json(c.text);
    EXPECT_EQ(v.has_value(), c.parses) << c.text.substr(0, 40) << " (" << c.text.size() << " bytes)";
    if (v) {
      EXPECT_LE(engine::json_depth(*v), limit);
    }
  }
  // The throwing form tells the two failures apart by exception type, while parse_json gives the
  // same empty result for both.
  EXPECT_THROW(engine::parse_json_or_throw(nested("[", "]", limit + 1)), engine::json_too_deep);
  EXPECT_THROW(engine::parse_json_or_throw("{bad"), json::parse_error);
  // The limit can be passed per call and is inclusive: three levels pass a limit of 3 and four do
  // not.
  EXPECT_EQ(engine::parse_json_or_throw(nested("[", "]", 3), 3), json::parse("[[[1]]]"));
  EXPECT_FALSE(engine::parse_json(nested("[", "]", 4), 3));
}

TEST(JsonParse, DepthCountsContainersWithoutRecursion) {
  EXPECT_EQ(engine::json_depth(json(1)), 0);
  EXPECT_EQ(engine::json_depth(json::array()), 1);
  // The four levels are the outer object, its array, the object inside that and the empty array at
  // b. The deepest branch counts, not the number of containers.
  EXPECT_EQ(engine::json_depth(json::parse(R"({"a":[1,{"b":[]}],"c":2})")), 4);
  // A value built in memory (not parsed) may be deeper than the limit; the count stops early.
  json deep = json::array();
  // Moving the value avoids copying the whole chain in each round. The result is 10001 levels
  // deep, as the starting array counts too.
  for (int i = 0; i < 10000; ++i) deep = json::array({std::move(deep)});
  // A count that stops early returns one more than the given cap, so 301 means deeper than 300.
  EXPECT_EQ(engine::json_depth(deep, 300), 301);
}

TEST(JsonNumbers, IntegersOutsideTheirTypeAreRefused) {
  // Fractions are cut toward zero, so -7.9 gives -7, and numeric text is accepted. Booleans, null
  // and arrays are not numbers. The literal 9.223372036854775807e18 rounds to 2^63 as a double,
  // one above the largest int64_t, so it is refused although the same digits as an integer pass.
  struct Case {
    json v;
    std::optional<int> as_int;
    std::optional<int64_t> as_int64;
  } cases[] = {
      {json(5), 5, 5},
      {json(-7.9), -7, -7},
      {json(7.9), 7, 7},
      {json("12"), 12, 12},
      {json(" -3 "), -3, -3},
      {json(2147483647), 2147483647, 2147483647},
      {json(2147483648.0), std::nullopt, 2147483648LL},
      {json(-2147483648.0), -2147483647 - 1, -2147483648LL},
      {json(-2147483649.0), std::nullopt, -2147483649LL},
      {json(1.8e20), std::nullopt, std::nullopt},
      {json(-1.8e20), std::nullopt, std::nullopt},
      {json(1e300), std::nullopt, std::nullopt},
      {json(9223372036854775807LL), std::nullopt, 9223372036854775807LL},
      {json(18446744073709551615ULL), std::nullopt, std::nullopt},
      {json(9.223372036854775807e18), std::nullopt, std::nullopt},
      {json("1e300"), std::nullopt, std::nullopt},
      {json("abc"), std::nullopt, std::nullopt},
      {json(true), std::nullopt, std::nullopt},
      {json(), std::nullopt, std::nullopt},
      {json::array({1}), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::to_int(c.v), c.as_int) << c.v.dump();
    EXPECT_EQ(engine::to_int<int64_t>(c.v), c.as_int64) << c.v.dump();
  }
  EXPECT_FALSE(engine::checked_int(std::nan("")));
  EXPECT_FALSE(engine::checked_int(HUGE_VAL));
  // The range applies to the value after the fraction is cut: 255.5 becomes 255 and fits, and -0.5
  // becomes 0 and fits an unsigned type, while 256 and -1 do not.
  EXPECT_EQ(engine::checked_int<uint8_t>(255.5), 255);
  EXPECT_FALSE(engine::checked_int<uint8_t>(256));
  EXPECT_FALSE(engine::checked_int<uint32_t>(-1));
  EXPECT_EQ(engine::checked_int<uint32_t>(-0.5), 0u);
}

TEST(Files, PathsStayInsideTheirFolder) {
  harness::TempDir dir;
  engine::Files files(engine::make_folder_roots(dir.path() + "/res", dir.path()));
  EXPECT_TRUE(files.path_for("a/b.jsn", engine::Folder::Documents));
  EXPECT_FALSE(files.path_for("../x", engine::Folder::Documents));
  // Going down one folder does not pay for two steps up, so this path ends outside the root.
  EXPECT_FALSE(files.path_for("a/../../x", engine::Folder::Documents));
  EXPECT_FALSE(files.path_for("/etc/passwd", engine::Folder::Documents));
  EXPECT_FALSE(files.path_for("", engine::Folder::Documents));
  // Two dots inside a name are not a step up; a plain search for them would refuse this valid
  // name.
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
  // The overlay is consulted per file: a.txt exists in both folders and comes from the overlay,
  // b.txt falls back to the base.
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
  // The missing parent folder is not created; the write reports failure instead.
  EXPECT_FALSE(engine::Files::write_atomic(dir.path() + "/missing/f.jsn", "x"));
  // No temporary files are left behind.
  EXPECT_EQ(engine::Files::list(dir.path()), std::vector<std::string>{"f.jsn"});
}

TEST(Files, CopyOfAMissingSourceLeavesNoDestination) {
  harness::TempDir dir;
  EXPECT_FALSE(engine::Files::copy(dir.path() + "/none", dir.path() + "/dest"));
  // A failed copy must not leave an empty file that later looks like a real one.
  EXPECT_FALSE(engine::Files::exists(dir.path() + "/dest"));
}

TEST(Dates, UtcDatesRoundTrip) {
  engine::Date d = engine::utc_date(1798286400);
  EXPECT_EQ(d.year, 2026);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 26);
  EXPECT_EQ(d.hour, 12);
  // Weekdays count from Sunday as 0, so 6 is a Saturday.
  EXPECT_EQ(d.weekday, 6);
  EXPECT_EQ(engine::epoch_from_utc(d), 1798286400);
  EXPECT_EQ(engine::utc_date(0).year, 1970);
  EXPECT_EQ(engine::utc_date(951782400).day, 29);  // 2000-02-29
}

TEST(Dates, CalendarEdgesAndCarriedFields) {
  struct Case {
    int64_t epoch;
    int year, month, day, hour, minute, second, weekday;
  };
  // The second before the epoch needs division that rounds down: -1 is 23:59:59 on the day before,
  // not a negative second on 1 January 1970.
  const Case cases[] = {
      {0, 1970, 1, 1, 0, 0, 0, 4},
      {-1, 1969, 12, 31, 23, 59, 59, 3},        // before the epoch
      {951868799, 2000, 2, 29, 23, 59, 59, 2},  // a leap day of a 400-year
      {4107542400, 2100, 3, 1, 0, 0, 0, 1},     // 2100 is no leap year
      {1709164800, 2024, 2, 29, 0, 0, 0, 4},
      {253402300799, 9999, 12, 31, 23, 59, 59, 5},
  };
  for (const auto& c : cases) {
    engine::Date d = engine::utc_date(c.epoch);
    // Comparing the fields as one array shows the whole date when a single field is wrong.
    EXPECT_EQ((std::array{d.year, d.month, d.day, d.hour, d.minute, d.second, d.weekday}),
              (std::array{c.year, c.month, c.day, c.hour, c.minute, c.second, c.weekday}))
        << c.epoch;
    EXPECT_EQ(engine::epoch_from_utc(d), c.epoch);
  }
  // Fields past their range carry into the next ones.
  struct Carry {
    engine::Date d;
    int64_t epoch;
  };
  // The weekday is left at 0 in these rows, though 1 January 2026 is a Thursday, so the conversion
  // must not depend on it. For hour 25, 1767225600 plus 25 * 3600 gives 1767315600.
  const Carry carries[] = {
      {{2025, 13, 1, 0, 0, 0, 0}, 1767225600},  // month 13: January 2026
      {{2026, 3, 0, 0, 0, 0, 0}, 1772236800},   // day 0: 28 February 2026
      {{2026, 1, 1, 25, 0, 0, 0}, 1767315600},  // hour 25: 1 o'clock on 2 January
      {{2026, 1, 32, 0, 0, 0, 0}, 1769904000},  // day 32: 1 February
  };
  for (const auto& c : carries)
    EXPECT_EQ(engine::epoch_from_utc(c.d), c.epoch) << c.d.year << "-" << c.d.month << "-" << c.d.day;
}

}  // namespace
