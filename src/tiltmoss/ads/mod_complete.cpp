/*
 * Fills a screen's rows from the "complete" advert list and opens the completion popup.
 * set_complete picks one record, writes its texts and picture into the row and binds the press. A
 * release then runs on_click, which plays the sound at once and, after a short delay, logs the
 * click and opens the link. show is a separate path that shares only the log and hands its
 * callback to the popup.
 */
#include "tiltmoss/ads/mod_complete.h"

#include <memory>
#include <vector>

#include "engine/display_group.h"
#include "engine/display_text.h"
#include "engine/runtime.h"
#include "engine/widget_button.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/scene_complete.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/core/run_timers.h"
#include "tiltmoss/online/mod_log_event.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_tui.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace tiltmoss::mod_complete {

namespace {

using engine::json;

constexpr double kClickDelayMs = 200;
constexpr int kTitleLen = 22;

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_complete";
  RunTimers timers;
};

State& st() {
  return tk_require<State>();
}

using engine::text_of;

// A layout label takes the text through its node; a plain text object directly.
void set_text(const engine::DisplayObjectPtr& obj, const std::string& text) {
  // Labels are optional for the caller, so a null one is skipped. An object that is neither a
  // layout node with setText nor a text object stays as it is.
  if (!obj) return;
  if (auto* n = mgr_tui::node(obj); n && n->setText) {
    n->setText(text);
  } else if (auto t = std::dynamic_pointer_cast<engine::Text>(obj)) {
    t->setText(text);
  }
}

void on_click(const json& record) {
  mgr_audio::playSound("tiltmoss_click");
  // The record is captured by value, so the delayed step needs neither the list nor the row to
  // exist any longer.
  st().timers.later(kClickDelayMs, [record] {
    mod_log_event::log_event("CompleteClick", {{"adid", engine::field(record, "adid")},
                                               {"ad_tag", "complete"},
                                               {"ad_method", engine::field(record, "ad_method")},
                                               {"aid", engine::field(record, "aid")}});
    process_link(record);
  });
}

}  // namespace

void init() {}

json get_more_data() {
  return mod_ads_utils::get_ad_data("complete");
}

// Logs nothing itself: the "CompleteClick" event comes from on_click, so a direct caller that
// wants it must log it.
void process_link(const json& record) {
  mod_ads_utils::open_ad_url(record);
}

void show(const json& params_in, std::function<void()> callback) {
  mod_log_event::log_event("AllLevelComplete");
  const json params = params_in.is_object() ? params_in : json::object();
  // The popup is opened by name below, so its module is registered first.
  scene_complete::register_module();
  Handover handover;
  // The popup's call passes a JSON argument, which the wrapper drops because callback takes none.
  // Without a callback, no call is set at all.
  if (callback) handover.set_call("call_back_func", [callback](const json&) { callback(); });
  const json& is_noads = engine::field(params, "is_noads");
  // A bgalpha that is not a number becomes 0.9, while is_noads falls back to 0 only when absent,
  // so an explicit false is passed on unchanged.
  mgr_popup::show(scene_complete::kName,
                  {{"isModal", true},
                   {"bgalpha", engine::to_number(engine::field(params, "bgalpha")).value_or(0.9)},
                   {"is_noads", engine::is_absent(is_noads) ? json(0) : is_noads},
                   {"params", params}},
                  std::move(handover));
}

bool set_complete(const std::string&, int index, const engine::DisplayObjectPtr& button,
                  const engine::DisplayObjectPtr& title_label, const engine::DisplayObjectPtr& desc_label,
                  const engine::DisplayObjectPtr& image_parent, const json& params_in) {
  const json list = get_more_data();
  if (!list.is_array()) return false;
  const json params = params_in.is_object() ? params_in : json::object();
  // With three records, index 3 reads list[2], while 0 and 4 are refused. The test for less than 1
  // matters because 0 would pass the size test and then wrap around as a subscript. These checks
  // come before any change to the row.
  if (index < 1 || static_cast<size_t>(index) > list.size() || !button) return false;
  const json record = list[static_cast<size_t>(index - 1)];

  // The row keeps the touch from its beginning; a release within 500 ms of the last accepted
  // press anywhere is dropped. A button row gets this in place of its own event function.
  if (auto row = std::dynamic_pointer_cast<engine::widget::Button>(button)) {
    auto guarded = mod_utils::protect_press_func<engine::widget::ButtonEvent>(
        std::nullopt, [record](const engine::widget::ButtonEvent& e) {
          if (e.phase == "ended") on_click(record);
        });
    // Returns true for each event, even when the guard drops the press, so the row still counts it
    // as handled.
    row->setOnEvent([guarded](const engine::widget::ButtonEvent& e) {
      guarded(e);
      return true;
    });
  } else {
    auto guarded = mod_utils::protect_press_func<engine::TouchEvent>(std::nullopt,
                                                                     [record](const engine::TouchEvent& e) {
                                                                       if (e.phase == "ended")
                                                                         on_click(record);
                                                                     });
    // As with the button widget, the touch is reported as handled whether or not the guard lets it
    // through.
    button->add_touch_listener([guarded](const engine::TouchEvent& e) {
      guarded(e);
      return true;
    });
  }

  const int titlenum = engine::to_int<int>(engine::field(params, "titlenum")).value_or(kTitleLen);
  set_text(title_label, mod_utils::truncate_app_name(text_of(engine::field(record, "appname")), titlenum));
  set_text(desc_label, text_of(engine::field(record, "target_desc")));

  const double x = engine::to_number(engine::field(params, "x")).value_or(0);
  const double y = engine::to_number(engine::field(params, "y")).value_or(0);
  auto image = mod_ad_cache::load_image(text_of(engine::field(record, "img")), x, y,
                                        engine::field(record, "width"), engine::field(record, "height"));
  // Anchors of 0 make x and y the picture's top-left corner: with x 10 and y 5 it starts at (10,
  // 5). A group keeps its own anchoring.
  if (!image->isGroup()) {
    image->set_anchorX(0);
    image->set_anchorY(0);
  }
  // button is used only when image_parent is null. If the chosen object is not a group, the
  // picture is not inserted, yet the row still counts as filled.
  auto holder = std::dynamic_pointer_cast<engine::Group>(image_parent ? image_parent : button);
  if (holder) holder->insert(image);
  return true;
}

}  // namespace tiltmoss::mod_complete
