// The advert layer's entry point: advert data, the scenes' advert wishes and the promotion chain.
//
// Every user has the whole game: no banner ever shows and the full-screen slot shows only the
// makers' own promotions. The operations below keep the data, the flags and the scenes'
// declarations, and hand each promotion to its form (mod_ad_screen, mod_ad_embed, mod_ad_more,
// mod_ad_xbar, mod_ad_task, mod_ad_rate ...).
// Declarations are written into the scene's fields: "tk_banner", "tk_banner_ad_tag",
// "tk_banner_params", and the same for "tk_morecorner" and "tk_xbar".
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>

#include "engine/display_object.h"
#include "engine/json.h"
#include "engine/scene.h"
#include "tiltmoss/ui/dlg_scene.h"

namespace tiltmoss::mod_ads {

using Callback = std::function<void()>;

// Starts the native extension's advertising with the networks' ids from the app parameters,
// and listens to its advert events (on_native_ad_event).
void init();
// A native advert event {type, isError, param1}: analytics, saved times and the framework event
// of phase "tad" ("screen_show", "screen_hide", "banner_show", "banner_hide", "moreapps_show",
// "moreapps_hide"). A rewarded video's listener is answered once: false when the video failed
// to show or ended in error, true when it ended.
void on_native_ad_event(const engine::json& event);
// Set once the extension reported a click on its interstitial; the resume handler then begins
// the repeat timer.
bool interstitial_clicked();
// The advert configuration handed to the native extension at init.
engine::json ad_config();
// Orders each advert list by "priority", highest first, and replaces section "ads" by record.
void set_ads_data(const engine::json& record);

// ---- what start-up, resume and the back key ask ----
// Whether the task wall reports a rewarded video playing: it never does, so absent.
engine::json is_playing_video();
// True while the task wall's list popup is open.
bool is_task_list_showed();
// The task wall at position ad_tag (mod_ad_task::show); close_list_callback runs after the
// list's close button.
void ad_task_show(const engine::ScenePtr& scene, const std::string& button_name, const std::string& ad_tag,
                  const engine::json& params = nullptr, Callback close_list_callback = nullptr);
// Runs one task of the wall now (mod_ad_task::process_task).
void process_task(const engine::json& record, Callback callback = nullptr);
// True while the makers' own full-screen promotion is on screen; screen_sas_hide closes it.
bool is_sas_show();
void screen_sas_hide();

// What carries promotion declarations: a scene of the scene manager or a popup. Made implicitly
// from a shared pointer to either (or null, which carries nothing). It holds the object weakly.
class AdHolder {
 public:
  AdHolder() = default;
  AdHolder(std::nullptr_t) {}
  template <class T>
  requires std::derived_from<T, engine::Scene> AdHolder(const std::shared_ptr<T>& scene)
      : object_(scene), scene_(scene) {}
  template <class T>
  requires std::derived_from<T, DlgScene> AdHolder(const std::shared_ptr<T>& popup)
      : object_(popup), popup_(popup) {}

  // The declaration fields of the object while it exists, else null.
  engine::json* fields() const;
  const std::weak_ptr<const void>& object() const { return object_; }
  // The object's content group (a scene's view, a popup's view) while it exists, else null.
  engine::GroupPtr view() const;
  // The scene's name or the popup's name; "" once the object is gone.
  std::string name() const;

