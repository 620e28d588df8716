// The Android back key's chain on a started framework: the top popup's goBack before the
// scene's, a popup without one still taking the key, failures caught, other keys passed on.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/native_ext.h"
#include "engine/scene.h"
#include "support/harness.h"
#include "tiltmoss/core/mod_tkext.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

namespace pop = tiltmoss::mgr_popup;

class BackKey : public ::testing::Test {
 protected:
  BackKey() {
    tiltmoss::load_root().init(nullptr);
    auto& sm = engine::scene::manager();
    sm.register_scene("test.scene", [this](const std::string& name) {
      auto s = std::make_shared<engine::Scene>(name);
      s->handlers["goBack"] = [this](const engine::json&) { calls.push_back("scene"); };
      return s;
    });
    sm.gotoScene("test.scene", {{"time", 0}});
    pop::register_popup("pop_closing", [this](const std::string&) {
      auto p = pop::newDlgScene();
      std::weak_ptr<tiltmoss::DlgScene> weak = p;
      p->goBack = [this, weak] {
        calls.push_back("popup");
        if (auto self = weak.lock()) pop::hide(self);
      };
      return p;
    });
    pop::register_popup("pop_plain", [](const std::string&) { return pop::newDlgScene(); });
    pop::register_popup("pop_failing", [](const std::string&) {
      auto p = pop::newDlgScene();
      p->goBack = [] { throw std::runtime_error("goBack failed"); };
      return p;
    });
    h.advance_ms(100);
  }
  bool key(const std::string& name, const std::string& phase) {
    return h.rt().dispatch_key_event({name, phase});
  }

  harness::Harness h;  // android profile: the chain is installed
  std::vector<std::string> calls;
};

TEST_F(BackKey, WithoutPopupTheSceneGoesBack) {
  EXPECT_TRUE(h.back_key());
  EXPECT_EQ(calls, (std::vector<std::string>{"scene"}));
}

TEST_F(BackKey, TheTopPopupGoesBackAndTheSceneIsNotAsked) {
  pop::show("pop_closing");
  h.advance_ms(600);
  ASSERT_EQ(pop::popupCount(), 1);
  EXPECT_TRUE(h.back_key());
  h.advance_ms(600);
  EXPECT_EQ(calls, (std::vector<std::string>{"popup"}));
  EXPECT_EQ(pop::popupCount(), 0);
  EXPECT_TRUE(h.back_key());
  EXPECT_EQ(calls, (std::vector<std::string>{"popup", "scene"}));
}

TEST_F(BackKey, APopupWithoutGoBackOrAFailingOneStillTakesTheKey) {
  for (const char* name : {"pop_plain", "pop_failing"}) {
    pop::hideAll();
    pop::show(name);
    h.advance_ms(600);
    EXPECT_TRUE(h.back_key()) << name;
    EXPECT_TRUE(calls.empty()) << name;
  }
}

// The native extension has the key before anything of the program: when it handles it (for
// instance by closing a view of its own), neither the popup nor the scene is asked.
TEST_F(BackKey, TheNativeExtensionHandlingTheKeyEndsTheChain) {
  engine::NativeExt* ext = tiltmoss::mod_tkext::tkext();
  ASSERT_TRUE(ext);
  pop::show("pop_closing");
  h.advance_ms(600);
  ext->set_go_back(true);
  EXPECT_TRUE(h.back_key());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(pop::popupCount(), 1);
  ext->set_go_back(false);
  EXPECT_TRUE(h.back_key());
  EXPECT_EQ(calls, (std::vector<std::string>{"popup"}));
}

TEST_F(BackKey, OnlyTheReleaseOfTheBackKeyIsConsumed) {
  EXPECT_FALSE(key("back", "down"));
  EXPECT_FALSE(key("menu", "up"));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(key("back", "up"));
  EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
