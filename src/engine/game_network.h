// The store's game network, simulated: a login for a provider, requests (unlock an achievement,
// post a high score) and the leaderboards view, as a device's game-network service offers them.
//
// Every call is recorded (the newest outside tests, engine/call_record.h). The login's answer comes through
// the frame loop, never from inside init: by default it succeeds with the player's data; the test's side can
// make the next logins fail. Requests and shows answer their listener on the next frame with {type, name}. In
// the window (real time) a shown view is also presented as a native alert titled as the store's view
// ("Leaderboards", "Achievements") listing what this run posted (the best score per leaderboard, the unlocked
// achievements), with one button "Done" that closes it (so does the Android back key). An engine service of
// the runtime (rt.service<GameNetwork>()).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/json.h"

namespace engine {

class Runtime;

class GameNetwork {
 public:
  // Login event: {name "init", provider, data (absent when the login failed)}.
  using Listener = std::function<void(const json& event)>;

  explicit GameNetwork(Runtime& rt);
  GameNetwork(const GameNetwork&) = delete;
  GameNetwork& operator=(const GameNetwork&) = delete;

  // Logs into provider; listener gets the login event on the next frame.
  void init(const std::string& provider, Listener listener);
  // "unlockAchievement" {achievement = {identifier, percentComplete, showsCompletionBanner}},
  // "setHighScore" {localPlayerScore = {category, value}}; listener (optional) answers.
  void request(const std::string& command, const json& params, Listener listener = nullptr);
  // "leaderboards", "achievements": the store's own view over the app.
  void show(const std::string& view, const json& params = nullptr, Listener listener = nullptr);

  // ---- the test's side ----
  struct Call {
    std::string op;    // "init", "request" or "show"
    std::string name;  // the provider, command or view
    json params;
  };
  const std::vector<Call>& calls() const { return calls_; }
  // Calls of one operation and name, in order.
  std::vector<Call> calls_of(const std::string& op, const std::string& name) const;
  // The next logins succeed (the default) or fail.
  void set_login_succeeds(bool succeeds) { login_succeeds_ = succeeds; }
  bool logged_in() const { return logged_in_; }
  // Whether shown views are also presented as native alerts; on by default in the window only.
  void set_present_as_alerts(bool on) { present_as_alerts_ = on; }

 private:
  void later(Listener listener, json event);
  Runtime& rt_;
  std::vector<Call> calls_;
  bool login_succeeds_ = true;
  bool logged_in_ = false;
  bool present_as_alerts_;
  // What this run posted, for the presented views: the best score per leaderboard, and the unlocked
  // achievements in the order they were first unlocked.
  std::map<std::string, double> best_scores_;
  std::vector<std::string> achievements_;
};

}  // namespace engine
