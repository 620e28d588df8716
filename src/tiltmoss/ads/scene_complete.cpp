/*
 * Builds the completion page inside one scroll view and handles its presses. register_module gives
 * mgr_popup a factory; when the popup is created, its handler calls build, which reads the
 * promoted records once and makes each into a button with row_button. A press on a row logs the
 * click and passes the record on, while the close button goes through close(). Nothing is kept at
 * module level: the handlers carry a copy of their record or a weak pointer to the popup.
 */
#include "tiltmoss/ads/scene_complete.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/display.h"
#include "engine/display_group.h"
#include "engine/display_text.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "engine/widget_button.h"
#include "engine/widget_scrollview.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/mod_complete.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/mod_log_event.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_res.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace tiltmoss::scene_complete {

namespace {

using engine::json;

constexpr const char* kBold = "HelveticaNeue-Bold";
constexpr const char* kPlain = "HelveticaNeue";
constexpr double kTextWidth = 550;
constexpr double kFirstRowY = 325;
constexpr double kRowGap = 60;       // each row is lower by half a row's height plus this
constexpr double kImageInset = 72;   // the picture's centre from the row's left edge
constexpr double kTextInset = 130;   // the texts' left edge from the row's left edge
constexpr double kTextRight = 18;    // room kept at the row's right edge
constexpr double kMinFontSize = 20;  // a long description shrinks down to this, then is cut
constexpr int kTitleLen = 22;

std::string image_file(const std::string& name) {
  const std::string res = mod_utils::get_tiltmoss_image_path(name);
  auto full =
      engine::Runtime::current().files().path_for(mgr_res::getFileName(res), engine::Folder::Resource);
  return full && engine::Files::exists(*full) ? *full : std::string();
}

engine::TextPtr text(const std::string& s, const char* font, double size, double width,
                     engine::font::Align align, double height = 0) {
  engine::TextOptions o;
  o.text = s;
  o.font = font;
  o.fontSize = size;
  o.width = width;
  o.height = height;
  o.align = align;
  return engine::Text::create(o);
}

// The fallback stands in for a value that cannot be read as a number; a number that is given, even
// 0, is used as it is.
double number_or(const json& params, const char* key, double fallback) {
  return engine::to_number(engine::field(params, key)).value_or(fallback);
}

// A single line that fits width: smaller type first, then the end cut with "...".
void fit_line(const engine::TextPtr& t, double width) {
  while (t->contentWidth() > width && t->size() > kMinFontSize) t->set_size(t->size() - 1);
  // s keeps the text without the dots, so each round shortens the words and not the dots added
  // before: "Puzzle" becomes "Puzzl...", then "Puzz...". The width is measured again after each
  // change, and the loop stops at the latest when s is empty.
  std::string s = t->text();
  while (t->contentWidth() > width && !s.empty()) {
    s.pop_back();
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
    t->setText(s + "...");
  }
}

// Takes the opener's callback out of the hand-over before hiding and runs it afterwards, so it
// finds the page already on its way out. Does nothing once the popup is gone, and skips a missing
// callback.
void close(const std::weak_ptr<DlgScene>& weak) {
  auto popup = weak.lock();
  if (!popup) return;
  Handover::Call callback = popup->handover.call("call_back_func");
  mgr_popup::hide(popup);
  if (callback) mod_utils::scall([&] { callback(nullptr); });
}

// Makes one row as a single button with the picture and texts inserted into it, so they move with
// it. The caller sets y, and needs the button's height for the next row.
engine::widget::ButtonPtr row_button(const json& record, const json& params, double W) {
  engine::widget::ButtonOptions o;
  o.defaultFile = image_file("scn_complete/btn_ad.png");
  o.overFile = image_file("scn_complete/btn_ad_o.png");
  // The record is captured by value: the list it comes from is local to build and is gone when the
  // press arrives.
  o.onEvent = [record](const engine::widget::ButtonEvent& e) {
    if (e.phase == "ended") {
      mgr_audio::playSound("tiltmoss_click");
      // Logged before the link is processed, because opening it can take the player out of the
      // game.
      mod_log_event::log_event("CompleteClick", {{"adid", engine::field(record, "adid")},
                                                 {"ad_tag", "complete"},
                                                 {"ad_method", engine::field(record, "ad_method")},
                                                 {"aid", engine::field(record, "aid")}});
      mod_complete::process_link(record);
    }
    return true;
  };
  auto button = engine::widget::Button::create(o);
  const double bw = button->width(), bh = button->height();
  button->set_x(W / 2);

  // Inside the button, positions are relative to its centre.
  const double left = -bw / 2;
  auto image = mod_ad_cache::load_image(engine::text_of(engine::field(record, "img")), 0, 0,
                                        engine::field(record, "width"), engine::field(record, "height"));
  // The seat fixes the point where the picture's centre belongs, kImageInset from the button's
  // left edge, so the picture itself only has to be centred on 0, 0.
  auto seat = engine::Group::create();
  seat->set_x(left + kImageInset);
  seat->insert(image);
  if (image->isGroup()) {
    // A picture still to come arrives at (w/2, h/2) of its group: the group moves back by half
    // the record's size, so the picture is centred in its seat like a shipped one.
    image->set_x(-engine::to_number(engine::field(record, "width")).value_or(0) / 2);
    // For a record of 120 by 100 the group stands at -60, -50. A size that cannot be read counts
    // as 0.
    image->set_y(-engine::to_number(engine::field(record, "height")).value_or(0) / 2);
  }
  button->insert(seat);

  // A button 580 wide has its left edge at -290, so the picture is centred at -218, the texts
  // start at -160 and may be 580 - 130 - 18 = 432 wide.
  const double text_width = bw - kTextInset - kTextRight;
  // Created with width 0, so contentWidth is the text's own width, which fit_line compares with
  // the room there is.
  auto name = text(mod_utils::truncate_app_name(engine::text_of(engine::field(record, "appname")), kTitleLen),
                   kBold, number_or(params, "appname_font_size", 30), 0, engine::font::Align::Left);
  name->setFillColor({66 / 255.0, 66 / 255.0, 66 / 255.0, 1});
  fit_line(name, text_width);
  name->set_anchorX(0);
  name->set_x(left + kTextInset);
  // Name above and description below the button's centre: in a button 100 high they stand at -22
  // and 28.
  name->set_y(-bh * 0.22);
  button->insert(name);

  auto desc = text(engine::text_of(engine::field(record, "target_desc")), kPlain,
                   number_or(params, "appdesc_font_size", 26), 0, engine::font::Align::Left);
  desc->setFillColor({1, 1, 1, 1});
  fit_line(desc, text_width);
  desc->set_anchorX(0);
  desc->set_x(left + kTextInset);
  desc->set_y(bh * 0.28);
  button->insert(desc);
  return button;
}

// Decides between two layouts by whether the list has records; null, a non-array and an empty
// array all count as none. All parts go into the scroll view, the close button too, so it scrolls
// away with the rest.
void build(const std::shared_ptr<DlgScene>& popup, const json& params) {
  const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
  const json list = mod_complete::get_more_data();
  const bool rows = list.is_array() && !list.empty();

  engine::widget::ScrollViewOptions so;
  so.width = W;
  so.height = H;
  so.isBounceEnabled = false;
  so.horizontalScrollDisabled = true;
  auto scroll = engine::widget::ScrollView::create(so);
  popup->view->insert(scroll);

  std::weak_ptr<DlgScene> weak = popup;
  engine::widget::ButtonOptions co;
  co.defaultFile = image_file("scn_complete/btn_close.png");
  co.overFile = image_file("scn_complete/btn_close_o.png");
  auto guarded = mod_utils::protect_press_func<engine::widget::ButtonEvent>(
      500, [weak](const engine::widget::ButtonEvent& e) {
        if (e.phase != "ended") return;
        mgr_audio::playSound("tiltmoss_click");
        close(weak);
      });
  co.onEvent = [guarded](const engine::widget::ButtonEvent& e) {
    guarded(e);
    return true;
  };
  auto close_button = engine::widget::Button::create(co);
  // Leaves 16 between the button and the screen's right and top edges: 80 wide on a screen of 640,
  // its centre is at 640 - 40 - 16 = 584.
  close_button->set_x(W - close_button->width() / 2 - 16);
  close_button->set_y(close_button->height() / 2 + 16);

  auto title =
      text(mgr_lang::getString("lbl_complete_title"), kBold, 52, kTextWidth, engine::font::Align::Center);
  auto line1 =
      text(mgr_lang::getString("lbl_complete_desc1"), kBold, 32, kTextWidth, engine::font::Align::Center);
  auto line2 = text(mgr_lang::getString("lbl_complete_desc2"), kBold, 32, kTextWidth,
                    engine::font::Align::Center, 200);
  for (const auto& t : {title, line1, line2}) {
    t->setFillColor({1, 1, 1, 1});
    t->set_x(W / 2);
  }
  // Starts at the screen's height, so the scroll height never falls below it and a short list has
  // nothing to scroll.
  double bottom = H;
  if (!rows) {
    line2->set_isVisible(false);
    title->set_y(H / 2 - 25);
    line1->set_y(H / 2 + 25);
  } else {
    title->set_y(100);
    line1->set_y(150);
    line2->set_y(275);
    double y = kFirstRowY;
    for (size_t i = 0; i < list.size(); ++i) {
      auto row = row_button(list[i], params, W);
      row->set_y(y);
      scroll->insertContent(row);
      // With rows 100 high the centres are at 325, 435 and 545, and bottom would be 545 + 50 + 60
      // = 655 after the third. On a screen 960 high it stays 960.
      bottom = std::max(bottom, y + row->height() / 2 + kRowGap);
      y += row->height() / 2 + kRowGap;
    }
  }
  // Inserted after the rows, so the texts and the close button are drawn above them.
  scroll->insertContent(title);
  scroll->insertContent(line1);
  scroll->insertContent(line2);
  scroll->insertContent(close_button);
  scroll->setScrollHeight(bottom);
}

}  // namespace

void register_module() {
  if (mgr_popup::has_popup_module(kName)) return;
  mgr_popup::register_popup(kName, [](const std::string&) -> DlgScenePtr {
    auto popup = mgr_popup::newDlgScene();
    std::weak_ptr<DlgScene> weak = popup;
    // The popup owns this handler, so the handler holds it weakly; otherwise the popup would keep
    // itself alive.
    popup->handlers["on_create"] = [weak](const json& e) {
      if (auto p = weak.lock()) build(p, engine::field(e, "params"));
    };
    // Going back does not pass through close(), so the opener's callback is not run.
    popup->goBack = [] { mgr_popup::hideTop(); };
    return popup;
  });
}

}  // namespace tiltmoss::scene_complete
