/*
 * Filters the task offers, presents them and carries out the one the player picks. show() stores
 * the position and the filtered list in State, then opens a message box or the list; a yes in the
 * box leads to process_task(), which branches on the record's method. Rewards are queued at once,
 * from a callback, or for shares from a later "tshare" event that is matched through the
 * processing_task flag. The touch mask, its time-out and the resume listener are also shared
 * through State, and mask_hide() ends all three together.
 */
#include "tiltmoss/ads/mod_ad_task.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/display.h"
#include "engine/events.h"
#include "engine/runtime.h"
#include "engine/stage.h"
#include "tiltmoss/ads/scene_ad_task.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_tkext.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/core/run_timers.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/online/mod_action.h"
#include "tiltmoss/online/mod_facebook.h"
#include "tiltmoss/online/mod_log_event.h"
#include "tiltmoss/online/mod_share.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace tiltmoss::mod_ad_task {

namespace {

using engine::json;
using engine::text_of;

constexpr double kMsgboxTaskDelayMs = 500;
constexpr double kVideoDelayMs = 500;
constexpr double kVideoMaskReleaseMs = 300;
constexpr double kVideoEndMaskReleaseMs = 100;
constexpr double kResumeMaskReleaseMs = 1000;
constexpr double kDefaultMaskTimeoutSeconds = 10;

// The constructor registers the share listener, so share results are heard from the first use of
// the state until its destructor removes the listener.
struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_ad_task";
  bool task_list_showed = false;
  // True from the start of a share until its result is handled; on_share_result ignores results
  // while it is false.
  bool processing_task = false;
  json task_data;
  std::string ad_tag;
  json params = json::object();
  Callback close_list_callback;
  engine::RectPtr mask;
  std::optional<engine::TimerId> mask_timeout;
  std::optional<engine::ListenerId> resume_listener;
  uint64_t share_listener = 0;
  RunTimers timers;
  State();
  ~State() override;
};

State& st() {
  return tk_require<State>();
}

void later(double ms, Callback fn) {
  st().timers.later(ms, std::move(fn));
}

json sys(const std::string& key) {
  return mod_data::get("sys", key);
}

bool is_one(const json& v) {
  return engine::to_number(v) == 1.0;
}

// Turns infinities and NaN into "no number", so callers can rely on value_or and on ordinary
// comparisons.
std::optional<double> finite(const json& v) {
  auto n = engine::to_number(v);
  if (n && !std::isfinite(*n)) return std::nullopt;
  return n;
}

int64_t now_seconds() {
  return engine::Runtime::current().clock().epoch_seconds();
}

std::string method_of(const json& record) {
  return text_of(engine::field(record, "ad_method"));
}

void run_callback(const Callback& callback) {
  if (callback) mod_utils::scall(callback);
}

// The reward box of a record: its OK grows reward_var by reward_count.
void queue_reward(const json& record) {
  mod_action::run_reward_action(engine::field(record, "reward_count"), engine::field(record, "reward_name"),
                                engine::field(record, "reward_var"), false);
}

// Works on a copy, so the record in the caller's list keeps its own "aid" while the reward or link
// is tied to this app.
json with_own_aid(json record) {
  record["aid"] = mod_appinfo::get_appinfo("aid");
  return record;
}

void process_rate(const json& record) {
  // Everything is stored before the address is opened, since the player may leave the app at that
  // point. No reward is queued here; the record is left in "rewardaction_data".
  mod_data::set("sys", "rated", 1);
  json r = with_own_aid(record);
  mod_data::set("sys", "rewardaction_data", r);
  mod_ads_utils::open_ad_url(r);
}

void process_link(const json& record) {
  st().processing_task = false;
  mod_ads_utils::open_ad_url(record);
}

void process_facebookconnect(const json& record) {
  // The mask goes first, so that it does not lie over the reward box and swallow its taps.
  mask_hide();
  mod_data::set("sys", "facebook_connected", 1);
  queue_reward(with_own_aid(record));
}

void process_facebookinvite(const json& record) {
  mod_data::set("sys", "facebook_invited", 1);
  queue_reward(with_own_aid(record));
}

