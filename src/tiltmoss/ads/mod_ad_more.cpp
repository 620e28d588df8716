/*
 * Shows the "more" advert list, either on the native extension's page or as an own panel with one
 * table row per drawable record. show() stores the list, tag and params in the module state, logs
 * the view, then hands over to the native page or pauses the banner, sets busy and calls
 * _create_obj(). That function reads everything back from the state, and each row carries its
 * record, which the drawing and touch code take from there. hide() undoes busy and the banner
 * pause at once, but the shown mark is cleared when the slide-out ends, so a new own panel cannot
 * open over one still leaving.
 */
#include "tiltmoss/ads/mod_ad_more.h"

#include <cmath>
#include <optional>

#include "engine/activity_indicator.h"
#include "engine/display.h"
#include "engine/display_image.h"
#include "engine/display_text.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "engine/stage.h"
#include "engine/transition.h"
#include "engine/widget_button.h"
#include "engine/widget_tableview.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_busy.h"
#include "tiltmoss/core/mod_tkext.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/online/mod_log_event.h"
#include "tiltmoss/ui/mgr_audio.h"

namespace tiltmoss::mod_ad_more {

namespace {

using engine::json;
using engine::text_of;

constexpr double kTitleSize = 50;
constexpr double kNameSize = 28;
constexpr double kPriceSize = 26;
constexpr double kLineHeight = 4;
// The widest icon a row draws; a record asking for more is not drawn.
constexpr double kMaxIconSize = 1024;

// The panel hangs on the stage, not on this state, so the destructor has to take it off; otherwise
// it would stay on screen with nothing left to close it.
struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_ad_more";
  json more_data;             // the list of the last show
  json rows = json::array();  // the records drawn as rows
  std::string ad_tag;
  json params = json::object();  // {style}
  engine::GroupPtr obj;          // the panel while it exists
  // Shared by both forms: _create_obj() and the native page's display event set it; the end of the
  // slide-out, the native close and failure events and init() clear it.
  bool show_out = false;
  // Set by show() and not by _create_obj(), so hide() resumes the banner just when show() had
  // paused it.
  bool banner_paused = false;
  engine::TransitionHandle hide_ani, show_ani;
  ~State() override {
    if (obj) obj->removeSelf();
  }
};

State& st() {
  return tk_require<State>();
}

// Read from the stored params at each call, so rows drawn after show() has returned still find
// their skin.
std::string style() {
  return text_of(engine::field(st().params, "style"));
}

// The resource path of a framework image, in the skin folder when styled.
std::string image_name(const std::string& file, bool styled = true) {
  return mod_utils::get_tiltmoss_image_path(file, styled ? style() : "");
}

// A name that does not resolve gives an empty path.
std::string full_path(const std::string& name) {
  return engine::Runtime::current().files().path_for(name, engine::Folder::Resource).value_or("");
}

// A size field: absent is 0, a number or numeric text within reach is the size.
std::optional<double> size_field(const json& record, const char* key) {
  const json& v = engine::field(record, key);
  // An absent size is a valid 0, while nullopt means the record is unusable; callers must keep the
  // two apart.
  if (engine::is_absent(v)) return 0.0;
  auto n = engine::to_number(v);
  // Both ends are allowed: 0 and 1024 pass, -1 and 1025 do not. The finite test is needed because
  // NaN would slip through both comparisons.
  if (!n || !std::isfinite(*n) || *n < 0 || *n > kMaxIconSize) return std::nullopt;
  return n;
}

// Numbers pass because the fields are drawn through text_of, so a price given as 2 is as good as
// "2". Booleans, arrays and objects are refused.
bool text_or_absent(const json& v) {
  return engine::is_absent(v) || v.is_string() || v.is_number();
}

// Why the record cannot be drawn as a row, or "" when it can.
std::string malformed(const json& r) {
  if (!r.is_object()) return "not a record";
  // render_row() dereferences both sizes without a test and relies on this check having passed.
  if (!size_field(r, "width") || !size_field(r, "height")) return "icon size is not a size";
  for (const char* key : {"appname", "price"})
    if (!text_or_absent(engine::field(r, key))) return std::string(key) + " is not text";
  const json& img = engine::field(r, "img");
  if (!engine::is_absent(img) && !img.is_string()) return "img is not a file name";
  return "";
}

// A single "mcb" record anywhere sends the whole list to the native page. An empty list is not
// native and gives an own panel without rows.
bool is_native(const json& list) {
  for (const auto& r : list)
    if (engine::field(r, "ad_method") == "mcb") return true;
  return false;
}

// The caller names the key of the play time because the two forms log it differently: "playsecond"
// for the native page, "playseconds" for the own panel.
json log_fields(const mod_ads::AdHolder& scene, const std::string& button_name, const std::string& ad_tag,
                const char* more_type, const char* seconds_key) {
  return {{"scene_name", scene.name()},
          {"button_name", button_name},
          {"ad_tag", ad_tag},
          {"more_type", more_type},
          {seconds_key, mod_utils::get_play_seconds()},
          {"max_level", mod_utils::get_max_level()}};
}

// Shared by the row touch and the price button. The tag comes from the state, since a record does
// not carry the tag it was shown at.
void click(const json& record) {
  mod_log_event::log_event("ClickMoreApps", {{"adid", engine::field(record, "adid")},
                                             {"ad_tag", st().ad_tag},
                                             {"ad_method", engine::field(record, "ad_method")},
                                             {"aid", engine::field(record, "aid")}});
  mod_ads_utils::open_ad_url(record);
}

// Called by the table for a row it wants drawn. The record must have passed malformed(), which
// _create_obj() sees to before inserting it.
void render_row(const engine::widget::TableRowPtr& row) {
  const json& r = row->params();
  const double w = row->rowWidth();
  const double W = engine::display::contentWidth();
  const double mid = kRowHeight / 2;
  const double iw = *size_field(r, "width"), ih = *size_field(r, "height");

  const std::string img = text_of(engine::field(r, "img"));
  if (!img.empty()) {
    // A shipped or cached icon is placed by its centre; one still to download arrives in an
    // empty group at (x + iw/2, y + ih/2), so it is asked for at the icon's top-left corner.
    const bool at_hand = mod_ad_cache::get_cache_image_patharray(img).has_value();
    // With a 90 x 90 icon, one at hand is centred at (30 + 45, 65) = (75, 65). One to download is
    // asked for at (30, 65 - 45) = (30, 20) and ends up centred at the same point.
    const double x = at_hand ? kRowMargin + iw / 2 : kRowMargin;
    const double y = at_hand ? mid : mid - ih / 2;
    row->insert(mod_ad_cache::load_image(img, x, y, engine::field(r, "width"), engine::field(r, "height")));
  }

  // Stays 0 when the installed mark's image cannot be loaded, which leaves its room to the name.
  double mark_width = 0;
  // An installed app gets a mark in place of the price button, but a touch on its row still goes
  // through click().
  if (mod_ads_utils::is_installed(engine::field(r, "aid"))) {
    if (auto mark =
            engine::display::newImage(row, full_path(image_name("ad_more/spr_installed.png", false)))) {
      mark_width = mark->contentWidth();
      mark->set_x(w - kRowMargin - mark_width / 2);
      mark->set_y(mid);
    }
  } else {
    engine::widget::ButtonOptions o;
    o.defaultFile = full_path(image_name("ad_more/btn_item.png"));
    o.overFile = full_path(image_name("ad_more/btn_item_o.png"));
    const json& price = engine::field(r, "price");
    o.label = engine::is_absent(price) ? "Free" : text_of(price);
    o.font = engine::font::kSystemFontBold;
    o.fontSize = kPriceSize;
    o.labelColorDefault = {255, 255, 255, 255};
    o.labelColorOver = {255, 255, 255, 255};
    // The button keeps its touch: the row under it must not open the link a second time.
    o.onEvent = [record = r](const engine::widget::ButtonEvent& e) {
      if (e.phase == "ended") mod_utils::scall([&] { click(record); });
      return true;
    };
    auto button = engine::widget::Button::create(o);
    mark_width = button->width();
    // Puts the button's right edge one margin from the row's end: in a row 640 wide, a button of
    // 100 is centred at 640 - 30 - 50 = 560.
    button->set_x(w - kRowMargin - mark_width / 2);
    button->set_y(mid);
    row->insert(button);
  }

  // What the icon, the mark, both margins and 60 units of air leave for the name: 640 - 30 - 90 -
  // 120 - 30 - 60 = 310. A wide icon can push this below zero, hence the floor at 0.
  const double box = std::max(0.0, w - kRowMargin - iw - mark_width - kRowMargin - 60);
  auto name = engine::display::newText(row, {.text = text_of(engine::field(r, "appname")),
                                             .font = engine::font::kSystemFontBold,
                                             .fontSize = kNameSize,
                                             .width = box});
  name->setTextColor(0, 0, 0);
  name->set_x(w / 2);
  name->set_y(mid);

  auto line = engine::display::newImageRect(row, full_path(image_name("spr_line.png")), W, kLineHeight);
  if (line) {
    line->set_x(W / 2);
    line->set_y(kRowHeight);
  }
}

bool on_row_touch(const engine::widget::RowTouchEvent& e) {
  // Other phases are taken but do nothing, so a touch opens the link once, on its release.
  if (e.phase == "release") mod_utils::scall([&] { click(e.row->params()); });
  return true;
}

}  // namespace

