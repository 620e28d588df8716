// The facade: the one door through which the game, and several framework modules, use the
// framework. It holds no state; almost every operation forwards one call to a module.
//
// Operations whose arguments are buttons, labels or layout groups join with the promotion
// forms that fill them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/display_group.h"
#include "engine/display_object.h"
#include "engine/json.h"
#include "engine/scene.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/online/mod_share.h"
#include "tiltmoss/tiltmoss_private.h"
#include "tiltmoss/ui/scene_alert.h"

namespace tiltmoss {

// Start-up.
void init(const tiltmoss_private::MigrationCallback& callback);

// Stored values.
engine::json get_sys_value(const std::string& key);
void set_sys_value(const std::string& key, const engine::json& value);
engine::json get_app_value(const std::string& key);
void set_app_value(const std::string& key, const engine::json& value);
engine::json get_app_info(const std::string& key);
engine::json get_app_params(const std::string& key);

// Named counters.
std::optional<double> bag_get_var(const std::string& name);
void bag_set_var(const std::string& name, const engine::json& value = nullptr);
double bag_inc_var(const std::string& name, const engine::json& by = nullptr);
bool bag_has_var(const std::optional<std::string>& name);

// Events.
void log_event(const std::string& name, const engine::json& params = nullptr);
// Logs "Use" with the item, the play seconds and the highest level (0 when none is stored).
void _log_use_tools(const engine::json& item);
// True only when "sys" "facebook_connected" holds the number 1.
bool is_task_fb_connected();

// Alerts and the debug console.
// The framework's alert popup with one or two buttons; onComplete gets the native alert's record.
void show_alert(const std::string& title, const std::string& content, const std::vector<std::string>& buttons,
                scene_alert::OnComplete onComplete = {});
// The object becomes the debug console's touch target (the main menu's "btn_admin").
void dbg_set_back_door_button(const engine::DisplayObjectPtr& object);

// Advertising and promotion.
// The declarations take a scene or a popup (mod_ads::AdHolder).
void ad_set_banner(const mod_ads::AdHolder& scene, bool flag, const std::string& tag,
                   const engine::json& params = nullptr);
void ad_update_banner(const mod_ads::AdHolder& scene, bool visible);
void ad_set_morecorner(const mod_ads::AdHolder& scene, bool flag, const std::string& tag,
                       const engine::json& params = nullptr,
                       const engine::DisplayObjectPtr& parent = nullptr);
void ad_set_xbar(const mod_ads::AdHolder& scene, bool flag, const std::string& tag,
                 const engine::json& params = nullptr);
void ad_screen_show(const engine::ScenePtr& scene, const std::string& tag,
                    const engine::json& params = nullptr, const engine::json& ad_method = nullptr);
void ad_screen_hide(const engine::ScenePtr& scene, const std::string& tag);
void show_rate_levelend_use(const engine::ScenePtr& scene, const std::string& position,
                            const engine::json& params, mod_ads::Callback call_back_func);
void show_rate_after_use(const engine::ScenePtr& scene, const std::string& position,
                         const engine::json& params, mod_ads::Callback call_back_func);
void show_levelend_ad(const engine::ScenePtr& scene);
bool is_show_embed(const std::string& tag);
// Places the embedded promotion numbered index of tag's list into group; false when none was.
bool ad_set_embed(const engine::ScenePtr& scene, const std::string& tag,
                  const engine::DisplayObjectPtr& group, int index, const engine::json& params = nullptr);
bool is_show_complete(const std::string& tag);
bool ad_is_moreapps_showout();
// The more-apps corner button at once (no show rule): into parent, else in the screen's top-right
// corner and returned for the caller to insert.
engine::DisplayObjectPtr new_morecorner(const mod_ads::AdHolder& scene, const std::string& tag,
                                        const engine::json& params = nullptr,
                                        const engine::DisplayObjectPtr& parent = nullptr);
// Opens the more-apps list; button_name and tag are logged with it.
void ad_more_show(const mod_ads::AdHolder& scene, const std::string& button_name, const std::string& tag,
                  const engine::json& params = nullptr);
bool is_show_free_button(const std::string& key);
bool is_show_video_button(const std::string& key);
// A due message promotion at tag, through the action queue (mod_ads::ad_message_show).
void ad_message_show(const engine::ScenePtr& scene, const std::string& tag,
                     const engine::json& params = nullptr);
// The task wall at position ad_tag; close_list_callback runs after the list's close button.
void ad_task_show(const engine::ScenePtr& scene, const std::string& button_name, const std::string& ad_tag,
                  const engine::json& params = nullptr, mod_ads::Callback close_list_callback = nullptr);
// Runs one task record of the wall now; callback when the task reaches its end point.
void process_task(const engine::json& record, mod_ads::Callback callback = nullptr);
void ad_screen_timer_pause();
void ad_screen_timer_resume();
void show_rate_message_screen_ad(const engine::ScenePtr& scene, const std::string& position,
                                 const engine::json& params = nullptr);
void show_rate_mssage_screen_ad(const engine::ScenePtr& scene, const std::string& position,
                                const engine::json& params = nullptr);
engine::json get_rate_data();
// The link endpoint for an advert record, in the system browser.
void open_ad_url(const engine::json& record);
// The web-view popup with type "support" or "redeem"; callback(ok) when it has closed (a redeem
// reports the request's result, every other way of closing false).
void show_webview(const std::string& type, std::function<void(bool ok)> callback = nullptr);
// The rate button of a level-end popup: the rating rules decide whether it shows and what it
// opens (the store page or the task wall); call_back_func runs after the player used it.
// params: ad_tag ("levelend"), process_delay_timer (200 ms). Callers read the button's
// visibility afterwards.
void set_rate_button(const engine::DisplayObjectPtr& button, mod_ads::Callback call_back_func = nullptr,
                     const engine::json& params = nullptr);
// The rating prompt at position now, without its due test; params: cancel_noads.
bool ad_rate_show(const engine::ScenePtr& scene, const std::string& position,
                  const engine::json& params = nullptr);
// Fills row k of a promoted-app list from the completion list ("complete"): the app's name
// (cut to params.titlenum characters) into appname, its description into desc, its icon into
// icon (or the row), a released press on the row opening its link 200 ms later. False, with
// the row untouched, when the list is absent or has no k-th record. No show rule is tested.
bool ad_set_complete(const engine::DisplayObjectPtr& popup, const std::string& kind, int k,
                     const engine::DisplayObjectPtr& row, const engine::DisplayObjectPtr& appname,
                     const engine::DisplayObjectPtr& desc, const engine::DisplayObjectPtr& icon,
                     const engine::json& params = nullptr);
// The completion popup (mod_complete::show): the completion list's apps on a page of their own;
// callback runs after its close button has hidden it. Nothing in the game opens it.
void complete_show(const engine::json& params = nullptr, std::function<void()> callback = nullptr);
engine::json get_nofilter_data(const std::string& kind, const engine::json& ad_method);
void set_reject_ad(bool flag);

// Sharing (forwards to mod_share): the app, a record, a record with a captured picture, the
// landing page of the app or of a level; each ends in a "tshare" framework event.
void share_app(const engine::ScenePtr& scene, const std::string& service,
               std::function<void(const engine::json&)> callback = nullptr);
bool share_is_available(const std::string& service);
void share_msg(const engine::ScenePtr& scene, const mod_share::ShareRecord& record,
               std::function<void(const engine::json&)> callback = nullptr);
void share_msg_with_imageobj(const engine::ScenePtr& scene, const mod_share::ShareRecord& record,
                             const engine::DisplayObjectPtr& image,
                             std::function<void(const engine::json&)> callback = nullptr);
void share_url(const std::string& service, const std::string& mode = "app", int level = 0);
void share_url_level(const std::string& service, int level);

// Points (forward to mod_point): the shop or the free-points page, spending with its
// not-enough flow and "tpoint" event, the point counter, the count.
void buy_point(const engine::json& params = nullptr);
void spend_point(double n, const engine::json& options = nullptr,
                 std::function<void(const engine::json& event)> call_back_func = nullptr);
void point_set_label(const engine::GroupPtr& group, const engine::json& options = nullptr);
double get_point();

// Operations without a caller that do nothing and return nothing.
void share();
void fire_level_begin();
void fire_level_complete();
void task_set_button();
void task_show();
void app_link_get();
engine::json get_tiltmoss_ver();

}  // namespace tiltmoss
