#include "tiltmoss/ui/mod_alert.h"

#include "engine/json.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace tiltmoss::mod_alert {

void show_alert(const std::string& title, const std::string& content, const std::vector<std::string>& buttons,
                scene_alert::OnComplete onComplete) {
  scene_alert::register_module();
  scene_alert::hand_over(std::move(onComplete));
  engine::json params{{"title", title}, {"content", content}, {"buttons", buttons}};
  mgr_popup::show(scene_alert::kName, engine::json{{"isModal", true}, {"bgalpha", 0.5}, {"params", params}});
  // A show that built nothing (the popup already open) must not leave the function for the
  // next alert.
  scene_alert::hand_over({});
}

}  // namespace tiltmoss::mod_alert
