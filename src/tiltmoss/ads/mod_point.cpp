/*
 * Shows and spends the player's "point" counter, which is kept in the bag, and chooses between the
 * shop popup and the free page. spend_point stores the caller's callback, then either lowers the
 * counter and reports success or goes through not_enough, which leads to show with show_free set,
 * directly or after an alert. report answers the stored callback first and then sends the same
 * event to the scenes and popups. Delayed steps run only while the run still holds this module's
 * state.
 */
#include "tiltmoss/ads/mod_point.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "engine/alert.h"
#include "engine/display_text.h"
#include "engine/font.h"
#include "engine/runtime.h"
#include "tiltmoss/ads/scene_point.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_bag.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_res.h"
#include "tiltmoss/ui/mod_alert.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace tiltmoss::mod_point {

namespace {

using engine::json;

// Holds one callback at a time: the next spend_point replaces it, and report leaves it in place.
struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_point";
  SpendCallback spend_callback;
};

State& st() {
  return tk_require<State>();
}

// Looks the state up without requiring it, so a late timer can find that the run is gone.
// spend_point calls st() before not_enough, so the state exists when the delays are set.
bool alive() {
  Run* run = Run::current_or_null();
  return run && run->get(State::kName);
}

// A whole count is stored as an integer, so the saved counter reads "7", not "7.0".
json count_value(double v) {
  // The finite test comes first because converting infinity to an integer is undefined. The 9.0e15
  // limit stays below 2^53, up to which a double holds whole numbers exactly. So 7.0 becomes 7,
  // and 7.5 stays a double.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15) return static_cast<int64_t>(v);
  return v;
}

std::string count_text(double v) {
  json n = count_value(v);
  return n.is_number_integer() ? std::to_string(n.get<int64_t>()) : n.dump();
}

void report(bool ok) {
  const json event = {
      {"name", "tiltmossEvent"}, {"phase", "tpoint"}, {"type", "spend_point"}, {"is_succeed", ok}};
  // Works on a copy, so a callback that calls spend_point again can replace the stored one while
  // it is still running.
  SpendCallback fn = st().spend_callback;
  if (fn) mod_utils::scall(fn, event);
  mod_utils::dispatch_event_to_all_scene_and_popup(event);
}

void after(double ms, std::function<void()> fn) {
  engine::Runtime::current().perform_with_delay(ms, [fn = std::move(fn)](const engine::TimerEvent&) {
    if (alive()) mod_utils::scall(fn);
  });
}

void not_enough(json options) {
  if (!options.is_object()) options = json::object();
  const json flag = mod_appinfo::get_appparams("point_not_enough_showalert");
  // A missing flag yields no number and so does not equal 0: the alert is the default, and only a
  // flag of 0 skips it.
  if (engine::to_number(flag) == 0.0) {
    options["show_free"] = true;
    show(options);
    return;
  }
  const json& own = engine::field(options, "lbl_not_enough");
  const std::string text =
      own.is_string() ? own.get<std::string>() : mgr_lang::getString("lbl_point_not_enough");
  // One delay runs before the alert and another after it is closed. Each step captures options by
  // value, since the caller's object may be gone by then.
  after(100, [options, text] {
    mod_alert::show_alert("", text, {"OK"}, [options](const engine::AlertEvent&) {
      after(100, [options] {
        json o = options;
        o["show_free"] = true;
        show(o);
      });
    });
  });
}

// Colour parts run from 0 to 255 but alpha from 0 to 1: [255, 51, 0] gives (1, 0.2, 0, 1). A part
// that is not a number counts as 255, and fewer than three parts give white.
engine::Color color_of(const json& v) {
  if (!v.is_array() || v.size() < 3) return {1, 1, 1, 1};
  auto part = [&](size_t i) { return std::clamp(engine::to_number(v[i]).value_or(255) / 255.0, 0.0, 1.0); };
  const double a = v.size() > 3 ? std::clamp(engine::to_number(v[3]).value_or(1), 0.0, 1.0) : 1.0;
  return {part(0), part(1), part(2), a};
}

}  // namespace

// Needs show_free, both task lists filled, and at least one of the two shared entries not yet set.
// With "facebook" set and "twitter" not, the free page opens; once both are set, show falls back
// to the shop.
bool opens_free_page(const json& params) {
  if (!engine::truthy(engine::field(params, "show_free"))) return false;
  const json facebook = mod_ads_utils::get_nofilter_data("task", "tfs");
  const json twitter = mod_ads_utils::get_nofilter_data("task", "tts");
  const bool both_lists = facebook.is_array() && !facebook.empty() && twitter.is_array() && !twitter.empty();
  return both_lists &&
         (!mod_ads_utils::get_shared_data("facebook") || !mod_ads_utils::get_shared_data("twitter"));
}

