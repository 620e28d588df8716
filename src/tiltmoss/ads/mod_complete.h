// The completion list (kind "ac"): the "complete" list's records, highest priority first, fill
// prepared rows of a screen's layout (the promoted app's name, description and picture), and a
// released press on a row opens the record's link. Filling a row tests no show rule.
#pragma once

#include <functional>
#include <string>

#include "engine/display_object.h"
#include "engine/json.h"

namespace tiltmoss::mod_complete {

void init();
// Fills the row with record index (from 1) of the completion list. button takes the press (a
// button widget gets the row's press in place of its own event function);
// title_label and desc_label (layout labels or texts, may be null) get the app's name cut to
// params.titlenum (22) and its description; the picture goes at (params.x, params.y) into
// image_parent, or into button without one. false, with the row untouched, when the list is
// absent or has no such record. A click is logged with ad_tag "complete", whatever ad_tag is.
bool set_complete(const std::string& ad_tag, int index, const engine::DisplayObjectPtr& button,
                  const engine::DisplayObjectPtr& title_label, const engine::DisplayObjectPtr& desc_label,
                  const engine::DisplayObjectPtr& image_parent, const engine::json& params = nullptr);
// The filtered completion list (absent when there is none).
engine::json get_more_data();
// Opens the record's link.
void process_link(const engine::json& record);
// Opens the completion popup (scene_complete.h) modal: logs "AllLevelComplete", params absent
// is {}; params.bgalpha (0.9) and params.is_noads (0) go to the popup manager, params to the
// popup; callback runs once the popup's close button has hidden it.
void show(const engine::json& params = nullptr, std::function<void()> callback = nullptr);

}  // namespace tiltmoss::mod_complete
