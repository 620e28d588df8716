/*
 * Gives the rest of the program one set of advert calls and passes most of them on to the module
 * for each kind of advert. Native advert events come in through the callback that init registers,
 * and on_native_ad_event turns them into tracking, stored times, answers to the video listener and
 * "tad" events for the screens. Screens declare their adverts as fields on themselves through
 * AdHolder, and the popup hooks read the banner declaration back when a popup closes. set_ads_data
 * stores the sorted lists that the availability tests at the end look at. The flags, banner
 * request and counters live in one State reached through st().
 */
#include "tiltmoss/ads/mod_ads.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/alert.h"
#include "tiltmoss/ads/ads_screen_sas.h"
#include "tiltmoss/ads/mod_ad_embed.h"
#include "tiltmoss/ads/mod_ad_message.h"
#include "tiltmoss/ads/mod_ad_more.h"
#include "tiltmoss/ads/mod_ad_morecorner.h"
#include "tiltmoss/ads/mod_ad_rate.h"
#include "tiltmoss/ads/mod_ad_screen.h"
#include "tiltmoss/ads/mod_ad_task.h"
#include "tiltmoss/ads/mod_ad_xbar.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_bag.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_tkext.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/core/run_timers.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/online/mod_facebook.h"
#include "tiltmoss/online/scene_webview.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/progress/mgr_levelhelper.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace tiltmoss::mod_ads {

namespace {

// The parent map holds both sides weakly, so an entry keeps neither a screen nor its button parent
// alive. Its keys are ordered by owner, which does not change when an object dies, so the map
// stays sorted with expired keys in it.
struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_ads";
  bool temp_reject_ad = false;
  bool sas_show = false;
  bool banner_wanted = false;
  bool test_rate = false;  // the console's "testrate", for the run
  bool interstitial_clicked = false;
  int banner_pauses = 0;
  AdHolder banner_scene;  // the last request's object, position and params
  std::string banner_tag;
  engine::json banner_params;
  int banner_requests = 0;
  // Corner-button parents by declaring object.
  std::map<std::weak_ptr<const void>, std::weak_ptr<engine::DisplayObject>,
           std::owner_less<std::weak_ptr<const void>>>
      morecorner_parents;
  RunTimers timers;
};

State& st() {
  return tk_require<State>();
}

// The lists that set_ads_data sorts; a list under any other name is stored in the order it came.
const char* const kLists[] = {"banner", "more",     "task", "screen", "xbar",
                              "embed",  "complete", "rate", "message"};

// A missing or non-numeric priority counts as 0, which places the record after positive priorities
// and before negative ones.
double priority(const engine::json& r) {
  return engine::to_number(engine::field(r, "priority")).value_or(0);
}

[[maybe_unused]] void later(double ms, Callback fn) {
  st().timers.later(ms, std::move(fn));
}

// Writes three fields onto the holder: the kind "tk_banner" gives tk_banner, tk_banner_ad_tag and
// tk_banner_params. release_after_popup reads the last two by these exact names, so they must
// change together. A holder whose object is gone is skipped, and fields that are not yet an object
// are replaced by one.
void declare(const AdHolder& holder, const std::string& kind, bool flag, const std::string& tag,
             const engine::json& params) {
  engine::json* fields = holder.fields();
  if (!fields) return;
  if (!fields->is_object()) *fields = engine::json::object();
  (*fields)[kind] = flag;
  (*fields)[kind + "_ad_tag"] = tag;
  (*fields)[kind + "_params"] = params;
}

// The extra fields are merged last, so one called "name", "phase" or "type" would replace the
// standard value.
void send_tad(const std::string& type, engine::json fields = engine::json::object()) {
  engine::json e = {{"name", "tiltmossEvent"}, {"phase", "tad"}, {"type", type}};
  for (auto& [k, v] : fields.items()) e[k] = v;
  mod_utils::dispatch_event_to_all_scene_and_popup(e);
}

int64_t now_seconds() {
  return engine::Runtime::current().clock().epoch_seconds();
}

