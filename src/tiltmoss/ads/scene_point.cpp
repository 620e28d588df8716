/*
 * Runs two popups made from tui layouts: a shop with the point counter, and a page that offers
 * share tasks for points. Each builder makes a Page that the popup's handlers keep alive; the
 * layout is loaded only in on_create, so Page::layout is null before that. State holds weak
 * pointers to both pages, through which the public functions reach a page that is open.
 * Page::closing is the common latch: whoever sets it first hides the popup, and later clicks and
 * hides are ignored.
 */
#include "tiltmoss/ads/scene_point.h"

#include <functional>
#include <string>
#include <utility>

#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/widget_button.h"
#include "tiltmoss/ads/mod_ad_task.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/ads/mod_point.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/ui/dlg_scene.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace tiltmoss::scene_point {

namespace {

using engine::json;

constexpr double kGuardMs = 100;

// What one open point popup keeps.
struct Page {
  // Weak, because the scene owns the page through its handlers; a strong pointer back would keep
  // both alive for good.
  std::weak_ptr<DlgScene> scene;
  engine::DisplayObjectPtr layout;
  // Set when the popup starts to leave. The free page also sets it while a share waits for its
  // timer, and clears it again.
  bool closing = false;
  json facebook_task;  // the free page's share task records (absent without one)
  json twitter_task;
};

// Weak pointers, so a popup that has gone reads as null here without anyone having to reset it.
// Opening a popup again replaces its entry.
struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.scene_point.module";
  std::weak_ptr<Page> shop;
  std::weak_ptr<Page> free_page;
};

State& st() {
  return tk_require<State>();
}

// Whether there is a current run that holds this module's state. The delayed share asks this,
// since its timer can fire after the run has ended.
bool alive() {
  Run* run = Run::current_or_null();
  return run && run->get(State::kName);
}

engine::ScenePtr current_scene() {
  auto* sm = engine::Runtime::current().find_service<engine::SceneManager>();
  return sm ? sm->currentScene() : nullptr;
}

void task_wall(const std::string& button_name, const std::string& position) {
  mod_ads::ad_task_show(current_scene(), button_name, position);
}

// Hides the page once; false when it was already leaving.
bool close(const std::shared_ptr<Page>& page) {
  // A null page is what a lock() on an expired entry of State gives, so callers need no test of
  // their own. The result tells them whether this call did the hiding.
  if (!page || page->closing) return false;
  page->closing = true;
  if (auto scene = page->scene.lock()) mgr_popup::hide(scene);
  return true;
}

// Makes a new object for each call, so shop_create can change root_no_pos for the free row without
// touching the options of the main layout.
mgr_tui::LoadOptionsPtr guarded_options() {
  auto opts = std::make_shared<mgr_tui::LoadOptions>();
  opts->protectedms = kGuardMs;
  return opts;
}

bool has_records(const json& list) {
  return list.is_array() && !list.empty();
}

// Gives null json for an empty list, which reward_text later turns into "".
json first_record(const json& list) {
  return has_records(list) ? list[0] : json();
}

// Counts may come as text or as a number: "5" is passed on as it is and 5 becomes "5". Anything
// else gives "".
std::string reward_text(const json& record) {
  const json& count = engine::field(record, "reward_count");
  if (count.is_string()) return count.get<std::string>();
  if (auto n = engine::to_int<long long>(count)) return std::to_string(*n);
  return "";
}

// ---------------------------------------------------------------- the shop

void shop_click(const std::shared_ptr<Page>& page, const std::string& id) {
  if (page->closing) return;
  if (id == "btn_close") {
    mgr_audio::playSound("tiltmoss_click");
    close(page);
    task_wall("btn_close", "pointclose");
  } else if (id == "btn_free") {
    // The shop stays open under the task wall; the "task_done" event handled in build_shop closes
    // it once a task is finished.
    mgr_audio::playSound("tiltmoss_click");
    task_wall("", "pointfree");
  }
}

