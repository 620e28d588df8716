// Both layout builders over the input as a layout file: build, lay out, play each sequence the
// file names, touch the screen, remove. Selector byte: bit 0 builds the file as given; otherwise
// a "ver" below 3 is forced (the older files' builder). A nested file reference reaches the
// fixture layouts beside it.
#include <filesystem>
#include <fstream>

#include "engine/display.h"
#include "engine/touch.h"
#include "fuzz_target.h"
#include "run_folder.h"
#include "support/harness.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

namespace fs = std::filesystem;

// One resource folder for the whole run: the layout fixtures, plus the input's file.
const std::string& resources() {
  static const fuzz::RunFolder dir("layout", [](const std::string& d) {
    fs::copy(harness::source_dir() + "/tests/tiltmoss/fixtures/tui", d,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  });
  return dir.path();
}

}  // namespace

FUZZ_TARGET(layout) {
  fuzz::Input in(data, size);
  const uint8_t selector = in.take_byte();
  std::string text = in.rest();
  if (!(selector & 1)) {
    // The same tree for the older builder: "ver" 2 in front of the root's keys.
    auto v = engine::parse_json(text);
    if (v && v->is_object()) {
      (*v)["ver"] = 2;
      text = v->dump();
    }
  }
  { std::ofstream(resources() + "/res/ccb/fuzz_input.tui", std::ios::binary | std::ios::trunc) << text; }
  harness::Options o;
  o.resource_dir = resources();
  harness::Harness h(o);
  engine::display::getCurrentStage().set_content_size(640, 960);
  int events = 0;
  auto root = tiltmoss::mgr_tui::loadtui("ccb/fuzz_input.tui", [&](const tiltmoss::mgr_tui::TuiEvent&) {
    ++events;
    return true;
  });
  if (!root) return 0;
  engine::display::getCurrentStage().root()->insert(root);
  tiltmoss::mgr_tui::tui_updateLayout(root);
  tiltmoss::mgr_tui::tui_updateChildrenLayout(root);
  const engine::json tree = engine::parse_json(text).value_or(engine::json());
  const engine::json& sequences = engine::field(tree, "sequences");
  if (sequences.is_array()) {
    int played = 0;
    for (const auto& s : sequences) {
      const engine::json& name = engine::field(s, "name");
      if (!name.is_string() || ++played > 4) continue;
      tiltmoss::mgr_tui::play(root, name.get<std::string>(), 1, nullptr);
      h.advance_ms(250);
    }
  }
  tiltmoss::mgr_tui::play_autoplay(root, 1);
  for (double x : {10.0, 320.0, 630.0})
    for (double y : {10.0, 480.0, 950.0}) {
      engine::touch::inject("began", x, y, 1);
      engine::touch::inject("ended", x, y, 1);
    }
  h.advance_ms(500);
  tiltmoss::mgr_tui::tui_removeSelf(root);
  FUZZ_CHECK(root->parent() == nullptr);
  h.frames(2);
  return 0;
}
