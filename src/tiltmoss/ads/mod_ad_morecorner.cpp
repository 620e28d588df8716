#include "tiltmoss/ads/mod_ad_morecorner.h"

#include "engine/display.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "tiltmoss/ads/mod_ad_more.h"
#include "tiltmoss/ads/mod_ads_utils.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/ui/mgr_audio.h"

namespace tiltmoss::mod_ad_morecorner {

namespace {

std::string full_path(const std::string& file, const std::string& style) {
  return engine::Runtime::current()
      .files()
      .path_for(mod_utils::get_tiltmoss_image_path(file, style), engine::Folder::Resource)
      .value_or("");
}

}  // namespace

engine::widget::ButtonPtr new_morecorner(const mod_ads::AdHolder& scene, const std::string& ad_tag,
                                         const engine::json& params, const engine::DisplayObjectPtr& parent) {
  const std::string style = engine::text_of(engine::field(params, "style"));
  engine::widget::ButtonOptions o;
  o.defaultFile = full_path("ad_corner/btn_corner.png", style);
  o.overFile = full_path("ad_corner/btn_corner_o.png", style);
  o.onEvent = [scene, ad_tag](const engine::widget::ButtonEvent& e) {
    if (e.phase == "ended") {
      mgr_audio::playSound("tiltmoss_click");
      // Without params: the list takes its default skin.
      mod_ad_more::show(scene, "amc", ad_tag);
    }
    return true;
  };
  auto button = engine::widget::Button::create(o);
  if (auto group = std::dynamic_pointer_cast<engine::Group>(parent)) {
    button->set_x(0);
    button->set_y(0);
    group->insert(button);
    return nullptr;
  }
  button->set_x(engine::display::contentWidth() - button->width() / 2);
  button->set_y(button->height() / 2);
  return button;
}

void show(const mod_ads::AdHolder& scene, const std::string& ad_tag, const engine::json& params,
          const engine::DisplayObjectPtr& parent) {
  if (!mod_ads_utils::ad_tag_should_show("amc", ad_tag)) return;
  auto button = mod_ad_morecorner::new_morecorner(scene, ad_tag, params, parent);
  if (!button) return;
  if (auto view = scene.view()) view->insert(button);
}

}  // namespace tiltmoss::mod_ad_morecorner