void show(const json& params) {
  const json& effect = engine::field(params, "effect");
  const json& bgalpha = engine::field(params, "bgalpha");
  json options = {{"isModal", true},
                  {"effect", effect.is_string() ? effect : json("fromTop")},
                  {"bgalpha", engine::to_number(bgalpha).value_or(0.8)},
                  {"params", params.is_object() ? params : json::object()}};
  scene_point::register_modules();
  mgr_popup::show(opens_free_page(params) ? scene_point::kFreeName : scene_point::kShopName, options);
}

// Reads a missing counter as 0. spend_point asks the bag itself because it treats a missing
// counter differently from 0.
double get_point() {
  return mod_bag::bag_get_var("point").value_or(0);
}

void point_set_label(const engine::GroupPtr& group, const json& options) {
  if (!group) return;
  // Empties the group from its end, so a repeated call rebuilds the label instead of stacking a
  // second one.
  while (group->numChildren() > 0) {
    if (auto child = group->child(group->numChildren() - 1)) child->removeSelf();
  }
  const json& style = engine::field(options, "style");
  auto bg =
      mgr_res::newImage(mod_utils::get_tiltmoss_image_path("point/bg_total_point.png",
                                                           style.is_string() ? style.get<std::string>() : ""),
                        group);
  const double w = bg ? bg->width() : 0, h = bg ? bg->height() : 0;
  if (bg) {
    bg->set_x(w / 2);
    bg->set_y(h / 2);
  }
  const double count = get_point();
  engine::TextOptions o;
  o.text = count == 0 ? "+" : count_text(count);
  const json& font = engine::field(options, "font");
  o.font = font.is_string() ? font.get<std::string>() : engine::font::kSystemFont;
  o.fontSize = engine::to_number(engine::field(options, "fontSize")).value_or(20);
  // The background's height is kept free at the left, and max guards against one taller than wide.
  // At 120 by 40 the text box is 80 wide, and a label of that width gets x = 40 + 10 + 40 = 90.
  o.width = std::max(0.0, w - h);
  o.align = engine::font::Align::Left;
  auto label = engine::Text::create(o);
  label->setFillColor(color_of(engine::field(options, "fontColor")));
  label->set_x(h + 10 + label->width() / 2);
  label->set_y(h / 2);
  group->insert(label);
  // Leaves before the tap listener is added, so the label is display only.
  if (engine::truthy(engine::field(options, "cannot_click"))) return;
  auto tap = mod_utils::protect_tap_func<engine::TapEvent>(500, [](const engine::TapEvent&) {
    mgr_audio::playSound("tiltmoss_click");
    // Without params show_free is absent, so a tap leads to the shop.
    show();
  });
  group->add_tap_listener([tap](const engine::TapEvent& e) {
    tap(e);
    return true;
  });
}

void spend_point(double n, const json& options, SpendCallback call_back_func) {
  // Stored before any outcome is known, because report reads the callback from the state.
  st().spend_callback = std::move(call_back_func);
  const std::optional<double> count = mod_bag::bag_get_var("point");
  if (!count) {
    not_enough(options);
    return;
  }
  // An exact match is enough: 5 points pay for 5 and leave 0.
  if (*count < n) {
    not_enough(options);
    report(false);
    return;
  }
  // Written before the report, so a listener that calls get_point sees the lowered count.
  mod_bag::bag_set_var("point", count_value(*count - n));
  report(true);
}

std::string _get_point_title(const json& amount) {
  std::string text;
  if (amount.is_string()) {
    text = amount.get<std::string>();
  } else if (amount.is_number()) {
    text = count_text(amount.get<double>());
  }
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // Only an amount of 1 takes the singular name: 1 gives "1 " plus reward_name, 3 gives "3 " plus
  // reward_name_pl. "free" in any letter case takes the plural.
  const bool one = engine::to_number(amount) == 1.0 && lower != "free";
  const json name = mod_appinfo::get_appinfo(one ? "reward_name" : "reward_name_pl");
  return text + " " + (name.is_string() ? name.get<std::string>() : std::string());
}

}  // namespace tiltmoss::mod_point
