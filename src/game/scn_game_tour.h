// One step of the first-level tour on screen: the spotlight frame that dims all but the next
// word of the level, confining the board's tracing to that word, and the hand that moves
// along it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/transitionSP.h"
#include "engine/display_group.h"
#include "game/gameengine.h"

namespace game::scn_game {

struct TourStep {
  engine::GroupPtr frame;
  engine::GroupPtr hand;
  transitionSP::HandlePtr fade, hand_loop;
};

// Puts the step for the board's next hint on top of view (the board's layer gives the
// placement; hand_image is a resource name) and sets the board's focus rectangle. Nothing,
// and nothing drawn, when the board offers no hint blocks. on_faded_in runs once the frame
// has faded in.
std::optional<TourStep> show_tour_step(const engine::GroupPtr& view, const engine::GroupPtr& layer,
                                       gameengine& board, const std::string& hand_image,
                                       std::function<void()> on_faded_in);

// Removes the frame and the hand and stops the hand; clears the focus rectangle of the board
// when there still is one.
void hide_tour_step(TourStep& step, gameengine* board);

}  // namespace game::scn_game
