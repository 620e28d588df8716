/*
 * Keeps message box records in a queue and takes them through one at a time. A record enters
 * through append, run_next_action copies the front entry and gives it to process_action_msgbox,
 * and the answer of the alert goes to exe_cmd, which runs the button's command and ends in
 * action_done. That removes the front entry and starts the timer for the next one. The running
 * flag and the front of the queue belong together: while the flag is set, the front entry is the
 * box being handled, so new records may be added behind it but the front must stay.
 */
#include "tiltmoss/online/mod_action.h"

#include <cmath>
#include <optional>

#include "engine/runtime.h"
#include "tiltmoss/core/fix_alert.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_bag.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/online/mod_log_event.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace tiltmoss::mod_action {

namespace {

using engine::json;

// Set on a box by run_reward_action for a replay. replay_queued looks for it, and exe_cmd_reward
// clears the saved reward when it finds it.
constexpr const char* kReplayMark = "_replay";

struct Entry {
  json record;
  ActionFuncs funcs;
};

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_action";
  std::vector<Entry> actions;
  bool running = false;
  // 0 means that no timer is pending. The timer's own callback puts it back to 0, so a timer that
  // has fired is not cancelled later.
  engine::TimerId next_timer = 0;
  // The pending timer's callback needs this state, so it is cancelled here. The runtime may
  // already be gone at this point, hence the null check.
  ~State() override {
    if (next_timer)
      if (auto* rt = engine::Runtime::current_or_null()) rt->cancel_timer(next_timer);
  }
};

State& st() {
  return tk_require<State>();
}

bool present(const json& r, const char* key) {
  return !engine::is_absent(engine::field(r, key));
}

using engine::text_of;

// Builds a record key: slot 2 with part "cmd" gives "button2_cmd".
std::string button_key(int k, const char* part) {
  return "button" + std::to_string(k) + "_" + part;
}

// Non-objects and duplicates are dropped without a log line, other types with one. A record
// without a name is never a duplicate, because action_exists needs both fields, so such boxes can
// be queued several times.
void append(const json& record, ActionFuncs funcs = {}) {
  if (!record.is_object() || action_exists(record)) return;
  if (engine::field(record, "type") != "msgbox") {
    log::error("mod_action: an action of type", text_of(engine::field(record, "type")),
               "is not a message box; dropped");
    return;
  }
  st().actions.push_back({record, std::move(funcs)});
}

void action_done() {
  State& s = st();
  // Must be cleared before delay_run_next_action, which returns at once while the flag is set and
  // would leave the rest of the queue waiting.
  s.running = false;
  if (!s.actions.empty()) s.actions.erase(s.actions.begin());
  delay_run_next_action();
}

void dispatch_alert(const json& action) {
  mod_utils::dispatch_event_to_all_scene_and_popup(
      {{"name", "tiltmossEvent"}, {"phase", "alert_show"}, {"type", engine::field(action, "name")}});
}

void dispatch_reward(const json& action) {
  mod_utils::dispatch_event_to_all_scene_and_popup(
      {{"name", "tiltmossEvent"},
       {"phase", "tad"},
       {"type", "task_done"},
       {"reward_var", engine::field(action, "reward_var")},
       {"reward_count", engine::field(action, "reward_count")},
       {"action_type_name", engine::field(action, "action_type_name")}});
}

void exe_cmd_noshow(const json& action) {
  // process_action_msgbox looks for this same key before it shows a box: id 7 is stored as
  // "noshow_msgbox_7". A box without an id leaves nothing behind.
  if (present(action, "id")) mod_data::set("sys", "noshow_msgbox_" + text_of(action["id"]), 1);
}

void exe_cmd_show() {
  mod_ads_utils::open_ad_url({{"adid", 0}, {"aid", mod_appinfo::get_appinfo("aid")}, {"ad_method", ""}});
}

json click_params(const json& action, const json& aid) {
  return {{"adid", engine::field(action, "adid")},
          {"ad_tag", engine::field(action, "ad_tag")},
          {"ad_method", engine::field(action, "ad_method")},
          {"aid", aid}};
}

void exe_cmd_install(const json& action, const std::string& app_id) {
  mod_log_event::log_event("Message", click_params(action, app_id));
  mod_ads_utils::open_ad_url({{"adid", engine::field(action, "adid")},
                              {"aid", app_id},
                              {"ad_method", engine::field(action, "ad_method")}});
}

