// A validating pass over JSON text that builds no value.
//
// scan_json accepts exactly the texts that parse_json accepts (the same grammar, a leading
// byte-order mark skipped, strings of valid UTF-8 and well-paired \u escapes, no number that
// overflows a double, nesting up to max_depth), at a fraction of the cost of building the
// value: a large saved file is checked whole at load while its values are parsed only when
// read. For an object at the top it also gives each member's key and value as they stand in
// the text.
#pragma once

#include <string_view>
#include <vector>

#include "engine/json.h"

namespace engine {

struct JsonMember {
  std::string_view key;    // the key's text, with its quotes and escapes
  std::string_view value;  // the value's text, without the white space around it
};

enum class JsonScan {
  Invalid,  // parse_json(text, max_depth) would refuse it
  Object,   // an object, whose members are given
  Other,    // any other JSON value
};

// With members given, they are filled (in the order of the text, a key given twice listed
// twice) when the text is an object, and left empty otherwise.
JsonScan scan_json(std::string_view text, std::vector<JsonMember>* members = nullptr,
                   int max_depth = kMaxJsonDepth);

// The text of a key as scan_json gives it, as the string it stands for. Fast for a key without
// escapes; one with escapes goes through the parser.
std::string json_key_string(std::string_view key_text);

}  // namespace engine
