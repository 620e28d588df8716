/*
 * Keeps only a badge count in memory: init sets it to 0, show_notification_with_delay does
 * nothing, and a cancel without an id sets the count back to 0.
 */
#include "tiltmoss/mod_notification.h"

#include "tiltmoss/run.h"

namespace tiltmoss::mod_notification {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_notification";
  int badge = 0;
};

State& st() { return tk_require<State>(); }

}  // namespace

void init() { st().badge = 0; }

void show_notification_with_delay(double, const std::string&) {}

void cancel_notification(const engine::json& id) {
  if (engine::is_absent(id)) st().badge = 0;
}

int badge_count() { return st().badge; }

}  // namespace tiltmoss::mod_notification
