/*
 * Decides when to ask for a rating, opens the prompt in the form the app parameters choose, and
 * wires the rate button. prepare_rate() is the due test and show() the unconditional display;
 * show_rate_use() joins them behind a delay, while direct callers of show() must test for
 * themselves. The stored "sys" values steer both steps, and the rate list's first record supplies
 * the message or reward. The params of the last show stay in the module state because the reward
 * box's decline handler reads them when it is pressed.
 */
#include "tiltmoss/ads/mod_ad_rate.h"

#include <vector>

#include "engine/runtime.h"
#include "engine/widget_button.h"
#include "tiltmoss/ads/mod_ad_task.h"
#include "tiltmoss/ads/scene_rate.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_bag.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/core/run_timers.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/online/mod_action.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_tui.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace tiltmoss::mod_ad_rate {

namespace {

using engine::json;

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_ad_rate";
  Params params;
  RunTimers timers;
};

State& st() {
  return tk_require<State>();
}

void later(double ms, std::function<void()> fn) {
  st().timers.later(ms, std::move(fn));
}

// Tests for presence, not for truth: a stored 0 counts as set.
bool sys_set(const char* key) {
  return !engine::is_absent(mod_data::get("sys", key));
}

bool present(const json& r, const char* key) {
  return !engine::is_absent(engine::field(r, key));
}

void run_callback(const Callback& fn) {
  if (fn) mod_utils::scall(fn);
}

// False when the app parameter names a counter that has no stored value (the prompt may start).
bool disabled_by_counter() {
  const json name = mod_appinfo::get_appparams("ar_disable_varname");
  return mod_bag::bag_has_var(name.is_string() ? std::optional<std::string>(name.get<std::string>())
                                               : std::nullopt);
}

// For a method "x" and part "title" the key is "task_x_title"; a plural reward takes
// "task_x_title_pl" if that string exists and falls back to the plain key otherwise.
std::string task_text(const std::string& method, const char* part, bool plural, const json& values) {
  const std::string key = "task_" + method + "_" + part;
  if (plural && mgr_lang::stringExists(key + "_pl")) return mgr_lang::getString(key + "_pl", values);
  return mgr_lang::getString(key, values);
}

// The message box of a reward record: decline (button 1, "callback") or rate (button 2).
void queue_reward_box(const json& record, const std::string& ad_tag) {
  const std::string method = engine::text_of(engine::field(record, "ad_method"));
  // A count of 2 is plural; 1, or a value that is no number, is singular, and then the texts get
  // no reward_count value.
  const bool plural = engine::to_number(record["reward_count"]).value_or(0) > 1;
  const std::string app_name =
      mod_utils::get_main_appname(engine::text_of(mod_appinfo::get_appinfo("target_name")));
  json values = {{"app_name", app_name}, {"reward_name", record["reward_name"]}};
  if (plural) values["reward_count"] = record["reward_count"];
  json box = {{"type", "msgbox"},
              {"name", "rate"},
              {"ad_tag", ad_tag},
              {"adid", engine::field(record, "adid")},
              {"ad_method", engine::field(record, "ad_method")},
              {"reward_var", record["reward_var"]},
              {"reward_name", record["reward_name"]},
              {"reward_count", record["reward_count"]},
              {"title", task_text(method, "title", plural, values)},
              {"content", task_text(method, "content", plural, values)},
              {"button1_title", mgr_lang::getString("task_" + method + "_no_button", values)},
              {"button1_cmd", "callback"},
              {"button2_title", mgr_lang::getString("task_" + method + "_yes_button", values)},
              {"button2_cmd", "rate"}};
  mod_action::ActionFuncs funcs;
  // Index 1 belongs to button 1, whose command is "callback". The params are read at the press, so
  // those of the latest show() apply.
  funcs[1] = [] {
    const Params& p = st().params;
    if (p.call_back_func && !p.cancel_noads) run_callback(p.call_back_func);
  };
  mod_action::run_action(box, false, std::move(funcs));
}

// A press on the rate button; the button widget's own handler is replaced by it.
using PressHandler = std::function<bool(const engine::widget::ButtonEvent&)>;

// A button widget has its handler replaced. Another display object gets a touch listener that
// repacks the touch as a button event, so one handler serves both.
void install_press_handler(const engine::DisplayObjectPtr& button, PressHandler handler) {
  if (auto widget = std::dynamic_pointer_cast<engine::widget::Button>(button)) {
    widget->setOnEvent(std::move(handler));
    return;
  }
  button->add_touch_listener([handler](const engine::TouchEvent& e) {
    engine::widget::ButtonEvent be{e.phase, nullptr, e.x, e.y, e.xStart, e.yStart, e.id};
    return handler(be);
  });
}

