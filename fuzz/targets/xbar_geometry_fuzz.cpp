// The promotion bar's geometry file: the input is the file of both orientations, then the bar is
// shown over a list of four apps, scrolled, touched and hidden. The bar shows exactly when the
// decoded file is a whole geometry, and then sits where its numbers say.
#include <cmath>

#include "engine/display.h"
#include "engine/files.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "engine/touch.h"
#include "fuzz_target.h"
#include "run_folder.h"
#include "support/harness.h"
#include "tiltmoss/ads/mod_ad_xbar.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/tiltmoss.h"

namespace {

// The folder is a function-local static, built on first use and kept across inputs, so each input
// must overwrite both geometry files in it.
const std::string& overlay() {
  static const fuzz::RunFolder dir(
      "xbar", [](const std::string& d) { engine::Files::make_dirs(d + "/tiltmoss_app/images/ad_xbar"); });
  return dir.path();
}

// Records differ only in their number: record(2) has adid 2, aid "702" and the name "App 2".
engine::json record(int i) {
  return {{"adid", i},
          {"aid", std::to_string(700 + i)},
          {"ad_method", "xb"},
          {"priority", 1},
          {"loc", "*"},
          {"begin_date", "0000-00-00 00:00:00"},
          {"end_date", "0000-00-00 00:00:00"},
          {"img", "icon.png"},
          {"appname", "App " + std::to_string(i)}};
}

}  // namespace

FUZZ_TARGET(xbar_geometry) {
  fuzz::Input in(data, size);
  const uint8_t selector = in.take_byte();
  const std::string text = in.rest();
  // The same text goes under both orientations' names, before the harness starts, so either value
  // of bit 0 reads this input.
  for (const char* o : {"l", "p"})
    engine::Files::write_atomic(
        overlay() + "/tiltmoss_app/images/ad_xbar/xbar_cfg_" + std::string(o) + ".jsn", text);
  harness::Options opts;
  opts.overlays.push_back(overlay());
  harness::Harness h(opts);
  // Bit 0: a landscape content area (the "l" file), else portrait.
  const bool landscape = selector & 1;
  engine::display::getCurrentStage().set_content_size(landscape ? 1136 : 640, landscape ? 640 : 1136);
  tiltmoss::load_root().init(nullptr);
  auto scene = std::make_shared<engine::Scene>("fuzz.xbar");
  engine::display::getCurrentStage().root()->insert(scene->view());
  tiltmoss::mod_data::set_all("appparams", {{"ax_until", 0}, {"ax_interval", 0}, {"ax_home", 1}});
  tiltmoss::mod_ads::set_ads_data({{"xbar", {record(1), record(2), record(3), record(4)}}});

  namespace xbar = tiltmoss::mod_ad_xbar;
  tiltmoss::mod_ads::ad_xbar_show(scene, "home");
  // The expected result is worked out from the input text itself, not read back from the bar.
  const auto geometry = xbar::parse_geometry(tiltmoss::mod_utils::jsn_zzz_decode(text));
  FUZZ_CHECK(static_cast<bool>(xbar::xbar_group()) == geometry.has_value());
  if (geometry) {
    const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
    // The bar is centred across and measured up from the bottom edge: with W 640 and a bar 600
    // wide, x is 20. The comparisons are exact, so the bar's arithmetic has to round the same way.
    FUZZ_CHECK(xbar::xbar_group()->x() == (W - geometry->xbar_width) / 2);
    FUZZ_CHECK(xbar::xbar_group()->y() == H - geometry->xbar_height - geometry->xbar_bottom_space);
    FUZZ_CHECK(xbar::ad_content_group()->numChildren() == 4);
  }
  // Bit 0 is already spent on the orientation; the other seven give 0 to 127, so 31 to 158 frames
  // run. Selector 5 means landscape and 33 frames.
  h.frames(static_cast<int>(selector >> 1) + 31);
  // With tiles 100 wide, each x must lie above -101 and at most 301: one tile width off the left
  // edge up to the fourth place, with one unit of slack.
  if (geometry)
    for (const auto& tile : xbar::ad_content_group()->children())
      FUZZ_CHECK(std::isfinite(tile->x()) && tile->x() > -geometry->xbar_ad_width - 1 &&
                 tile->x() <= geometry->xbar_ad_width * 3 + 1);
  // The touch is sent whether or not a bar is shown, 60 above the bottom edge: y 1076 in portrait,
  // 580 in landscape.
  engine::touch::inject("began", 100, engine::display::contentHeight() - 60);
  engine::touch::inject("ended", 100, engine::display::contentHeight() - 60);
  h.frames(2);
  // Hiding also runs when no bar came up, and must leave no group in either case.
  tiltmoss::mod_ads::ad_xbar_hide(scene);
  FUZZ_CHECK(!xbar::xbar_group());
  return 0;
}
