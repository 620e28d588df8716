/*
 * Simulates a game network in memory. Each operation first records its call, then updates the
 * login state, scores or achievements where it applies, and finally queues an answer through one
 * shared helper. Listeners therefore run from a runtime timer, after the call that queued them has
 * returned. Views can also be drawn as native alerts from the scores and achievements gathered so
 * far.
 */
#include "engine/game_network.h"

#include <algorithm>

#include "engine/alert.h"
#include "engine/call_record.h"
#include "engine/runtime.h"

namespace engine {

// Alerts default to on only when the runtime has no virtual clock.
GameNetwork::GameNetwork(Runtime& rt) : rt_(rt), present_as_alerts_(rt.virtual_clock() == nullptr) {}

void GameNetwork::later(Listener listener, json event) {
  if (!listener) return;
  // The listener and event are moved into the timer's closure, so neither depends on the caller's
  // variables still existing.
  rt_.perform_with_delay(
      0, [listener = std::move(listener), event = std::move(event)](const TimerEvent&) { listener(event); });
}

void GameNetwork::init(const std::string& provider, Listener listener) {
  record_call(calls_, Call{"init", provider, nullptr});
  json event = {{"name", "init"}, {"provider", provider}};
  // The state changes at once, before the listener hears of it. The outcome is fixed here too: a
  // later set_login_succeeds doesn't alter an answer already queued.
  logged_in_ = login_succeeds_;
  if (login_succeeds_) event["data"] = {{"playerID", "G:" + rt_.profile().device_id}, {"alias", "Player"}};
  later(std::move(listener), std::move(event));
}

void GameNetwork::request(const std::string& command, const json& params, Listener listener) {
  record_call(calls_, Call{"request", command, params});
  if (command == "setHighScore") {
    const json& score = field(params, "localPlayerScore");
    const std::string category = text_of(field(score, "category"));
    if (const auto value = to_number(field(score, "value"))) {
      // Keeps the highest value per category: 300 followed by 200 stays 300. A value that doesn't
      // convert to a number leaves the scores as they were.
      auto [it, added] = best_scores_.try_emplace(category, *value);
      if (!added) it->second = std::max(it->second, *value);
    }
  } else if (command == "unlockAchievement") {
    const std::string identifier = text_of(field(field(params, "achievement"), "identifier"));
    // Unlocking the same identifier again adds nothing, so the list keeps first-unlock order.
    if (!identifier.empty() &&
        std::find(achievements_.begin(), achievements_.end(), identifier) == achievements_.end())
      achievements_.push_back(identifier);
  }
  // Commands not handled above are still recorded and answered.
  later(std::move(listener), {{"type", command}, {"name", "request"}});
}

void GameNetwork::show(const std::string& view, const json& params, Listener listener) {
  record_call(calls_, Call{"show", view, params});
  if (present_as_alerts_ && (view == "leaderboards" || view == "achievements")) {
    // A picture of the store's view only: its listener answers on the next frame as on a device, whenever the
    // player closes it.
    std::string lines;
    auto add = [&lines](const std::string& line) { lines += (lines.empty() ? "" : "\n") + line; };
    if (view == "leaderboards") {
      // The map iterates in category order, not in the order of posting.
      for (const auto& [category, value] : best_scores_) add(category + ": " + number_text(value));
      if (lines.empty()) lines = "No scores yet";
    } else {
      for (const std::string& identifier : achievements_) add(identifier);
      if (lines.empty()) lines = "No achievements yet";
    }
    rt_.service<Alerts>().show_native(view == "leaderboards" ? "Leaderboards" : "Achievements", lines,
                                      {"Done"}, nullptr);
  }
  later(std::move(listener), {{"type", view}, {"name", "show"}});
}

std::vector<GameNetwork::Call> GameNetwork::calls_of(const std::string& op, const std::string& name) const {
  std::vector<Call> out;
  for (const auto& c : calls_)
    if (c.op == op && c.name == name) out.push_back(c);
  return out;
}

}  // namespace engine
