// The makers' own full-screen image: the promoted app's picture grows from the centre of the
// screen (400 ms) over a dimmed backdrop that swallows every touch, with a close button 10
// units inside its top-right corner. A tap on the picture opens the link endpoint. An image
// that is not on screen within 500 ms (neither shipped nor cached) ends the show unseen; its
// download goes on for the next show. At most one show at a time.
#pragma once

#include <functional>
#include <string>

#include "engine/display_group.h"
#include "engine/json.h"

namespace tiltmoss::ads_screen_sas {

// params: call_back_func (below) and style (the skin folder of the close button).
using CloseListener = std::function<void(const engine::json& event)>;

// Shows the record's image; nothing while a show is under way.
void show(const engine::json& record, const std::string& ad_tag, const engine::json& params = nullptr,
          CloseListener on_close = nullptr);
// Closes it (shrinking towards the right edge); the close listener hears {type "close_screen"}.
void hide();
// True while the image is on screen.
bool is_sas_show();
// True from show until hide.
bool show_under_way();
// The root group of the current show (null when none), for tests and screenshots.
engine::GroupPtr root();

}  // namespace tiltmoss::ads_screen_sas
