// The service's answer handler over the input as an answer body: decoded by the service
// client's decoder and handed to the framework's router, then frames for the actions, alerts
// and saves it queues. The sections it wrote must read back whole.
#include "fuzz_target.h"
#include "saved_sections.h"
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
  fuzz::check_saved_sections({"sys", "app", "ads", "appparams"});
  return 0;
}