void init() {
  st().show_out = false;
}

void adListener() {}

// Events with other names leave the mark as it is.
void _chartboost_adListener(const json& event) {
  const json& name = engine::field(event, "name");
  if (name == "didDisplayMoreApps") {
    st().show_out = true;
  } else if (name == "didCloseMoreApps" || name == "didFailToLoadMoreApps") {
    st().show_out = false;
  }
}

void show(const mod_ads::AdHolder& scene, const std::string& button_name, const std::string& ad_tag,
          const json& params) {
  json list = mod_ads_utils::get_ad_data("more");
  if (!list.is_array()) return;
  State& s = st();
  // Stored ahead of the checks below, so the state describes the last call with a list even when
  // no panel opens.
  s.more_data = list;
  s.ad_tag = ad_tag;
  s.params = params.is_object() ? params : json::object();
  // The native page gets neither the busy overlay nor the banner pause, and its shown mark is left
  // to its own events.
  if (is_native(list)) {
    mod_log_event::log_event("ShowMoreApps",
                             log_fields(scene, button_name, ad_tag, "chartboost", "playsecond"));
    mod_tkext::ad_moreapps_show();
    return;
  }
  if (s.show_out) return;
  mod_log_event::log_event("ShowMoreApps", log_fields(scene, button_name, ad_tag, "tiltmoss", "playseconds"));
  mod_ads::ad_banner_pause();
  s.banner_paused = true;
  mod_busy::set_busy(true);
  // Has to follow set_busy(true), because it ends by switching the activity indicator off.
  _create_obj();
}