// Passes on how a rewarded video ended; when no listener is waiting, the outcome is dropped.
void answer_video(bool ok) {
  if (auto listener = mod_tkext::take_rewardedvideo_listener()) mod_utils::scall(listener, ok);
}

// A popup that suppresses adverts holds the timed full-screen promotion and the banner while
// it is open. When it goes, the scene under it gets back the banner it declared.
void hold_for_popup() {
  screen_timer_pause();
  ad_banner_hide();
}
void release_after_popup(const engine::ScenePtr& under) {
  screen_timer_resume();
  if (!under) return;
  // A scene without a text tag here has declared no banner, so nothing is requested for it.
  const engine::json& tag = engine::field(under->fields, "tk_banner_ad_tag");
  if (tag.is_string())
    ad_banner_show(under, tag.get<std::string>(), engine::field(under->fields, "tk_banner_params"));
}

// The modules below this one reach the adverts through their hooks.
[[maybe_unused]] const bool hooked = [] {
  mgr_popup::hooks().hold_adverts = &hold_for_popup;
  mgr_popup::hooks().release_adverts = &release_after_popup;
  scene_webview::hooks().set_reject_ad = &set_reject_ad;
  mod_facebook::hooks().process_task = [](const engine::json& record) { process_task(record); };
  mgr_level::hooks().show_rate_message_screen_ad = [](const engine::ScenePtr& scene,
                                                      const std::string& position) {
    show_rate_mssage_screen_ad(scene, position);
  };
  mgr_levelhelper::hooks().show_rate_after_use = [](const engine::ScenePtr& scene,
                                                    const std::string& position, const engine::json& params) {
    show_rate_after_use(scene, position, params, nullptr);
  };
  return true;
}();

}  // namespace

// The rewarded video events come first because their errors matter: someone may be waiting for the
// answer. For the other types an error ends the handling before anything is tracked, stored or
// sent.
void on_native_ad_event(const engine::json& event) {
  // A type that is missing or not text becomes an empty string, which matches no branch.
  const std::string type = engine::field(event, "type").is_string() ? event["type"].get<std::string>() : "";
  const bool error = engine::truthy(engine::field(event, "isError"));
  const engine::json& param1 = engine::field(event, "param1");
  const bool android = mod_utils::is_android();
  State& s = st();
  if (type == "rewardedvideo_show") {
    // A video that starts leaves its listener waiting for the hide event. One that fails to start
    // is answered with false at once, after the alert is put up.
    if (!error) {
      mgr_gta::trackevent_ad_view("reward", param1);
      if (!android) mgr_audio::pauseAudio();
    } else {
      engine::Runtime::current().service<engine::Alerts>().showAlert(
          mgr_lang::getString("adserror_title"), mgr_lang::getString("adserror_message"),
          {mgr_lang::getString("adserror_button")}, nullptr);
      answer_video(false);
    }
    return;
  }
  if (type == "rewardedvideo_hide") {
    // Resumes before the error test, so the audio paused at the show comes back even if the video
    // ended badly. Both sides test the platform the same way and must stay paired.
    if (!android) mgr_audio::resumeAudio();
    if (!error) {
      mgr_gta::trackevent_ad_click("reward", param1);
      // The time is stored only for a video that ended without an error.
      mod_data::set("sys", "last_ad_vungle_time", now_seconds());
    }
    answer_video(!error);
    return;
  }
  if (error) return;
  if (type == "interstitial_show") {
    mgr_gta::trackevent_ad_view("screen", param1);
    screen_timer_cancel();
    mod_data::set("sys", "last_ad_as_time", now_seconds());
    send_tad("screen_show");
  } else if (type == "interstitial_hide") {
    screen_timer_begin();
    send_tad("screen_hide");
  } else if (type == "interstitial_clicked") {
    mgr_gta::trackevent_ad_click("screen", param1);
    s.interstitial_clicked = true;
  } else if (type == "banner_show") {
    mgr_gta::trackevent_ad_view("banner", param1);
    // A height of 0 counts as unknown. The measured height is used and remembered when there is
    // one, then the remembered one, then the computed smart banner height. With 0 measured and 90
    // stored, the screens are told 90.
    double height = mod_tkext::ad_banner_height();
    if (height == 0) {
      height = engine::to_number(mod_data::get("sys", "banner_height")).value_or(0);
      if (height == 0) height = mod_utils::get_smartbanner_height();
    } else {
      mod_data::set("sys", "banner_height", height);
    }
    send_tad("banner_show", {{"is_visible", true}, {"height", height}});
  } else if (type == "banner_hide") {
    send_tad("banner_hide", {{"is_visible", false}, {"height", 0}});
  } else if (type == "banner_clicked") {
    mgr_gta::trackevent_ad_click("banner", param1);
  } else if (type == "moreapps_show") {
    mgr_gta::trackevent_more_show();
    send_tad("moreapps_show");
  } else if (type == "moreapps_hide") {
    send_tad("moreapps_hide");
  } else if (type == "moreapps_clicked") {
    mgr_gta::trackevent_more_click();
  } else if (type == "adjust_name") {
    mgr_gta::trackevent_adjust(param1);
  }
}

