// The validating scan: the same verdict as the parser on every rule of the grammar, and the
// members of an object as they stand in the text.
#include "engine/json_scan.h"

#include <gtest/gtest.h>

namespace {

using engine::json;
using engine::JsonScan;

// The innermost pair is an empty array and counts as a level itself, so the depth is exact: 2
// gives [[]].
std::string nested(int depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonScan, AcceptsExactlyWhatTheParserAccepts) {
  using namespace std::string_literals;
  // Rows with a zero byte carry the s suffix, as a plain literal would end there. A number is
  // invalid when it overflows a double, whatever its exponent looks like: 0.000001e314 is 1e308
  // and passes, while a 1 with 309 zeros does not. Underflow passes. The raw byte rows cover
  // overlong forms, encoded surrogates, code points above U+10FFFF and cut sequences.
  struct Case {
    std::string text;
    JsonScan want;
  } cases[] = {
      {"", JsonScan::Invalid},
      {" \t\r\n{} ", JsonScan::Object},
      {"[1, \"a\", true, false, null, {}]", JsonScan::Other},
      {"\xEF\xBB\xBF{}", JsonScan::Object},
      {" \xEF\xBB\xBF{}", JsonScan::Invalid},
      {"\xEF\xBB{}", JsonScan::Invalid},
      {"{\"a\":1}\0garbage"s, JsonScan::Object},  // the parser stops at a NUL byte
      {"\0"s, JsonScan::Invalid},
      {"[1,\0]"s, JsonScan::Invalid},
      {"{\"a\":1} x", JsonScan::Invalid},
      {"{\"a\":1,}", JsonScan::Invalid},
      {"[1,]", JsonScan::Invalid},
      {"{\"a\" 1}", JsonScan::Invalid},
      {"{1:1}", JsonScan::Invalid},
      {"truex", JsonScan::Invalid},
      {"nul", JsonScan::Invalid},
      // numbers
      {"-0", JsonScan::Other},
      {"-", JsonScan::Invalid},
      {"01", JsonScan::Invalid},
      {"1.", JsonScan::Invalid},
      {".5", JsonScan::Invalid},
      {"1.5e", JsonScan::Invalid},
      {"+1", JsonScan::Invalid},
      {"1E+5", JsonScan::Other},
      {"1e308", JsonScan::Other},
      {"1.7976931348623157e308", JsonScan::Other},
      {"1.7976931348623159e308", JsonScan::Invalid},
      {"1e309", JsonScan::Invalid},
      {"-1e400", JsonScan::Invalid},
      {"0.000001e314", JsonScan::Other},
      {"0.0e99999", JsonScan::Other},
      {"1e-99999", JsonScan::Other},
      {"123456789012345678901234567890", JsonScan::Other},
      {"1" + std::string(309, '0'), JsonScan::Invalid},
      {"1" + std::string(308, '0'), JsonScan::Other},
      // strings
      {"\"\x7F\"", JsonScan::Other},
      {"\"a\x01\"", JsonScan::Invalid},
      {"\"a\0\""s, JsonScan::Invalid},
      {"\"\\/\\b\\f\\n\\r\\t\\\"\\\\\"", JsonScan::Other},
      {"\"\\q\"", JsonScan::Invalid},
      {"\"\\u00e9\"", JsonScan::Other},
      {"\"\\u00\"", JsonScan::Invalid},
      {"\"\\ud800\\udc00\"", JsonScan::Other},
      {"\"\\ud800\"", JsonScan::Invalid},
      {"\"\\ud800\\u0041\"", JsonScan::Invalid},
      {"\"\\udc00\"", JsonScan::Invalid},
      {"\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"", JsonScan::Other},
      {"\"\xC0\x80\"", JsonScan::Invalid},
      {"\"\xE0\x9F\x80\"", JsonScan::Invalid},
      {"\"\xED\xA0\x80\"", JsonScan::Invalid},
      {"\"\xF4\x90\x80\x80\"", JsonScan::Invalid},
      {"\"\xF5\x80\x80\x80\"", JsonScan::Invalid},
      {"\"\x80\"", JsonScan::Invalid},
      {"\"\xC3\"", JsonScan::Invalid},
      {"\"abcdefghijklmnop", JsonScan::Invalid},
      // nesting
      {nested(engine::kMaxJsonDepth), JsonScan::Other},
      {nested(engine::kMaxJsonDepth + 1), JsonScan::Invalid},
      {std::string(100000, '['), JsonScan::Invalid},
  };
  for (const auto& c : cases) {
    // Some texts are not valid UTF-8, and dump() throws on those by default. The replace handler
    // and the ASCII output keep the trace printable, and the cut keeps the deep rows short.
    SCOPED_TRACE(json(c.text).dump(-1, ' ', true, json::error_handler_t::replace).substr(0, 80));
    EXPECT_EQ(engine::scan_json(c.text), c.want);
    // The parser runs on the same text, so each row fixes both verdicts, and a change to one
    // grammar alone fails here.
    EXPECT_EQ(engine::parse_json(c.text).has_value(), c.want != JsonScan::Invalid);
  }
}

TEST(JsonScan, GivesEachMemberOfAnObjectAsItStands) {
  // The first value holds a closing brace and an escaped quote inside a string, so a scan that
  // merely counts braces would end it too early. The key b appears twice.
  const std::string text =
      " { \"a\\u0041\" : [1, {\"k\": \"}\\\"]\"}] ,\"b\":1e3,\n\"b\" : {} ,\"c\":\"q\" } ";
  std::vector<engine::JsonMember> members;
  ASSERT_EQ(engine::scan_json(text, &members), JsonScan::Object);
  // Repeated keys are kept as separate members in text order; a parsed object would hold b just
  // once.
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(members[0].key, "\"a\\u0041\"");
  EXPECT_EQ(engine::json_key_string(members[0].key), "aA");
  // Values lose the spaces around them but keep those inside.
  EXPECT_EQ(members[0].value, "[1, {\"k\": \"}\\\"]\"}]");
  EXPECT_EQ(members[1].value, "1e3");
  EXPECT_EQ(engine::json_key_string(members[2].key), "b");
  EXPECT_EQ(members[2].value, "{}");
  EXPECT_EQ(members[3].value, "\"q\"");

  // The vector still holds four members from the scan above, so this checks that it is emptied. An
  // object inside an array yields no members.
  EXPECT_EQ(engine::scan_json("[{\"a\":1}]", &members), JsonScan::Other);
  EXPECT_TRUE(members.empty());
  // The member a is complete before the error at b, yet nothing is handed out: a failed scan
  // leaves no partial list.
  EXPECT_EQ(engine::scan_json("{\"a\":1,\"b\":}", &members), JsonScan::Invalid);
  EXPECT_TRUE(members.empty());
}

}  // namespace