void process_share(const json& record, const std::string& service) {
  mod_ads_utils::set_shared_data(service);
  queue_reward(record);
}

// The share event names only the service, not the record that started it, so the record is looked
// up again by method. Null means there is no such record, and no reward follows.
json first_unfiltered(const char* method) {
  json list = mod_ads_utils::get_nofilter_data("task", method);
  if (!list.is_array() || list.empty()) return nullptr;
  return list.front();
}

void on_share_result(const json& event) {
  if (engine::field(event, "phase") != "tshare") return;
  State& s = st();
  // A result that no task started is dropped. The flag is cleared at the end whatever the outcome,
  // so a second event for the same share grants nothing.
  if (!s.processing_task) return;
  mask_hide();
  const std::string service = text_of(engine::field(event, "service_name"));
  const bool sent = engine::field(event, "action") == "sent";
  json record;
  // With facebook on Android a cancelled share is rewarded too, while twitter needs the action
  // "sent" on every platform.
  if (mod_utils::is_android() && service == "facebook")
    record = first_unfiltered("tfs");  // whatever the result
  else if (sent && service == "facebook")
    record = first_unfiltered("tfs");
  else if (sent && service == "twitter")
    record = first_unfiltered("tts");
  if (!engine::is_absent(record)) process_share(record, service);
  s.processing_task = false;
}

void end_wait() {
  State& s = st();
  if (!s.resume_listener) return;
  if (auto* rt = engine::Runtime::current_or_null()) rt->remove_system_listener(*s.resume_listener);
  s.resume_listener.reset();
}

void on_system_event(const engine::SystemEvent& e) {
  if (e.type != "applicationResume") return;
  // The wait ends before the delay starts, so a second resume within that second does not schedule
  // another release.
  end_wait();
  later(kResumeMaskReleaseMs, [] { mask_hide(); });
}

double mask_timeout_ms() {
  auto seconds = finite(mod_appinfo::get_appparams("at_mask_timeout"));
  // Zero, negative and unusable values fall back to the default: 15 gives 15000 ms, while -1 gives
  // 10000 ms.
  if (!seconds || *seconds <= 0) seconds = kDefaultMaskTimeoutSeconds;
  return *seconds * 1000;
}

void cancel_mask_timeout() {
  State& s = st();
  // The id is cleared along with the timer, so a later call cannot cancel a timer that is already
  // gone.
  if (!s.mask_timeout) return;
  if (auto* rt = engine::Runtime::current_or_null()) rt->cancel_timer(*s.mask_timeout);
  s.mask_timeout.reset();
}

State::State() {
  share_listener = engine::Runtime::current().service<engine::Events>().add_listener(
      "tiltmossEvent", [](const json& e) { mod_utils::scall([&] { on_share_result(e); }); });
}

State::~State() {
  engine::Runtime* rt = engine::Runtime::current_or_null();
  if (rt) {
    // The members are used directly because the helpers above look the state up, and it is being
    // destroyed here.
    if (mask_timeout) rt->cancel_timer(*mask_timeout);
    if (resume_listener) rt->remove_system_listener(*resume_listener);
    if (share_listener) rt->service<engine::Events>().remove_listener(share_listener);
  }
  if (mask) mask->removeSelf();
}

bool own_position(const std::string& position) {
  return position == "buyfree" || position == "buyclose" || position == "pointfree" ||
         position == "pointclose" || position == "gamefree";
}

}  // namespace

void init() {}
void adListener() {}

