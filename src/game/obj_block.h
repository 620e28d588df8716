// obj_block: the letter block of the board, and the key image it shows.
//
// A block is a display group centred on its cell, inside the board's group. The grid of the
// board and the block's pos always agree: moveTo and clear change the grid at once, and the
// picture catches up in the board's per-frame steps (on_frame) or fades out.
#pragma once

#include <memory>
#include <string>

#include "common/transitionSP.h"
#include "engine/display_group.h"
#include "engine/display_image.h"
#include "engine/display_shapes.h"
#include "engine/display_text.h"
#include "game/board_grid.h"

namespace game {

class gameengine;

// The key picture: a frame of the key sheet (or, while the sheet is missing, a rounded
// rectangle standing in for it) with the letter on top.
class key_image : public engine::Group {
 public:
  // sheet may be null: the placeholder is drawn instead.
  static std::shared_ptr<key_image> create(const std::shared_ptr<engine::ImageSheet>& sheet, char letter);

  // The sheet frame of a letter: its upper-case character code mod 28, plus 1.
  static int letter_frame(char letter);
  static constexpr int kSelectedFrame = 30;
  static constexpr int kHintFrame = 29;
  static constexpr double kSize = 68;

  // Frame and label colour for a block state.
  void setState(int state);
  void setFillColor(double r, double g, double b, double a = 1);

  // The sheet frame shown now (letter, selected or hint), also while the placeholder stands in.
  int shownFrame() const { return frame_; }
  const engine::SpritePtr& sprite() const { return sprite_; }  // null without the sheet
  const engine::TextPtr& label() const { return label_; }

 private:
  key_image() = default;
  void show_frame(int frame);

  engine::SpritePtr sprite_;
  engine::RectPtr placeholder_;
  engine::TextPtr label_;
  int letter_frame_ = 1;
  int frame_ = 1;
};

class obj_block : public engine::Group {
 public:
  // A block for cell (x, y) of board, standing at the cell's centre. The block keeps the board
  // weakly: a block that outlives its board (held by a hint record, a finished fade) does nothing
  // to it.
  static std::shared_ptr<obj_block> create(gameengine& board, char letter, int x, int y);

  // The block's slot id on the board's grid (given by the board as it makes its blocks).
  int id() const { return id_; }
  char letter() const { return letter_; }
  const Cell& pos() const { return pos_; }
  int state() const { return state_; }
  const std::shared_ptr<key_image>& sp() const { return sp_; }
  std::shared_ptr<gameengine> board() const { return board_.lock(); }
  // The running tween chain of the block itself (hint wobble or clearing fade), null when none.
  const transitionSP::HandlePtr& trans() const { return trans_; }

  void setState(int state);
  // Off the grid at once, then a 300 ms fade to alpha 0 and scale 1.2 that ends in a rebuild of
  // the board. The faded block stays in the board's group, hidden.
  void clear();
  // To another cell of the grid at once; the picture follows in later frames.
  void moveTo(int x, int y);
  // Sets pos alone, for a move the grid has already made (the board's rebuild).
  void moved(int x, int y);
  // One step of the picture toward its cell, at most 25 px along each axis. True when it moved.
  bool on_frame();

  static constexpr double kStep = 25;

 private:
  friend class gameengine;
  obj_block() = default;
  void stop_tween();

  int id_ = 0;
  std::weak_ptr<gameengine> board_;
  char letter_ = 0;
  Cell pos_;
  std::shared_ptr<key_image> sp_;
  int state_ = 0;
  transitionSP::HandlePtr trans_;
};

using BlockPtr = std::shared_ptr<obj_block>;

}  // namespace game
