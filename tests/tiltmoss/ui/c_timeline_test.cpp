/*
 * Steps a virtual clock and checks what a c_timeline writes to its targets and which events it
 * reports. A test adds tracks of keyframes for a target, calls play with a loop count and an event
 * callback, then runs frames and compares the target's properties with values worked out by hand.
 * The fixture holds the harness, a shared target and the list of event types. Tracks go in before
 * play, since a running timeline refuses them, and results are read after stepping, since even an
 * empty timeline completes on a frame and not inside play.
 */
#include "tiltmoss/ui/c_timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/display_group.h"
#include "engine/easing.h"
#include "engine/files.h"
#include "support/harness.h"
#include "tiltmoss/core/log.h"

namespace {

using engine::json;
using tiltmoss::c_timeline;
using Track = c_timeline::Track;
using Keyframe = c_timeline::Keyframe;

// Builds a track that writes one named property. A keyframe is a time in ms, a value and an easing
// name; the easing shapes the stretch that ends at that keyframe, not the one that starts there.
Track track(std::string property, std::vector<Keyframe> kfs) {
  Track t;
  t.property = std::move(property);
  t.keyframes = std::move(kfs);
  return t;
}

// ms() converts by integer division, so pass multiples of 100: ms(250) would run 7 frames, about
// 233 ms.
class TimelineTest : public ::testing::Test {
 protected:
  // Three frames are exactly 100 ms of the virtual clock.
  void ms(int n) { h.frames(n * 3 / 100); }
  // The returned callback captures the fixture, so it must not be called once the fixture is gone.
  std::function<void(const c_timeline::Event&)> record() {
    return [this](const c_timeline::Event& e) { events.push_back(e.type); };
  }