// Checks the counter name and the amount before it changes anything, so a refused reward leaves
// the counter, the saved reward and the listeners untouched. The command "reward,50" arrives here
// with the value "50" and adds 50; a plain "reward" has no value and passes null.
void exe_cmd_reward(const json& action, const std::optional<std::string>& value) {
  const json& var = engine::field(action, "reward_var");
  if (!var.is_string() || var.get<std::string>().empty()) {
    log::error("mod_action: a reward without reward_var grants nothing");
    return;
  }
  json by = nullptr;  // no amount: the counter's own step
  if (value) {
    auto n = engine::to_number(*value);
    if (!n || !std::isfinite(*n)) {
      log::error("mod_action: a reward amount that is not a number grants nothing:", *value);
      return;
    }
    by = *n;
  }
  mod_bag::bag_inc_var(var.get<std::string>(), by);
  // Comes after the counter has grown: if the grant throws, the saved reward is still there to be
  // replayed.
  if (engine::truthy(engine::field(action, kReplayMark))) mod_data::set("sys", "rewardaction_data", nullptr);
  dispatch_reward(action);
  mgr_gta::trackevent_item_got(var, engine::field(action, "reward_count"), 3);
}

// Runs the command of the pressed button; whatever it did, the action is done.
void exe_cmd(const std::string& cmd, const json& action, int index, const ActionFuncs& funcs) {
  if (!cmd.empty()) {
    std::vector<std::string> parts = mod_utils::split(",", cmd).value_or(std::vector<std::string>{});
    const std::string name = parts.empty() ? "" : parts[0];
    std::optional<std::string> value;
    if (parts.size() > 1) value = parts[1];
    // A command that throws ends here, so action_done below still runs and the queue moves on.
    mod_utils::scall([&] {
      if (name == "noshow") {
        exe_cmd_noshow(action);
      } else if (name == "updateapp") {
        exe_cmd_show();
      } else if (name == "installapp") {
        exe_cmd_install(action, value.value_or(""));
      } else if (name == "rate") {
        exe_cmd_rate(action);
        mod_data::set("sys", "rated", 1);
      } else if (name == "reward") {
        exe_cmd_reward(action, value);
      } else if (name == "callback") {
        // The functions are kept by button slot; a slot without one, or with an empty one, does
        // nothing.
        auto it = funcs.find(index);
        if (it != funcs.end() && it->second)
          mod_utils::safe_call("mod_action.callback", nullptr, [&] { it->second(); });
      }
    });
  }
  action_done();
}

// Shows one box or skips it. A box the player has silenced goes straight to action_done, so the
// next one still waits its 1000 ms. The alert's handler holds its own copy of the entry, because
// the answer arrives after this call has returned.
void process_action_msgbox(const Entry& entry) {
  const json& action = entry.record;
  if (present(action, "id") &&
      !engine::is_absent(mod_data::get("sys", "noshow_msgbox_" + text_of(action["id"])))) {
    action_done();
    return;
  }
  std::vector<std::string> buttons;
  std::vector<int> slots;  // the slot of each shown button
  for (int k = 1; k <= 3; ++k) {
    const json& title = engine::field(action, button_key(k, "title").c_str());
    if (engine::is_absent(title)) continue;
    buttons.push_back(text_of(title));
    slots.push_back(k);
  }
  // A failing listener of the event must not keep the box from opening.
  mod_utils::scall([&action] { dispatch_alert(action); });
  const size_t shown = buttons.size();
  fix_alert::showAlert(text_of(engine::field(action, "title")), text_of(engine::field(action, "content")),
                       buttons, [entry, shown](const engine::AlertEvent& e) {
                         int k = e.index;
                         // A cancelled box counts as button 2 when three buttons are shown and as
                         // button 1 otherwise, so its command still runs and the entry leaves the
                         // queue.
                         if (e.action == "cancelled") k = shown == 3 ? 2 : 1;
                         // The k-th shown button runs the k-th command.
                         const std::string cmd =
                             text_of(engine::field(entry.record, button_key(k, "cmd").c_str()));
                         exe_cmd(cmd, entry.record, k, entry.funcs);
                       });
}

}  // namespace