 private:
  std::weak_ptr<const void> object_;
  std::weak_ptr<engine::Scene> scene_;
  std::weak_ptr<DlgScene> popup_;
};

// ---- scene and popup declarations (a null holder: nothing happens) ----
void ad_set_banner(const AdHolder& scene, bool flag, const std::string& tag,
                   const engine::json& params = nullptr);
// Banners never show: nothing changes on screen.
void ad_update_banner(const AdHolder& scene, bool visible);
// parent: the group that is to hold the corner button; kept weakly beside the JSON params.
void ad_set_morecorner(const AdHolder& scene, bool flag, const std::string& tag,
                       const engine::json& params = nullptr,
                       const engine::DisplayObjectPtr& parent = nullptr);
void ad_set_xbar(const AdHolder& scene, bool flag, const std::string& tag,
                 const engine::json& params = nullptr);
// The parent group given with the holder's corner-button declaration, while both exist.
engine::DisplayObjectPtr morecorner_parent(const AdHolder& scene);
// What the scene hooks do with a declaration as its scene enters and exits: the corner button
// (the show rule "amc" at tag, then the button in the declared parent group or the scene's
// top-right corner) and the promotion bar of tag.
void ad_morecorner_show(const AdHolder& scene, const std::string& tag, const engine::json& params = nullptr);
// The corner button at once, without a show rule: placed into parent (null returned) or in the
// top-right corner of the screen (returned, for the caller to insert).
engine::DisplayObjectPtr new_morecorner(const AdHolder& scene, const std::string& tag,
                                        const engine::json& params = nullptr,
                                        const engine::DisplayObjectPtr& parent = nullptr);
// The more-apps list (mod_ad_more::show); ad_more_hide closes it.
void ad_more_show(const AdHolder& scene, const std::string& button_name, const std::string& tag,
                  const engine::json& params = nullptr);
void ad_more_hide(const AdHolder& scene, const std::string& tag);
void ad_xbar_show(const AdHolder& scene, const std::string& tag, const engine::json& params = nullptr);
void ad_xbar_hide(const AdHolder& scene);
// The banner of tag for a scene or popup: the scene hooks' call on enter and when the last
// popup over a scene closes, and the popup manager's when a popup that suppresses adverts closes.
void ad_banner_show(const AdHolder& scene, const std::string& tag, const engine::json& params = nullptr);
// Sends the framework event {phase "tad", type "banner_show", is_visible false, height 0}.
void ad_banner_hide();
// How many banner requests arrived in this run; each is refused and only its object, tag and
// params are kept (banner_request_tag(), banner_request_params()).
int banner_requests();
std::string banner_request_tag();
engine::json banner_request_params();
// Whether a banner is wanted now: false, since every request is refused.
bool ad_get_banner_show();
// Sends {phase "tad", type "banner_show", is_visible, height} to every scene and popup.
void ad_banner_dispatch_tad(bool is_visible, double height);

// ---- the promotion chain ----
// The rating prompt when due (or always, with the console's rating test flag), else a due
// message promotion, else the full-screen slot; nothing while promotions are suspended.
void show_rate_mssage_screen_ad(const engine::ScenePtr& scene, const std::string& position,
                                const engine::json& params = nullptr);
// The rating prompt at once, without its due test (mod_ad_rate::show); params: cancel_noads.
// False when an Amazon reward record keeps it from showing anything.
bool ad_rate_show(const engine::ScenePtr& scene, const std::string& position,
                  const engine::json& params = nullptr, Callback call_back_func = nullptr);
// The rating prompt after a used tool ("ar_after_use") and at a level's end ("ar_levelend_use");
// call_back_func runs when no prompt opens. params: cancel_noads (declining the reward box
// then runs no callback).
void show_rate_after_use(const engine::ScenePtr& scene, const std::string& position,
                         const engine::json& params, Callback call_back_func);
void show_rate_levelend_use(const engine::ScenePtr& scene, const std::string& position,
                            const engine::json& params, Callback call_back_func);
// The rate button of a level-end popup (mod_ad_rate::set_rate_button); params: ad_tag
// ("levelend"), process_delay_timer (200 ms).
void set_rate_button(const engine::DisplayObjectPtr& button, Callback call_back_func = nullptr,
                     const engine::json& params = nullptr);
// show_rate_levelend_use, then the chain at "levelend".
void show_levelend_ad(const engine::ScenePtr& scene);
// While flag is true the promotion chain does nothing.
void set_reject_ad(bool flag);
bool is_reject_ad();
void ad_screen_show(const engine::ScenePtr& scene, const std::string& tag,
                    const engine::json& params = nullptr, const engine::json& ad_method = nullptr);
// The extension's interstitial hidden and the repeat timer cancelled (mod_ad_screen::hide); the
// own image stays (screen_sas_hide closes it).
void ad_screen_hide(const engine::ScenePtr& scene, const std::string& tag);
// The full-screen promotion's repeat timer. Nothing arms it ("as_timer" never starts), so the
// four calls change nothing; they are where the native events and popups reach it.
// The banner's pause count (banners never show): each pause is met by one resume, and a
// resume without a pause changes nothing.
void ad_banner_pause();
void ad_banner_resume();
int banner_pause_count();
void screen_timer_begin();
void screen_timer_cancel();
void screen_timer_pause();
void screen_timer_resume();

// The embedded promotion with that number (from 1) of the embed list, placed into group at tag
// (mod_ad_embed::show); false when none was placed.
bool ad_set_embed(const engine::ScenePtr& scene, const std::string& tag,
                  const engine::DisplayObjectPtr& group, int index, const engine::json& params = nullptr);
// ad_set_embed with the scene, tag and group alone (no index, no params). Nothing calls it.
bool ad_embed_show(const engine::ScenePtr& scene, const std::string& tag,
                   const engine::DisplayObjectPtr& group);

// ---- queries ----
// The show rule for "ae" at tag (one test), then whether the embed list is not empty.
bool is_embed_show(const std::string& tag);
// A message promotion at tag when due (one test of the rule "ams").
void ad_message_show(const engine::ScenePtr& scene, const std::string& tag,
                     const engine::json& params = nullptr);
bool is_complete_show(const std::string& tag);
// True while the own more-apps list is on screen or sliding out.
bool ad_is_moreapps_show();
bool is_show_free_button(const std::string& key);
bool is_show_video_button(const std::string& key);
// The first record of the stored rating list, or absent.
engine::json get_rate_data();

// The rating test flag (set by the console for the run): the promotion chain is then to open
// the rating prompt every time it runs, whatever the prompt's own conditions.
void set_test_rate(bool on);
bool test_rate();

}  // namespace tiltmoss::mod_ads
