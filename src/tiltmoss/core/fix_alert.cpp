/*
 * init swaps the alert service's show function for one that queues the request, and keeps the
 * replaced function so that the end of the run can put it back. A 100 ms timer then calls
 * showNextAlert, which takes the oldest request out and opens it with show_native. The answer
 * clears current_alert and sets the next timer, so the queue keeps moving. Queue, timers and the
 * open alert's id live together in the run's State.
 */
#include "tiltmoss/core/fix_alert.h"

#include <deque>

#include "tiltmoss/core/log.h"
#include "tiltmoss/core/run.h"

namespace tiltmoss::fix_alert {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.fix_alert";
  bool installed = false;
  engine::Alerts::ShowFn real_showAlert;
  std::deque<AlertRequest> alert_queue;
  engine::AlertId current_alert = 0;
  std::vector<engine::TimerId> timers;

  ~State() override {
    auto* rt = engine::Runtime::current_or_null();
    if (!rt) return;
    // A timer firing after this would reach through st() for a state that is gone.
    for (auto id : timers) rt->cancel_timer(id);
    // The queue lives in the run; the native alert must not call into it after the run.
    if (installed)
      if (auto* alerts = rt->find_service<engine::Alerts>()) alerts->replace_show(real_showAlert);
  }
};

State& st() {
  return tk_require<State>();
}

void schedule_next() {
  State& s = st();
  s.timers.push_back(engine::timer::performWithDelay(100, [](const engine::TimerEvent& e) {
    // A fired timer leaves the list, so the destructor cancels only those still pending.
    std::erase(st().timers, e.id);
    showNextAlert();
  }));
}

}  // namespace

void init() {
  State& s = st();
  // Going on would drop the requests still waiting and overwrite the saved real_showAlert.
  if (s.installed) return;
  log::debug("fix_alert: the alert queue takes the place of the native alert");
  s.installed = true;
  s.alert_queue.clear();
  s.current_alert = 0;
  s.real_showAlert = engine::Runtime::current().service<engine::Alerts>().replace_show(
      [](const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
         engine::AlertListener listener) -> engine::AlertId {
        showAlert(title, message, buttons, std::move(listener));
        // The request is only queued, so there is no native id yet; 0 means no open alert, as in
        // current_alert.
        return 0;
      });
}

void showAlert(const std::string& title, const std::string& content, const std::vector<std::string>& buttons,
               engine::AlertListener listener) {
  log::debug("fix_alert: showAlert", title);
  State& s = st();
  s.alert_queue.push_back({title, content, buttons, std::move(listener)});
  if (!s.current_alert) schedule_next();
}

void showNextAlert() {
  State& s = st();
  if (s.alert_queue.empty()) return;
  // The request stays at the front; the answer to the open alert schedules another try.
  if (s.current_alert) {
    log::error("fix_alert: an alert is still open");
    return;
  }
  AlertRequest r = std::move(s.alert_queue.front());
  s.alert_queue.pop_front();
  auto listener = std::move(r.listener);
  s.current_alert = engine::Runtime::current().service<engine::Alerts>().show_native(
      r.title, r.content, r.buttons, [listener](const engine::AlertEvent& e) {
        st().current_alert = 0;
        // The next alert is scheduled before the listener runs, so an alert the listener asks
        // for waits behind those already queued.
        schedule_next();
        log::debug("fix_alert: alert answered", e.index);
        if (listener) listener(e);
      });
}

}  // namespace tiltmoss::fix_alert
