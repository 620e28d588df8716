/*
 * Builds the offer list in code and turns a press on a row or its button into a started task.
 * show() registers the popup and hands it the style and callback; on_create draws the frame and
 * inserts one table row per record, and the table calls render_row to fill them. Both press paths
 * end in task(), which hides the list before it passes the record to mod_ad_task. on_create sets
 * the list-shown flag and pauses the banner; hide() and on_destroy() both undo this, and closed_
 * makes sure it is undone once.
 */
#include "tiltmoss/ads/scene_ad_task.h"

#include <algorithm>
#include <cmath>

#include "engine/display.h"
#include "engine/display_group.h"
#include "engine/display_image.h"
#include "engine/display_text.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/mod_ad_task.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/fix_alert.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_res.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace tiltmoss::scene_ad_task {

namespace {

using engine::json;
using engine::text_of;

constexpr const char* kFont = "HelveticaNeue-Bold";
constexpr double kTitleSize = 32;
constexpr double kRowFontSize = 26;
constexpr double kNineSliceInset = 100;
// Guard time in milliseconds for the close button; rows and their buttons use the longer
// kRowGuardMs.
constexpr double kCloseGuardMs = 500;
constexpr double kRowGuardMs = 1500;
// Wait between a press on a row's button and its task, for the methods other than "tap" and "tvg".
constexpr double kActionDelayMs = 500;
// Strip left free under the table: on a screen 960 high the table gets 960 - 100 - 50 = 810.
constexpr double kListBottomGap = 50;

// Turns 0-255 channels into the 0-1 values of engine::Color. Dividing by 255.0 keeps the fraction:
// rgb(93, 195, 66) gives about 0.36, 0.76, 0.26.
engine::Color rgb(int r, int g, int b) {
  return {r / 255.0, g / 255.0, b / 255.0, 1};
}

// The resource name of a framework image, with the style's copy first when with_style.
std::string image_name(const std::string& file, const std::string& style, bool with_style) {
  return mod_utils::get_tiltmoss_image_path(file, with_style ? style : "");
}

// The full path of a framework image, "" when there is none.
std::string image_file(const std::string& file, const std::string& style, bool with_style) {
  auto full = engine::Runtime::current().files().path_for(
      mgr_res::getFileName(image_name(file, style, with_style)), engine::Folder::Resource);
  // Both a name without a path and a path without a file end as "", so a button is never given the
  // path of a file that is not there.
  return full && engine::Files::exists(*full) ? *full : std::string();
}

engine::TextPtr text(const std::string& s, double size, engine::font::Align align, double width = 0,
                     double height = 0) {
  engine::TextOptions o;
  o.text = s;
  o.font = kFont;
  o.fontSize = size;
  o.width = width;
  o.height = height;
  o.align = align;
  return engine::Text::create(o);
}

// The parts of a row that depend on its method alone. icon_style tells whether the style may
// replace the icon; the two button images try the style's copy for every method.
struct RowLook {
  const char* icon;  // "" for the install row, whose icon is the record's own image
  bool icon_style;
  const char* button;
  const char* button_over;
  const char* label;
};

// The look of a row by method; null for a method the list does not show.
const RowLook* look_of(const std::string& method) {
  // The looks are static, so the pointer look_of returns stays valid after the call.
  static const RowLook tap{"", true, "ad_task/btn_free.png", "ad_task/btn_free_o.png", "Get"};
  static const RowLook tvg{"ad_task/spr_task_vidoeads.png", true, "ad_task/btn_play.png",
                           "ad_task/btn_play_o.png", "Play"};
  // This icon is not one of the framework's images: render_row passes its name to newImage as it
  // stands instead of going through image_name.
  static const RowLook trw{"Icon-xhdpi.png", false, "ad_task/btn_rate.png", "ad_task/btn_rate_o.png", "Rate"};
  static const RowLook tfc{"ad_task/spr_task_fbc.png", false, "ad_task/btn_connect.png",
                           "ad_task/btn_connect_o.png", "Connect"};
  static const RowLook tfs{"ad_task/spr_task_fbs.png", false, "ad_task/btn_share.png",
                           "ad_task/btn_share_o.png", "Share"};
  static const RowLook tts{"ad_task/spr_task_tws.png", false, "ad_task/btn_share.png",
                           "ad_task/btn_share_o.png", "Share"};
  static const RowLook tfi{"ad_task/spr_task_tfi.png", false, "ad_task/btn_invite.png",
                           "ad_task/btn_invite_o.png", "Invite"};
  // Two methods depend on the build's target: installs are left out on "apple", and rating is
  // shown on "amazon" alone.
  const std::string target = mod_utils::get_target();
  if (method == "tap") return target != "apple" ? &tap : nullptr;
  if (method == "tvg") return &tvg;
  if (method == "trw") return target == "amazon" ? &trw : nullptr;
  if (method == "tfc") return &tfc;
  if (method == "tfs") return &tfs;
  if (method == "tts") return &tts;
  if (method == "tfi") return &tfi;
  return nullptr;
}

// The words for a row, before render_row cuts the whole title to 40. The app name in the rate
// title has its own limit of 20 first. An unknown method gives "".
std::string row_title(const std::string& method, const json& record) {
  if (method == "tap") return "Install " + text_of(engine::field(record, "appname"));
  if (method == "tvg") return "Watch Video Ads";
  if (method == "trw")
    return "Rate " + mod_utils::truncate_app_name(text_of(mod_appinfo::get_appinfo("target_name")), 20);
  if (method == "tfc") return "Connect to Facebook";
  if (method == "tfs") return "Share via Facebook";
  if (method == "tts") return "Share via Twitter";
  if (method == "tfi") return "Invite Friends";
  return "";
}

// Takes a size from a record only when it is a finite number above zero. A height of -5, 0 or a
// missing one gives the fallback, so the layout sums in render_row stay meaningful.
double size_or(const json& v, double fallback) {
  auto n = engine::to_number(v);
  return n && std::isfinite(*n) && *n > 0 ? *n : fallback;
}

}  // namespace

