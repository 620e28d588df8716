#include "tiltmoss/progress/mgr_lives.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "engine/display_text.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/online/mod_notification.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_tui.h"
#include "tiltmoss/ui/mod_bmflabel.h"
#include "tiltmoss/ui/mod_utils_press.h"
#include "tiltmoss/ui/ui_label.h"

namespace tiltmoss::mgr_lives {

namespace {

struct SceneLabels {
  std::weak_ptr<engine::DisplayObject> lives, wait;
};

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mgr_lives";
  ~State() override {
    if (auto* rt = engine::Runtime::current_or_null(); rt && timer) rt->cancel_timer(timer);
  }
  double max = 0;
  std::optional<int64_t> refill;  // seconds for one life; absent: the count never changes by time
  double count = 0;
  int64_t period_start = 0;
  int64_t wait = 0;
  std::optional<double> last_written;
  bool add_flag = false;
  std::map<std::string, SceneLabels> labels;
  std::set<std::string> refreshed;
  engine::TimerId timer = 0;
};

State& st() {
  return tk_require<State>();
}

std::optional<int64_t> period_of(std::optional<double> seconds) {
  if (!seconds || !std::isfinite(*seconds) || *seconds < 1) return std::nullopt;
  return engine::checked_int<int64_t>(*seconds);
}

void write_count() {
  State& s = st();
  s.last_written = s.count;
  mod_data::set("app", "lives", s.count);
  mod_data::set("app", "lives_time", s.period_start);
}

void change_handling() {
  State& s = st();
  // A failing listener must not keep the notification from being replaced.
  engine::json event = {
      {"name", "tiltmossEvent"}, {"phase", "lives"}, {"type", "change"}, {"is_full", s.count >= s.max}};
  mod_utils::scall([&] { mod_utils::dispatch_event_to_all_scene_and_popup(event); });
  mod_notification::cancel_notification();
  if (s.count < s.max && s.refill)
    mod_notification::show_notification_with_delay(static_cast<double>(*s.refill) * (s.max - s.count),
                                                   mgr_lang::getString("txt_notif_full_lives"));
}

// True when it found the count changed and handled the change.
bool update() {
  State& s = st();
  if (!s.refill) return false;
  int64_t period = *s.refill;
  int64_t now = get_curr_seconds_from_1970();
  int64_t elapsed = now - s.period_start;
  int64_t k = elapsed / period;
  int64_t rem = ((elapsed % period) + period) % period;
  if (s.add_flag || s.count < s.max) {
    s.add_flag = false;
    // A clock set back gives a negative k; the count still never goes below nothing.
    s.count = std::max(0.0, std::min(s.max, s.count + static_cast<double>(k)));
  }
  if (s.count >= s.max) {
    rem = 0;
    s.wait = 0;
  } else {
    s.wait = period - rem;
  }
  s.period_start = now - rem;
  if (s.last_written && *s.last_written == s.count) return false;
  write_count();
  change_handling();
  return true;
}

// After a spend or an add: the change is written and announced once, with or without a refill.
void after_change() {
  if (update()) return;
  State& s = st();
  if (s.last_written && *s.last_written == s.count) return;
  write_count();
  change_handling();
}

void set_label_text(const std::weak_ptr<engine::DisplayObject>& weak, const std::string& text) {
  auto obj = weak.lock();
  if (!obj || obj->removed()) return;
  if (mgr_tui::Node* n = mgr_tui::node(obj); n && n->setText) return n->setText(text);
  if (auto* l = dynamic_cast<ui_label::Label*>(obj.get())) return l->setText(text);
  if (auto* l = dynamic_cast<ui_label::Label0*>(obj.get())) return l->setText(text);
  if (auto* l = dynamic_cast<mod_bmflabel::BMFLabel*>(obj.get())) return l->setText(text);
  if (auto* t = dynamic_cast<engine::Text*>(obj.get())) t->setText(text);
}

std::string wait_text(int64_t wait) {
  if (wait == 0) return "Full";
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>((wait / 60) % 60),
                static_cast<int>(wait % 60));
  return buf;
}

void refresh(const std::string& scn_name) {
  update();
  State& s = st();
  auto it = s.labels.find(scn_name);
  if (it == s.labels.end()) return;
  set_label_text(it->second.lives, engine::number_text(s.count));
  set_label_text(it->second.wait, wait_text(s.wait));
}

}  // namespace

void init() {
  State& s = st();
  auto max = engine::to_number(mod_appinfo::get_appparams("lives_max"));
  s.max = max && std::isfinite(*max) ? *max : 0;
  // A refill period without a maximum has nothing to refill towards.
  s.refill =
      max ? period_of(engine::to_number(mod_appinfo::get_appparams("lives_refilltime"))) : std::nullopt;
  s.count = engine::to_number(mod_data::get("app", "lives")).value_or(s.max);
  auto start = engine::to_number(mod_data::get("app", "lives_time"));
  auto start_seconds = start ? engine::checked_int<int64_t>(*start) : std::nullopt;
  s.period_start = start_seconds ? *start_seconds : get_curr_seconds_from_1970();
  s.wait = 0;
  s.add_flag = false;
  update();
  if (s.timer) engine::Runtime::current().cancel_timer(s.timer);
  s.timer = engine::timer::performWithDelay(
      1000,
      [](const engine::TimerEvent&) {
        // Refreshing may add or drop scenes (a listener of the "lives" event): walk a copy.
        std::set<std::string> names = st().refreshed;
        for (const auto& name : names) mod_utils::scall([&] { refresh(name); });
      },
      0);
}

int64_t get_curr_seconds_from_1970() {
  return engine::Runtime::current().clock().epoch_seconds();
}

void set_lives_count_and_time_label(const std::optional<std::string>& scn_name,
                                    const engine::DisplayObjectPtr& lives_label,
                                    const engine::DisplayObjectPtr& wait_label) {
  if (!scn_name) {
    log::error("mgr_lives   scn_name is nil");
    return;
  }
  State& s = st();
  s.labels[*scn_name] = {lives_label, wait_label};
  if (!s.refreshed.count(*scn_name)) {
    refresh(*scn_name);
    s.refreshed.insert(*scn_name);
  }
  if (!lives_label && !wait_label) {
    s.labels.erase(*scn_name);
    s.refreshed.erase(*scn_name);
  }
}

double get_lives() {
  return st().count;
}
bool is_lives_full() {
  return st().count >= st().max;
}

bool consume_lives() {
  State& s = st();
  if (!(s.count > 0)) return false;
  // The running period is brought up to date first: a period start left from long ago while
  // the lives were full would otherwise hand the spent life straight back.
  update();
  s.count -= 1;
  after_change();
  return true;
}

bool add_lives(std::optional<double> n) {
  State& s = st();
  // A saved count above the maximum is left alone: adding never takes lives away.
  if (s.count >= s.max) return false;
  update();
  s.count = n ? std::min(s.max, s.count + *n) : s.max;
  s.add_flag = true;
  after_change();
  return true;
}

void backdoor_set_lives_refilltime(double seconds) {
  st().refill = period_of(seconds);
}

}  // namespace tiltmoss::mgr_lives
