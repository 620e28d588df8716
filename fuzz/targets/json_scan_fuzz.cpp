// The validating scan a section's file goes through at load: it accepts exactly the texts the
// parser accepts, and an object's members, each parsed from its own text, make the parser's
// table. The input is the text itself.
#include "engine/json_scan.h"
#include "fuzz_target.h"

FUZZ_TARGET(json_scan) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<engine::JsonMember> members;
  const engine::JsonScan scan = engine::scan_json(text, &members);
  const auto parsed = engine::parse_json(text);
  FUZZ_CHECK((scan != engine::JsonScan::Invalid) == parsed.has_value());
  FUZZ_CHECK((scan == engine::JsonScan::Object) == (parsed && parsed->is_object()));
  if (scan != engine::JsonScan::Object) {
    FUZZ_CHECK(members.empty());
    return 0;
  }
  engine::json rebuilt = engine::json::object();
  for (const auto& m : members) {
    FUZZ_CHECK(m.key.data() >= text.data() && m.value.data() + m.value.size() <= text.data() + text.size());
    auto value = engine::parse_json(m.value);
    FUZZ_CHECK(value.has_value());
    rebuilt[engine::json_key_string(m.key)] = std::move(*value);
  }
  FUZZ_CHECK(rebuilt == *parsed);
  return 0;
}