// Can be called any number of times, as show() does on every opening: the factory is registered
// only while the name is unknown. Each opening gets a fresh TaskListPopup from it.
void register_module() {
  if (!mgr_popup::has_popup_module(kName))
    mgr_popup::register_popup(kName,
                              [](const std::string&) -> DlgScenePtr { return TaskListPopup::create(); });
}

void show(const std::string& style, std::function<void()> close_callback) {
  register_module();
  Handover handover;
  // An empty callback is not handed over at all, so on_create finds none and leaves
  // close_callback_ empty. The wrapper drops the json argument that hand-over calls carry.
  if (close_callback)
    handover.set_call("close_callback", [close_callback](const json&) { close_callback(); });
  mgr_popup::show(kName, {{"isModal", true}, {"params", {{"style", style}}}}, std::move(handover));
}

std::shared_ptr<TaskListPopup> TaskListPopup::create() {
  // The constructor is private, so std::make_shared cannot reach it.
  std::shared_ptr<TaskListPopup> p(new TaskListPopup());
  p->insert(p->bg);
  p->insert(p->view);
  p->self_ = p;
  // The popup owns its handlers and goBack, so these hold it weakly; a strong pointer would make
  // the popup keep itself alive.
  std::weak_ptr<TaskListPopup> weak = p;
  p->handlers["on_create"] = [weak](const json& e) {
    if (auto s = weak.lock()) s->on_create(e);
  };
  p->handlers["on_destroy"] = [weak](const json&) {
    if (auto s = weak.lock()) s->on_destroy();
  };
  // Going back hides the list without running close_callback_; that belongs to the close button.
  p->goBack = [weak] {
    if (auto s = weak.lock()) s->hide();
  };
  return p;
}