void shop_create(const std::shared_ptr<Page>& page) {
  auto scene = page->scene.lock();
  if (!scene) return;
  // The page owns the layout and the layout keeps the handler, so the handler must hold the page
  // weakly.
  std::weak_ptr<Page> weak = page;
  auto handler = [weak](const mgr_tui::TuiEvent& e) {
    auto self = weak.lock();
    if (self && e.phase == "ended") shop_click(self, e.target_id());
    return true;
  };
  page->layout =
      mgr_tui::loadtui(mod_utils::get_tiltmoss_tui_path("tiltmoss_point_bg.tui"), handler, guarded_options());
  if (!page->layout) return;
  scene->view->insert(page->layout);

  // Both this group and the content group may be missing from the layout; the cast then gives null
  // and that part is left out. The counter ignores taps here, because a tap would open the shop
  // from within the shop.
  if (auto total = std::dynamic_pointer_cast<engine::Group>(mgr_tui::tui_all(page->layout, "grp_total")))
    mod_point::point_set_label(total, {{"cannot_click", true}, {"font", "systemFontBold"}, {"fontSize", 30}});

  // The parameter has to be exactly 1; a missing or unreadable value gives no free row.
  const bool free_button = engine::to_number(mod_appinfo::get_appparams("at_point_free_button")) == 1.0;
  auto content = std::dynamic_pointer_cast<engine::Group>(mgr_tui::tui_all(page->layout, "item_content"));
  if (free_button && content && has_records(mod_ad_task::get_task_data())) {
    auto opts = guarded_options();
    opts->root_no_pos = true;
    auto row = mgr_tui::loadtui(mod_utils::get_tiltmoss_tui_path("tiltmoss_point_free.tui"), handler, opts);
    if (row) {
      // The container measures from its centre: the row's top-left corner at the top edge puts
      // the row's centre half a row height below it.
      const mgr_tui::Node* n = mgr_tui::node(row);
      const double row_w = n && n->tui_content_width ? *n->tui_content_width : row->width();
      content->insert(row);
      // For a row 600 wide in a container 800 high this is x -300, y -400.
      row->set_x(-row_w / 2);
      row->set_y(-content->height() / 2);
      mgr_tui::set_child_visible(page->layout, "lbl_empty", false);
    }
  }
}

DlgScenePtr build_shop(const std::string&) {
  auto scene = mgr_popup::newDlgScene();
  auto page = std::make_shared<Page>();
  page->scene = scene;
  st().shop = page;
  scene->handlers["on_create"] = [page](const json&) { shop_create(page); };
  // Closes the shop when the framework reports a finished task, without opening the task wall as
  // the close button does.
  scene->handlers["tiltmossEvent"] = [page](const json& e) {
    if (engine::field(e, "phase") == "tad" && engine::field(e, "type") == "task_done") close(page);
  };
  // Sets closing by hand because it hides the top popup instead of calling close(). The task wall
  // gets an empty button name here, while the close button sends "btn_close".
  scene->goBack = [page] {
    if (page->closing) return;
    page->closing = true;
    mgr_popup::hideTop();
    task_wall("", "pointclose");
  };
  return scene;
}

// ---------------------------------------------------------------- the free-points page

struct Service {
  const char* name;  // as the shared flags name it
  const char* button;
  const char* gold;
  const char* reward;
  const char* already_icon;
  const char* already_label;
};
const Service kFacebook = {"facebook",
                           "btn_facebook",
                           "spr_facebook_gold",
                           "lbl_facebook_reward",
                           "spr_facebook_already",
                           "lbl_facebook_already"};
const Service kTwitter = {"twitter",
                          "btn_twitter",
                          "spr_twitter_gold",
                          "lbl_twitter_reward",
                          "spr_twitter_already",
                          "lbl_twitter_already"};

// Draws both tiles from the shared flags alone, so it can be repeated at any time: free_create
// calls it once and update_share_button again while the page is open. A shared service shows its
// "already" parts and is disabled; otherwise it shows the reward. Does nothing until the layout is
// loaded.
void update_buttons(const std::shared_ptr<Page>& page) {
  if (!page->layout) return;
  for (const auto* service : {&kFacebook, &kTwitter}) {
    const bool shared = mod_ads_utils::get_shared_data(service->name);
    const json& record = service == &kFacebook ? page->facebook_task : page->twitter_task;
    mgr_tui::set_child_visible(page->layout, service->gold, !shared);
    mgr_tui::set_child_visible(page->layout, service->reward, !shared);
    mgr_tui::set_child_visible(page->layout, service->already_icon, shared);
    mgr_tui::set_child_visible(page->layout, service->already_label, shared);
    if (!shared) mgr_tui::set_child_text(page->layout, service->reward, reward_text(record));
    auto button = mgr_tui::tui_all(page->layout, service->button);
    if (auto b = std::dynamic_pointer_cast<engine::widget::Button>(button)) b->setEnabled(!shared);
    // A disabled tile is drawn faded.
    if (button) button->set_alpha(shared ? 0.7 : 1.0);
  }
}