void init() {
  State& s = st();
  s.actions.clear();
  s.running = false;
}

// The box on screen counts too, since it stays in the queue until its command has run.
bool action_exists(const json& record) {
  if (!present(record, "type") || !present(record, "name")) return false;
  for (const auto& a : st().actions)
    if (engine::field(a.record, "type") == record["type"] &&
        engine::field(a.record, "name") == record["name"])
      return true;
  return false;
}

void run_actions(const json& list, bool hold) {
  if (!list.is_array()) return;
  for (const auto& record : list) append(record);
  // One call is enough for the whole list: each finished box starts the next through action_done.
  // While a box is up, this call does nothing.
  if (!hold) run_next_action();
}

void run_action(const json& record, bool hold, ActionFuncs funcs) {
  append(record, std::move(funcs));
  if (!hold) run_next_action();
}

// Builds the box whose OK button grants the reward. The amount is stored twice: a count of 50
// becomes the command "reward,50", which grows the counter, and the field reward_count, which goes
// into the event and the tracking call.
void run_reward_action(const json& reward_count, const json& reward_name, const json& reward_var, bool hold,
                       const json& action_type_name, bool replay) {
  // This box has no "name", so the duplicate rule of append does not hold it back; this check is
  // what keeps a second replay out.
  if (replay && replay_queued()) return;
  json box = {{"type", "msgbox"},
              {"title", mgr_lang::getString("reward_action_title")},
              {"content", mgr_lang::getString("reward_action_content", json{{"reward_count", reward_count},
                                                                            {"reward_name", reward_name}})},
              {"button1_title", "OK"},
              {"button1_cmd", "reward," + text_of(reward_count)},
              {"reward_var", reward_var},
              {"reward_count", reward_count}};
  if (!engine::is_absent(action_type_name)) box["action_type_name"] = action_type_name;
  if (replay) box[kReplayMark] = true;
  run_action(box, hold);
}

bool replay_queued() {
  for (const auto& a : st().actions)
    if (engine::truthy(engine::field(a.record, kReplayMark))) return true;
  return false;
}

void exe_cmd_rate(const json& record) {
  const json own = mod_appinfo::get_appinfo("aid");
  mod_log_event::log_event("Rate", click_params(record, own));
  mod_ads_utils::open_ad_url({{"adid", engine::field(record, "adid")},
                              {"aid", own},
                              {"ad_method", engine::field(record, "ad_method")}});
  // When this runs from a button, the rate box is still marked as running, so the reward box waits
  // behind it and comes up after action_done.
  if (mod_utils::get_target() == "amazon" && present(record, "reward_count") &&
      present(record, "reward_name") && present(record, "reward_var"))
    run_reward_action(record["reward_count"], record["reward_name"], record["reward_var"], false);
}

void run_next_action() {
  State& s = st();
  if (s.running) return;
  if (s.actions.empty()) return;
  // Set before the box is processed, because a silenced box calls action_done during that call and
  // clears the flag again.
  s.running = true;
  // A copy: the entry leaves the queue when its command has run.
  Entry first = s.actions.front();
  // An entry that fails while it is handed to the alert queue would hold the queue for good.
  if (!mod_utils::scall([&first] { process_action_msgbox(first); })) {
    log::error("mod_action: the message box", text_of(engine::field(first.record, "title")),
               "could not be shown; dropped");
    // If the flag is already clear, action_done has removed this entry; a second call would drop
    // the next box unseen.
    if (st().running) action_done();
  }
}

// Keeps at most one timer pending: a new call cancels the earlier one and starts the 1000 ms
// again. An empty queue or a running box needs no timer.
void delay_run_next_action() {
  State& s = st();
  if (s.actions.empty() || s.running) return;
  if (s.next_timer) engine::Runtime::current().cancel_timer(s.next_timer);
  s.next_timer = engine::timer::performWithDelay(1000, [](const engine::TimerEvent&) {
    st().next_timer = 0;
    run_next_action();
  });
}

std::vector<json> get_actions() {
  std::vector<json> out;
  for (const auto& a : st().actions) out.push_back(a.record);
  return out;
}

bool running() {
  return st().running;
}

}  // namespace tiltmoss::mod_action
