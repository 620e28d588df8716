// JSON values and the two rules every layer applies to them.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {

using json = nlohmann::json;

// Absent is a missing key or null. Absent and false differ: a stored false is a value.
inline bool is_absent(const json& v) { return v.is_null() || v.is_discarded(); }

// The truth rule: everything but absent and false is true (0 and "" included).
inline bool truthy(const json& v) { return !(is_absent(v) || (v.is_boolean() && !v.get<bool>())); }

// A number, or a text that reads wholly as a number (values that arrive from the
// service as texts); anything else gives nullopt.
std::optional<double> to_number(const json& v);

// Value of key in an object, or null when v is not an object or has no such key.
const json& field(const json& v, const std::string& key);

// The printable form of a number: whole numbers without a fraction ("12", not "12.0"), others
// with 14 significant digits. "" for a value that is not a number.
std::string number_text(const json& v);

// Parses text; nullopt when it is not JSON. Never throws.
std::optional<json> parse_json(std::string_view text);

}  // namespace engine