// Marks the list as shown and pauses the banner first, then builds the page from back to front:
// background, title, rule, close button, table. The press handlers hold the popup weakly, because
// the popup owns the widgets that own them.
void TaskListPopup::on_create(const json& event) {
  style_ = text_of(engine::field(engine::field(event, "params"), "style"));
  if (auto call = handover.call("close_callback")) close_callback_ = [call] { call(nullptr); };
  mod_ad_task::set_task_list_showed(true);
  mod_ads::ad_banner_pause();

  const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
  mod_utils::create_9sprite(view, mod_utils::ImageRef(image_name("bg_popup_rect.png", style_, true)), W, H,
                            kNineSliceInset, kNineSliceInset, kNineSliceInset, kNineSliceInset);

  auto title = text(mgr_lang::getString("lbl_task_title"), kTitleSize, engine::font::Align::Center);
  title->setFillColor(rgb(93, 195, 66));
  title->set_x(W / 2);
  title->set_y(kHeaderHeight / 2);
  view->insert(title);

  if (auto line = mgr_res::newImage(image_name("spr_line.png", style_, true), view)) {
    line->set_width(W);
    line->set_height(4);
    line->set_x(W / 2);
    line->set_y(kHeaderHeight);
  }

  std::weak_ptr<TaskListPopup> weak = self_;
  engine::widget::ButtonOptions close;
  close.defaultFile = image_file("ad_task/btn_close.png", style_, true);
  close.overFile = image_file("ad_task/btn_close_o.png", style_, true);
  auto close_guarded = mod_utils::protect_press_func<engine::widget::ButtonEvent>(
      kCloseGuardMs, [weak](const engine::widget::ButtonEvent& e) {
        if (e.phase != "ended") return;
        auto s = weak.lock();
        if (!s || s->closed_) return;
        mgr_audio::playSound("tiltmoss_click");
        auto callback = s->close_callback_;
        // Hiding comes before the callback, so the opener's code runs when closed_ is set and the
        // list is no longer reported as shown.
        s->hide();
        if (callback) mod_utils::scall(callback);
      });
  close.onEvent = [close_guarded](const engine::widget::ButtonEvent& e) {
    close_guarded(e);
    return true;
  };
  close_button_ = engine::widget::Button::create(close);
  // 50 is also half of kHeaderHeight, so the button's centre is equally far from the top and the
  // right edge.
  close_button_->set_x(W - 50);
  close_button_->set_y(kHeaderHeight / 2);
  view->insert(close_button_);

  engine::widget::TableViewOptions o;
  o.left = 0;
  o.top = kHeaderHeight;
  o.width = W;
  o.height = H - kHeaderHeight - kListBottomGap;
  o.noLines = true;
  o.hideBackground = true;
  // The table is given its row drawing here, before any row is inserted. The record travels in the
  // row's params, where both render_row and touch_row read it.
  o.onRowRender = [weak](const engine::widget::RowRenderEvent& e) {
    if (auto s = weak.lock()) s->render_row(e.row);
  };
  auto row_touch = mod_utils::protect_release_func<engine::widget::RowTouchEvent>(
      kRowGuardMs, [weak](const engine::widget::RowTouchEvent& e) {
        if (e.phase != "release") return;
        if (auto s = weak.lock()) s->touch_row(e.row->params());
      });
  o.onRowTouch = [row_touch](const engine::widget::RowTouchEvent& e) {
    row_touch(e);
    return true;
  };
  table_ = engine::widget::TableView::create(o);
  view->insert(table_);
  const json& list = mod_ad_task::task_data();
  // Anything but an array, such as null, leaves the table empty. A record of any method gets a row
  // of the same height; render_row decides what is drawn in it.
  if (list.is_array())
    for (const auto& record : list) {
      engine::widget::RowOptions row;
      row.rowHeight = kRowHeight;
      row.rowColor = rgb(233, 233, 233);
      row.params = record;
      table_->insertRow(row);
    }
}

