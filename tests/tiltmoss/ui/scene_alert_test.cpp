// The framework's alert popup: one or two buttons from the layout, the index each reports, the
// back key, and the press guard that lets a button complete only once.
#include "tiltmoss/ui/scene_alert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/display.h"
#include "support/harness.h"
#include "support/touch_helpers.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_tui.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace {

using namespace tiltmoss;

// Opens alerts on a 640 x 960 stage and collects what they report in answers. Buttons are pressed
// by simulated taps, so a press passes through touch handling and the guard as a real one would.
struct AlertPopup : ::testing::Test {
  harness::Harness h;  // android: the back key reaches the top popup
  std::vector<engine::AlertEvent> answers;

  AlertPopup() {
    engine::display::getCurrentStage().set_content_size(640, 960);
    load_root().init(nullptr);
  }

  // The popup is looked up by name once it has entered. The listener writes to the fixture's
  // answers, so a test that opens several alerts must clear them in between.
  DlgScenePtr open(const std::vector<std::string>& buttons) {
    show_alert("Connect error", "Please try again later.", buttons,
               [this](const engine::AlertEvent& e) { answers.push_back(e); });
    h.advance_ms(600);  // entered, and past any earlier press's guard time
    return mgr_popup::getScene(scene_alert::kName);
  }
  engine::DisplayObjectPtr node(const DlgScenePtr& popup, const std::string& id) {
    return mgr_tui::tui_all(popup->view, id);
  }
  // Gives "?" when there is no text to read, so a comparison fails with a visible value instead of
  // calling an empty function.
  std::string text(const DlgScenePtr& popup, const std::string& id) {
    auto n = mgr_tui::node(node(popup, id));
    return n && n->getText ? n->getText() : "?";
  }
  // The id must name a node of the layout, because the result is dereferenced without a check.
  void press(const DlgScenePtr& popup, const std::string& id) {
    harness::tap_object(h.rt(), *node(popup, id));
  }
};

// The index is the label's place in the list passed in, not the number in the button's id: a lone
// "OK" appears on btn_3 but reports 1.
TEST_F(AlertPopup, ShowsTheButtonsItWasGivenAndReportsTheirIndex) {
  struct Case {
    std::vector<std::string> labels;
    std::vector<std::string> shown, hidden;
    std::vector<std::pair<std::string, std::string>> texts;  // label id, text
    std::string pressed;
    int index;
  };
  const Case cases[] = {
      {{"OK"}, {"btn_3"}, {"btn_1", "btn_2"}, {{"lbl_3", "OK"}}, "btn_3", 1},
      {{"Yes", "No"}, {"btn_1", "btn_2"}, {"btn_3"}, {{"lbl_1", "Yes"}, {"lbl_2", "No"}}, "btn_1", 1},
      {{"Yes", "No"}, {"btn_1", "btn_2"}, {"btn_3"}, {{"lbl_1", "Yes"}, {"lbl_2", "No"}}, "btn_2", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pressed + " of " + std::to_string(c.labels.size()));
    answers.clear();
    auto popup = open(c.labels);
    ASSERT_TRUE(popup);
    EXPECT_EQ(text(popup, "lbl_title"), "Connect error");
    EXPECT_EQ(text(popup, "lbl_content"), "Please try again later.");
    for (const auto& id : c.shown) EXPECT_TRUE(node(popup, id)->isVisible()) << id;
    for (const auto& id : c.hidden) EXPECT_FALSE(node(popup, id)->isVisible()) << id;
    for (const auto& [id, want] : c.texts) EXPECT_EQ(text(popup, id), want) << id;
    // Modal, half dimmed.
    ASSERT_EQ(popup->bg->numChildren(), 1);
    EXPECT_NEAR(popup->bg->child(0)->alpha(), 0.5, 1e-9);

    press(popup, c.pressed);
    // The answer arrives during the tap, before the clock moves. The 200 ms further down are for
    // the popup to leave.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].name, "completion");
    EXPECT_EQ(answers[0].action, "clicked");
    EXPECT_EQ(answers[0].index, c.index);
    h.advance_ms(200);
    EXPECT_EQ(mgr_popup::popupCount(), 0);
  }
}

// With "Yes" and "No" the back key therefore answers "Yes".
TEST_F(AlertPopup, BackKeyAnswersTheFirstButton) {
  for (std::vector<std::string> labels :
       {std::vector<std::string>{"OK"}, std::vector<std::string>{"Yes", "No"}}) {
    answers.clear();
    ASSERT_TRUE(open(labels));
    EXPECT_TRUE(h.back_key());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].index, 1);
    // The key again while the popup leaves answers nothing more.
    h.back_key();
    h.advance_ms(200);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(mgr_popup::popupCount(), 0);
  }
}

// The later taps come at once and after 30 ms, both well short of the 500 ms guard, so the first
// press stays the only answer.
TEST_F(AlertPopup, ASecondPressCompletesNothingMore) {
  auto popup = open({"Yes", "No"});
  press(popup, "btn_1");
  press(popup, "btn_2");  // within the guard time
  h.advance_ms(30);
  press(popup, "btn_2");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].index, 1);
}

TEST_F(AlertPopup, AButtonWaitsOutHalfASecondAfterAnyPressAndClicks) {
  auto popup = open({"Yes", "No"});
  auto& audio = h.rt().service<engine::Audio>();
  // Sounds are counted from here, so whatever played while the alert opened doesn't matter.
  const size_t plays = audio.plays().size();
  // A press accepted somewhere else in the program.
  ASSERT_TRUE(mod_utils::detail::press_guard_passes(1));
  // The guard call above also recorded its time. The tap at 400 ms is dropped and the one at 550
  // ms passes, which shows that a dropped press doesn't restart the wait: otherwise only 150 ms
  // would have gone by.
  h.advance_ms(400);
  press(popup, "btn_2");
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(audio.plays().size(), plays);  // a dropped press plays nothing
  h.advance_ms(150);
  press(popup, "btn_2");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].index, 2);
  ASSERT_EQ(audio.plays().size(), plays + 1);
  // Searched for inside the path, so folders in front of it make no difference.
  const std::string& path = audio.plays().back().path;
  EXPECT_NE(path.find("audio/s_tiltmoss_click.mp3"), std::string::npos) << path;
}

// Uses show_alert directly because open installs a listener that doesn't throw. The exception must
// neither escape the tap nor keep the popup from closing.
TEST_F(AlertPopup, AFailingListenerLeavesThePopupClosed) {
  show_alert("t", "c", {"OK"},
             [](const engine::AlertEvent&) { throw std::runtime_error("listener failed"); });
  h.advance_ms(600);
  auto popup = mgr_popup::getScene(scene_alert::kName);
  ASSERT_TRUE(popup);
  press(popup, "btn_3");
  h.advance_ms(200);
  EXPECT_EQ(mgr_popup::popupCount(), 0);
}

}  // namespace