void show(const std::string& button_name, const std::string& ad_tag, const json& params,
          Callback close_list_callback, const engine::ScenePtr& scene) {
  State& s = st();
  s.ad_tag = ad_tag;
  s.params = params.is_object() ? params : json::object();
  s.close_list_callback = close_list_callback;
  mod_ads_utils::ad_tag_should_show("at", ad_tag);
  // The list is stored before anything opens, because the list popup reads it through task_data().
  // Without a task list the call ends here and nothing is tracked; an empty list still goes on and
  // is logged.
  s.task_data = get_task_data();
  if (engine::is_absent(s.task_data)) return;
  mgr_gta::trackevent_task_show();
  json fields = {{"button_name", button_name},
                 {"ad_tag", ad_tag},
                 {"playseconds", mod_utils::get_play_seconds()},
                 {"max_level", mod_utils::get_max_level()}};
  if (scene && !scene->name().empty()) fields["scene_name"] = scene->name();
  mod_log_event::log_event("ShowTask", fields);
  if (own_position(ad_tag))
    task_show(mod_appinfo::get_appparams("at_" + ad_tag), ad_tag);
  else
    show_list_task(std::move(close_list_callback));
}

void task_show(const json& mode, const std::string& /*position*/) {
  if (engine::is_absent(mode)) return;
  const auto n = finite(mode);
  // Only the exact numbers 1, 2 and 3 act; 0, 1.5 or a text that is no number shows nothing.
  if (!n || (*n != 1 && *n != 2 && *n != 3)) return;
  if (*n == 2) {
    show_list_task(nullptr);
    return;
  }
  // The list is filtered again here, and its first record is the one with the highest priority.
  // Mode 1 stops after a "no", while mode 3 goes on to the list.
  const json list = get_task_data();
  if (!list.is_array() || list.empty()) return;
  show_msgbox_task(list.front(), *n == 3);
}

void show_msgbox_task(const json& record, bool list_after_no) {
  if (!record.is_object()) return;
  const std::string m = method_of(record);
  json app_name = engine::field(record, "appname");
  // Rating concerns this app, so its own name is used even if the record carries one.
  if (m == "trw" || engine::is_absent(app_name)) app_name = mod_appinfo::get_appinfo("target_name");
  // A count above 1 selects the plural texts: "tvg" with 5 reads "task_tvg_title_pl" and fills in
  // the count, while 1 or a missing count reads "task_tvg_title" without it.
  const bool plural = finite(engine::field(record, "reward_count")).value_or(0) > 1;
  json values = {{"app_name", text_of(app_name)}, {"reward_name", engine::field(record, "reward_name")}};
  if (plural) values["reward_count"] = engine::field(record, "reward_count");
  const std::string key = "task_" + m;
  json box = {{"type", "msgbox"},
              {"name", m == "trw" ? "rate" : "task"},
              {"title", mgr_lang::getString(key + (plural ? "_title_pl" : "_title"), values)},
              {"content", mgr_lang::getString(key + (plural ? "_content_pl" : "_content"), values)},
              {"button1_title", mgr_lang::getString(key + "_no_button", values)},
              {"button1_cmd", "callback"},
              {"button2_title", mgr_lang::getString(key + "_yes_button", values)},
              {"button2_cmd", "callback"}};
  mod_action::ActionFuncs funcs;
  // The indexes match the buttons: 1 is "no" and 2 is "yes".
  funcs[1] = [list_after_no] {
    mgr_gta::trackevent_task_click("no");
    if (list_after_no) show_list_task(nullptr);
    mask_hide();
  };
  funcs[2] = [record] {
    mgr_gta::trackevent_task_click("yes");
    // The mask must be up before wait_for_resume(), which does nothing without one. It also blocks
    // further taps during the 500 ms before the task starts.
    mask_show();
    later(kMsgboxTaskDelayMs, [record] { process_task(record); });
    wait_for_resume();
  };
  mod_action::run_action(box, false, std::move(funcs));
}

void show_list_task(Callback close_callback) {
  scene_ad_task::show(text_of(engine::field(st().params, "style")), std::move(close_callback));
}

