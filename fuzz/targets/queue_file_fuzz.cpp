// The analytics queue's file as the start finds it: the input is a selector byte (the queue's
// bound, 1 to 4) and the file's plain JSON text, stored in the device's form. The queue loads
// what the file holds (records only), and every write after (a record queued, the oldest
// dropped at the bound) reads back as the queue in memory.
#include "fuzz_target.h"
#include "support/harness.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/gta_uploader.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/tiltmoss.h"

namespace {

using engine::json;

json queue_in_file(const harness::Harness& h) {
  json outer = tiltmoss::mod_utils::jsn_zzz_decode(h.read_document("gta_log_list"));
  if (!outer.is_string()) return json();
  return engine::parse_json(outer.get<std::string>()).value_or(json());
}

}  // namespace

FUZZ_TARGET(queue_file) {
  fuzz::Input in(data, size);
  const size_t bound = 1 + in.take_byte() % 4;
  const std::string text = in.rest();
  harness::Harness h;
  h.write_document("appparams_google.jsn", json{{"gta_max_queue", bound}}.dump());
  h.write_document("appcfg_google.jsn", json{{"gta_service_url", "http://127.0.0.1:1"}}.dump());
  tiltmoss::load_root().init(nullptr);
  FUZZ_CHECK(tiltmoss::mod_utils::write_file_jsntext("gta_log_list", engine::Folder::Documents, text));
  tiltmoss::mgr_gta::init();
  const json& queue = tiltmoss::gta_uploader::log_list();
  FUZZ_CHECK(queue.is_array() && queue.size() <= bound);
  for (const json& rec : queue) FUZZ_CHECK(rec.is_object());
  for (int n = 0; n < 3; ++n) {
    tiltmoss::mgr_gta::trackevent_start_click(n);
    FUZZ_CHECK(queue_in_file(h) == tiltmoss::gta_uploader::log_list());
  }
  return 0;
}