// Once set by a click it stays true for as long as State lives; nothing here clears it.
bool interstitial_clicked() {
  return st().interstitial_clicked;
}

// Collects the network ids and settings for the native side, keyed by the names it is given here.
// Values that are not set are left out rather than sent as null.
engine::json ad_config() {
  engine::json c = {{"admobbn", mod_appinfo::get_appparams("ad_admob_id")},
                    {"admobit", mod_appinfo::get_appparams("ad_admob_int_id")},
                    {"chartboost", mod_appinfo::get_appparams("ad_chartboost_id")},
                    {"vungle", mod_appinfo::get_appparams("ad_vungle_id")},
                    {"adcolony", mod_appinfo::get_appparams("ad_colony_id")},
                    {"applovin", mod_appinfo::get_appparams("ad_applovin_id")},
                    {"rvsort", mod_appinfo::get_appparams("video_sort")},
                    {"admobtesting", mod_data::get("sys", "admobtesting")}};
  // erase returns the element after the removed one, so the iterator must be taken from it;
  // advancing the erased iterator would be invalid.
  for (auto it = c.begin(); it != c.end();) it = it->is_null() ? c.erase(it) : std::next(it);
  return c;
}

// Also lifts a rejection left over from before. Native events are run through scall rather than
// directly.
void init() {
  st().temp_reject_ad = false;
  mod_tkext::ad_init(ad_config(),
                     [](const engine::json& e) { mod_utils::scall([&] { on_native_ad_event(e); }); });
}

// Sorts a copy, so the caller's record keeps its order, and then stores the whole of it, other
// fields included. Anything but an object is ignored and leaves the stored lists as they were.
void set_ads_data(const engine::json& record) {
  if (!record.is_object()) return;
  engine::json sorted = record;
  // Highest priority first: records with 5, none, 9 and 5 come out as 9, 5, 5, none, the two fives
  // in their incoming order. A kind that is missing or not an array is passed over.
  for (const char* kind : kLists) {
    auto it = sorted.find(kind);
    if (it == sorted.end() || !it->is_array()) continue;
    // Stable, so records of equal priority keep the service's order.
    std::stable_sort(it->begin(), it->end(),
                     [](const engine::json& a, const engine::json& b) { return priority(a) > priority(b); });
  }
  mod_data::set_all("ads", sorted);
}

engine::json is_playing_video() {
  return mod_ad_task::playing_video();
}
bool is_task_list_showed() {
  return mod_ad_task::task_list_showed();
}
void ad_task_show(const engine::ScenePtr& scene, const std::string& button_name, const std::string& ad_tag,
                  const engine::json& params, Callback close_list_callback) {
  mod_ad_task::show(button_name, ad_tag, params, std::move(close_list_callback), scene);
}
void process_task(const engine::json& record, Callback callback) {
  mod_ad_task::process_task(record, std::move(callback));
}
bool is_sas_show() {
  return ads_screen_sas::is_sas_show();
}
void screen_sas_hide() {
  ads_screen_sas::hide();
}

