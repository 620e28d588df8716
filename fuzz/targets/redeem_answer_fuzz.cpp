// The service's answer to a redeem code, through the started game: the input is the answer's
// body, served by a loopback server for a code sent as the redeem page sends it. Its reward
// actions grow counters and reach the game's "redeem" listener (stages and levels unlocked), its
// alerts are answered in turn. The code's caller hears once, and the sections the answer
// changed read back whole.
#include <memory>

#include "engine/alert.h"
#include "engine/files.h"
#include "engine/http.h"
#include "engine/json.h"
#include "fuzz_target.h"
#include "run_folder.h"
#include "saved_sections.h"
#include "support/harness.h"
#include "support/loopback_server.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/mod_redeem.h"

namespace {

using engine::json;

// One server for the whole run; each input sets its answer.
harness::LoopbackServer& server() {
  static harness::LoopbackServer* s = new harness::LoopbackServer();  // outlives every run
  return *s;
}

// Resource overlays, one per app, whose app information names the loopback service.
const std::string& overlays() {
  static const fuzz::RunFolder dir("redeem", [](const std::string& d) {
    for (const char* app : {"stonebloom", "rainglass"}) {
      const std::string shipped =
          harness::resource_dir() + "/apps/" + app + "/tiltmoss_app/dat/appcfg_google.jsn";
      json info = engine::parse_json(engine::Files::read(shipped).value_or("")).value_or(json::object());
      info["service_url"] = server().url();
      engine::Files::make_dirs(d + "/" + app + "/tiltmoss_app/dat");
      engine::Files::write_atomic(d + "/" + app + "/tiltmoss_app/dat/appcfg_google.jsn", info.dump());
    }
  });
  return dir.path();
}

}  // namespace

FUZZ_TARGET(redeem_answer) {
  fuzz::Input in(data, size);
  const uint8_t selector = in.take_byte();
  // Bit 0: rainglass (restored levels name stages in pairs), else stonebloom; bit 1: a failed
  // status; bit 2: which button answers an alert.
  harness::Options opts;
  opts.app = selector & 1 ? "rainglass" : "stonebloom";
  opts.overlays.push_back(overlays() + "/" + opts.app);
  opts.start_game = true;
  server().answer({selector & 2 ? 500 : 200, in.rest(), "application/json"});
  harness::Harness h(opts);
  h.frames(3);

  int reports = 0;
  tiltmoss::mod_redeem::send_redeem_request("FUZZ-42", [&reports](bool) { ++reports; });
  FUZZ_CHECK(h.rt().service<engine::Http>().wait_transfers(10000));
  h.frames(2);
  auto& alerts = h.rt().service<engine::Alerts>();
  const int button = 1 + ((selector >> 2) & 1);
  // The alert queue shows each alert a moment after the one before has gone.
  for (int i = 0; i < 10; ++i) {
    h.advance_ms(300);
    if (!alerts.top()) break;
    if (!alerts.press(button)) alerts.press(1);
  }
  h.advance_ms(2000);
  FUZZ_CHECK(reports == 1);

  fuzz::check_saved_sections({"sys", "app", "levels"});
  return 0;
}
