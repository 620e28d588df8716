/*
 * Builds letter keys and the blocks that carry them, and turns a block's state into a picture, a
 * tween and grid changes. clear and moveTo first go through setState, which stops the running
 * tween, and then change the board's grid; the picture follows by a fade or through on_frame. Once
 * a block's state is KEY_STATE_CLEAR, setState ignores further states. The board is held weakly,
 * so it is locked before each use.
 */
#include "game/obj_block.h"

#include <cctype>

#include "engine/font.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "game/gameengine.h"
#include "game/info_game.h"

namespace game {

namespace ig = game::info_game;

namespace {
// The stand-in key's colours: cream normal, green selected, amber hint.
constexpr engine::Color kPlaceholderNormal{0.96, 0.91, 0.78, 1};
constexpr engine::Color kPlaceholderSelected{0.55, 0.80, 0.45, 1};
constexpr engine::Color kPlaceholderHint{0.95, 0.65, 0.20, 1};
}  // namespace

int key_image::letter_frame(char letter) {
  // 'a' and 'A' both give 65 % 28 + 1 = 10, and 'T' gives 84 % 28 + 1 = 1. Results stay within 1
  // to 28, clear of the hint and selected frames. The cast is needed because toupper is undefined
  // for negative values.
  int code = std::toupper(static_cast<unsigned char>(letter));
  return code % 28 + 1;
}

std::shared_ptr<key_image> key_image::create(const std::shared_ptr<engine::ImageSheet>& sheet, char letter) {
  std::shared_ptr<key_image> k(new key_image());
  k->letter_frame_ = letter_frame(letter);
  k->frame_ = k->letter_frame_;
  if (sheet) {
    engine::SpriteSequence seq;
    seq.name = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
    // The order matters: show_frame picks by position in this list, not by sheet frame number.
    seq.frames = {k->letter_frame_, kSelectedFrame, kHintFrame};
    seq.count = 3;
    auto* rt = engine::Runtime::current_or_null();
    k->sprite_ = engine::Sprite::create(sheet, {seq}, rt ? &rt->clock() : nullptr);
    k->sprite_->setSequence(seq.name);
    k->sprite_->setFrame(1);
    k->insert(k->sprite_);
  } else {
    k->placeholder_ = engine::Rect::create(kSize, kSize, 10);
    k->placeholder_->setFillColor(kPlaceholderNormal);
    k->placeholder_->setStrokeColor(0.45, 0.38, 0.25);
    k->placeholder_->set_strokeWidth(2);
    k->insert(k->placeholder_);
  }
  engine::TextOptions opt;
  opt.text = std::string(1, letter);
  opt.font = engine::font::kSystemFontBold;
  opt.fontSize = 40;
  opt.align = engine::font::Align::Center;
  k->label_ = engine::Text::create(opt);
  k->label_->setFillColor(0, 0, 0);
  // Inserted last so that the letter is drawn over the picture.
  k->insert(k->label_);
  return k;
}

void key_image::show_frame(int frame) {
  // Recorded first, so shownFrame is right with the sprite and with the placeholder.
  frame_ = frame;
  if (sprite_) {
    sprite_->setFrame(frame == letter_frame_ ? 1 : frame == kSelectedFrame ? 2 : 3);
  } else if (placeholder_) {
    placeholder_->setFillColor(frame == kSelectedFrame ? kPlaceholderSelected
                               : frame == kHintFrame   ? kPlaceholderHint
                                                       : kPlaceholderNormal);
  }
}

void key_image::setState(int state) {
  // Starts from the plain letter with a black label, so nothing of the previous state, such as a
  // white hint label, remains.
  show_frame(letter_frame_);
  label_->setFillColor(0, 0, 0);
  if (state <= ig::KEY_STATE_CLEAR) return;
  if (state == ig::KEY_STATE_SELECTED) {
    show_frame(kSelectedFrame);
  } else if (state == ig::KEY_STATE_HINT) {
    show_frame(kHintFrame);
    const std::string& type = ig::game_type();
    if (type == "stonebloom" || type == "bellpath") label_->setFillColor(1, 1, 1);
  }
}

void key_image::setFillColor(double r, double g, double b, double a) {
  // The placeholder is left alone, since its fill colour is what shows its state.
  if (sprite_) sprite_->setFillColor(r, g, b, a);
}

std::shared_ptr<obj_block> obj_block::create(gameengine& board, char letter, int x, int y) {
  std::shared_ptr<obj_block> b(new obj_block());
  // The board must already be owned by a shared_ptr, so blocks cannot be made in its constructor.
  // The new block is neither put on the grid nor inserted into the board's group here.
  b->board_ = std::static_pointer_cast<gameengine>(board.shared_from_this());
  b->letter_ = letter;
  b->pos_ = {x, y};
  b->state_ = ig::KEY_STATE_NORMAL;
  b->sp_ = board.newKeyImage(letter);
  b->insert(b->sp_);
  engine::Point at = board.getDisplayPosition(x, y);
  b->set_x(at.x);
  b->set_y(at.y);
  return b;
}

void obj_block::stop_tween() {
  if (!trans_) return;
  transitionSP::cancel(trans_);
  trans_.reset();
  // A wobble cut midway would leave the block tilted or enlarged.
  set_rotation(0);
  set_xScale(1);
  set_yScale(1);
}

void obj_block::setState(int state) {
  if (state_ == ig::KEY_STATE_CLEAR) return;
  state_ = state;
  // Stopping first means a repeated hint restarts the wobble instead of stacking a second one.
  stop_tween();
  // Relies on the numeric order of the state constants. A state that fits neither branch leaves
  // the picture as it was.
  if (state >= ig::KEY_STATE_NORMAL && state <= ig::KEY_STATE_SELECTED_BLANK) {
    sp_->setFillColor(1, 1, 1, 1);
    sp_->setState(state);
  } else if (state == ig::KEY_STATE_HINT) {
    // Raised so that neighbours do not cover the enlarged block.
    toFront();
    auto& rnd = engine::Runtime::current().service<engine::Random>();
    // Each half takes 101 to 200 ms, so hinted blocks do not wobble in step.
    double r1 = static_cast<double>(rnd.range(1, 100));
    double r2 = static_cast<double>(rnd.range(1, 100));
    transitionSP::Steps steps(2);
    steps[0].time = 100 + r1;
    steps[0].set("rotation", 4).set("xScale", 1.2).set("yScale", 1.2);
    steps[1].time = 100 + r2;
    steps[1].set("rotation", -4).set("xScale", 1).set("yScale", 1);
    trans_ = transitionSP::to(shared_from_this(), std::move(steps), nullptr, true);
    sp_->setState(state);
  }
}

void obj_block::clear() {
  // Must precede the fade, because it cancels the tween held in trans_ and resets the scale.
  setState(ig::KEY_STATE_CLEAR);
  auto board = board_.lock();
  if (board) board->clearBlock(pos_.x, pos_.y);
  transitionSP::Steps steps(1);
  steps[0].time = 300;
  steps[0].set("alpha", 0).set("xScale", 1.2).set("yScale", 1.2);
  // A weak copy, so a running fade does not keep the board alive.
  std::weak_ptr<gameengine> weak = board_;
  trans_ = transitionSP::to(shared_from_this(), std::move(steps), [weak] {
    if (auto b = weak.lock()) b->rebuildBlocks();
  });
}

void obj_block::moveTo(int x, int y) {
  setState(ig::KEY_STATE_MOVING);
  auto board = board_.lock();
  if (board) {
    // The old cell is emptied before the new one is set, so a move to the same cell keeps the
    // block. pos_ must still hold the old cell here.
    board->clearBlock(pos_.x, pos_.y);
    board->setBlock(x, y, std::static_pointer_cast<obj_block>(shared_from_this()));
  }
  pos_ = {x, y};
}

void obj_block::moved(int x, int y) {
  setState(ig::KEY_STATE_MOVING);
  pos_ = {x, y};
}

bool obj_block::on_frame() {
  auto board = board_.lock();
  if (!board) return false;
  engine::Point target = board->getDisplayPosition(pos_.x, pos_.y);
  // Exact comparison works because the last step returns the target itself: from 100 to 160 the
  // picture goes 125, 150, 160.
  if (x() == target.x && y() == target.y) return false;
  auto toward = [](double from, double to) {
    if (from < to) return from + kStep < to ? from + kStep : to;
    return from - kStep > to ? from - kStep : to;
  };
  set_x(toward(x(), target.x));
  set_y(toward(y(), target.y));
  return true;
}

}  // namespace game
