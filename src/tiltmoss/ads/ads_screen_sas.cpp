/*
 * Shows one full-screen picture advert at a time and closes it again. show builds an almost
 * invisible group and asks for the picture; on_ready, called when the picture is there, adds the
 * backdrop and close button, pauses the banner and grows the group to full size. hide is the
 * common way out for the close button, a touch on the picture and the timeout: it shrinks the
 * group away, calls the close listener and resets the flags. All of them share the module's State.
 */
#include "tiltmoss/ads/ads_screen_sas.h"

#include "engine/display.h"
#include "engine/display_shapes.h"
#include "engine/runtime.h"
#include "engine/stage.h"
#include "engine/transition.h"
#include "engine/widget_button.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/online/mod_log_event.h"
#include "tiltmoss/ui/mgr_audio.h"

namespace tiltmoss::ads_screen_sas {

namespace {

using engine::json;

// Length of both the growth in on_ready and the shrink in hide.
constexpr double kGrowMs = 400;
// How long show waits for the picture before giving up.
constexpr double kTimeoutMs = 500;

// One show's data together with the handles that must be released. The strings and records stay
// after hide and are overwritten by the next show, so show and root tell whether they are current.
struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.ads_screen_sas";
  bool show = false;      // a show is under way
  bool show_out = false;  // the image is on screen
  bool banner_paused = false;
  json ad_data;
  json params;
  std::string ad_tag;
  CloseListener on_close;
  engine::GroupPtr root, bg_group, image_group;
  engine::GroupPtr shrinking;  // the root of the last closed show while its shrink runs
  engine::RectPtr backdrop;
  double cx = 0, cy = 0, w = 0, h = 0;
  std::optional<engine::TimerId> timeout;
  engine::TransitionHandle grow, shrink;
  ~State() override {
    // The state may be destroyed when no runtime is left; the timer is then skipped, but the
    // groups are still removed.
    engine::Runtime* rt = engine::Runtime::current_or_null();
    if (rt && timeout) rt->cancel_timer(*timeout);
    if (root) root->removeSelf();
    if (shrinking) shrinking->removeSelf();
  }
};

State& st() {
  return tk_require<State>();
}

int64_t now_seconds() {
  return engine::Runtime::current().clock().epoch_seconds();
}

using engine::text_of;

// Keeps a count per "aid". The time is written only with the first show: after two shows at times
// t1 and t2 the entry holds num 2 and time t1, while last_ad_as_time holds t2.
void record_show(const json& record) {
  mod_data::set("sys", "last_ad_as_time", now_seconds());
  json shown = mod_data::get("sys", "screen_showed");
  if (!shown.is_object()) shown = json::object();
  const std::string aid = text_of(engine::field(record, "aid"));
  // A new aid gets a null entry here, which fails the object test below and is filled with a count
  // of 1.
  json& entry = shown[aid];
  if (entry.is_object() && entry.contains("num"))
    entry["num"] = engine::to_number(entry["num"]).value_or(0) + 1;
  else
    entry = {{"num", 1}, {"time", now_seconds()}};
  mod_data::set("sys", "screen_showed", shown);
}

void on_ready() {
  State& s = st();
  // With no show under way a late picture stops here, so no backdrop appears, the banner is not
  // paused and nothing is counted.
  if (!s.show || !s.root) return;
  const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
  s.backdrop = engine::Rect::create(W + 2, H + 2);
  s.backdrop->set_x(W / 2);
  s.backdrop->set_y(H / 2);
  s.backdrop->setFillColor(0, 0, 0);
  s.backdrop->set_alpha(0.6);
  // Both listeners consume their events, so touches beside the picture do not reach what lies
  // below and do not close the advert.
  s.backdrop->add_touch_listener([](const engine::TouchEvent&) { return true; });
  s.backdrop->add_tap_listener([](const engine::TapEvent&) { return true; });
  s.bg_group->insert(s.backdrop);
  // From here on the timeout leaves the show alone.
  s.show_out = true;
  mod_ads::ad_banner_pause();
  // Remembered so that hide after a timeout, when the banner was not paused, does not resume it.
  s.banner_paused = true;

  const std::string style = text_of(engine::field(s.params, "style"));
  engine::widget::ButtonOptions o;
  auto full = [&style](const char* file) {
    return engine::Runtime::current()
        .files()
        .path_for(mod_utils::get_tiltmoss_image_path(file, style), engine::Folder::Resource)
        .value_or("");
  };
  o.defaultFile = full("ad_screen/btn_close.png");
  o.overFile = full("ad_screen/btn_close_o.png");
  o.onEvent = [](const engine::widget::ButtonEvent& e) {
    if (e.phase == "ended") {
      mgr_audio::playSound("tiltmoss_click");
      hide();
    }
    return true;
  };
  auto close = engine::widget::Button::create(o);
  // Puts the button 10 units inside the picture's top right corner. With cx and cy at 0, a 600 by
  // 800 picture and a 60 by 60 button, it lands at x 300 - 30 - 10 = 260 and y -400 + 30 + 10 =
  // -360.
  close->set_x(s.cx + s.w / 2 - close->contentWidth() / 2 - 10);
  close->set_y(s.cy - s.h / 2 + close->contentHeight() / 2 + 10);
  s.image_group->insert(close);

  if (s.grow) engine::transition::cancel(s.grow);
  s.grow = engine::transition::to(s.image_group,
                                  {.time = kGrowMs, .values = {{"alpha", 1}, {"xScale", 1}, {"yScale", 1}}});
  // Counted when the picture appears, not when show is called, so a show that timed out does not
  // count.
  record_show(s.ad_data);
}

}  // namespace

