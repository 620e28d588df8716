// Saves under load on a device (scrambled saves): a redeem answer of 20,000 "get_item" actions,
// each of which changes the reward counter and queues an analytics record (aim: under 2 s).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/alert.h"
#include "engine/http.h"
#include "support/harness.h"
#include "support/loopback_server.h"
#include "tiltmoss/online/mod_redeem.h"

namespace {

using engine::json;

// The game started on a device whose service is a loopback server.
struct StartedGame {
  StartedGame() {
    {
      harness::Harness first;
      first.write_document("appcfg_google.jsn", json{{"service_url", server.url()}}.dump());
      first.keep_data();
      dir = first.data_dir();
    }
    harness::Options o;
    o.reuse_data_dir = dir;
    o.start_game = true;
    h = std::make_unique<harness::Harness>(o);
    h->frames(3);
  }
  harness::LoopbackServer server;
  std::string dir;
  std::unique_ptr<harness::Harness> h;
};

std::string answer_of(int actions) {
  json list = json::array();
  for (int i = 0; i < actions; ++i)
    list.push_back({{"action", "get_item"}, {"item_name", "hint"}, {"value", "1"}});
  return json{{"result", 1}, {"redeem_data", {{"actions", list.dump()}, {"complete_msg", "done"}}}}.dump();
}

void BM_RedeemAnswerOf20000GetItems(benchmark::State& state) {
  StartedGame game;
  game.server.answer({200, answer_of(20000)});
  for (auto _ : state) {
    state.PauseTiming();
    tiltmoss::mod_redeem::send_redeem_request("CODE-1", [](bool) {});
    game.h->rt().service<engine::Http>().wait_transfers(30000);
    state.ResumeTiming();
    game.h->frames(1);  // the frame that takes the answer
    state.PauseTiming();
    auto& alerts = game.h->rt().service<engine::Alerts>();
    game.h->advance_ms(300);
    while (alerts.top()) alerts.press(1), game.h->advance_ms(300);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RedeemAnswerOf20000GetItems)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