// The task wall from the rate button.
void show_task_wall() {
  mod_ad_task::show("", "rate_button", "rate_button");
}

}  // namespace

void init() {}

json rate_record() {
  const json list = mod_ads_utils::get_ad_data("rate");
  // Records after the first are not looked at; a list of another type or without entries gives
  // null.
  if (!list.is_array() || list.empty()) return nullptr;
  return list[0];
}

bool is_reward_record(const json& record) {
  return present(record, "reward_name") && present(record, "reward_var") && present(record, "reward_count");
}

bool prepare_rate(const std::optional<std::string>& ad_tag) {
  // The order matters because the show rule counts its calls: the stored marks, a missing record,
  // the store test and "usehint" all answer before the rule is reached.
  if (sys_set("rated") || sys_set("noshow_msgbox_rate")) return false;
  const json record = rate_record();
  if (engine::is_absent(record)) return false;
  const bool reward = is_reward_record(record);
  if (mod_utils::get_target() != "amazon" && reward) return false;
  // A tag of nullopt does not equal "usehint" and goes on to the show rule.
  if (ad_tag == "usehint") return reward;
  return mod_ads_utils::ad_tag_should_show("ar", ad_tag);
}

bool show(const std::string& ad_tag, Params params) {
  State& s = st();
  s.params = std::move(params);
  const json record = rate_record();
  // Written before the form is chosen, so the time moves on even when nothing opens below.
  mod_data::set("sys", "last_ad_ar_time", engine::Runtime::current().clock().epoch_seconds());

  if (engine::to_number(mod_appinfo::get_appparams("ar_style")) == 1.0) {
    scene_rate::register_modules();
    const char* page = kRatePage;
    // The unfinished questionnaire goes first: with "ar_rateA" at 1 and "showratepage" also at 1,
    // the to-store page waits until "rateA_completed" is stored. With neither condition met, the
    // five-star page opens.
    if (engine::to_number(mod_appinfo::get_appparams("ar_rateA")) == 1.0 && !sys_set("rateA_completed"))
      page = kQuestionnairePage1;
    else if (engine::to_number(mod_data::get("sys", "showratepage")) == 1.0)
      page = kToStorePage;
    mgr_popup::show(page, page_options());
    return true;
  }
  if (!record.is_object()) {
    // Only the console's rating test or a direct call gets here: there is nothing to ask with.
    log::debug("mod_ad_rate: no rate record; no message box to show");
    return true;
  }
  // When the counter has a value, a reward record is not offered as a reward but falls through to
  // its plain "msg" box.
  if (is_reward_record(record) && !disabled_by_counter()) {
    if (mod_utils::get_target() == "amazon") return false;
    queue_reward_box(record, ad_tag);
    return true;
  }
  const json& msg = engine::field(record, "msg");
  if (!msg.is_object()) {
    log::error("mod_ad_rate: the rate record", engine::text_of(engine::field(record, "adid")),
               "has no message to show");
    return true;
  }
  // Works on a copy of the message; the record's id, method and tag are written last and so
  // replace fields of the same name in it.
  json box = msg;
  box["adid"] = engine::field(record, "adid");
  box["ad_method"] = engine::field(record, "ad_method");
  box["ad_tag"] = ad_tag;
  mod_action::run_action(box, false);
  return true;
}

void show_rate_use(const std::string& ad_tag, const std::string& use_param_key, Params params) {
  mgr_gta::trackevent_rate_view();
  // Without a hint use there is nothing to offer, so the caller goes on at once.
  if (!mgr_level::clicked()) {
    run_callback(params.call_back_func);
    return;
  }
  if (engine::to_number(mod_appinfo::get_appparams(use_param_key)) == 1.0 && !disabled_by_counter()) {
    // The due test runs inside the timer, so its call of the show rule counts when the prompt is
    // really about to open. Tag and params are copied because the caller has returned by then.
    later(200, [ad_tag, params] {
      if (!prepare_rate(ad_tag)) {
        mgr_level::set_clicked(false);
        run_callback(params.call_back_func);
        return;
      }
      show(ad_tag, params);
      // Clears the hint mark about 300 ms after the call, once the prompt has been started.
      later(100, [] { mgr_level::set_clicked(false); });
    });
    return;
  }
  // With another key, such as "ar_after_use", the mark is kept so that the level's end can still
  // act on it.
  if (use_param_key == "ar_levelend_use") mgr_level::set_clicked(false);
  run_callback(params.call_back_func);
}

