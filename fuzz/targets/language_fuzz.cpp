// The language loader over the input as the app's language file ("tiltmoss_app/lang/lang.jsn",
// merged over the framework's), then texts looked up with and without values, and a change of
// language.
#include <filesystem>

#include "engine/files.h"
#include "fuzz_target.h"
#include "run_folder.h"
#include "support/harness.h"
#include "tiltmoss/ui/mgr_lang.h"

namespace {

namespace fs = std::filesystem;

const std::string& resources() {
  static const fuzz::RunFolder dir("lang", [](const std::string& d) {
    engine::Files::make_dirs(d + "/tiltmoss_app/lang");
    engine::Files::make_dirs(d + "/tiltmoss/lang");
    fs::copy_file(harness::resource_dir() + "/tiltmoss/lang/clang.jsn", d + "/tiltmoss/lang/clang.jsn",
                  fs::copy_options::overwrite_existing);
  });
  return dir.path();
}

}  // namespace

FUZZ_TARGET(language) {
  fuzz::Input in(data, size);
  const uint8_t selector = in.take_byte();
  const std::string text = in.rest();
  // Either the app's file or a language's own file.
  const std::string name = selector & 1 ? "tiltmoss_app/lang/lang.jsn" : "tiltmoss_app/lang/lang_en.jsn";
  engine::Files::remove(resources() + "/tiltmoss_app/lang/lang.jsn");
  engine::Files::remove(resources() + "/tiltmoss_app/lang/lang_en.jsn");
  engine::Files::write_atomic(resources() + "/" + name, text);
  harness::Options o;
  o.resource_dir = resources();
  harness::Harness h(o);
  namespace lang = tiltmoss::mgr_lang;
  lang::init();
  auto tree = engine::parse_json(text);
  std::vector<std::string> keys = {"ok", "cancel", "title", ""};
  if (tree && tree->is_object()) {
    int n = 0;
    for (auto it = tree->begin(); it != tree->end() && n < 8; ++it, ++n) keys.push_back(it.key());
  }
  for (const auto& k : keys) {
    lang::getString(k);
    lang::getString(k, engine::json::array({1, "two", nullptr}));
    lang::stringExists(k);
    lang::getValue(k);
  }
  lang::setLang("en");
  for (const auto& k : keys) lang::getString(k);
  lang::getLang();
  return 0;
}
