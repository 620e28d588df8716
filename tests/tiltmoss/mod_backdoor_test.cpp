// The debug console: the touch burst that opens its prompt, the commands typed there with their
// effects on the "sys" and "appparams" sections and the run's switches, the confirming alerts,
// and the "backdoor" event every command sends.
#include "tiltmoss/mod_backdoor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/alert.h"
#include "engine/display.h"
#include "engine/display_shapes.h"
#include "engine/events.h"
#include "engine/fps_meter.h"
#include "engine/native_ext.h"
#include "engine/scene.h"
#include "engine/text_field.h"
#include "support/harness.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/syscfg.h"
#include "tiltmoss/online/mod_share.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mod_input_prompt.h"

namespace {

using engine::json;
using namespace tiltmoss;

// Starts the whole framework with a scene on show and a button armed for the touch burst. The
// profile is a constructor argument so that derived fixtures can run the same console on another
// platform.
struct Console : ::testing::Test {
  static harness::Options on(const std::string& profile) {
    harness::Options o;
    o.profile = profile;
    return o;
  }
  explicit Console(const std::string& profile = "android") : h(on(profile)) {
    engine::display::getCurrentStage().set_content_size(640, 960);
    load_root().init(nullptr);
    auto& sm = engine::scene::manager();
    sm.register_scene("menu", [this](const std::string& name) {
      auto s = std::make_shared<engine::Scene>(name);
      // A command's event is delivered twice, to the current scene's handler and to the global
      // listeners. The two are collected apart so that each route can be checked.
      s->handlers["tiltmossEvent"] = [this](const json& e) { scene_events.push_back(e); };
      return s;
    });
    sm.gotoScene("menu", json());
    // The scene change needs frames to complete; currentScene() is used just below and has to be
    // the menu by then.
    h.frames(2);
    h.rt().service<engine::Events>().add_listener("tiltmossEvent",
                                                  [this](const json& e) { events.push_back(e); });
    admin = engine::Rect::create(100, 100);
    admin->set_x(50);
    admin->set_y(50);
    sm.currentScene()->view()->insert(admin);
    dbg_set_back_door_button(admin);
  }

  void touches(int n) {
    for (int i = 0; i < n; ++i) harness::tap_at(h.rt(), 50, 50);
  }
  bool prompt_open() { return mgr_popup::getScene(mod_input_prompt::kName) != nullptr; }
  engine::Alerts& alerts() { return h.rt().service<engine::Alerts>(); }
  // Types text into the open prompt and presses one of its buttons.
  void answer_prompt(const std::string& text, const std::string& button = "btn_ok") {
    ASSERT_TRUE(prompt_open());
    // Gives the prompt frames to settle before text is typed into it; the frame after typing lets
    // the text arrive before the button is pressed.
    h.frames(2);
    h.rt().service<engine::TextInput>().type(text);
    h.frames(1);
    auto b = mod_input_prompt::button(button);
    ASSERT_TRUE(b);
    harness::tap_object(h.rt(), *b);
    h.advance_ms(100);
  }
  // Opens the prompt (30 or 2 touches), runs text and answers the alerts it brings; the titles
  // of those alerts in order.
  std::vector<std::string> command(const std::string& text) {
    // Asks for the count each time, because an unknown command lowers it from 30 to 2 in the
    // middle of a test.
    touches(mod_backdoor::total_should_nums());
    answer_prompt(text);
    std::vector<std::string> titles;
    // Alerts come one after another, so each round waits, notes the one on top and presses it away
    // to let the next appear. The loop ends at the first round without an alert, and the limit of
    // five keeps a repeating alert from hanging the test.
    for (int i = 0; i < 5; ++i) {
      h.advance_ms(100);
      if (!alerts().top()) break;
      // Title and message are joined with a bar, so a confirmed "uuid" reads "uuid|success".
      titles.push_back(alerts().top()->title + "|" + alerts().top()->message);
      alerts().press(1);
    }
    return titles;
  }
  json sys(const std::string& key) { return get_sys_value(key); }

