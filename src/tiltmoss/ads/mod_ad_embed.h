// The embedded promotion slot (kind "ae"): one record of the "embed" list, its image and short
// name, placed into a cell of a screen's layout; a tap opens the record's link.
//
// The scene's view keeps the placed slots: its field "__ad_embed" maps each slot index to the
// record shown there, and the slot groups are attached to the view under the same name. A slot
// index already placed is not placed again until the field is removed (a screen rebuilding its
// cells removes it first).
#pragma once

#include <optional>
#include <string>

#include "engine/display_group.h"
#include "engine/display_object.h"
#include "engine/json.h"
#include "engine/scene.h"

namespace tiltmoss::mod_ad_embed {

void init();
// Places record index (from 1) of the embed list into group. true: placed; false: the show rule
// refused or the list has no such record; nullopt: no embed list, or index already placed.
// Every call makes one show-rule test at ad_tag.
// params (all optional): x, y (image position, 0), display_name_len (title length, default the
// name's own), have_frame (any value: the frame image), style (the frame images' skin folder).
std::optional<bool> show(const engine::ScenePtr& scene, const std::string& ad_tag,
                         const engine::DisplayObjectPtr& group, int index,
                         const engine::json& params = nullptr);
// The slot group placed at index of scene's view, while the table and the group live.
engine::GroupPtr slot(const engine::ScenePtr& scene, int index);

}  // namespace tiltmoss::mod_ad_embed
