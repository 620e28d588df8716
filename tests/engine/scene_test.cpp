/*
 * Drives scene changes and checks the order of their lifecycle events. Registered scenes append
 * what they receive to a shared Recorder; a test requests a change through the manager and then
 * steps frames, since the request itself runs nothing. A change with an effect stays in flight for
 * its time, so tests stop partway to look at positions, alpha or further requests. Clearing the
 * event list between steps limits a comparison to the latest change.
 */
#include "engine/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime.h"
#include "engine/stage.h"
#include "support/harness.h"

namespace {

using engine::json;

// Scenes that record every lifecycle event as "scene:event".
struct Recorder {
  std::vector<std::string> events;
  std::vector<json> records;

  void add(engine::SceneManager& sm, const std::string& name) {
    // The factory runs when the manager has to build the scene, so a further on_create for a name
    // means it was built again. The factory and the handlers keep a plain pointer to this
    // recorder, which must stay in place while they can be called.
    sm.register_scene(name, [this](const std::string& n) {
      auto s = std::make_shared<engine::Scene>(n);
      for (const char* ev :
           {"on_create", "on_will_enter", "on_enter", "on_exit", "on_did_exit", "on_destroy"})
        s->handlers[ev] = [this, n](const json& e) {
          // The name is read from the record and not from ev, so a handler called with another
          // event's record would show in the list.
          events.push_back(n + ":" + e["name"].get<std::string>());
          records.push_back(e);
        };
      return s;
    });
  }
};

struct SceneFixture : ::testing::Test {
  harness::Harness h;
  // Initialised from h, so h has to stay declared above it.
  engine::SceneManager& sm = h.rt().service<engine::SceneManager>();
  Recorder rec;
  void SetUp() override {
    h.rt().service<engine::Stage>().set_content_size(640, 960);
    rec.add(sm, "a");
    rec.add(sm, "b");
  }
};

TEST_F(SceneFixture, ChangeRunsTheLifecycleInOrderOnTheNextFrame) {
  sm.gotoScene("a", json());
  EXPECT_TRUE(rec.events.empty());  // never inside the call
  h.frames(1);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"a:on_create", "a:on_will_enter", "a:on_enter"}));
  EXPECT_EQ(sm.getSceneName("current"), "a");
  EXPECT_EQ(sm.getSceneName("previous"), "");

  rec.events.clear();
  // on_exit and on_will_enter come at the start of the slide, on_did_exit and on_enter at its end.
  // The checks at 250 ms and then 300 ms later fall on either side of the 500 ms.
  sm.gotoScene("b", json{{"effect", "slideLeft"}, {"time", 500}, {"params", {{"level", 3}}}});
  h.frames(1);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"b:on_create", "a:on_exit", "b:on_will_enter"}));
  EXPECT_EQ(rec.records.back()["params"]["level"], 3);
  // Mid-flight: b comes from the right, a leaves to the left.
  h.advance_ms(250);
  double bx = sm.getScene("b")->view()->x(), ax = sm.getScene("a")->view()->x();
  EXPECT_GT(bx, 0);
  EXPECT_LT(bx, 640);
  EXPECT_LT(ax, 0);
  h.advance_ms(300);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"b:on_create", "a:on_exit", "b:on_will_enter",
                                                  "a:on_did_exit", "b:on_enter"}));
  EXPECT_EQ(sm.getScene("b")->view()->x(), 0);
  EXPECT_FALSE(sm.getScene("a")->view()->isVisible());
  EXPECT_EQ(sm.getSceneName("previous"), "a");
}

TEST_F(SceneFixture, KeptScenesAreNotBuiltAgainUnlessDestroyed) {
  sm.gotoScene("a", json());
  h.frames(1);
  sm.gotoScene("b", json());
  h.frames(1);
  rec.events.clear();
  // Without an effect the whole change fits in one frame. Scene a was only hidden when it was
  // left, so no on_create appears.
  sm.gotoScene("a", json());
  h.frames(1);
  EXPECT_EQ(rec.events,
            (std::vector<std::string>{"b:on_exit", "a:on_will_enter", "b:on_did_exit", "a:on_enter"}));

  rec.events.clear();
  EXPECT_FALSE(sm.removeScene("a"));  // the current scene stays
  // Removal sends on_destroy inside the call; no frame is needed.
  EXPECT_TRUE(sm.removeScene("b"));
  EXPECT_EQ(rec.events, (std::vector<std::string>{"b:on_destroy"}));
  rec.events.clear();
  sm.gotoScene("b", json());
  h.frames(1);
  EXPECT_EQ(rec.events.front(), "b:on_create");
}

