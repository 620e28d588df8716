// The advert scene hooks through the real start-up: scenes and popups that only declare their
// promotions get the banner asked for on enter and hidden on exit and under popups, once per
// object, with the scene names kept for analytics.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/scene.h"
#include "support/harness.h"
#include "tiltmoss/ads/mod_ad_scene_helper.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

using engine::json;
namespace hooks = tiltmoss::mod_ad_scene_helper;
namespace pm = tiltmoss::mgr_popup;
namespace ads = tiltmoss::mod_ads;

constexpr const char* kLifecycle[] = {"on_create",   "on_will_enter",    "on_enter",         "on_exit",
                                      "on_did_exit", "on_overlay_began", "on_overlay_ended", "on_destroy"};

struct SceneHooks : ::testing::Test {
  SceneHooks() {
    tiltmoss::load_root().init(nullptr);
    h.rt().service<engine::Events>().add_listener("tiltmossEvent", [this](const json& e) {
      if (e.value("phase", "") == "tad" && e.value("type", "") == "banner_show") {
        EXPECT_EQ(e["height"], 0);
        EXPECT_EQ(e["is_visible"], false);
        ++banner_hides;
      }
    });
    // Scenes whose name holds "banner" declare a banner at "map"; all keep every handler.
    for (const char* name : {"test.banner_a", "test.banner_b", "test.plain"}) {
      scenes().register_scene(name, [this](const std::string& n) {
        auto s = std::make_shared<engine::Scene>(n);
        for (const char* ev : kLifecycle)
          s->handlers[ev] = [this, n](const json& e) { ++seen[n + ":" + e["name"].get<std::string>()]; };
        if (n.find("banner") != std::string::npos) ads::ad_set_banner(s, true, "map");
        ++builds[n];
        return s;
      });
    }
    // Popups: "test.pop_banner" declares a banner of its own; the others declare nothing.
    for (const char* name : {"test.pop_1", "test.pop_2", "test.pop_banner"}) {
      pm::register_popup(name, [this](const std::string& n) {
        auto p = pm::newDlgScene();
        for (const char* ev : kLifecycle)
          p->handlers[ev] = [this, n](const json& e) { ++seen[n + ":" + e["name"].get<std::string>()]; };
        if (n == "test.pop_banner") ads::ad_set_banner(p, true, "game");
        return p;
      });
    }
  }

  engine::SceneManager& scenes() { return h.rt().service<engine::SceneManager>(); }
  void go(const std::string& name) {
    engine::scene::gotoScene(name);
    h.advance_ms(100);
  }
  void show(const std::string& name) {
    pm::show(name);
    h.advance_ms(100);
  }
  void hide(const std::string& name) {
    pm::hide(name);
    h.advance_ms(100);
  }

  harness::Harness h;
  int banner_hides = 0;
  std::map<std::string, int> seen;
  std::map<std::string, int> builds;
};

TEST_F(SceneHooks, TwoPopupsOverABannerSceneAskForTheBannerOnlyAfterTheSecondCloses) {
  go("test.banner_a");
  EXPECT_EQ(seen["test.banner_a:on_enter"], 1);
  EXPECT_EQ(ads::banner_requests(), 1);  // asked on enter ...
  EXPECT_EQ(banner_hides, 0);            // ... and nothing sent

  show("test.pop_1");
  EXPECT_EQ(banner_hides, 1);
  EXPECT_EQ(hooks::layer_show_num(), 1);
  show("test.pop_2");
  EXPECT_EQ(banner_hides, 2);
  EXPECT_EQ(hooks::layer_show_num(), 2);
  EXPECT_EQ(seen["test.banner_a:on_overlay_began"], 2);  // the scene's own handler still runs

  hide("test.pop_2");
  EXPECT_EQ(hooks::layer_show_num(), 1);
  EXPECT_EQ(ads::banner_requests(), 1);  // one popup still covers the scene
  hide("test.pop_1");
  EXPECT_EQ(hooks::layer_show_num(), 0);
  EXPECT_EQ(ads::banner_requests(), 2);
  EXPECT_EQ(seen["test.banner_a:on_overlay_ended"], 2);
  EXPECT_EQ(banner_hides, 2);  // closing sends nothing

  go("test.plain");
  EXPECT_EQ(banner_hides, 3);  // leaving the banner scene hides once
  show("test.pop_1");
  hide("test.pop_1");
  EXPECT_EQ(banner_hides, 3);  // a scene without a banner wish: nothing
  EXPECT_EQ(ads::banner_requests(), 2);
}

TEST_F(SceneHooks, AScenesHandlersAreWrappedOncePerObject) {
  for (int round = 1; round <= 3; ++round) {
    go("test.banner_a");
    go("test.plain");
    EXPECT_EQ(seen["test.banner_a:on_enter"], round);
    EXPECT_EQ(seen["test.banner_a:on_exit"], round);
    EXPECT_EQ(ads::banner_requests(), round);  // one request per enter, not one per wrapper
    EXPECT_EQ(banner_hides, round);
  }
  EXPECT_EQ(builds["test.banner_a"], 1);
  auto kept = scenes().getScene("test.banner_a");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->fields["hooked"], true);
  EXPECT_EQ(kept->fields["_tk_scene_name"], "test.banner_a");

  // Destroyed and built again: a new object, hooked on its own next change.
  ASSERT_TRUE(scenes().removeScene("test.banner_a"));
  go("test.banner_a");
  EXPECT_EQ(builds["test.banner_a"], 2);
  EXPECT_EQ(ads::banner_requests(), 4);
  go("test.plain");
  EXPECT_EQ(banner_hides, 4);
}