void free_click(const std::shared_ptr<Page>& page, const std::string& id) {
  if (page->closing) return;
  if (id == "btn_close") {
    mgr_audio::playSound("tiltmoss_click");
    close(page);
    task_wall("btn_close", "pointclose");
    return;
  }
  if (id != kFacebook.button && id != kTwitter.button) return;
  mgr_audio::playSound("tiltmoss_click");
  // A copy, since the page may be gone by the time the delayed share runs.
  const json record = id == kFacebook.button ? page->facebook_task : page->twitter_task;
  std::weak_ptr<Page> weak = page;
  auto share = [weak, record] {
    mod_ads::process_task(record);
    close(weak.lock());
  };
  if (mod_utils::is_apple()) {
    share();
    return;
  }
  page->closing = true;  // no second share while the first waits
  engine::Runtime::current().perform_with_delay(200, [share, weak](const engine::TimerEvent&) {
    if (!alive()) return;
    // Has to be cleared before share runs, because close() refuses a page that is already closing.
    // Until then the latch also makes the page ignore the close button and going back.
    if (auto self = weak.lock()) self->closing = false;
    mod_utils::scall(share);
  });
}

void free_create(const std::shared_ptr<Page>& page) {
  auto scene = page->scene.lock();
  if (!scene) return;
  std::weak_ptr<Page> weak = page;
  page->layout = mgr_tui::loadtui(
      mod_utils::get_tiltmoss_tui_path("tiltmoss_point_pagefree.tui"),
      [weak](const mgr_tui::TuiEvent& e) {
        auto self = weak.lock();
        if (self && e.phase == "ended") free_click(self, e.target_id());
        return true;
      },
      guarded_options());
  if (!page->layout) return;
  scene->view->insert(page->layout);
  const json facebook = mod_ads_utils::get_nofilter_data("task", "tfs");
  const json twitter = mod_ads_utils::get_nofilter_data("task", "tts");
  // One share task per service is enough for the page, so the first record is used for both the
  // reward text and the click.
  page->facebook_task = first_record(facebook);
  page->twitter_task = first_record(twitter);
  const bool show_facebook = has_records(facebook), show_twitter = has_records(twitter);
  mgr_tui::set_child_visible(page->layout, kFacebook.button, show_facebook);
  mgr_tui::set_child_visible(page->layout, kTwitter.button, show_twitter);
  // When exactly one service has a task, its button moves to the middle of the screen. The centre
  // must be converted to the parent's coordinates: with an unscaled parent at x 100, a centre of
  // 320 becomes 220.
  if (show_facebook != show_twitter) {
    auto lone = mgr_tui::tui_all(page->layout, show_facebook ? kFacebook.button : kTwitter.button);
    if (lone && lone->parent())
      lone->set_x(lone->parent()->contentToLocal(engine::display::contentCenterX(), 0).x);
  }
  // Comes after the records are stored, because the reward texts are read from them.
  update_buttons(page);
}

DlgScenePtr build_free_page(const std::string&) {
  auto scene = mgr_popup::newDlgScene();
  auto page = std::make_shared<Page>();
  page->scene = scene;
  st().free_page = page;
  scene->handlers["on_create"] = [page](const json&) { free_create(page); };
  scene->goBack = [page] {
    if (page->closing) return;
    page->closing = true;
    mgr_popup::hideTop();
  };
  return scene;
}

}  // namespace

void register_modules() {
  if (!mgr_popup::has_popup_module(kShopName)) mgr_popup::register_popup(kShopName, build_shop);
  if (!mgr_popup::has_popup_module(kFreeName)) mgr_popup::register_popup(kFreeName, build_free_page);
}

// Resumes the banner only when this call closed the shop; with no shop open, or one already
// leaving, nothing happens.
void hide_shop() {
  if (close(st().shop.lock())) mod_ads::ad_banner_resume();
}

void hide_free_page() {
  if (close(st().free_page.lock())) mod_ads::ad_banner_resume();
}

// Without an open free page this does nothing; the next one reads the flags itself when it is
// created.
void update_share_button() {
  if (auto page = st().free_page.lock()) update_buttons(page);
}

}  // namespace tiltmoss::scene_point
