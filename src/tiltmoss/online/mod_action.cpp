#include "tiltmoss/online/mod_action.h"

#include "tiltmoss/core/run.h"

namespace tiltmoss::mod_action {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_action";
  std::vector<engine::json> actions;
  bool running = false;
  engine::TimerId next_timer = 0;
  ~State() override {
    if (next_timer)
      if (auto* rt = engine::Runtime::current_or_null()) rt->cancel_timer(next_timer);
  }
};

State& st() { return tk_require<State>(); }

bool has_text_or_value(const engine::json& r, const char* key) { return !engine::is_absent(engine::field(r, key)); }

void append(const engine::json& record) {
  if (!record.is_object() || action_exists(record)) return;
  st().actions.push_back(record);
}

}  // namespace

void init() {
  State& s = st();
  s.actions.clear();
  s.running = false;
}

bool action_exists(const engine::json& record) {
  if (!has_text_or_value(record, "type") || !has_text_or_value(record, "name")) return false;
  for (const auto& a : st().actions)
    if (engine::field(a, "type") == record["type"] && engine::field(a, "name") == record["name"]) return true;
  return false;
}

void run_actions(const engine::json& list, bool hold) {
  if (!list.is_array()) return;
  for (const auto& record : list) append(record);
  if (!hold) run_next_action();
}

void run_action(const engine::json& record, bool hold) {
  append(record);
  if (!hold) run_next_action();
}

void run_reward_action(const engine::json& reward_count, const engine::json& reward_name,
                       const engine::json& reward_var, bool hold, const engine::json& action_type_name) {
  // The box's texts come from the language strings when the message boxes are shown.
  engine::json box = {{"type", "msgbox"},
                      {"title", "reward_action_title"},
                      {"content", "reward_action_content"},
                      {"button1_title", "OK"},
                      {"reward_var", reward_var},
                      {"reward_count", reward_count},
                      {"reward_name", reward_name}};
  if (reward_count.is_string()) box["button1_cmd"] = "reward," + reward_count.get<std::string>();
  else if (reward_count.is_number_integer()) box["button1_cmd"] = "reward," + std::to_string(reward_count.get<int64_t>());
  else if (reward_count.is_number()) box["button1_cmd"] = "reward," + reward_count.dump();
  if (!engine::is_absent(action_type_name)) box["action_type_name"] = action_type_name;
  run_action(box, hold);
}

void run_next_action() {
  // Showing a message box needs the alert queue's boxes; until then the queue only waits.
}

void delay_run_next_action() {
  State& s = st();
  if (s.actions.empty() || s.running) return;
  if (s.next_timer) engine::Runtime::current().cancel_timer(s.next_timer);
  s.next_timer = engine::timer::performWithDelay(1000, [](const engine::TimerEvent&) {
    st().next_timer = 0;
    run_next_action();
  });
}

const std::vector<engine::json>& get_actions() { return st().actions; }

}  // namespace tiltmoss::mod_action
