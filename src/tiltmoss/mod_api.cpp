#include "tiltmoss/mod_api.h"

#include <vector>

#include "tiltmoss/log.h"
#include "tiltmoss/mod_appinfo.h"
#include "tiltmoss/mod_data.h"
#include "tiltmoss/mod_utils.h"
#include "tiltmoss/run.h"

namespace tiltmoss::mod_api {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_api";
  ResponseHandler do_respone_callback;
  bool sending_flag = false;
  int request_counter = 1;
  std::vector<engine::TimerId> timers;
  ~State() override {
    if (auto* rt = engine::Runtime::current_or_null())
      for (auto id : timers) rt->cancel_timer(id);
  }
};

State& st() { return tk_require<State>(); }

int64_t now_seconds() { return engine::Runtime::current().clock().epoch_seconds(); }

}  // namespace

void init(ResponseHandler handler) {
  State& s = st();
  s.request_counter = 1;
  s.sending_flag = false;
  s.do_respone_callback = std::move(handler);
}

void request_delay_send(double delay_ms) {
  double interval_min = engine::to_number(mod_appinfo::get_appparams("send_request_interval_min")).value_or(0);
  auto last = engine::to_number(mod_data::get("sys", "last_response_time"));
  if (last && static_cast<double>(now_seconds()) - *last < interval_min * 60) return;
  State& s = st();
  // Timers already started are never cancelled: one that fires while a request is in flight
  // finds the sending flag set and does nothing.
  s.timers.push_back(engine::timer::performWithDelay(delay_ms, [](const engine::TimerEvent& e) {
    auto& ids = st().timers;
    std::erase(ids, e.id);
    request_send();
  }));
}

void request_send() {
  State& s = st();
  if (s.sending_flag) return;
  inc_play_sessions();
  ++s.request_counter;
  log::debug("mod_api: no service transport in this build; the session request is not sent");
}

void inc_play_sessions() { mod_data::inc("sys", "play_sessions", 1); }

void do_request_success(const engine::json& response) {
  State& s = st();
  s.sending_flag = false;
  // The answer arrives in a network completion: a failing handler must not cross the frame loop.
  auto handler = s.do_respone_callback;
  mod_utils::scall(handler, response);
  mod_data::set("sys", "last_response_time", now_seconds());
}

void do_request_failed() {
  st().sending_flag = false;
  request_delay_send(20000);
}

}  // namespace tiltmoss::mod_api
