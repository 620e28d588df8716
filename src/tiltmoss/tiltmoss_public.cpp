/*
 * Hands the game's calls to the modules that do the work, fixing on the way which module answers
 * and, for stored values, which section is meant. Arguments go on unchecked: a null JSON value or
 * an empty callback reaches the module as it is, and the module decides what it means. Results
 * come back unchanged, except that the Facebook test turns a stored value into a bool itself.
 * Nothing is kept between calls, so any order of calls that matters is set by the modules behind.
 * A few operations have empty bodies and reach no module.
 */
#include "tiltmoss/tiltmoss_public.h"

#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/ads/mod_complete.h"
#include "tiltmoss/ads/mod_point.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_bag.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/mod_backdoor.h"
#include "tiltmoss/online/mod_log_event.h"
#include "tiltmoss/online/mod_share.h"
#include "tiltmoss/online/scene_webview.h"
#include "tiltmoss/ui/mod_alert.h"

namespace tiltmoss {

// The unqualified name here is tiltmoss::init, so the nested namespace must be spelled out in the
// body; a plain init(callback) would call this function again without end. The callback is only
// borrowed by reference for the length of the call.
void init(const tiltmoss_private::MigrationCallback& callback) {
  tiltmoss_private::init(callback);
}

// The section name is fixed here and the caller chooses just the key. A key read through this
// function is therefore not the one that get_app_value reads under the same name.
engine::json get_sys_value(const std::string& key) {
  return mod_data::get("sys", key);
}
void set_sys_value(const std::string& key, const engine::json& value) {
  mod_data::set("sys", key, value);
}
engine::json get_app_value(const std::string& key) {
  return mod_data::get("app", key);
}
// Writes to the "app" section, the counterpart of get_app_value. A value stored here has to be
// read back through that function, not through get_sys_value, which asks for "sys".
void set_app_value(const std::string& key, const engine::json& value) {
  mod_data::set("app", key, value);
}
engine::json get_app_info(const std::string& key) {
  return mod_appinfo::get_appinfo(key);
}
engine::json get_app_params(const std::string& key) {
  return mod_appinfo::get_appparams(key);
}

// The result is optional, so a caller must handle a counter without a value before using the
// number; bag_inc_var, in contrast, returns a plain double.
std::optional<double> bag_get_var(const std::string& name) {
  return mod_bag::bag_get_var(name);
}
void bag_set_var(const std::string& name, const engine::json& value) {
  mod_bag::bag_set_var(name, value);
}
// The step is JSON and may be null, which is also the declared default. Null is passed on as null
// and not turned into a number here, so the step used for an omitted amount is a matter for
// mod_bag.
double bag_inc_var(const std::string& name, const engine::json& by) {
  return mod_bag::bag_inc_var(name, by);
}
// Accepts an absent name as well as a string and forwards it untested, so callers holding an
// optional name need not unwrap it first.
bool bag_has_var(const std::optional<std::string>& name) {
  return mod_bag::bag_has_var(name);
}

void log_event(const std::string& name, const engine::json& params) {
  mod_log_event::log_event(name, params);
}

void _log_use_tools(const engine::json& item) {
  mod_log_event::log_use_tools(item);
}

bool is_task_fb_connected() {
  const engine::json v = mod_data::get("sys", "facebook_connected");
  // The type is tested before the conversion, and && stops there when it fails. A missing value or
  // the string "1" therefore gives false without get<double> being tried on it; the number 1 gives
  // true and 2 gives false.
  return v.is_number() && v.get<double>() == 1;
}

void show_alert(const std::string& title, const std::string& content, const std::vector<std::string>& buttons,
                scene_alert::OnComplete onComplete) {
  // The callback is this function's own copy, so it can be moved on instead of being copied a
  // second time. It must not be used after this line; the same holds for the other callbacks moved
  // in this file.
  mod_alert::show_alert(title, content, buttons, std::move(onComplete));
}

void dbg_set_back_door_button(const engine::DisplayObjectPtr& object) {
  mod_backdoor::dbg_set_back_door_button(object);
}

bool is_show_embed(const std::string& tag) {
  return mod_ads::is_embed_show(tag);
}
bool ad_set_embed(const engine::ScenePtr& scene, const std::string& tag,
                  const engine::DisplayObjectPtr& group, int index, const engine::json& params) {
  return mod_ads::ad_set_embed(scene, tag, group, index, params);
}
bool is_show_complete(const std::string& tag) {
  return mod_ads::is_complete_show(tag);
}
// The public name and the module's name differ here (showout against show), so a search for one
// does not find the other.
bool ad_is_moreapps_showout() {
  return mod_ads::ad_is_moreapps_show();
}

engine::DisplayObjectPtr new_morecorner(const mod_ads::AdHolder& scene, const std::string& tag,
                                        const engine::json& params, const engine::DisplayObjectPtr& parent) {
  return mod_ads::new_morecorner(scene, tag, params, parent);
}

void ad_more_show(const mod_ads::AdHolder& scene, const std::string& button_name, const std::string& tag,
                  const engine::json& params) {
  mod_ads::ad_more_show(scene, button_name, tag, params);
}
bool is_show_free_button(const std::string& key) {
  return mod_ads::is_show_free_button(key);
}
bool is_show_video_button(const std::string& key) {
  return mod_ads::is_show_video_button(key);
}
// Two names travel with the request: button_name and then ad_tag. Both are strings, so swapping
// them would still compile; keep the order when changing a caller.
void ad_task_show(const engine::ScenePtr& scene, const std::string& button_name, const std::string& ad_tag,
                  const engine::json& params, mod_ads::Callback close_list_callback) {
  mod_ads::ad_task_show(scene, button_name, ad_tag, params, std::move(close_list_callback));
}
void process_task(const engine::json& record, mod_ads::Callback callback) {
  mod_ads::process_task(record, std::move(callback));
}
void ad_screen_timer_pause() {
  mod_ads::screen_timer_pause();
}
void ad_screen_timer_resume() {
  mod_ads::screen_timer_resume();
}
void show_rate_message_screen_ad(const engine::ScenePtr& scene, const std::string& position,
                                 const engine::json& params) {
  // The mod_ads:: prefix is essential. Without it the name would resolve to the function of the
  // same spelling below, which calls back into this one, and the two would recurse without end.
  mod_ads::show_rate_mssage_screen_ad(scene, position, params);
}
void show_rate_mssage_screen_ad(const engine::ScenePtr& scene, const std::string& position,
                                const engine::json& params) {
  // Both public spellings end in the same module call: this one goes through
  // show_rate_message_screen_ad, so a change made there applies to either name.
  show_rate_message_screen_ad(scene, position, params);
}
void ad_set_banner(const mod_ads::AdHolder& scene, bool flag, const std::string& tag,
                   const engine::json& params) {
  mod_ads::ad_set_banner(scene, flag, tag, params);
}
void ad_update_banner(const mod_ads::AdHolder& scene, bool visible) {
  mod_ads::ad_update_banner(scene, visible);
}
void ad_set_morecorner(const mod_ads::AdHolder& scene, bool flag, const std::string& tag,
                       const engine::json& params, const engine::DisplayObjectPtr& parent) {
  mod_ads::ad_set_morecorner(scene, flag, tag, params, parent);
}
void ad_set_xbar(const mod_ads::AdHolder& scene, bool flag, const std::string& tag,
                 const engine::json& params) {
  mod_ads::ad_set_xbar(scene, flag, tag, params);
}
void ad_screen_show(const engine::ScenePtr& scene, const std::string& tag, const engine::json& params,
                    const engine::json& ad_method) {
  mod_ads::ad_screen_show(scene, tag, params, ad_method);
}
void ad_screen_hide(const engine::ScenePtr& scene, const std::string& tag) {
  mod_ads::ad_screen_hide(scene, tag);
}
void ad_message_show(const engine::ScenePtr& scene, const std::string& tag, const engine::json& params) {
  mod_ads::ad_message_show(scene, tag, params);
}
void show_rate_levelend_use(const engine::ScenePtr& scene, const std::string& position,
                            const engine::json& params, mod_ads::Callback call_back_func) {
  // The position and parameters are borrowed while the callback is handed over.
  // show_rate_after_use has the same signature but reaches a different module function, so the two
  // are not interchangeable.
  mod_ads::show_rate_levelend_use(scene, position, params, std::move(call_back_func));
}
void show_rate_after_use(const engine::ScenePtr& scene, const std::string& position,
                         const engine::json& params, mod_ads::Callback call_back_func) {
  mod_ads::show_rate_after_use(scene, position, params, std::move(call_back_func));
}
void show_levelend_ad(const engine::ScenePtr& scene) {
  mod_ads::show_levelend_ad(scene);
}
void open_ad_url(const engine::json& record) {
  // Goes to mod_ads_utils and not to mod_ads, as get_nofilter_data also does; the other advert
  // operations are spread over mod_ads and mod_complete.
  mod_ads_utils::open_ad_url(record);
}
void show_webview(const std::string& type, std::function<void(bool ok)> callback) {
  scene_webview::show(type, std::move(callback));
}

void buy_point(const engine::json& params) {
  mod_point::show(params);
}

void spend_point(double n, const engine::json& options,
                 std::function<void(const engine::json& event)> call_back_func) {
  mod_point::spend_point(n, options, std::move(call_back_func));
}

void point_set_label(const engine::GroupPtr& group, const engine::json& options) {
  mod_point::point_set_label(group, options);
}

double get_point() {
  return mod_point::get_point();
}

engine::json get_rate_data() {
  return mod_ads::get_rate_data();
}
void set_rate_button(const engine::DisplayObjectPtr& button, mod_ads::Callback call_back_func,
                     const engine::json& params) {
  mod_ads::set_rate_button(button, std::move(call_back_func), params);
}
bool ad_rate_show(const engine::ScenePtr& scene, const std::string& position, const engine::json& params) {
  return mod_ads::ad_rate_show(scene, position, params);
}
// The first parameter has no name because the popup is not passed on: the row, labels and icon are
// all that mod_complete receives. Callers still have to supply an argument in that place, since
// the later ones are matched by position.
bool ad_set_complete(const engine::DisplayObjectPtr&, const std::string& kind, int k,
                     const engine::DisplayObjectPtr& row, const engine::DisplayObjectPtr& appname,
                     const engine::DisplayObjectPtr& desc, const engine::DisplayObjectPtr& icon,
                     const engine::json& params) {
  return mod_complete::set_complete(kind, k, row, appname, desc, icon, params);
}
void complete_show(const engine::json& params, std::function<void()> callback) {
  mod_complete::show(params, std::move(callback));
}
engine::json get_nofilter_data(const std::string& kind, const engine::json& ad_method) {
  return mod_ads_utils::get_nofilter_data(kind, ad_method);
}
void set_reject_ad(bool flag) {
  mod_ads::set_reject_ad(flag);
}

void share_app(const engine::ScenePtr& scene, const std::string& service,
               std::function<void(const engine::json&)> callback) {
  mod_share::share_app(scene, service, std::move(callback));
}
bool share_is_available(const std::string& service) {
  return mod_share::is_available(service);
}
void share_msg(const engine::ScenePtr& scene, const mod_share::ShareRecord& record,
               std::function<void(const engine::json&)> callback) {
  mod_share::share_msg(scene, record, std::move(callback));
}
// The picture's display object is a separate argument and not part of the record; share_msg takes
// the same record without one.
void share_msg_with_imageobj(const engine::ScenePtr& scene, const mod_share::ShareRecord& record,
                             const engine::DisplayObjectPtr& image,
                             std::function<void(const engine::json&)> callback) {
  mod_share::share_msg_with_imageobj(scene, record, image, std::move(callback));
}
void share_url(const std::string& service, const std::string& mode, int level) {
  mod_share::share_url(service, mode, level);
}
void share_url_level(const std::string& service, int level) {
  mod_share::share_url_level(service, level);
}
void share() {}
void fire_level_begin() {}
void fire_level_complete() {}
void task_set_button() {}
void task_show() {}
void app_link_get() {}
engine::json get_tiltmoss_ver() {
  // The nullptr converts to a JSON null, so the caller receives an ordinary json value that tests
  // as null, not a pointer.
  return nullptr;
}

}  // namespace tiltmoss
