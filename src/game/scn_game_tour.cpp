/*
 * Builds and tears down one tour step. The blocks of the board's hint become a hole and a hand
 * path, then a dimming frame and a looping hand go onto the view. The step returned holds the
 * handles of both animations, so the caller must keep it and pass it to hide_tour_step, which also
 * clears the focus rectangle set here.
 */
#include "game/scn_game_tour.h"

#include "engine/display.h"
#include "game/scn_game.h"
#include "game/ui_focusedframe.h"
#include "tiltmoss/ui/mgr_res.h"

namespace game::scn_game {

std::optional<TourStep> show_tour_step(const engine::GroupPtr& view, const engine::GroupPtr& layer,
                                       gameengine& board, const std::string& hand_image,
                                       std::function<void()> on_faded_in) {
  gameengine::HintRecord rec = board.getHint();
  // Checked before front() and back(), which need at least one block, and before the focus
  // rectangle or the view is touched.
  if (rec.blocks.empty()) return std::nullopt;
  const auto& first = rec.blocks.front();
  const auto& last = rec.blocks.back();

  TourStep step;
  step.hand = engine::Group::create();
  auto hand = tiltmoss::mgr_res::newImage(hand_image, step.hand);
  const double hw = hand->width(), hh = hand->height();
  const TourPlacement p =
      tour_placement(layer->x(), layer->y(), static_cast<int>(rec.blocks.size()), first->x(), first->y(),
                     last->x(), last->y(), rec.offsetX, rec.offsetY, hw, hh);
  // The hole has a size while the focus rectangle takes far edges: x 40 with width 200 gives 40
  // and 240.
  board.focusRect = gameengine::FocusRect{p.hole.x, p.hole.y, p.hole.x + p.hole.w, p.hole.y + p.hole.h};

  ui_focusedframe::Options o;
  o.rect = {0, 0, engine::display::contentWidth(), engine::display::contentHeight()};
  o.focusedRect = p.hole;
  o.rounded = true;
  o.radius = 5;
  // The free region is the board's whole area on screen.
  const engine::Bounds b = layer->contentBounds();
  o.blockrect = ui_focusedframe::Box{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, b.width(), b.height()};
  step.frame = ui_focusedframe::create(o);
  view->insert(step.frame);
  step.frame->set_alpha(0.01);
  transitionSP::Step fade;
  fade.time = 100;
  fade.set("alpha", 0.51);
  step.fade = transitionSP::to(step.frame, {fade}, std::move(on_faded_in));

  // Inserted after the frame, so the hand is drawn above the dimming.
  view->insert(step.hand);
  step.hand->set_x(p.hand_start_x);
  step.hand->set_y(p.hand_start_y);
  transitionSP::Step to_start, to_end;
  to_start.time = 100;
  to_start.set("x", p.hand_start_x).set("y", p.hand_start_y);
  to_end.time = 2000;
  to_end.set("x", p.hand_end_x).set("y", p.hand_end_y);
  step.hand_loop = transitionSP::to(step.hand, {to_start, to_end}, nullptr, true);
  return step;
}

void hide_tour_step(TourStep& step, gameengine* board) {
  if (board) board->focusRect.reset();
  // Both animations stop before their objects leave the view.
  transitionSP::cancel(step.fade);
  transitionSP::cancel(step.hand_loop);
  if (step.frame) step.frame->removeSelf();
  if (step.hand) step.hand->removeSelf();
  step = TourStep{};
}

}  // namespace game::scn_game