// The pointer leads into the scene or popup, and the lock that found it ends with this call. Use
// it at once and do not keep it, since it dangles once that object is destroyed.
engine::json* AdHolder::fields() const {
  if (auto s = scene_.lock()) return &s->fields;
  if (auto p = popup_.lock()) return &p->fields;
  return nullptr;
}

// Null once the scene or popup is gone, which mod_ad_xbar::show takes as a request to do nothing.
engine::GroupPtr AdHolder::view() const {
  if (auto s = scene_.lock()) return s->view();
  if (auto p = popup_.lock()) return p->view;
  return nullptr;
}

std::string AdHolder::name() const {
  if (auto s = scene_.lock()) return s->name();
  if (auto p = popup_.lock()) return p->sceneName;
  return "";
}

// Unlike the corner button and the bar below, a banner is recorded with a false flag too.
void ad_set_banner(const AdHolder& scene, bool flag, const std::string& tag, const engine::json& params) {
  declare(scene, "tk_banner", flag, tag, params);
}

void ad_update_banner(const AdHolder&, bool) {}

void ad_set_morecorner(const AdHolder& scene, bool flag, const std::string& tag, const engine::json& params,
                       const engine::DisplayObjectPtr& parent) {
  // A false flag does not withdraw an earlier declaration; it leaves it as it was.
  if (!flag || !scene.fields()) return;
  declare(scene, "tk_morecorner", true, tag, params);
  auto& parents = st().morecorner_parents;
  // Entries of destroyed screens are swept out on each declaration, so the map does not grow with
  // every screen ever opened.
  std::erase_if(parents, [](const auto& e) { return e.first.expired(); });
  // Declaring again without a parent removes the earlier one, so morecorner_parent then answers
  // null.
  if (parent)
    parents[scene.object()] = parent;
  else
    parents.erase(scene.object());
}

void ad_set_xbar(const AdHolder& scene, bool flag, const std::string& tag, const engine::json& params) {
  if (flag) declare(scene, "tk_xbar", true, tag, params);
}

engine::DisplayObjectPtr morecorner_parent(const AdHolder& scene) {
  auto& parents = st().morecorner_parents;
  auto it = parents.find(scene.object());
  // A dead holder still compares equal to its old key by owner, so finding an entry does not prove
  // the screen is alive. The parent can have gone separately, in which case the lock gives null.
  return it == parents.end() || it->first.expired() ? nullptr : it->second.lock();
}

void ad_morecorner_show(const AdHolder& scene, const std::string& tag, const engine::json& params) {
  mod_ad_morecorner::show(scene, tag, params, morecorner_parent(scene));
}

engine::DisplayObjectPtr new_morecorner(const AdHolder& scene, const std::string& tag,
                                        const engine::json& params, const engine::DisplayObjectPtr& parent) {
  return mod_ad_morecorner::new_morecorner(scene, tag, params, parent);
}

void ad_more_show(const AdHolder& scene, const std::string& button_name, const std::string& tag,
                  const engine::json& params) {
  mod_ad_more::show(scene, button_name, tag, params);
}

void ad_more_hide(const AdHolder&, const std::string&) {
  mod_ad_more::hide();
}
void ad_xbar_show(const AdHolder& scene, const std::string& tag, const engine::json& params) {
  mod_ad_xbar::show(scene, tag, params);
}
// The holder is not looked at: whichever scene asks, the one bar on screen is removed.
void ad_xbar_hide(const AdHolder&) {
  mod_ad_xbar::hide();
}

void ad_banner_show(const AdHolder& scene, const std::string& tag, const engine::json& params) {
  // The show rule refuses the banner kind at every position (without moving a counter): the
  // request is remembered and nothing is shown.
  State& s = st();
  s.banner_scene = scene;
  s.banner_tag = tag;
  s.banner_params = params;
  ++s.banner_requests;
}

// Counts each call to ad_banner_show, including those made by release_after_popup when a popup
// closes.
int banner_requests() {
  return st().banner_requests;
}

