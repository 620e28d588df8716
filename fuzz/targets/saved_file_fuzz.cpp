// The saved-file decoder and the load's validating scan (same verdict as the parser, members
// that read back as the parser's table), then a settings section over the input as its file:
// load, save before any read, change, save, reload. Selector byte: bit 0 picks the text form (scrambled on a
// device profile, plain in debug mode on the simulator).
#include "engine/json_scan.h"
#include "fuzz_target.h"
#include "tiltmoss/fw_data_support.h"

FUZZ_TARGET(saved_file) {
  fuzz::Input in(data, size);
  const bool plain = in.take_byte() & 1;
  const std::string bytes = in.rest();
  harness::Harness h(fw_data_test::options(plain ? "simulator" : "android"));
  namespace mod_utils = tiltmoss::mod_utils;
  namespace mod_data = tiltmoss::mod_data;

  engine::json decoded = mod_utils::jsn_zzz_decode(bytes);
  FUZZ_CHECK(engine::json_depth(decoded) <= engine::kMaxJsonDepth);

  h.write_document("app.jsn", bytes);
  fw_data_test::start_core();

  std::string text = bytes;
  if (text.rfind("zzz", 0) == 0) text = tiltmoss::mod_tkext::string_decode(text.substr(3)).value_or("");
  std::vector<engine::JsonMember> members;
  const engine::JsonScan scan = engine::scan_json(text, &members);
  const auto parsed = engine::parse_json(text);
  FUZZ_CHECK((scan != engine::JsonScan::Invalid) == parsed.has_value());
  FUZZ_CHECK((scan == engine::JsonScan::Object) == (parsed && parsed->is_object()));
  if (scan == engine::JsonScan::Object) {
    engine::json rebuilt = engine::json::object();
    for (const auto& m : members) {
      auto value = engine::parse_json(m.value);
      FUZZ_CHECK(value.has_value());
      rebuilt[engine::json_key_string(m.key)] = std::move(*value);
    }
    FUZZ_CHECK(rebuilt == *parsed);
  }

  tiltmoss::c_settings* app = mod_data::section("app");
  FUZZ_CHECK(app);
  if (decoded.is_object()) {
    // Before any read, a save writes the texts kept from the file: it reads back as it loaded.
    FUZZ_CHECK(app->save());
    FUZZ_CHECK(mod_utils::read_file_jsnobj("app.jsn", engine::Folder::Documents) == decoded);
  }
  FUZZ_CHECK(app->_settings().is_object());
  // A file that did not load is kept aside, byte for byte; one that loaded stays as it was.
  if (decoded.is_object()) {
    FUZZ_CHECK(app->_settings() == decoded);
    FUZZ_CHECK(!engine::Files::exists(h.path_in(engine::Folder::Documents, "app.jsn.damaged")));
  } else {
    FUZZ_CHECK(app->_settings().empty());
    FUZZ_CHECK(engine::Files::read(h.path_in(engine::Folder::Documents, "app.jsn.damaged")) == bytes);
  }

  // Changes: the decoded value under a key, a count, a sub-entry, then a reload from disk.
  engine::json before = app->_settings();
  if (mod_data::set("app", "fuzz_value", decoded)) {
    if (engine::is_absent(decoded))
      before.erase("fuzz_value");
    else
      before["fuzz_value"] = decoded;
  }
  mod_data::inc("app", "fuzz_count", 1);
  mod_data::set_sub("app", "fuzz_sub", "k", bytes.size() % 2 ? engine::json("odd") : engine::json(1.5));
  engine::json saved = app->_settings();
  app->load();
  FUZZ_CHECK(app->_settings() == saved);
  if (!engine::is_absent(decoded) && saved.contains("fuzz_value"))
    FUZZ_CHECK(saved["fuzz_value"] == before["fuzz_value"]);

  // The whole table stored again and read by a second run of the same install.
  if (decoded.is_object() && mod_data::set_all("app", decoded)) {
    app->load();
    FUZZ_CHECK(app->_settings() == decoded);
  }
  return 0;
}
