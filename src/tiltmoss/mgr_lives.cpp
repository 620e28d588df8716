/*
 * Keeps a count of lives that grows with clock time. init loads the limits and the saved count,
 * then update turns the seconds since period_start into whole lives, saves a changed count and
 * renews the notification. The getters return the count as the last update left it.
 */
#include "tiltmoss/mgr_lives.h"

#include <optional>

#include "tiltmoss/mod_appinfo.h"
#include "tiltmoss/mod_data.h"
#include "tiltmoss/mod_notification.h"
#include "tiltmoss/run.h"

namespace tiltmoss::mgr_lives {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mgr_lives";
  double max = 0;
  std::optional<int64_t> refill;  // seconds for one life; absent: the count never changes by time
  double count = 0;
  int64_t period_start = 0;
  int64_t wait = 0;
  // Absent until the first write of the run, so the first update that gets this far saves even an
  // unchanged count.
  std::optional<double> last_written;
  bool add_flag = false;
};

State& st() { return tk_require<State>(); }

int64_t now_seconds() { return engine::Runtime::current().clock().epoch_seconds(); }

void change_handling() {
  State& s = st();
  mod_notification::cancel_notification();
  // With max 5, count 3 and a refill of 600 s, the notification is due in 1200 s.
  if (s.count < s.max && s.refill)
    mod_notification::show_notification_with_delay(static_cast<double>(*s.refill) * (s.max - s.count),
                                                   "txt_notif_full_lives");
}

void update() {
  State& s = st();
  if (!s.refill || *s.refill <= 0) return;
  int64_t period = *s.refill;
  int64_t elapsed = now_seconds() - s.period_start;
  int64_t k = elapsed / period;
  // C++ gives a negative remainder for a negative elapsed, as after the clock is set back; this
  // brings it into 0 to period - 1, so -10 with period 600 becomes 590.
  int64_t rem = ((elapsed % period) + period) % period;
  if (s.add_flag || s.count < s.max) {
    s.add_flag = false;
    s.count = std::min(s.max, s.count + static_cast<double>(k));
  }
  if (s.count >= s.max) {
    rem = 0;
    s.wait = 0;
  } else {
    s.wait = period - rem;
  }
  // Carries the part period over: 1500 s elapsed with period 600 gives two lives and a start 300 s
  // ago, so the next life is 300 s away.
  s.period_start = now_seconds() - rem;
  if (!s.last_written || *s.last_written != s.count) {
    s.last_written = s.count;
    mod_data::set("app", "lives", s.count);
    mod_data::set("app", "lives_time", s.period_start);
    change_handling();
  }
}

}  // namespace

void init() {
  State& s = st();
  auto max = engine::to_number(mod_appinfo::get_appparams("lives_max"));
  auto refill = engine::to_number(mod_appinfo::get_appparams("lives_refilltime"));
  // A refill period without a maximum has nothing to refill towards.
  if (!max || !refill) return;
  s.max = *max;
  s.refill = static_cast<int64_t>(*refill);
  s.count = engine::to_number(mod_data::get("app", "lives")).value_or(s.max);
  auto start = engine::to_number(mod_data::get("app", "lives_time"));
  s.period_start = start ? static_cast<int64_t>(*start) : now_seconds();
  s.wait = 0;
  s.add_flag = false;
  update();
  // The per-second refresh only serves scenes that show lives; no scene does in this game.
}

int get_lives() { return static_cast<int>(st().count); }
bool is_lives_full() { return st().count >= st().max; }

}  // namespace tiltmoss::mgr_lives