void _create_obj() {
  State& s = st();
  const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
  s.show_out = true;
  // A direct call may find an earlier panel still there; it is dropped so that two do not lie on
  // the stage.
  if (s.obj) s.obj->removeSelf();
  s.obj = engine::display::newGroup(engine::display::getCurrentStage().root());
  engine::GroupPtr g = s.obj;

  // The panel's box is centred on the content area, as the group's origin is its top-left.
  if (auto bg = mod_utils::create_9sprite(g, image_name("bg_popup_rect.png"), W, H, kInset, kInset, kInset,
                                          kInset, {{"return_obj", true}})) {
    bg->set_x(W / 2);
    bg->set_y(H / 2);
  }
  auto title = engine::display::newText(
      g, {.text = "More Apps", .font = engine::font::kSystemFontBold, .fontSize = kTitleSize}, W / 2,
      kHeaderHeight / 2);
  title->setTextColor(60 / 255.0, 143 / 255.0, 228 / 255.0);
  if (auto line = engine::display::newImageRect(g, full_path(image_name("spr_line.png")), W, kLineHeight)) {
    line->set_x(W / 2);
    line->set_y(kHeaderHeight);
  }

  engine::widget::ButtonOptions close;
  close.defaultFile = full_path(image_name("ad_more/btn_close.png"));
  close.overFile = full_path(image_name("ad_more/btn_close_o.png"));
  close.onEvent = [](const engine::widget::ButtonEvent& e) {
    if (e.phase == "ended") {
      mgr_audio::playSound("tiltmoss_click");
      hide();
    }
    return true;
  };
  auto close_button = engine::widget::Button::create(close);
  close_button->set_x(W - 50);
  close_button->set_y(kHeaderHeight / 2);
  g->insert(close_button);

  engine::widget::TableViewOptions to;
  to.left = 0;
  to.top = kHeaderHeight;
  to.width = W;
  to.height = H - kHeaderHeight;
  to.hideBackground = true;
  to.noLines = true;
  to.onRowRender = [](const engine::widget::RowRenderEvent& e) { render_row(e.row); };
  to.onRowTouch = on_row_touch;
  auto table = engine::widget::TableView::create(to);
  g->insert(table);

  // Refilled along with the table, so rows holds the inserted records in their order on screen.
  s.rows = json::array();
  for (const auto& r : s.more_data) {
    if (std::string why = malformed(r); !why.empty()) {
      log::error("mod_ad_more: record skipped,", why, r);
      continue;
    }
    s.rows.push_back(r);
    table->insertRow(
        {.rowHeight = kRowHeight, .rowColor = {233 / 255.0, 233 / 255.0, 233 / 255.0, 1}, .params = r});
  }

  // Starts one content height up, just out of view, and slides down to 0.
  g->set_y(-H);
  if (s.show_ani) engine::transition::cancel(s.show_ani);
  s.show_ani = engine::transition::to(g, {.time = kSlideMs, .transition = "linear", .values = {{"y", 0}}});
  // The dim cover of the busy overlay stays behind the panel until it closes.
  engine::native::setActivityIndicator(false);
}

