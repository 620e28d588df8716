// JSON values and the two rules every layer applies to them.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

using json = nlohmann::json;

// Absent is a missing key or null. Absent and false differ: a stored false is a value.
inline bool is_absent(const json& v) {
  return v.is_null() || v.is_discarded();
}

// The truth rule: everything but absent and false is true (0 and "" included).
inline bool truthy(const json& v) {
  return !(is_absent(v) || (v.is_boolean() && !v.get<bool>()));
}

// A number, or a text that reads wholly as a number (values that arrive from the
// service as texts); anything else gives nullopt.
std::optional<double> to_number(const json& v);

// Value of key in an object, or null when v is not an object or has no such key.
const json& field(const json& v, const std::string& key);

// The printable form of a number: whole numbers without a fraction ("12", not "12.0"), others
// with 14 significant digits. "" for a value that is not a number.
std::string number_text(const json& v);
// A value as text: a text as it is, a number in plain decimal, absent as "", any other value as
// its JSON text.
std::string text_of(const json& v);

// Arrays and objects nested deeper than this are damaged input: every reader refuses them, so
// no value held in memory is deep enough for the recursive copy, compare or dump to exhaust the
// stack.
inline constexpr int kMaxJsonDepth = 256;

// Thrown by parse_json_or_throw for text nested deeper than its limit.
struct json_too_deep : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The one JSON parser for text from files and the network: nlohmann's grammar (a leading
// UTF-8 byte order mark is skipped), with nesting limited to max_depth levels. Throws
// json::parse_error for text that is not JSON and json_too_deep for text nested too deep.
json parse_json_or_throw(std::string_view text, int max_depth = kMaxJsonDepth);

// Parses text; nullopt when it is not JSON or is nested deeper than max_depth. Never throws.
std::optional<json> parse_json(std::string_view text, int max_depth = kMaxJsonDepth);

// Nesting depth of a value: 0 for a scalar, 1 for an empty array or object, and so on; counts
// without recursion and stops at limit + 1 (so "deeper than limit" is cheap to ask).
int json_depth(const json& v, int limit = kMaxJsonDepth);

// The checked conversion from a number to an integer type: the whole part (toward zero, as a
// cast) when d is finite and the whole part fits T; nullopt otherwise. Every place where a
// number from a file or the network becomes an integer goes through it or through to_int.
template <class T = int>
std::optional<T> checked_int(double d) {
  static_assert(std::is_integral_v<T>);
  if (!std::isfinite(d)) return std::nullopt;
  d = std::trunc(d);
  // Both bounds are powers of two, exact as doubles; the upper one is excluded.
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = -2.0 * static_cast<double>(std::numeric_limits<T>::min() / 2) + 0.0;
  constexpr double top =
      std::is_signed_v<T> ? hi : 2.0 * static_cast<double>(std::numeric_limits<T>::max() / 2 + 1);
  if (d < lo || d >= top) return std::nullopt;
  return static_cast<T>(d);
}

// A JSON value as an integer of type T: a number, or a text that reads wholly as one
// (to_number), converted by checked_int. Integers stored as integers convert exactly.
template <class T = int>
std::optional<T> to_int(const json& v) {
  static_assert(std::is_integral_v<T>);
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(u);
  }
  if (v.is_number_integer()) {
    int64_t i = v.get<int64_t>();
    if constexpr (std::is_signed_v<T>) {
      if (i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
          i > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return std::nullopt;
    } else {
      if (i < 0 || static_cast<uint64_t>(i) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
        return std::nullopt;
    }
    return static_cast<T>(i);
  }
  auto d = to_number(v);
  if (!d) return std::nullopt;
  return checked_int<T>(*d);
}

}  // namespace engine