std::string banner_request_tag() {
  return st().banner_tag;
}

engine::json banner_request_params() {
  return st().banner_params;
}

bool ad_get_banner_show() {
  return st().banner_wanted;
}

// Sends the type "banner_show" even when is_visible is false, so a listener has to read the flag
// and not just the type.
void ad_banner_dispatch_tad(bool is_visible, double height) {
  send_tad("banner_show", {{"is_visible", is_visible}, {"height", height}});
}

void ad_banner_hide() {
  // Every hide tells the screens that no banner is on screen.
  st().banner_wanted = false;
  // The type stays "banner_show" with is_visible false, while a native hide event is sent as
  // "banner_hide"; screens that follow the banner have to handle both.
  send_tad("banner_show", {{"is_visible", false}, {"height", 0}});
}

// Offers at most one thing at a position: the rating prompt first, then a message, then the
// full-screen advert.
void show_rate_mssage_screen_ad(const engine::ScenePtr& scene, const std::string& position,
                                const engine::json& params) {
  State& s = st();
  // Tested before prepare_rate, so positions passed while adverts are rejected do not count
  // towards the rating prompt.
  if (s.temp_reject_ad) return;
  // The due test runs (and counts) even when the console's test flag opens the prompt anyway.
  const bool rating = mod_ad_rate::prepare_rate(position);
  if (s.test_rate || rating) {
    ad_rate_show(scene, position, params);
    return;
  }
  // Asked only when no rating prompt is opened, so a message is not prepared and then left
  // unshown.
  if (mod_ad_message::prepare_show_message(position, params)) {
    mod_ad_message::show_message(position);
    return;
  }
  ad_screen_show(scene, position, params);
}

// cancel_noads takes effect only as a JSON true; a missing field or the text "true" counts as
// false.
bool ad_rate_show(const engine::ScenePtr&, const std::string& position, const engine::json& params,
                  Callback call_back_func) {
  return mod_ad_rate::show(position,
                           {std::move(call_back_func), engine::field(params, "cancel_noads") == true});
}

// The same prompt path as show_rate_levelend_use, told apart by the key "ar_after_use".
void show_rate_after_use(const engine::ScenePtr&, const std::string& position, const engine::json& params,
                         Callback call_back_func) {
  mod_ad_rate::show_rate_use(position, "ar_after_use",
                             {std::move(call_back_func), engine::field(params, "cancel_noads") == true});
}

void show_rate_levelend_use(const engine::ScenePtr&, const std::string& position, const engine::json& params,
                            Callback call_back_func) {
  mod_ad_rate::show_rate_use(position, "ar_levelend_use",
                             {std::move(call_back_func), engine::field(params, "cancel_noads") == true});
}

// Starts from the defaults of ButtonParams and replaces only what params gives in usable form, so
// an empty or non-text ad_tag keeps the default tag.
void set_rate_button(const engine::DisplayObjectPtr& button, Callback call_back_func,
                     const engine::json& params) {
  mod_ad_rate::ButtonParams p;
  const engine::json& tag = engine::field(params, "ad_tag");
  if (tag.is_string() && !tag.get<std::string>().empty()) p.ad_tag = tag.get<std::string>();
  p.call_back_func = std::move(call_back_func);
  // A delay of 250 is taken; -1, 10000000, NaN and text that is not a number leave the default in
  // place.
  if (auto ms = engine::to_number(engine::field(params, "process_delay_timer")); ms && *ms >= 0 && *ms < 1e7)
    p.process_delay_timer = *ms;
  mod_ad_rate::set_rate_button(button, std::move(p));
}

// Chains two steps: the use-based rating prompt at "usehint", whose callback goes on to the
// rating, message or full-screen choice at "levelend". The callback holds the scene weakly so that
// it does not keep it alive. If the scene has gone, null is passed on, which ad_rate_show and
// ad_screen_show accept because they do not use their scene argument.
void show_levelend_ad(const engine::ScenePtr& scene) {
  std::weak_ptr<engine::Scene> weak = scene;
  show_rate_levelend_use(scene, "usehint", nullptr,
                         [weak] { show_rate_mssage_screen_ad(weak.lock(), "levelend"); });
}