  // Declared first so that it exists before obj is created and is destroyed after it.
  harness::Harness h;
  engine::GroupPtr obj = engine::Group::create();
  std::vector<std::string> events;
};

TEST_F(TimelineTest, NoTracksCompletesOnTheFirstFrame) {
  auto tl = c_timeline::create();
  EXPECT_TRUE(tl->play(1, record()));
  EXPECT_TRUE(events.empty());
  h.frames(1);
  EXPECT_EQ(events, std::vector<std::string>{"completed"});
  EXPECT_FALSE(tl->playing());
}

TEST_F(TimelineTest, SampledValuesFollowKeyframesAndEndExactlyOnTheLast) {
  auto tl = c_timeline::create();
  tl->add_obj_ani(obj, {track("x", {{0, 0, ""}, {1000, 100, "linear"}}),
                        track("y", {{200, 10, ""}, {600, 50, "outSine"}, {1000, 0, ""}})});
  // No keyframe holds -1, so a write to y before 200 ms would show.
  obj->set_y(-1);
  tl->play(1, record());
  ms(100);
  EXPECT_DOUBLE_EQ(obj->x(), 10);
  EXPECT_DOUBLE_EQ(obj->y(), -1);  // before its first keyframe nothing is written
  ms(300);
  // 400 ms is halfway from 200 to 600, and outSine(0.5) is sin(pi/4), so y is about 10 + 28.28.
  EXPECT_DOUBLE_EQ(obj->y(), 10 + 40 * std::sin(M_PI / 4));
  ms(400);
  EXPECT_DOUBLE_EQ(obj->y(), 50);  // "" holds the previous value up to the next keyframe
  ms(100);
  EXPECT_DOUBLE_EQ(obj->x(), 90);
  EXPECT_TRUE(events.empty());
  ms(100);
  EXPECT_DOUBLE_EQ(obj->x(), 100);
  EXPECT_DOUBLE_EQ(obj->y(), 0);  // jumps at the keyframe's time
  EXPECT_EQ(events, std::vector<std::string>{"completed"});
}

TEST_F(TimelineTest, EasingCodes) {
  const char* names[] = {"",           "linear",       "inSine",   "outSine",   "inOutSine",   "inElastic",
                         "outElastic", "inOutElastic", "inBounce", "outBounce", "inOutBounce", "inBack",
                         "outBack",    "outInBack"};
  // Codes outside 0 to 13 give "", the same name as code 0, which means hold.
  for (int code = 0; code <= 13; ++code) EXPECT_EQ(tiltmoss::timeline_easing_for_code(code), names[code]);
  EXPECT_EQ(tiltmoss::timeline_easing_for_code(14), "");
  EXPECT_EQ(tiltmoss::timeline_easing_for_code(-1), "");
  // Each curve moves a value from its previous keyframe to the next one.
  for (int code = 1; code <= 13; ++code) {
    auto o = engine::Group::create();
    auto tl = c_timeline::create();
    std::string name = tiltmoss::timeline_easing_for_code(code);
    tl->add_obj_ani(o, {track("x", {{0, 20, ""}, {1000, 120, name}})});
    tl->play(1);
    ms(300);
    auto fn = engine::easing::find(name);
    ASSERT_NE(fn, nullptr) << name;
    // Progress is 300 / 1000 = 0.3; for linear that gives 20 + 30 = 50.
    EXPECT_NEAR(o->x(), 20 + 100 * fn(0.3), 1e-9) << name;
    // Without this the timeline would still be playing while later codes step the clock.
    tl->cancel();
  }
  // A name the curves lack holds.
  auto tl = c_timeline::create();
  tl->add_obj_ani(obj, {track("x", {{0, 5, ""}, {1000, 50, "noSuchCurve"}})});
  tl->play(1);
  ms(500);
  EXPECT_DOUBLE_EQ(obj->x(), 5);
}

TEST_F(TimelineTest, LoopsForEverRestartEachLength) {
  auto tl = c_timeline::create();
  int calls = 0;
  Track kf;
  // This track names no property and has a null value: it exists for kfcall, which runs once per
  // loop when the keyframe at 0 is reached.
  kf.keyframes = {{0, nullptr, ""}};
  kf.kfcall = [&](const c_timeline::Target&) { ++calls; };
  tl->add_obj_ani(obj, {track("x", {{0, 0, ""}, {1000, 100, "linear"}}), kf});
  // A loop count of 0 means no end, so "completed" is not expected.
  tl->play(0, record());
  h.frames(1);
  EXPECT_EQ(calls, 1);
  ms(1200);
  EXPECT_NEAR(obj->x(), 23.3333, 1e-3);  // 1233 ms: 233 ms into the second loop
  EXPECT_EQ(tl->current_loop(), 1);
  EXPECT_EQ(calls, 2);
  ms(3000);
  // By now 127 frames have run, about 4233 ms, which is in the fifth loop.
  EXPECT_EQ(calls, 5);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(tl->playing());
}

TEST_F(TimelineTest, CapturedStartValueIsKeptForLaterLoops) {
  obj->set_x(40);
  auto tl = c_timeline::create();
  // The null stands for whatever x is when the timeline starts, here 40, so halfway is 40 + 50 =
  // 90.
  tl->add_obj_ani(obj, {track("x", {{0, nullptr, ""}, {1000, 140, "linear"}})});
  tl->play(2);
  ms(500);
  EXPECT_DOUBLE_EQ(obj->x(), 90);
  ms(600);  // 100 ms into the second loop: from the captured 40, not from where x is now
  EXPECT_DOUBLE_EQ(obj->x(), 50);
  ms(900);
  EXPECT_DOUBLE_EQ(obj->x(), 140);
  EXPECT_FALSE(tl->playing());
}

TEST_F(TimelineTest, ListsRecordsFunctionsAndNonNumbers) {
  auto tl = c_timeline::create();
  Track scale;
  scale.properties = {"xScale", "yScale"};
  // List items pair with the properties by position: halfway, xScale goes from 1 to 1.5 and yScale
  // from 1 to 2.
  scale.keyframes = {{0, json::array({1, 1}), ""}, {1000, json::array({2, 3}), "linear"}};
  std::vector<json> seen;
  Track fn;
  fn.property_fn = [&](const c_timeline::Target&, const json& v) { seen.push_back(v); };
  // A record is blended key by key and handed to the function as one value.
  fn.keyframes = {{0, json{{"r", 0}, {"g", 1}}, ""}, {1000, json{{"r", 1}, {"g", 0}}, "linear"}};
  // Booleans and strings are not blended even under "linear": they switch at the keyframe's time.
  // At 500 ms isVisible has just become true, while label stays "a" until 1000.
  tl->add_obj_ani(obj,
                  {scale, fn, track("isVisible", {{0, false, ""}, {500, true, "linear"}, {900, false, ""}}),
                   track("label", {{0, "a", ""}, {1000, "b", "linear"}})});
  tl->play(1);
  ms(500);
  EXPECT_DOUBLE_EQ(obj->xScale(), 1.5);
  EXPECT_DOUBLE_EQ(obj->yScale(), 2);
  ASSERT_FALSE(seen.empty());
  EXPECT_DOUBLE_EQ(seen.back()["r"].get<double>(), 0.5);
  EXPECT_DOUBLE_EQ(seen.back()["g"].get<double>(), 0.5);
  EXPECT_TRUE(obj->isVisible());
  EXPECT_EQ(obj->fields["label"], "a");
  ms(400);
  EXPECT_FALSE(obj->isVisible());
}

TEST_F(TimelineTest, TargetFunctionIsCalledOnceAndRemoveForgetsTheTarget) {
  auto parent = engine::Group::create();
  auto child = engine::Group::create();
  parent->insert(child);
  int asked = 0;
  auto tl = c_timeline::create();
  // Both tracks share the one object this function returns, so asked stays at 1 for the whole run.
  tl->add_obj_ani(
      [&]() -> c_timeline::Target {
        ++asked;
        return child;
      },
      {track("x", {{0, 0, ""}, {1000, 100, "linear"}}), track("_remove", {{0, 0, ""}, {600, 1, ""}})});
  tl->play(1, record());
  ms(300);
  EXPECT_EQ(asked, 1);
  EXPECT_DOUBLE_EQ(child->x(), 30);
  ms(400);
  EXPECT_TRUE(child->removed());
  EXPECT_EQ(parent->numChildren(), 0);
  double x = child->x();
  ms(400);
  // At 1100 ms the x track is past its end value of 100, so an unchanged x shows that the removed
  // child is no longer written.
  EXPECT_EQ(child->x(), x);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(events, std::vector<std::string>{"completed"});
}

TEST_F(TimelineTest, OnlyAValueOfExactlyOneRemoves) {
  struct Case {
    json value;
    bool removed;
  };
  // The integer and the floating-point 1 both count; true and "1" do not, although they could be
  // converted to 1.
  const Case cases[] = {{1, true},  {1.0, true},  {2, false},   {0.5, false},
                        {0, false}, {"1", false}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    auto parent = engine::Group::create();
    auto child = engine::Group::create();
    parent->insert(child);
    auto tl = c_timeline::create();
    tl->add_obj_ani(child, {track("_remove", {{0, 0, ""}, {200, c.value, ""}})});
    tl->play(1);
    ms(300);
    EXPECT_EQ(child->removed(), c.removed);
    EXPECT_EQ(parent->numChildren(), c.removed ? 0 : 1);
  }
}

TEST_F(TimelineTest, RenderingOutsideTheLengthIsLoggedAndStillRenders) {
  // The fallback to "" covers a log file that does not exist yet. Each case then looks only at the
  // text added since its own start.
  auto error_log = [] { return engine::Files::read(tiltmoss::log::_getErrorLogFile()).value_or(""); };
  auto tl = c_timeline::create();
  tl->add_obj_ani(obj, {track("x", {{0, 0, ""}, {1000, 100, "linear"}})});
  tl->set_length(1000);
  struct Case {
    double t;
    bool logged;
    double x;
  };
  // The cases share obj, so their order matters: -5 runs after 1000 and expects the 100 already
  // there.
  const Case cases[] = {
      {0, false, 0}, {500, false, 50}, {1000, false, 100}, {-5, true, 100}, {1500, true, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const size_t before = error_log().size();
    tl->render_ani(c.t);
    const std::string added = error_log().substr(before);
    char want[64];
    // The message's own leading space follows the logger's "file:line " prefix.
    std::snprintf(want, sizeof want, "  c_timeline:render_ani out of range %g", c.t);
    EXPECT_EQ(added.find(want) != std::string::npos, c.logged) << added;
    EXPECT_DOUBLE_EQ(obj->x(), c.x);
  }
}

TEST_F(TimelineTest, PauseResumeAndSpeed) {
  auto tl = c_timeline::create();
  tl->add_obj_ani(obj, {track("x", {{0, 0, ""}, {1000, 100, "linear"}})});
  // A speed of 0 is ignored and the speed stays at 1.
  tl->set_speed(0);
  EXPECT_EQ(tl->speed(), 1);
  tl->set_speed(2);
  EXPECT_FALSE(tl->pause());  // not playing
  tl->play(1, record());
  EXPECT_FALSE(tl->resume());  // running
  ms(200);
  EXPECT_DOUBLE_EQ(obj->x(), 40);
  EXPECT_TRUE(tl->pause());
  EXPECT_FALSE(tl->pause());
  ms(1000);
  EXPECT_DOUBLE_EQ(obj->x(), 40);
  EXPECT_TRUE(tl->resume());
  // Pause time is taken off unscaled: 300 ms of play at speed 2 is 600 ms of timeline.
  ms(100);
  EXPECT_DOUBLE_EQ(obj->x(), 60);
  ms(200);
  // Play time adds up to 500 ms, which at speed 2 is the full 1000; the 1000 ms spent paused do
  // not count.
  EXPECT_EQ(events, std::vector<std::string>{"completed"});
}

TEST_F(TimelineTest, RefusalsWhilePlayingAndCancel) {
  auto tl = c_timeline::create();
  tl->add_obj_ani(obj, {track("x", {{0, 0, ""}, {1000, 100, "linear"}})});
  tl->play(1, record());
  // The three refused calls must leave the run as it was, so the cancel below still reports to the
  // first callback.
  EXPECT_FALSE(tl->play(1));
  EXPECT_FALSE(tl->add_obj_ani(obj, {}));
  EXPECT_FALSE(tl->set_length(5));
  ms(300);
  tl->cancel();
  EXPECT_EQ(events, std::vector<std::string>{"canceled"});
  double x = obj->x();
  ms(300);
  EXPECT_EQ(obj->x(), x);
  // Played again after completing; a cancel after completion still calls back.
  tl->play(1, record());
  ms(1100);
  tl->cancel();
  EXPECT_EQ(events, (std::vector<std::string>{"canceled", "completed", "canceled"}));
}

TEST_F(TimelineTest, CancelAllStopsTheMostRecentFirst) {
  std::vector<int> order;
  // Keeps the timelines owned so that playing() can be read after cancel_all.
  std::vector<tiltmoss::c_timeline_ptr> tls;
  for (int i = 0; i < 3; ++i) {
    auto tl = c_timeline::create();
    tl->add_obj_ani(obj, {track("x", {{0, 0, ""}, {1000, 100, "linear"}})});
    tl->play(0, [&order, i](const c_timeline::Event& e) {
      if (e.type == "canceled") order.push_back(i);
    });
    tls.push_back(tl);
  }
  c_timeline::cancel_all();
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
  for (auto& tl : tls) EXPECT_FALSE(tl->playing());
}

TEST_F(TimelineTest, APlayingTimelineLivesWithoutAnOwnerAndSkipsAGoneTarget) {
  std::weak_ptr<c_timeline> weak;
  {
    auto target = engine::Group::create();
    auto tl = c_timeline::create();
    tl->add_obj_ani(target, {track("x", {{0, 0, ""}, {1000, 100, "linear"}})});
    tl->play(1, record());
    // After the block only this weak pointer is left here, so the timeline must be kept alive by
    // the fact that it is playing.
    weak = tl;
  }
  ms(500);
  EXPECT_FALSE(weak.expired());
  ms(600);
  EXPECT_EQ(events, std::vector<std::string>{"completed"});
  // Completion has to drop that hold, or finished timelines would pile up.
  EXPECT_TRUE(weak.expired());
}

TEST_F(TimelineTest, AThrowingCallbackIsContained) {
  auto tl = c_timeline::create();
  // With no tracks, completion comes on the first frame, so the exception is thrown while frames
  // are being stepped. The timeline must still end up stopped.
  tl->play(1, [](const c_timeline::Event&) { throw std::runtime_error("boom"); });
  EXPECT_NO_THROW(h.frames(2));
  EXPECT_FALSE(tl->playing());
}

}  // namespace
