// Opens the framework's alert popup (scene_alert): modal, half-dimmed backdrop.
#pragma once

#include <string>
#include <vector>

#include "tiltmoss/ui/scene_alert.h"

namespace tiltmoss::mod_alert {

// buttons: one or two labels. onComplete (may be empty) runs after the popup has begun to hide,
// with {name "completion", action "clicked", index} (index from 1).
void show_alert(const std::string& title, const std::string& content, const std::vector<std::string>& buttons,
                scene_alert::OnComplete onComplete = {});

}  // namespace tiltmoss::mod_alert
