/*
 * Reports level achievements and high scores to the game network once the player is logged in.
 * init copies the achievement records and, outside Android and the simulator, listens for the
 * start event, which runs login; the answer reaches on_login, which sets loggedIntoGC.
 * onLevelComplete, setScore and showBoard test that flag and return false without it. Level ids
 * are compared as text, so the number 12 and the text "12" are the same level.
 */
#include "tiltmoss/online/mgr_gamenetworks.h"

#include <cmath>
#include <vector>

#include "engine/game_network.h"
#include "engine/runtime.h"
#include "tiltmoss/core/fix_alert.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"

namespace tiltmoss::mgr_gamenetworks {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mgr_gamenetworks";
  std::vector<engine::json> AchievementItems;
  std::string achievement_field = "achievement_apple";
  bool loggedIntoGC = false;
  std::function<void()> onSuccess, onFailure;
  bool listening = false;
};

State& st() {
  return tk_require<State>();
}

engine::GameNetwork& network() {
  return engine::Runtime::current().service<engine::GameNetwork>();
}

// A level id as text: whole numbers without a fraction, text as it is.
std::string as_text(const engine::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) {
    const double d = v.get<double>();
    // Below 1e15 a double holds whole numbers exactly and the cast fits long long, so 7.0 becomes
    // "7". Other numbers, such as 7.5, keep their JSON text.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
      return std::to_string(static_cast<long long>(d));
    return v.dump();
  }
  return engine::is_absent(v) ? std::string() : v.dump();
}

std::string leaderboard_id() {
  const engine::json id = mod_appinfo::get_appparams("gamecenter_leadboard_id");
  return id.is_string() ? id.get<std::string>() : as_text(id);
}

// The names the error log gives a failing login callback.
constexpr const char* kSuccessName = "GameCenterEnd Success callback";
constexpr const char* kFailureName = "GameCenterEnd Failure callback";

void simulator_alert(const std::string& title) {
  fix_alert::showAlert(title, "", {"OK"}, nullptr);
}

void on_login(const engine::json& event) {
  State& s = st();
  if (!engine::is_absent(engine::field(event, "data"))) {
    s.loggedIntoGC = true;
    // The callback is moved out and its slot emptied before the call, so it runs once, and a new
    // callback that it registers through checkGameCenterLogin is not wiped afterwards. The
    // callback for the other outcome stays stored.
    auto fn = std::move(s.onSuccess);
    s.onSuccess = nullptr;
    if (fn) mod_utils::safe_call(kSuccessName, nullptr, fn);
  } else {
    s.loggedIntoGC = false;
    auto fn = std::move(s.onFailure);
    s.onFailure = nullptr;
    if (fn) mod_utils::safe_call(kFailureName, nullptr, fn);
  }
}

}  // namespace

void init() {
  State& s = st();
  s.AchievementItems.clear();
  engine::json all = mod_data::get_all("achievement");
  if (all.is_object())
    for (auto& [key, record] : all.items())
      if (record.is_object()) s.AchievementItems.push_back(record);
  std::string target = mod_utils::get_target();
  s.achievement_field =
      (target == "google" || target == "amazon") ? "achievement_" + target : "achievement_apple";
  // listening keeps a second init from adding a second listener, which would log in twice at one
  // start event.
  if (mod_utils::is_simulator() || mod_utils::is_android() || s.listening) return;
  s.listening = true;
  engine::Runtime::current().add_system_listener([](const engine::SystemEvent& e) {
    if (e.type != "applicationStart") return;
    // The event can arrive when there is no run or no state of this module, so both are tested
    // before login; the login answer is tested the same way.
    if (Run* run = Run::current_or_null(); run && run->get(State::kName)) mod_utils::scall([] { login(); });
  });
}

void login() {
  if (leaderboard_id().empty()) return;
  network().init("gamecenter", [](const engine::json& event) {
    if (Run::current_or_null() && Run::current().get(State::kName)) on_login(event);
  });
}

bool loggedIntoGC() {
  return st().loggedIntoGC;
}

bool onLevelComplete(const engine::json& level_id) {
  State& s = st();
  if (s.AchievementItems.empty()) return false;
  const std::string identifier = achievement_for_level(level_id);
  if (identifier.empty()) return false;
  // The alert comes before the login test, so the simulator shows it even though the call then
  // returns false.
  if (mod_utils::is_simulator()) simulator_alert(identifier + " Complete!");
  if (!s.loggedIntoGC) return false;
  network().request(
      "unlockAchievement",
      {{"achievement",
        {{"identifier", identifier}, {"percentComplete", 100}, {"showsCompletionBanner", true}}}});
  return true;
}

bool setScore(const engine::json& value) {
  if (mod_utils::is_simulator()) simulator_alert(as_text(value) + " Record!");
  if (!st().loggedIntoGC) return false;
  network().request("setHighScore",
                    {{"localPlayerScore", {{"category", leaderboard_id()}, {"value", value}}}});
  return true;
}

bool showBoard() {
  if (!st().loggedIntoGC) return false;
  network().show("leaderboards");
  return true;
}

void checkGameCenterLogin(std::function<void()> on_success, std::function<void()> on_failure) {
  State& s = st();
  s.onSuccess = std::move(on_success);
  s.onFailure = std::move(on_failure);
  if (s.loggedIntoGC) {
    // The callbacks stay stored after this call, so a later login answer can call the matching one
    // again.
    if (s.onSuccess) mod_utils::safe_call(kSuccessName, nullptr, s.onSuccess);
  } else if (s.onFailure) {
    mod_utils::safe_call(kFailureName, nullptr, s.onFailure);
  }
}

const std::string& achievement_field() {
  return st().achievement_field;
}

std::string achievement_for_level(const engine::json& level_id) {
  const std::string wanted = as_text(level_id);
  if (wanted.empty()) return "";
  State& s = st();
  for (const auto& r : s.AchievementItems) {
    // A record of the right level without a text id in the chosen column is passed over and the
    // search goes on; of several usable ones the first wins.
    if (as_text(engine::field(r, "level")) != wanted) continue;
    const engine::json& ident = engine::field(r, s.achievement_field);
    if (ident.is_string() && !ident.get<std::string>().empty()) return ident.get<std::string>();
  }
  return "";
}

}  // namespace tiltmoss::mgr_gamenetworks