// With purging on, the scene left behind is destroyed as the last event of the change, and
// getScene no longer finds it.
TEST_F(SceneFixture, PurgingDestroysThePreviousScene) {
  sm.purgeOnSceneChange = true;
  sm.gotoScene("a", json());
  h.frames(1);
  sm.gotoScene("b", json());
  h.frames(1);
  EXPECT_EQ(rec.events.back(), "a:on_destroy");
  EXPECT_FALSE(sm.getScene("a"));
}

TEST_F(SceneFixture, RepeatedRequestsDuringAChangeDoNotChangeTwice) {
  std::vector<std::string> notes;
  sm.log = [&](const std::string& s) { notes.push_back(s); };
  sm.gotoScene("a", json());
  h.frames(1);
  rec.events.clear();
  sm.gotoScene("b", json{{"effect", "fade"}, {"time", 400}});
  // This duplicate is dropped while the first request still waits for its frame, and the later one
  // while the fade is running. Each leaves a note in the log, which gives the 2 counted below.
  sm.gotoScene("b", json{{"effect", "fade"}, {"time", 400}});
  h.frames(2);
  sm.gotoScene("b", json());
  h.advance_ms(500);
  int creates = 0, enters = 0;
  for (auto& e : rec.events) {
    creates += e == "b:on_create";
    enters += e == "b:on_enter";
  }
  EXPECT_EQ(creates, 1);
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(notes.size(), 2u);

  // A request for another scene waits for the running change and then runs.
  rec.events.clear();
  sm.gotoScene("a", json{{"effect", "crossFade"}, {"time", 300}});
  h.frames(1);
  sm.gotoScene("b", json());
  // The crossFade uses 300 of these 400 ms; the waiting change has no effect and needs just one of
  // the frames left.
  h.advance_ms(400);
  EXPECT_EQ(sm.getSceneName("current"), "b");
  EXPECT_EQ(rec.events.back(), "b:on_enter");
}

TEST_F(SceneFixture, FadeIsSequentialAndAbsentParamsStayAbsent) {
  sm.gotoScene("a", json());
  h.frames(1);
  // Options without params leave the key out of the record, while an empty object is passed on, so
  // a scene can tell the two apart.
  EXPECT_FALSE(rec.records.back().contains("params"));
  sm.gotoScene("b", json{{"effect", "fade"}, {"time", 400}, {"params", json::object()}});
  h.frames(1);
  EXPECT_TRUE(rec.records.back().contains("params"));
  h.advance_ms(100);  // first half: a fades out, b waits unseen
  EXPECT_LT(sm.getScene("a")->view()->alpha(), 1);
  EXPECT_EQ(sm.getScene("b")->view()->alpha(), 0);
  // About 300 ms in, b is already showing, so the time of 400 covers both halves together and not
  // each of them.
  h.advance_ms(200);  // second half: b fades in
  EXPECT_GT(sm.getScene("b")->view()->alpha(), 0);
}

TEST_F(SceneFixture, AReplacedChangeCallSeesEveryChange) {
  std::vector<std::string> seen;
  // The replacement has to go through this copy; calling sm.gotoScene from inside it would call
  // itself.
  auto kept = sm.gotoScene;
  sm.gotoScene = [&, kept](const std::string& n, const json& o) {
    seen.push_back(n);
    kept(n, o);
  };
  // The free function reaches the manager through the same replaceable member, so the wrapper sees
  // this request too.
  engine::scene::gotoScene("a");
  h.frames(1);
  EXPECT_EQ(seen, std::vector<std::string>{"a"});
  EXPECT_EQ(engine::scene::getSceneName("current"), "a");
}

TEST_F(SceneFixture, TheStartNoticeComesOncePerChangeWithItsBuiltScene) {
  std::vector<std::string> told;
  sm.onChangeStarted = [&](const std::string& name, const engine::ScenePtr& scene) {
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene, sm.getScene(name));
    // Writing into the recorder's own list places the notice among the lifecycle events: after
    // on_will_enter and before on_enter.
    rec.events.push_back("told:" + name);
    told.push_back(name);
  };
  sm.gotoScene("a", json());
  EXPECT_TRUE(told.empty());  // not inside the call
  h.frames(1);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"a:on_create", "a:on_will_enter", "told:a", "a:on_enter"}));

  // A request for the scene being entered is dropped and told nothing; a waiting one is told
  // when it starts.
  sm.gotoScene("b", json{{"effect", "fade"}, {"time", 400}});
  h.frames(1);
  sm.gotoScene("b", json());
  sm.gotoScene("a", json());
  h.advance_ms(1000);
  EXPECT_EQ(told, (std::vector<std::string>{"a", "b", "a"}));
}

}  // namespace
