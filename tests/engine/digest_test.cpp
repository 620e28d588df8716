/*
 * Checks the hashes against fixed pairs of text and hex digest, then base64 in both directions.
 * Encoding must match to the letter; decoding is more lenient and returns an optional, so
 * malformed text gives no value rather than partial bytes.
 */
#include "engine/digest.h"

#include <gtest/gtest.h>

namespace {

using engine::digest::base64_decode;
using engine::digest::base64_encode;

TEST(Digest, KnownVectors) {
  struct Case {
    std::string in, md5, sha1;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
       "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
      {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b",
       "4a3dec2d1f8245280855c42db0ee4239f917fdb8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::digest::md5_hex(c.in), c.md5) << c.in;
    EXPECT_EQ(engine::digest::sha1_hex(c.in), c.sha1) << c.in;
  }
}

TEST(Base64, EncodesTheStandardVectors) {
  struct Case {
    std::string plain, coded;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"},
               {std::string("\xff\xfe\x00", 3), "//4A"}};
  // Both directions run from one table. The last row has its length spelled out to keep the zero
  // byte: FF FE 00 splits into the six-bit values 63, 63, 56, 0, which are "//4A".
  for (const auto& c : cases) {
    EXPECT_EQ(base64_encode(c.plain), c.coded);
    EXPECT_EQ(base64_decode(c.coded), c.plain) << c.coded;
  }
}

TEST(Base64, RoundTripsEveryByteAndLength) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  // 17 leaves 2 when divided by 3, so successive lengths pass through every padding case: 0, 17
  // and 34 need none, one and two "=".
  for (size_t n = 0; n <= all.size(); n += 17) {
    std::string part = all.substr(0, n);
    EXPECT_EQ(base64_decode(base64_encode(part)), part) << n;
  }
}

TEST(Base64, DecodesLenientlyButRejectsGarbage) {
  EXPECT_EQ(base64_decode("Zm9v\nYmFy\r\n"), "foobar");
  EXPECT_EQ(base64_decode("Zm9vYg"), "foob");  // padding left off
  EXPECT_EQ(base64_decode("Zm9vYmE"), "fooba");
  // Five characters leave one over after a group of four, and its 6 bits cannot fill a byte.
  EXPECT_FALSE(base64_decode("Zm9vY"));  // a length no encoding gives
  EXPECT_FALSE(base64_decode("Zm9v!mFy"));
  EXPECT_FALSE(base64_decode("Zg==Zm9v"));  // padding inside
}

}  // namespace