// Lays a row out from the outside in: icon at the left, button at the right, texts in what is left
// between them. Icon and button have to be made first, because the text box is computed from their
// widths.
void TaskListPopup::render_row(const std::shared_ptr<engine::widget::TableRow>& row) {
  const json& r = row->params();
  const std::string method = text_of(engine::field(r, "ad_method"));
  const RowLook* look = look_of(method);
  if (!look) {
    // An empty entry in both lists keeps row_buttons_ and row_titles_ at the same length, so one
    // index means the same row in each.
    row_buttons_.push_back(nullptr);
    row_titles_.push_back("");
    return;
  }
  const double w = row->rowWidth();
  const double mid = kRowHeight / 2;

  // These stay 0 when the icon of a row other than an install cannot be loaded. The texts then
  // start at 30 + 0 + 30 = 60 and gain the free width.
  double icon_w = 0, icon_h = 0;
  if (method == "tap") {
    // The size comes from the record and not from the picture, since a picture still being
    // downloaded cannot be measured yet.
    icon_w = size_or(engine::field(r, "width"), 100);
    icon_h = size_or(engine::field(r, "height"), 100);
    // A picture 100 by 100 gets top = (130 - 100) / 2 = 15; placed by its centre it goes to x 30 +
    // 50 = 80, y 15 + 50 = 65, the middle of the row.
    const double top = (kRowHeight - icon_h) / 2;
    auto icon = mod_ad_cache::load_image(text_of(engine::field(r, "img")), kRowMargin, top,
                                         engine::field(r, "width"), engine::field(r, "height"));
    // A shipped or cached image comes centred on the point given; a download arrives placed by
    // its top-left corner.
    if (!std::dynamic_pointer_cast<engine::Group>(icon)) {
      icon->set_x(kRowMargin + icon_w / 2);
      icon->set_y(top + icon_h / 2);
    }
    row->insert(icon);
  } else if (auto icon = mgr_res::newImage(
                 method == "trw" ? std::string(look->icon) : image_name(look->icon, style_, look->icon_style),
                 row)) {
    icon_w = icon->width();
    icon_h = icon->height();
    icon->set_x(kRowMargin + icon_w / 2);
    icon->set_y(mid);
  }

  engine::widget::ButtonOptions b;
  b.defaultFile = image_file(look->button, style_, true);
  b.overFile = image_file(look->button_over, style_, true);
  b.label = look->label;
  b.font = kFont;
  b.fontSize = kRowFontSize;
  // Button label colours are written in 0-255 channels, unlike the 0-1 values that rgb() makes for
  // texts.
  b.labelColorDefault = {255, 255, 255, 255};
  b.labelColorOver = {235, 235, 235, 255};
  std::weak_ptr<TaskListPopup> weak = self_;
  // The record is captured by value, so a press does not depend on the row's params still being
  // there.
  auto pressed = mod_utils::protect_press_func<engine::widget::ButtonEvent>(
      kRowGuardMs, [weak, r](const engine::widget::ButtonEvent& e) {
        if (e.phase != "ended") return;
        if (auto s = weak.lock()) s->press_row_button(r);
      });
  b.onEvent = [pressed](const engine::widget::ButtonEvent& e) {
    pressed(e);
    return true;  // the button keeps its touch: the row does not act on it as well
  };
  auto button = engine::widget::Button::create(b);
  const double button_w = button->width();
  button->set_x(w - kRowMargin - button_w / 2);
  button->set_y(mid);
  row->insert(button);

  // The text box between the icon and the button.
  const double box_w = std::max(0.0, w - kRowMargin - icon_w - button_w - kRowMargin - kRowMargin);
  // With a row 640 wide, an icon of 100 and a button of 140, the box starts at 160 and is 640 - 30
  // - 100 - 140 - 30 - 30 = 310 wide, so it ends at 470, the button's left edge. On a very narrow
  // row the width stops at 0 instead of going negative.
  const double box_left = kRowMargin + icon_w + kRowMargin;
  const std::string title_text = mod_utils::truncate_app_name(row_title(method, r), 40);
  auto title = text(title_text, kRowFontSize, engine::font::Align::Left, box_w, icon_h);
  title->setFillColor(rgb(0, 0, 0));
  title->set_anchorX(0);
  title->set_anchorY(0);
  title->set_x(box_left);
  // The title's box is as high as the icon and starts at its top edge. The reward line below
  // starts a quarter of the icon's height under the middle: for an icon of 100, the title is at 15
  // and the reward at 90.
  title->set_y(mid - icon_h / 2);
  row->insert(title);

  auto caption = text("Reward", kRowFontSize, engine::font::Align::Left);
  caption->setFillColor(rgb(255, 120, 40));
  caption->set_anchorX(0);
  caption->set_anchorY(0);
  caption->set_x(box_left);
  caption->set_y(mid + icon_h / 4);
  row->insert(caption);

  auto amount =
      text(text_of(engine::field(r, "reward_count")) + " " + text_of(engine::field(r, "reward_name")),
           kRowFontSize, engine::font::Align::Right);
  amount->setFillColor(rgb(255, 120, 40));
  // Anchored by its right edge, the amount ends where the text box ends and grows to the left,
  // towards the caption.
  amount->set_anchorX(1);
  amount->set_anchorY(0);
  amount->set_x(box_left + box_w);
  amount->set_y(mid + icon_h / 4);
  row->insert(amount);

  if (auto line = mgr_res::newImage(image_name("spr_line.png", style_, true), row)) {
    line->set_width(engine::display::contentWidth());
    line->set_height(4);
    line->set_x(engine::display::contentWidth() / 2);
    line->set_y(kRowHeight);
  }
  row_buttons_.push_back(button);
  row_titles_.push_back(title_text);
}