// Null and an empty array differ: null means there is no task list, and show() stops on it, while
// an empty array means that nothing is left to offer. The filter marks records first and copies
// the survivors afterwards, so their order is kept.
json get_task_data() {
  json list = mod_ads_utils::get_ad_data("task");
  if (engine::is_absent(list)) return nullptr;
  if (!list.is_array()) return json::array();

  const json tap_param = mod_appinfo::get_appparams("at_tap_max_num");
  // An absent parameter means no limit. One that is present but not a number counts as 0 and
  // removes the install offers.
  const bool limit_taps = !engine::is_absent(tap_param);
  const double tap_max = finite(tap_param).value_or(0);
  const bool apple = mod_utils::get_target() == "apple";
  const bool video = is_show_vungle();
  const bool invite_after_connect = is_one(mod_appinfo::get_appparams("at_showfbinvite_after_connect"));
  const bool connected = is_one(sys("facebook_connected"));
  const bool connect_absent = engine::is_absent(sys("facebook_connected"));

  // The install records' ranks in list order (the list is sorted by priority, highest first).
  std::vector<int> tap_rank(list.size(), -1);
  int taps = 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (method_of(list[i]) == "tap") tap_rank[i] = taps++;

  std::vector<bool> keep(list.size(), true);
  for (size_t k = list.size(); k-- > 0;) {
    const std::string m = method_of(list[k]);
    if (m == "tap") {
      // Ranks were counted over the full list, so removals do not shift them. With a limit of 2,
      // install records at positions 0, 3 and 5 have ranks 0, 1 and 2, and the last one goes. For
      // the apple target any limit removes them all.
      if (limit_taps && (apple || tap_rank[k] >= tap_max)) keep[k] = false;
    } else if (m == "tvg") {
      keep[k] = video;
    } else if (m == "tfs") {
      keep[k] = !is_one(sys("facebook_shared"));
    } else if (m == "tts") {
      keep[k] = !is_one(sys("twitter_shared"));
    } else if (m == "tfc") {
      keep[k] = !connected;
    } else if (m == "tfi") {
      // With the connect-first parameter set to 1, the invite waits until "facebook_connected"
      // holds some value; it goes for good once an invite is recorded.
      keep[k] = !is_one(sys("facebook_invited")) && !(invite_after_connect && connect_absent);
    }
  }
  json out = json::array();
  for (size_t i = 0; i < list.size(); ++i)
    if (keep[i]) out.push_back(std::move(list[i]));
  return out;
}

bool is_show_vungle() {
  // The debug interval wins over the app parameter when both are set.
  std::optional<double> interval = finite(sys("debug_interval_vungle"));
  if (!interval) interval = finite(mod_appinfo::get_appparams("at_vungle_interval"));
  const auto last = finite(sys("last_ad_vungle_time"));
  // Without an interval or a recorded video nothing holds the offer back. With interval 300 and a
  // last video at 1000, the answer is false at 1299 and true at 1300.
  if (!interval || !last) return true;
  return static_cast<double>(now_seconds()) - *last >= *interval;
}

void process_task(const json& record, Callback callback) {
  State& s = st();
  // The click is logged before branching, so it is recorded even when no branch fits the method
  // and target.
  mod_log_event::log_event("ClickTask", {{"adid", engine::field(record, "adid")},
                                         {"ad_tag", s.ad_tag},
                                         {"ad_method", engine::field(record, "ad_method")},
                                         {"aid", engine::field(record, "aid")}});
  const std::string m = method_of(record);
  const std::string target = mod_utils::get_target();
  if (m == "trw" && target == "amazon") {
    // On a device the mask stays up until the app resumes or the time-out ends; the simulator
    // drops it at once.
    if (mod_utils::is_simulator()) mask_hide();
    process_rate(record);
    run_callback(callback);
  } else if (m == "tap" && target != "apple") {
    mask_hide();
    process_link(record);
    run_callback(callback);
  } else if (m == "tvg") {
    // When the message box has already raised the mask, this call only brings it to the front and
    // restarts its time-out.
    mask_show();
    later(kVideoDelayMs, [record, callback] {
      // The simulator grants the video at once; a device asks the native extension, whose
      // answer grants it. Only one of the two runs, and the answer grants at most once.
      if (mod_utils::is_simulator()) {
        mod_data::set("sys", "last_ad_vungle_time", now_seconds());
        queue_reward(record);
        run_callback(callback);
        mask_hide();
        return;
      }
      // This release does not wait for the answer: the mask goes 800 ms after the task began, 500
      // for the start and 300 here.
      later(kVideoMaskReleaseMs, [] { mask_hide(); });
      // The flag is shared because a std::function may be copied, and the copies must agree on
      // whether an answer was already taken.
      auto granted = std::make_shared<bool>(false);
      mod_tkext::ad_rewardedvideo_show([record, callback, granted](bool ok) {
        if (*granted) return;
        *granted = true;
        // Only a positive answer pays, but the callback below runs after a refusal as well.
        if (ok) queue_reward(record);
        later(kVideoEndMaskReleaseMs, [] { mask_hide(); });
        run_callback(callback);
      });
    });
  } else if (m == "tfc") {
    mask_hide();
    // A failed connection leaves the task as it was: nothing is stored, no reward is queued and
    // the callback does not run.
    mod_facebook::connect([record, callback](bool ok) {
      if (!ok) return;
      process_facebookconnect(record);
      run_callback(callback);
    });
  } else if (m == "tfs" || m == "tts") {
    // The flag is raised before sharing starts, because a result arriving while it is still false
    // would be ignored.
    s.processing_task = true;
    // The result arrives as the "tshare" event (on_share_result).
    mod_share::share_url(m == "tfs" ? "facebook" : "twitter");
    mask_hide();
  } else if (m == "tfi") {
    mod_facebook::show_invite_dialog(json::object(), [record](bool ok) {
      // The mask goes whatever the answer, but only a success records the invite and queues the
      // reward.
      mask_hide();
      if (ok) process_facebookinvite(record);
    });
  }
}

