/*
 * Drives the press guards with a simulated clock, then follows one framework event through its
 * receivers. A guard wraps a handler and returns whether the call was ok along with its value. The
 * guards share the time of the last accepted press, so the order of calls and clock steps in a
 * test decides which handlers run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/events.h"
#include "engine/scene.h"
#include "support/harness.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace {

using engine::json;
using namespace tiltmoss;

json ev(const char* phase) {
  return json{{"phase", phase}};
}

// The dropped press at 300 ms and the unguarded "began" leave the shared time alone. Had either
// restarted it, only 300 ms would have passed at the end and the last press would be dropped too.
TEST(PressGuards, OneTimeIsSharedByEveryGuard) {
  harness::Harness h;
  int a = 0, b = 0, row = 0;
  auto btn_a = mod_utils::protect_press_func<json>(std::nullopt, [&](const json&) { return ++a; });
  auto btn_b = mod_utils::protect_press_func<json>(std::nullopt, [&](const json&) { return ++b; });
  auto list_row = mod_utils::protect_release_func<json>(std::nullopt, [&](const json&) { ++row; });

  EXPECT_TRUE(btn_a(ev("ended")).ok);
  h.advance_ms(300);
  auto dropped = btn_b(ev("ended"));  // another button 300 ms later: dropped
  EXPECT_FALSE(dropped.ok);
  EXPECT_EQ(b, 0);
  btn_b(ev("began"));  // only "ended" is guarded
  EXPECT_EQ(b, 1);
  h.advance_ms(300);
  list_row(ev("release"));  // 600 ms after the accepted press, but rows guard 1500 ms
  EXPECT_EQ(row, 0);
  EXPECT_EQ(btn_b(ev("ended")).value, 2);  // 600 ms: a 500 ms guard passes
}

TEST(PressGuards, ZeroNeverDropsAndNeverDelaysAnother) {
  harness::Harness h;
  int off = 0, on = 0;
  auto unguarded = mod_utils::protect_tap_func<json>(0.0, [&](const json&) { ++off; });
  auto guarded = mod_utils::protect_tap_func<json>(std::nullopt, [&](const json&) { ++on; });
  for (int i = 0; i < 3; ++i) unguarded(ev("began"));
  EXPECT_EQ(off, 3);
  // Runs although the clock hasn't moved since the three unguarded calls, so a guard of 0 doesn't
  // record its calls. The "ended" right after it is dropped.
  guarded(ev("moved"));  // the tap guard takes every phase
  guarded(ev("ended"));
  EXPECT_EQ(on, 1);
}

TEST(PressGuards, AFailingHandlerIsContained) {
  harness::Harness h;
  auto bad = mod_utils::protect_press_func<json>(std::nullopt,
                                                 [](const json&) -> int { throw std::runtime_error("x"); });
  EXPECT_FALSE(bad(ev("ended")).ok);
}

TEST(FrameworkEvents, ReachListenersThenPopupsBottomToTopThenTheScene) {
  harness::Harness h;
  engine::display::getCurrentStage().set_content_size(640, 960);
  std::vector<std::string> order;
  auto& sm = h.rt().service<engine::SceneManager>();
  sm.register_scene("scn", [&](const std::string& n) {
    auto s = std::make_shared<engine::Scene>(n);
    s->handlers["tiltmossEvent"] = [&](const json& e) {
      order.push_back("scene:" + e["phase"].get<std::string>());
    };
    return s;
  });
  sm.gotoScene("scn", json());
  h.frames(1);
  for (const char* name : {"lower", "upper"})
    mgr_popup::register_popup(name, [&](const std::string& n) {
      auto s = mgr_popup::newDlgScene();
      // n is copied because the handler runs after the factory has returned.
      s->handlers["tiltmossEvent"] = [&, n](const json&) { order.push_back(n); };
      return s;
    });
  mgr_popup::show("lower");
  mgr_popup::show("upper");
  // Added last yet heard first: the kind of receiver sets the order, not the time of registration.
  h.rt().service<engine::Events>().add_listener("tiltmossEvent",
                                                [&](const json&) { order.push_back("global"); });
  mod_utils::dispatch_event_to_all_scene_and_popup(json{{"name", "tiltmossEvent"}, {"phase", "lives"}});
  EXPECT_EQ(order, (std::vector<std::string>{"global", "lower", "upper", "scene:lives"}));
}

}  // namespace