// Stops show_rate_mssage_screen_ad from offering anything until it is cleared here or by init.
// ad_screen_show does not test it, so a direct call still goes through to its module.
void set_reject_ad(bool flag) {
  st().temp_reject_ad = flag;
}
bool is_reject_ad() {
  return st().temp_reject_ad;
}

// The scene is not used; the tag, params and method alone are passed on.
void ad_screen_show(const engine::ScenePtr&, const std::string& tag, const engine::json& params,
                    const engine::json& ad_method) {
  mod_ad_screen::show(tag, params, ad_method);
}
void ad_screen_hide(const engine::ScenePtr&, const std::string&) {
  mod_ad_screen::hide();
}

// Pauses are counted so that they can nest: after two pauses, one resume leaves the count at 1.
void ad_banner_pause() {
  ++st().banner_pauses;
}
void ad_banner_resume() {
  State& s = st();
  // A resume without a matching pause is ignored; a count below 0 would swallow the next pause.
  if (s.banner_pauses > 0) --s.banner_pauses;
}
int banner_pause_count() {
  return st().banner_pauses;
}
void screen_timer_begin() {}
void screen_timer_cancel() {}
void screen_timer_pause() {}
void screen_timer_resume() {}

// Both conditions are needed: the show rule has to allow the position and there has to be at least
// one record.
bool is_embed_show(const std::string& tag) {
  if (!mod_ads_utils::ad_tag_should_show("ae", tag)) return false;
  const engine::json list = mod_ads_utils::get_ad_data("embed");
  return list.is_array() && !list.empty();
}
// Kind "ac" is always refused by the show rule.
bool is_complete_show(const std::string& tag) {
  return mod_ads_utils::ad_tag_should_show("ac", tag);
}

void ad_message_show(const engine::ScenePtr&, const std::string& tag, const engine::json& params) {
  mod_ad_message::show(tag, params);
}

bool ad_set_embed(const engine::ScenePtr& scene, const std::string& tag,
                  const engine::DisplayObjectPtr& group, int index, const engine::json& params) {
  // No answer from the module is reported as false, the same as a refusal.
  return mod_ad_embed::show(scene, tag, group, index, params).value_or(false);
}
bool ad_embed_show(const engine::ScenePtr& scene, const std::string& tag,
                   const engine::DisplayObjectPtr& group) {
  // No index: the show rule is tested, and there is no record to place.
  return mod_ad_embed::show(scene, tag, group, 0).value_or(false);
}
bool ad_is_moreapps_show() {
  return mod_ad_more::is_moreapps_showout();
}

// The app parameter named by key switches the button on, and a non-empty task list has to back it.
// A parameter that is missing, not numeric or 0 hides the button; 1 or the text "1" allows it.
bool is_show_free_button(const std::string& key) {
  auto v = engine::to_number(mod_appinfo::get_appparams(key));
  if (!v || *v == 0) return false;
  const engine::json list = mod_ads_utils::get_ad_data("task");
  return list.is_array() && !list.empty();
}

// Narrower than is_show_free_button: beyond its conditions, at least one task record must have the
// method "tvg".
bool is_show_video_button(const std::string& key) {
  if (!is_show_free_button(key)) return false;
  // The loop keeps the returned list alive until it ends. Iterating over something obtained
  // through a further call on that temporary would not have this guarantee.
  for (const auto& r : mod_ads_utils::get_ad_data("task"))
    if (engine::field(r, "ad_method") == "tvg") return true;
  return false;
}

engine::json get_rate_data() {
  return mod_ads_utils::get_rate_data();
}

// While on, show_rate_mssage_screen_ad opens the rating prompt even when it is not due, but a
// rejection set through set_reject_ad still comes first.
void set_test_rate(bool on) {
  st().test_rate = on;
}
bool test_rate() {
  return st().test_rate;
}

}  // namespace tiltmoss::mod_ads