void mask_show() {
  State& s = st();
  // The mask is built once and reused until it is hidden. Further calls raise it above objects
  // added since and start the time-out over.
  if (!s.mask) {
    const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
    // Two units larger than the content and centred, so it reaches one unit past each edge.
    s.mask = engine::Rect::create(W + 2, H + 2);
    s.mask->set_x(W / 2);
    s.mask->set_y(H / 2);
    s.mask->setFillColor(0, 0, 0);
    // Nearly invisible, yet it must still receive touches; both listeners return true so that
    // touches and taps end at the mask.
    s.mask->set_alpha(0.01);
    s.mask->set_isHitTestable(true);
    s.mask->add_touch_listener([](const engine::TouchEvent&) { return true; });
    s.mask->add_tap_listener([](const engine::TapEvent&) { return true; });
    engine::display::getCurrentStage().root()->insert(s.mask);
  }
  s.mask->toFront();
  // A task that opens no other app brings no resume: the mask goes after the time-out.
  cancel_mask_timeout();
  s.mask_timeout = engine::timer::performWithDelay(mask_timeout_ms(), [](const engine::TimerEvent&) {
    // The timer has already fired, so its id is cleared first and mask_hide() does not try to
    // cancel it.
    st().mask_timeout.reset();
    mask_hide();
  });
}

void mask_hide() {
  State& s = st();
  // The time-out and the wait end even when no mask is up. A time-out left running would take down
  // a mask raised later for another task.
  cancel_mask_timeout();
  end_wait();
  if (!s.mask) return;
  s.mask->removeSelf();
  s.mask.reset();
}

engine::RectPtr mask() {
  return st().mask;
}

void wait_for_resume() {
  State& s = st();
  // One listener is enough for all waiting tasks, and without a mask there is nothing for a resume
  // to release.
  if (!s.mask || s.resume_listener) return;
  s.resume_listener = engine::Runtime::current().add_system_listener(
      [](const engine::SystemEvent& e) { mod_utils::scall([&] { on_system_event(e); }); });
}

bool resume_listener_registered() {
  return st().resume_listener.has_value();
}

bool task_list_showed() {
  return st().task_list_showed;
}
void set_task_list_showed(bool shown) {
  st().task_list_showed = shown;
}
bool processing_task() {
  return st().processing_task;
}
// The reference follows the state, so the next show() replaces the list behind it.
const json& task_data() {
  return st().task_data;
}
const std::string& ad_tag() {
  return st().ad_tag;
}
const json& params() {
  return st().params;
}
json playing_video() {
  return nullptr;
}

}  // namespace tiltmoss::mod_ad_task