void set_rate_button(const engine::DisplayObjectPtr& button, ButtonParams params) {
  if (!button) return;
  const std::string position = params.ad_tag.empty() ? "levelend" : params.ad_tag;
  // For "levelend" this reads "ar_levelend_button". A missing or non-numeric value gives mode 0,
  // which keeps the button hidden.
  const double mode = engine::to_number(mod_appinfo::get_appparams("ar_" + position + "_button")).value_or(0);
  // Hidden first, so that each early return below leaves it hidden.
  button->set_isVisible(false);
  prepare_rate(std::nullopt);  // counts as a call of the show rule; its answer is not used
  for (const char* child : {"spr_task", "spr_reward", "spr_normal"})
    mgr_tui::set_child_visible(button, child, false);

  const json record = rate_record();
  if (engine::is_absent(record)) return;
  enum class Variant { Normal, Task };
  Variant variant;
  std::string text;
  // Modes 1, 2 and 3 act alike here and need an app not yet rated; mode 4 needs a non-empty task
  // list.
  if ((mode == 1 || mode == 2 || mode == 3) && is_notrate()) {
    variant = Variant::Normal;
    text = mgr_lang::getString("rate_button_normal");
  } else if (mode == 4 && is_canshow_task()) {
    variant = Variant::Task;
    text = mgr_lang::getString("rate_button_task", {{"reward_count", engine::field(record, "reward_count")},
                                                    {"reward_name", engine::field(record, "reward_name")}});
  } else {
    return;
  }
  button->set_isVisible(true);
  // The title is optional in the layout; without that child the button works unlabelled.
  if (mgr_tui::tui_all(button, "lbl_ratetitle")) mgr_tui::set_child_text(button, "lbl_ratetitle", text);
  mgr_tui::set_child_visible(button, variant == Variant::Normal ? "spr_normal" : "spr_task", true);

  const double delay = params.process_delay_timer.value_or(200);
  // The button holds the press handler, so a strong pointer in it would keep the button alive
  // through itself.
  std::weak_ptr<engine::DisplayObject> weak = button;
  Callback callback = params.call_back_func;
  auto act = [weak, delay, callback, variant, record](const engine::widget::ButtonEvent& e) {
    mgr_audio::playSound("tiltmoss_click");
    json id = nullptr;
    if (auto b = weak.lock())
      if (auto* n = mgr_tui::node(b)) id = n->id;
    (void)e;
    mgr_gta::trackevent_rate_click(id);
    // The sound and the click event come at the press, the rest after the delay. If the button is
    // gone by then, hiding it is skipped but the callback and the action still run.
    later(delay, [weak, callback, variant, record] {
      if (auto b = weak.lock()) b->set_isVisible(false);
      run_callback(callback);
      if (variant == Variant::Normal) {
        // Stored before the command runs; from here on prepare_rate() and is_notrate() both answer
        // false.
        mod_data::set("sys", "rated", 1);
        // The captured record is const inside the handler, so the tag is changed on a copy.
        json r = record;
        r["ad_tag"] = "rate_button";
        mod_action::exe_cmd_rate(r);
      } else {
        show_task_wall();
      }
    });
  };
  // The guard time outlasts the delay by 300 ms: with the default delay of 200 it is 500.
  auto guarded = mod_utils::protect_press_func<engine::widget::ButtonEvent>(
      300 + delay, [act](const engine::widget::ButtonEvent& e) {
        if (e.phase == "ended") act(e);
      });
  // The guard sees both the start and the end of a press, but act() runs on the end alone. Other
  // phases are swallowed.
  install_press_handler(button, [guarded](const engine::widget::ButtonEvent& e) {
    if (e.phase == "began" || e.phase == "ended") guarded(e);
    return true;
  });
}

bool is_notrate() {
  return !sys_set("rated");
}

bool is_canshow_task() {
  const json list = mod_ad_task::get_task_data();
  return list.is_array() && !list.empty();
}

const Params& params() {
  return st().params;
}

json page_options() {
  return {{"isModal", true}, {"effect", "fromRight"}, {"bgalpha", 0.8}};
}

}  // namespace tiltmoss::mod_ad_rate
