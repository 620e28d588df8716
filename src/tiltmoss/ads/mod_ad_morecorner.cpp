/*
 * Builds the corner button that opens the more-apps list and keeps a scene from collecting several
 * of them. Both public functions go through make_button(), which inserts the button into a given
 * group or merely positions it for the screen corner. show() first asks the "amc" rule, then
 * clears earlier buttons from the target and records the new one, while new_morecorner() does
 * neither.
 */
#include "tiltmoss/ads/mod_ad_morecorner.h"

#include <memory>
#include <vector>

#include "engine/display.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "tiltmoss/ads/mod_ad_more.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/ui/mgr_audio.h"

namespace tiltmoss::mod_ad_morecorner {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_ad_morecorner";
  // The buttons placed by show, so that a scene entered again keeps one button, not one more.
  std::vector<std::weak_ptr<engine::widget::Button>> placed;
};

State& st() {
  return tk_require<State>();
}

std::string full_path(const std::string& file, const std::string& style) {
  return engine::Runtime::current()
      .files()
      .path_for(mod_utils::get_tiltmoss_image_path(file, style), engine::Folder::Resource)
      .value_or("");
}

// The button, placed into parent when that is a group, else in the screen's top-right corner.
engine::widget::ButtonPtr make_button(const mod_ads::AdHolder& scene, const std::string& ad_tag,
                                      const engine::json& params, const engine::GroupPtr& parent) {
  const std::string style = engine::text_of(engine::field(params, "style"));
  engine::widget::ButtonOptions o;
  o.defaultFile = full_path("ad_corner/btn_corner.png", style);
  o.overFile = full_path("ad_corner/btn_corner_o.png", style);
  // Scene and tag are captured by value because the press comes after the placing call has
  // returned.
  o.onEvent = [scene, ad_tag](const engine::widget::ButtonEvent& e) {
    if (e.phase == "ended") {
      mgr_audio::playSound("tiltmoss_click");
      // Without params: the list takes its default skin.
      mod_ad_more::show(scene, "amc", ad_tag);
    }
    return true;
  };
  auto button = engine::widget::Button::create(o);
  if (parent) {
    button->set_x(0);
    button->set_y(0);
    parent->insert(button);
    return button;
  }
  // Coordinates are the button's centre: on a screen 640 wide, an 80 x 80 button goes to (600,
  // 40).
  button->set_x(engine::display::contentWidth() - button->width() / 2);
  button->set_y(button->height() / 2);
  return button;
}

}  // namespace

engine::widget::ButtonPtr new_morecorner(const mod_ads::AdHolder& scene, const std::string& ad_tag,
                                         const engine::json& params, const engine::DisplayObjectPtr& parent) {
  // A parent that is not a group casts to null and is treated like no parent.
  auto group = std::dynamic_pointer_cast<engine::Group>(parent);
  auto button = make_button(scene, ad_tag, params, group);
  return group ? nullptr : button;
}

void show(const mod_ads::AdHolder& scene, const std::string& ad_tag, const engine::json& params,
          const engine::DisplayObjectPtr& parent) {
  if (!mod_ads_utils::ad_tag_should_show("amc", ad_tag)) return;
  auto group = std::dynamic_pointer_cast<engine::Group>(parent);
  engine::GroupPtr target = group ? group : scene.view();
  if (!target) return;
  // A corner placed at an earlier entry of the same scene is replaced.
  auto& placed = st().placed;
  // Must run before make_button(), which may insert the new button into the same target. Buttons
  // under another parent stay; entries whose button is gone or has no parent are dropped.
  std::erase_if(placed, [&target](const std::weak_ptr<engine::widget::Button>& w) {
    auto b = w.lock();
    if (b && b->parent() == target.get()) b->removeSelf();
    return !b || b->removed() || b->parent() == nullptr;
  });
  // Taken from make_button() directly, since new_morecorner() returns null for a group and the
  // pointer is needed for the placed list.
  auto button = make_button(scene, ad_tag, params, group);
  if (!group) target->insert(button);
  placed.push_back(button);
}

}  // namespace tiltmoss::mod_ad_morecorner
