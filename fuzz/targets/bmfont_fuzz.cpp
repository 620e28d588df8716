// The bitmap font loader and label over the input as a font file: parse, lay texts out, load it
// from the resource folder beside a page image, label it, change its text, remove it.
#include "engine/display.h"
#include "engine/files.h"
#include "engine/image.h"
#include "fuzz_target.h"
#include "run_folder.h"
#include "support/harness.h"
#include "tiltmoss/ui/bmfont.h"
#include "tiltmoss/ui/mod_bmflabel.h"

namespace {

const std::string& resources() {
  static const fuzz::RunFolder dir("bmfont", [](const std::string& d) {
    engine::Files::make_dirs(d + "/res/fonts");
    auto page = engine::image::make_bitmap(64, 64);
    engine::image::save_png(*page, d + "/res/fonts/page.png");
  });
  return dir.path();
}

}  // namespace

FUZZ_TARGET(bmfont) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto font = tiltmoss::parse_bmfont(text);
  FUZZ_CHECK(font != nullptr);
  const char* samples[] = {"AV", "Hello\nWorld", "\xC3\xA9t\xC3\xA9", "\xFF\xFE broken", ""};
  for (const char* s : samples) {
    auto layout = tiltmoss::layout_bmfont(*font, s);
    for (const auto& g : layout.glyphs)
      FUZZ_CHECK(g.frame >= 1 && static_cast<size_t>(g.frame) <= font->frames.size());
  }

  engine::Files::write_atomic(resources() + "/res/fonts/input.fnt", text);
  harness::Options o;
  o.resource_dir = resources();
  harness::Harness h(o);
  namespace bmf = tiltmoss::mod_bmflabel;
  auto loaded = bmf::loadBMFFont("res/fonts/input.fnt");
  FUZZ_CHECK(loaded != nullptr);
  auto label = bmf::createLabel(loaded, "AV B", "left", "bottom");
  FUZZ_CHECK(label != nullptr);
  engine::display::getCurrentStage().root()->insert(label);
  label->setText("Hello\nWorld \xC3\xA9");
  label->setText(engine::json(12.5));
  h.frames(2);
  label->removeSelf();
  h.frames(1);
  return 0;
}
