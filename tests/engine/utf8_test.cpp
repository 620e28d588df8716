#include "engine/utf8.h"

#include <gtest/gtest.h>

namespace {

namespace u = engine::utf8;

TEST(Utf8, CodePointsAndLength) {
  EXPECT_EQ(u::code_points("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
            (std::vector<char32_t>{U'A', 0xE9, 0x20AC, 0x1F600}));
  EXPECT_EQ(u::length("h\xC3\xA9llo"), 5u);
  // Invalid bytes are one replacement character each.
  EXPECT_EQ(u::code_points("a\xFF\xC3"), (std::vector<char32_t>{U'a', 0xFFFD, 0xFFFD}));
  EXPECT_EQ(u::length(""), 0u);
}

TEST(Utf8, MalformedSequencesAreOneReplacementEach) {
  struct Case {
    std::string text;
    std::vector<char32_t> want;
  };
  for (const Case& c : std::vector<Case>{
           {"\xC0\xAF", {0xFFFD, 0xFFFD}},                          // overlong "/"
           {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},              // a surrogate
           {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // past U+10FFFF
           {"\xE2\x82", {0xFFFD, 0xFFFD}},                          // cut short at the end
           {"\xE2\x82x", {0xFFFD, 0xFFFD, U'x'}},                   // cut short before a letter
           {"\xC3\xA9\xE2", {0xE9, 0xFFFD}},                        // a valid one, then a cut one
           {"\xF0\x9F\x98\x80\x80", {0x1F600, 0xFFFD}},             // a stray continuation byte
       })
    EXPECT_EQ(u::code_points(c.text), c.want);
}

TEST(Utf8, CuttingNeverSplitsACharacter) {
  struct Case {
    std::string text;
    size_t max;
    std::string want;
  };
  for (const Case& c : std::vector<Case>{
           {"abc", 5, "abc"},
           {"abc", 2, "ab"},
           {"a\xC3\xA9", 2, "a"},  // é needs bytes 2-3
           {"a\xC3\xA9", 3, "a\xC3\xA9"},
           {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},
           {"\xF0\x9F\x98\x80", 3, ""},
           {"ab", 0, ""},
       })
    EXPECT_EQ(u::cut_bytes(c.text, c.max), c.want) << c.text << " " << c.max;
}

TEST(Utf8, DropLastAndFromChar) {
  EXPECT_EQ(u::drop_last("ab\xC3\xA9"), "ab");
  EXPECT_EQ(u::drop_last("a"), "");
  EXPECT_EQ(u::drop_last(""), "");
  EXPECT_EQ(u::from_char("--\xC3\xA9x", 2), "\xC3\xA9x");
  EXPECT_EQ(u::from_char("\xC3\xA9-x", 2), "x");
  EXPECT_EQ(u::from_char("-", 2), "");
  EXPECT_EQ(u::encode(0x20AC), "\xE2\x82\xAC");
}

}  // namespace