  // Declared before admin, so the run is built first and the button is let go before the run ends.
  harness::Harness h;
  engine::RectPtr admin;
  std::vector<json> events, scene_events;
};

TEST_F(Console, ThirtyQuickTouchesOpenThePrompt) {
  touches(29);
  EXPECT_FALSE(prompt_open());
  touches(1);
  ASSERT_TRUE(prompt_open());
  auto popup = mgr_popup::getScene(mod_input_prompt::kName);
  // Modal without dimming, its field holding the keyboard focus.
  ASSERT_EQ(popup->bg->numChildren(), 1);
  EXPECT_EQ(popup->bg->child(0)->alpha(), 0);
  ASSERT_TRUE(mod_input_prompt::field());
  auto& keyboard = h.rt().service<engine::TextInput>();
  EXPECT_EQ(keyboard.focus(), mod_input_prompt::field()->field());
  // The return key closes the keyboard and keeps the text.
  keyboard.type("uuid");
  keyboard.submit();
  h.frames(1);
  EXPECT_FALSE(keyboard.focus());
  EXPECT_EQ(mod_input_prompt::field()->getText(), "uuid");
  // The back key leaves it open.
  h.advance_ms(100);
  h.back_key();
  h.advance_ms(100);
  EXPECT_TRUE(prompt_open());
}

TEST_F(Console, TouchesOutsideTheWindowStartTheCountAgain) {
  touches(20);
  // Ten seconds are longer than the window, so the 20 touches before them are lost. Of the 30 that
  // follow 29 count, and the single touch after them is the thirtieth.
  h.advance_ms(10000);
  touches(30);  // the first of these finds the window run out and does not count
  EXPECT_FALSE(prompt_open());
  touches(1);
  EXPECT_TRUE(prompt_open());
}

TEST_F(Console, KnownCommandsChangeTheirSettingsConfirmAndAnnounce) {
  struct Case {
    std::string typed;
    std::string section, key;
    json want;  // null: the key is removed
  };
  // The rows share one run and their order matters: a row that removes a key follows one that set
  // it, so there is something to remove. Numbers typed as part of a command are stored as text,
  // "Level7" giving "7", and the endings "-as" and "_as" lead to the same key.
  const Case cases[] = {
      {"AdmobTestOn", "sys", "admobtesting", "on"},
      {"admobtestoff", "sys", "admobtesting", nullptr},
      {"debuggta", "sys", "debuggta", "On"},
      {"debuggta 0", "sys", "debuggta", "Off"},
      {"debuggta 1", "sys", "debuggta", "On"},
      {"tclose", "sys", "tclose", true},
      {"updateshort", "sys", "updateshort", 1},
      {"update", "sys", "updateshort", nullptr},
      {"videoad", "sys", "u_vungle_mins", 1},
      {"rmvideoad", "sys", "u_vungle_mins", nullptr},
      {"testupdate", "sys", "_testupdateCID", 9999},
      {"rmtestupdate", "sys", "_testupdateCID", nullptr},
      {"sublevel", "sys", "sublevel", true},
      {"showlevel", "sys", "showlevel", true},
      {"hidelevel", "sys", "showlevel", false},
      {"Level7", "sys", "levelswitch", "7"},
      {"12level", "sys", "levelswitch", "12"},
      {"mixlevel", "sys", "levelswitch", nullptr},
      {"debuginterval_as", "sys", "debug_interval_as", 60},
      {"rmdebuginterval-as", "sys", "debug_interval_as", nullptr},
      {"debugnofirst-am", "sys", "debug_no_first_seconds_am", 60},
      {"rmdebugnofirst_am", "sys", "debug_no_first_seconds_am", nullptr},
      {"rvinterval45", "appparams", "at_vungle_interval", "45"},
      {"showfbconnect2", "appparams", "fb_connect_button", "2"},
      {"rvsortvungle,admob", "appparams", "video_sort", "vungle,admob"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    events.clear();
    std::string lower = c.typed;
    // Commands are matched and announced in lower case whatever was typed. The cast is needed
    // because tolower() is undefined for negative char values.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(command(c.typed), std::vector<std::string>{lower + "|success"});
    // A removed key reads as null, so the same comparison serves the rows that store and the rows
    // that remove.
    EXPECT_EQ(mod_data::get(c.section, c.key), c.want);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0],
              (json{{"name", "tiltmossEvent"}, {"phase", "backdoor"}, {"type", lower}, {"is_error", false}}));
  }
  // The event reaches the current scene too.
  EXPECT_EQ(scene_events.size(), std::size(cases));
  // The video order also goes to the native extension.
  auto sorts = h.rt().service<engine::NativeExt>().calls_of("ad_rewardedvideo_sort");
  ASSERT_FALSE(sorts.empty());
  EXPECT_EQ(sorts.back().args, json::array({"vungle,admob"}));
}

TEST_F(Console, RunSwitchesAndDebugMode) {
  EXPECT_FALSE(syscfg::debug_on());
  command("debugon");
  EXPECT_TRUE(syscfg::debug_on());
  command("debugoff");
  EXPECT_FALSE(syscfg::debug_on());
  command("testrate");
  EXPECT_TRUE(mod_ads::test_rate());
  command("debugshare");
  EXPECT_TRUE(mod_share::share_debug());
  command("fpsdebug");
  EXPECT_TRUE(h.rt().service<engine::FpsMeter>().shown());
  // For this command the confirmation alone is checked.
  EXPECT_EQ(command("fastback"), std::vector<std::string>{"fastback|success"});
}