// Works without a panel too: busy is cleared and a paused banner resumed, with no slide.
void hide() {
  State& s = st();
  mod_busy::set_busy(false);
  // A second call during the slide-out replaces the running slide with a new one from the current
  // position.
  if (s.hide_ani) engine::transition::cancel(s.hide_ani);
  if (s.show_ani) engine::transition::cancel(s.show_ani);
  if (s.obj) {
    const double H = engine::display::contentHeight();
    // A weak pointer keeps the transition's callback from holding the panel alive.
    std::weak_ptr<engine::Group> weak = s.obj;
    s.hide_ani = engine::transition::to(s.obj, {.time = kSlideMs,
                                                .transition = "linear",
                                                .values = {{"y", -H}},
                                                .onComplete = [weak](const engine::DisplayObjectPtr& o) {
                                                  State& state = st();
                                                  state.show_out = false;
                                                  o->removeSelf();
                                                  // If _create_obj() has put another panel in the
                                                  // state meanwhile, the comparison fails and the new
                                                  // one is kept.
                                                  if (state.obj == weak.lock()) state.obj.reset();
                                                }});
  }
  if (s.banner_paused) mod_ads::ad_banner_resume();
  // Cleared so that a second hide() does not resume the banner again.
  s.banner_paused = false;
}

bool is_moreapps_showout() {
  return st().show_out;
}

engine::GroupPtr panel() {
  return st().obj;
}
json rows() {
  return st().rows;
}
std::string ad_tag() {
  return st().ad_tag;
}
json params() {
  return st().params;
}

}  // namespace tiltmoss::mod_ad_more
