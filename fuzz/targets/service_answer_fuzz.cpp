// The service's answer handler over the input as an answer body: decoded by the service
// client's decoder and handed to the framework's router, then frames for the actions, alerts
// and saves it queues. The sections it wrote must read back whole.
#include "fuzz_target.h"
#include "support/harness.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/mod_api.h"
#include "tiltmoss/tiltmoss_public.h"

FUZZ_TARGET(service_answer) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  harness::Harness h;
  tiltmoss::init(nullptr);
  h.frames(1);
  // The client's own decoding of a body: parsed in a protected call, absent on failure.
  engine::json answer;
  tiltmoss::mod_utils::scall([&] { answer = engine::parse_json(body).value_or(engine::json()); });
  FUZZ_CHECK(engine::json_depth(answer) <= engine::kMaxJsonDepth);
  tiltmoss::mod_api::do_request_success(answer);
  h.frames(10);
  h.advance_ms(3000);
  h.frames(5);
  for (const char* name : {"sys", "app", "ads", "appparams"}) {
    tiltmoss::c_settings* s = tiltmoss::mod_data::section(name);
    FUZZ_CHECK(s);
    if (s->filename.empty()) continue;
    auto path = tiltmoss::mod_utils::path_for_file_safe(s->filename, s->filedir);
    if (!path || !engine::Files::exists(*path)) continue;
    auto reread = tiltmoss::mod_utils::read_file_jsnobj(s->filename, s->filedir);
    FUZZ_CHECK(reread.is_object());
    FUZZ_CHECK(reread == s->_settings);
  }
  return 0;
}
