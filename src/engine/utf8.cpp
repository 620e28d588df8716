/*
 * Walks UTF-8 text character by character and never stops at bad bytes. decode does the work for
 * one position, for_each steps through the text by the lengths it returns, and the counting and
 * cutting functions build on for_each; encode goes the other way. The views returned point into
 * the caller's text and must not outlive it.
 */
#include "engine/utf8.h"

#include <utf8.h>

#include <algorithm>

namespace engine::utf8 {

namespace {

// Length of the valid character starting at at, or 0 when the bytes there are not one.
size_t char_length(std::string_view text, size_t at) {
  // A window of at most one character's worth of bytes: when the first character in it is
  // valid, the first invalid position (if any) lies beyond it.
  auto it = text.begin() + static_cast<std::ptrdiff_t>(at);
  auto window_end = it + static_cast<std::ptrdiff_t>(std::min<size_t>(4, text.size() - at));
  // This check is what permits the unchecked calls here and in decode, which do no validation of
  // their own.
  if (::utf8::find_invalid(it, window_end) == it) return 0;
  auto next = it;
  ::utf8::unchecked::next(next);
  return static_cast<size_t>(next - it);
}

}  // namespace

size_t decode(std::string_view text, size_t at, char32_t& cp) {
  unsigned char c = static_cast<unsigned char>(text[at]);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t n = char_length(text, at);
  if (n == 0) {
    // Advancing by one byte lets decoding recover at the next: E2 82 41 gives U+FFFD, U+FFFD and
    // "A".
    cp = 0xFFFD;
    return 1;
  }
  auto it = text.begin() + static_cast<std::ptrdiff_t>(at);
  cp = static_cast<char32_t>(::utf8::unchecked::next(it));
  return n;
}

void for_each(std::string_view text, const std::function<void(char32_t, size_t, size_t)>& fn) {
  size_t at = 0;
  while (at < text.size()) {
    char32_t cp;
    size_t n = decode(text, at, cp);
    fn(cp, at, n);
    at += n;
  }
}

std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for_each(text, [&](char32_t cp, size_t, size_t) { out.push_back(cp); });
  return out;
}

size_t length(std::string_view text) {
  size_t n = 0;
  for_each(text, [&](char32_t, size_t, size_t) { ++n; });
  return n;
}

std::string_view cut_bytes(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  size_t end = 0;
  for_each(text, [&](char32_t, size_t at, size_t n) {
    // Ends only grow, so the last one that fits wins: "aé" takes 3 bytes, and a limit of 2 leaves
    // "a".
    if (at + n <= max_bytes) end = at + n;
  });
  return text.substr(0, end);
}

std::string_view drop_last(std::string_view text) {
  size_t last = 0;
  for_each(text, [&](char32_t, size_t at, size_t) { last = at; });
  return text.substr(0, last);
}

std::string_view from_char(std::string_view text, size_t from) {
  // Starting at the text's end makes a from beyond the last character yield an empty view.
  size_t i = 0, start = text.size();
  bool found = false;
  for_each(text, [&](char32_t, size_t at, size_t) {
    if (!found && i == from) {
      start = at;
      found = true;
    }
    ++i;
  });
  return text.substr(start);
}

std::string encode(char32_t code_point) {
  std::string out;
  // Surrogates and values above the Unicode range have no valid UTF-8 form, and the unchecked
  // append would not refuse them.
  if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) code_point = 0xFFFD;
  ::utf8::unchecked::append(static_cast<uint32_t>(code_point), std::back_inserter(out));
  return out;
}

}  // namespace engine::utf8