void show(const json& record, const std::string& ad_tag, const json& params, CloseListener on_close) {
  State& s = st();
  // A call during a running show is dropped whole: its record is not used and its on_close is not
  // called.
  if (s.show) return;
  s.show = true;
  s.ad_data = record;
  s.params = params.is_object() ? params : json::object();
  s.ad_tag = ad_tag;
  s.on_close = std::move(on_close);

  const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
  s.cx = W / 2;
  s.cy = H / 2;
  // A missing or non-numeric size counts as 0, which puts the close button near the screen's
  // centre.
  s.w = engine::to_number(engine::field(record, "width")).value_or(0);
  s.h = engine::to_number(engine::field(record, "height")).value_or(0);

  s.root = engine::Group::create();
  s.bg_group = engine::Group::create();
  s.image_group = engine::Group::create();
  s.root->insert(s.bg_group);
  s.root->insert(s.image_group);
  // The image group grows about the screen's centre.
  s.image_group->set_x(s.cx);
  s.image_group->set_y(s.cy);
  // Stays practically unseen while the picture loads; on_ready brings alpha and both scales to 1.
  s.image_group->set_alpha(0.001);
  s.image_group->set_xScale(0.001);
  s.image_group->set_yScale(0.001);
  engine::display::getCurrentStage().root()->insert(s.root);

  auto image =
      mod_ad_cache::load_image(text_of(engine::field(record, "img")), 0, 0, engine::field(record, "width"),
                               engine::field(record, "height"), [] { on_ready(); });
  if (image->isGroup()) {
    // A picture still to download arrives at (w/2, h/2) of its group: the group moves back by
    // half the record's size, so the picture stands centred like a shipped or cached one and the
    // close button keeps to its corner.
    image->set_x(-s.w / 2);
    image->set_y(-s.h / 2);
  }
  s.image_group->insert(image);
  // Positions inside the image group are relative to the screen's centre.
  s.cx = 0;
  s.cy = 0;
  // Earlier phases are consumed without effect; the release logs the click, opens the target and
  // then closes the show.
  s.image_group->add_touch_listener([](const engine::TouchEvent& e) {
    if (e.phase != "ended") return true;
    State& state = st();
    const json& r = state.ad_data;
    mod_log_event::log_event("ScreenClick", {{"adid", engine::field(r, "adid")},
                                             {"ad_tag", state.ad_tag},
                                             {"ad_method", engine::field(r, "ad_method")},
                                             {"aid", engine::field(r, "aid")}});
    mod_ads_utils::open_ad_url(r);
    hide();
    return true;
  });

  engine::Runtime& rt = engine::Runtime::current();
  if (s.timeout) rt.cancel_timer(*s.timeout);
  s.timeout = engine::timer::performWithDelay(kTimeoutMs, [](const engine::TimerEvent&) {
    State& state = st();
    // Cleared first because this timer has already fired, so hide has none to cancel.
    state.timeout.reset();
    // A picture that is ready after 300 ms has set show_out, and nothing happens at 500 ms; one
    // still loading then is given up, and the listener is told as for any other close.
    if (state.show && !state.show_out) hide();
  });
}

// Can be called with no show under way: each part is checked before it is released, and the
// listener is empty.
void hide() {
  State& s = st();
  if (s.backdrop) {
    s.backdrop->removeSelf();
    s.backdrop.reset();
  }
  if (s.root) {
    const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
    // A cancelled shrink never reaches its end: the group it was shrinking goes at once.
    if (s.shrink) engine::transition::cancel(s.shrink);
    if (s.shrinking) s.shrinking->removeSelf();
    s.shrinking = s.root;
    // The target is the middle of the right edge: on a 640 by 960 screen the group shrinks towards
    // x 642, y 481.
    s.shrink = engine::transition::to(
        s.shrinking,
        {.time = kGrowMs,
         .values = {{"x", W + 2}, {"y", (H + 2) / 2}, {"alpha", 0}, {"xScale", 0.001}, {"yScale", 0.001}},
         .onComplete = [](const engine::DisplayObjectPtr& o) { o->removeSelf(); }});
    // The closing group now belongs to shrinking alone, so root() is null and a new show can build
    // its own group while the old one is still moving.
    s.root.reset();
  }
  if (s.timeout) {
    engine::Runtime::current().cancel_timer(*s.timeout);
    s.timeout.reset();
  }
  // Taken out of the state before the call, so a listener that calls hide again is not run twice.
  // The show flag is still true meanwhile, so a show started from inside the listener is dropped.
  CloseListener listener = std::move(s.on_close);
  s.on_close = nullptr;
  if (listener) mod_utils::scall([&] { listener({{"type", "close_screen"}}); });
  // The banner is resumed only when this show paused it.
  if (s.banner_paused) mod_ads::ad_banner_resume();
  s.banner_paused = false;
  s.show = false;
  s.show_out = false;
}

// True only once the picture is on screen; show_under_way is true from the call of show, including
// the wait for the picture.
bool is_sas_show() {
  return st().show_out;
}
bool show_under_way() {
  return st().show;
}
engine::GroupPtr root() {
  return st().root;
}

}  // namespace tiltmoss::ads_screen_sas
