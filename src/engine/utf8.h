// UTF-8 text by characters (through utfcpp). Bytes that are not valid UTF-8 count as one
// U+FFFD character each, so no text makes these calls fail.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

// Decodes the character at byte offset at: its code point into cp and its length in bytes
// (1 with U+FFFD for a byte that starts no valid character). at must be inside text.
size_t decode(std::string_view text, size_t at, char32_t& cp);

// Calls fn(code point, byte offset, byte length) for each character in order.
void for_each(std::string_view text, const std::function<void(char32_t, size_t, size_t)>& fn);

std::vector<char32_t> code_points(std::string_view text);
size_t length(std::string_view text);  // characters

// The longest start of text of at most max_bytes bytes that ends on a character boundary.
std::string_view cut_bytes(std::string_view text, size_t max_bytes);
// text without its last character.
std::string_view drop_last(std::string_view text);
// text from its character number from (0-based) to the end.
std::string_view from_char(std::string_view text, size_t from);

std::string encode(char32_t code_point);

}  // namespace engine::utf8