// Builds the language keys from the method and the count: a "tap" record with reward_count 5 uses
// "task_tap_confirm_title_pl", one with 1 or no readable count uses "task_tap_confirm_title". The
// button has a single form. The handler ignores which way the alert ended and runs then.
void TaskListPopup::confirm_install(const json& record, std::function<void()> then) {
  const std::string m = text_of(engine::field(record, "ad_method"));
  const bool plural = engine::to_number(engine::field(record, "reward_count")).value_or(0) > 1;
  const json values = {{"app_name", text_of(engine::field(record, "appname"))},
                       {"reward_name", engine::field(record, "reward_name")},
                       {"reward_count", engine::field(record, "reward_count")}};
  const std::string key = "task_" + m + "_confirm";
  fix_alert::showAlert(mgr_lang::getString(key + (plural ? "_title_pl" : "_title"), values),
                       mgr_lang::getString(key + (plural ? "_content_pl" : "_content"), values),
                       {mgr_lang::getString(key + "_button", values)},
                       [then = std::move(then)](const engine::AlertEvent&) { mod_utils::scall(then); });
}

// Three ways to the same task(): an install goes through the alert, a video starts at once, and
// the others wait kActionDelayMs first.
void TaskListPopup::press_row_button(const json& record) {
  if (closed_) return;
  const std::string m = text_of(engine::field(record, "ad_method"));
  std::weak_ptr<TaskListPopup> weak = self_;
  mgr_audio::playSound("tiltmoss_click");
  if (m == "tap") {
    // The alert can outlast the popup. The click is tracked in any case, while the task needs the
    // popup object to be still there.
    confirm_install(record, [weak, record] {
      mgr_gta::trackevent_task_install_click(engine::field(record, "appname"));
      if (auto s = weak.lock()) s->task(record);
    });
  } else if (m == "tvg") {
    mgr_gta::trackevent_task_videoad_click();
    task(record);
  } else {
    engine::timer::performWithDelay(kActionDelayMs, [weak, record, m](const engine::TimerEvent&) {
      auto s = weak.lock();
      // The list may have been closed during the wait, so closed_ is tested a second time; then
      // neither the rate event nor the task follows.
      if (!s || s->closed_) return;
      if (m == "trw") mgr_gta::trackevent_task_rate_click();
      s->task(record);
    });
  }
}

// Handles a release on the row outside its button. It takes the same alert for installs as
// press_row_button, but starts the other methods without the delay.
void TaskListPopup::touch_row(const json& record) {
  if (closed_) return;
  mgr_audio::playSound("tiltmoss_click");
  if (text_of(engine::field(record, "ad_method")) == "tap" && mod_utils::get_target() != "apple") {
    std::weak_ptr<TaskListPopup> weak = self_;
    confirm_install(record, [weak, record] {
      if (auto s = weak.lock()) s->task(record);
    });
    return;
  }
  task(record);
}

// Hides the list before the task starts. On a list that is already closed hide() does nothing, and
// the record is still processed.
void TaskListPopup::task(const json& record) {
  hide();
  const std::string m = text_of(engine::field(record, "ad_method"));
  // The callback keeps only the method name, so it does not need the popup, which is already being
  // hidden. Video and Facebook connect tasks get no mask, nor does any task in the simulator, but
  // all of them wait for the resume.
  mod_ad_task::process_task(record, [m] {
    if (!mod_utils::is_simulator() && m != "tvg" && m != "tfc") mod_ad_task::mask_show();
    mod_ad_task::wait_for_resume();
  });
}

void TaskListPopup::hide() {
  if (closed_) return;
  // Set before mgr_popup::hide, so that on_destroy, however soon it comes, skips its own clean-up
  // and the banner is not resumed twice.
  closed_ = true;
  mod_ad_task::set_task_list_showed(false);
  if (auto me = self_.lock()) mgr_popup::hide(std::static_pointer_cast<DlgScene>(me));
  mod_ads::ad_banner_resume();
}

void TaskListPopup::on_destroy() {
  // Closed some other way (every popup hidden at once): the list is no longer shown.
  if (!closed_) {
    closed_ = true;
    mod_ad_task::set_task_list_showed(false);
    mod_ads::ad_banner_resume();
  }
  // Needed on both paths, because hide() leaves the display objects alone.
  view->removeSelf();
}

}  // namespace tiltmoss::scene_ad_task