TEST_F(SceneHooks, NamesFollowTheChangesAsTheyStart) {
  EXPECT_EQ(hooks::getCurrentSceneName(), "");
  engine::scene::gotoScene("test.plain");
  // A change starts in a later frame than the call: nothing is named before it starts.
  EXPECT_EQ(hooks::getCurrentSceneName(), "");
  h.advance_ms(100);
  EXPECT_EQ(hooks::getCurrentSceneName(), "test.plain");
  EXPECT_EQ(hooks::getPreviousSceneName(), "");

  // A request made while a change runs waits; the names follow the changes that ran.
  engine::scene::gotoScene("test.banner_a", {{"effect", "fade"}, {"time", 400}});
  h.frames(2);
  engine::scene::gotoScene("test.banner_b");
  h.advance_ms(1000);
  EXPECT_EQ(hooks::getCurrentSceneName(), "test.banner_b");
  EXPECT_EQ(hooks::getPreviousSceneName(), "test.banner_a");
  EXPECT_EQ(seen["test.banner_a:on_enter"], 1);
  EXPECT_EQ(seen["test.banner_b:on_enter"], 1);
  EXPECT_EQ(ads::banner_requests(), 2);
  EXPECT_EQ(banner_hides, 1);  // banner_a left
}

TEST_F(SceneHooks, APopupCarriesItsOwnBannerAndAShowOfAnOpenPopupChangesNothing) {
  go("test.plain");
  show("test.pop_banner");
  EXPECT_EQ(seen["test.pop_banner:on_enter"], 1);
  EXPECT_EQ(ads::banner_requests(), 1);
  auto popup = pm::getScene("test.pop_banner");
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->fields["_tk_scene_name"], "test.pop_banner");

  show("test.pop_banner");  // refused by the popup manager; the open one is already hooked
  EXPECT_EQ(pm::popupCount(), 1);
  EXPECT_EQ(seen["test.pop_banner:on_create"], 1);
  EXPECT_EQ(ads::banner_requests(), 1);
  EXPECT_EQ(hooks::getCurrentSceneName(), "test.plain");  // popups do not rename

  hide("test.pop_banner");
  EXPECT_EQ(banner_hides, 1);  // the popup's exit, once
  EXPECT_EQ(seen["test.pop_banner:on_destroy"], 1);

  // Unloaded after hiding: the next show builds and hooks a fresh popup.
  show("test.pop_banner");
  EXPECT_EQ(ads::banner_requests(), 2);
  hide("test.pop_banner");
  EXPECT_EQ(banner_hides, 2);
}

TEST_F(SceneHooks, TheCoverCountFollowsTheOpenPopupsWhereverTheyClose) {
  // Shown before any scene and closed over a banner scene: never below 0, so the next popup
  // still holds the banner back until it closes.
  show("test.pop_2");
  go("test.banner_b");
  hide("test.pop_2");
  EXPECT_EQ(hooks::layer_show_num(), 0);
  show("test.pop_1");
  int asked = ads::banner_requests();
  show("test.pop_2");
  hide("test.pop_2");
  EXPECT_EQ(ads::banner_requests(), asked);
  hide("test.pop_1");
  EXPECT_EQ(ads::banner_requests(), asked + 1);

  // Shown over one scene, closed over another: the count comes back to 0 and the banner of the
  // scene now shown is asked for again.
  go("test.plain");
  show("test.pop_1");
  EXPECT_EQ(hooks::layer_show_num(), 1);
  go("test.banner_a");
  asked = ads::banner_requests();  // banner_a's enter
  hide("test.pop_1");
  EXPECT_EQ(hooks::layer_show_num(), 0);
  EXPECT_EQ(ads::banner_requests(), asked + 1);

  // A popup unloaded without closing stops counting once it is gone.
  show("test.pop_1");
  EXPECT_EQ(hooks::layer_show_num(), 1);
  pm::unloadScene("test.pop_1");
  EXPECT_EQ(hooks::layer_show_num(), 0);

  // An overlay that names no popup (a tutorial's) hides the banner and is not counted.
  int hides = banner_hides;
  scenes().currentScene()->deliver("on_overlay_began");
  EXPECT_EQ(banner_hides, hides + 1);
  EXPECT_EQ(hooks::layer_show_num(), 0);
}

TEST_F(SceneHooks, ASecondInitKeepsTheFirstWrappers) {
  hooks::init();
  go("test.banner_a");
  show("test.pop_1");
  EXPECT_EQ(banner_hides, 1);  // one wrapper, one hide
  hide("test.pop_1");
  EXPECT_EQ(ads::banner_requests(), 2);
}

}  // namespace