TEST_F(Console, IdCommandsShowTheirAlertBeforeTheConfirmation) {
  const std::string id = mod_utils::get_device_id();
  std::string plain = id;
  // "did" shows the id with its dashes taken out and "dedid" shows it unchanged, while "uuid" asks
  // for the id in another way, with true as argument.
  std::erase(plain, '-');
  EXPECT_EQ(command("uuid"),
            (std::vector<std::string>{"uuid|" + mod_utils::get_device_id(true), "uuid|success"}));
  EXPECT_EQ(command("did"), (std::vector<std::string>{"adid show|" + plain, "did|success"}));
  EXPECT_EQ(command("dedid"), (std::vector<std::string>{"dedid show|" + id, "dedid|success"}));
  // This run has no advert ids set, so each label stands with nothing after its colon, for the
  // current ids and the default ones alike.
  const std::string none = "ad_admob_id:\nad_admob_int_id:\nad_chartboost_id:\nad_colony_id:\nad_vungle_id:";
  EXPECT_EQ(command("adid"), (std::vector<std::string>{"adid show|" + none, "adid|success"}));
  EXPECT_EQ(command("defaultadid"),
            (std::vector<std::string>{"defaultadid show|" + none, "defaultadid|success"}));
}

TEST_F(Console, AnUnknownTextGoesToTheGameAndLowersTheTouchCount) {
  EXPECT_EQ(mod_backdoor::total_should_nums(), 30);
  // The empty text counts as unknown too, and so does "level" without a number, although "level7"
  // is a command.
  for (std::string text : {"", "level", "allclear"}) {
    SCOPED_TRACE(text);
    events.clear();
    EXPECT_TRUE(command(text).empty());  // no alert
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["type"], text);
    EXPECT_EQ(events[0]["is_error"], true);
    // The first unknown text already lowers the count, and it stays at 2 for the rounds after it.
    EXPECT_EQ(mod_backdoor::total_should_nums(), 2);
  }
}

// Cancelling drops the typed text even though it is a valid command: no setting, event or alert,
// and the touch count keeps its 30.
TEST_F(Console, CancelRunsNothing) {
  touches(30);
  answer_prompt("debuggta", "btn_cancel");
  h.advance_ms(500);
  EXPECT_FALSE(prompt_open());
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(engine::is_absent(sys("debuggta")));
  EXPECT_FALSE(alerts().top());
  EXPECT_EQ(mod_backdoor::total_should_nums(), 30);
}

TEST_F(Console, ArmingAgainStartsAFreshWindowAndCountsEachTouchOnce) {
  touches(20);
  // Arming the same button again throws away the 20 touches counted so far. It must also replace
  // the earlier listener: if both were active, the next 15 touches would count as 30 and open the
  // prompt.
  dbg_set_back_door_button(admin);
  touches(15);
  EXPECT_FALSE(prompt_open());  // 15 counted, once each
  touches(15);
  EXPECT_TRUE(prompt_open());
}

struct AppleConsole : Console {
  AppleConsole() : Console("ios") {}
};

TEST_F(AppleConsole, DidShowsTheDeviceIdWithoutItsDashes) {
  const std::string id = mod_utils::get_device_id();
  // Without dashes in the id, "did" and "dedid" would show the same text and the test would prove
  // nothing.
  ASSERT_NE(id.find('-'), std::string::npos) << id;  // the advertising id, dashes and all
  std::string plain = id;
  std::erase(plain, '-');
  EXPECT_EQ(command("did"), (std::vector<std::string>{"adid show|" + plain, "did|success"}));
  EXPECT_EQ(command("dedid"), (std::vector<std::string>{"dedid show|" + id, "dedid|success"}));
}

struct SimulatorConsole : Console {
  SimulatorConsole() : Console("simulator") {}
};

// The simulator starts in debug mode, where two touches are enough from the beginning and events
// are also written to a local log.
TEST_F(SimulatorConsole, TwoTouchesOpenThePromptAndTheEventsAreLogged) {
  touches(2);
  ASSERT_TRUE(prompt_open());
  ASSERT_TRUE(mod_input_prompt::field()->simulator());
  // The simulator's field is edited through its on-screen keyboard.
  for (const char* key : {"t", "c", "l", "o", "s", "e"}) mod_input_prompt::field()->kb()->press(key);
  harness::tap_object(h.rt(), *mod_input_prompt::button("btn_ok"));
  h.advance_ms(300);
  EXPECT_EQ(sys("tclose"), true);
  // The log is read as plain text and searched for the event's name and for the command that was
  // run.
  std::string log = h.read_document("debug_log_event.log").value_or("");
  EXPECT_NE(log.find("Backdoor"), std::string::npos);
  EXPECT_NE(log.find("BackDoorCmd cmd=tclose"), std::string::npos);
}

}  // namespace
