#include "engine/game_network.h"

#include "engine/call_record.h"
#include "engine/runtime.h"

namespace engine {

GameNetwork::GameNetwork(Runtime& rt) : rt_(rt) {}

void GameNetwork::later(Listener listener, json event) {
  if (!listener) return;
  rt_.perform_with_delay(
      0, [listener = std::move(listener), event = std::move(event)](const TimerEvent&) { listener(event); });
}

void GameNetwork::init(const std::string& provider, Listener listener) {
  record_call(calls_, Call{"init", provider, nullptr});
  json event = {{"name", "init"}, {"provider", provider}};
  logged_in_ = login_succeeds_;
  if (login_succeeds_) event["data"] = {{"playerID", "G:" + rt_.profile().device_id}, {"alias", "Player"}};
  later(std::move(listener), std::move(event));
}

void GameNetwork::request(const std::string& command, const json& params, Listener listener) {
  record_call(calls_, Call{"request", command, params});
  later(std::move(listener), {{"type", command}, {"name", "request"}});
}

void GameNetwork::show(const std::string& view, const json& params, Listener listener) {
  record_call(calls_, Call{"show", view, params});
  later(std::move(listener), {{"type", view}, {"name", "show"}});
}

std::vector<GameNetwork::Call> GameNetwork::calls_of(const std::string& op, const std::string& name) const {
  std::vector<Call> out;
  for (const auto& c : calls_)
    if (c.op == op && c.name == name) out.push_back(c);
  return out;
}

}  // namespace engine
