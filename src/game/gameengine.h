// gameengine: the board of one load of one level. A display group holding the letter blocks
// of an 8 x 11 grid built from a level data record; it drops the blocks in, centres the used
// columns, turns touches into straight runs, checks and clears words, lets blocks fall and
// columns close, and finds hints in the answer tree. The rules themselves live in
// board_rules.h and board_hint.h, shared with the offline tools.
//
// Coordinates: cell (x, y) is centred at (66 (x - 4), -66 y) in the board's group, so rows
// stack upward from the board's origin; touches arrive in content coordinates and are mapped
// through the game layer's position (offx, offy) and the centring shift offsetX.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display_group.h"
#include "engine/display_shapes.h"
#include "engine/image_sheet.h"
#include "engine/json.h"
#include "engine/runtime.h"
#include "game/board_grid.h"
#include "game/obj_block.h"

namespace game {

class gameengine : public engine::Group {
 public:
  // Called with the run and its step after each selection update and at a release; with
  // null blocks and no step at the end of every release.
  using SelectedFn =
      std::function<void(gameengine&, const std::vector<BlockPtr>* blocks, std::optional<int> step)>;
  using BoardFn = std::function<void(gameengine&)>;

  struct FocusRect {
    double left = 0, top = 0, right = 0, bottom = 0;  // screen coordinates
  };

  struct HintRecord {
    int ret = 0;  // GAME_WORD_ORDER_CORRECT, GAME_WORD_ORDER_INCORRECT, GAME_WORD_WRONG_CHOICE
    std::string word;
    std::optional<std::string> errorWord;
    std::vector<BlockPtr> blocks;  // a found word's blocks, first letter first
    double offsetX = 0, offsetY = 0;
  };

  // The board of a level data record {map, words, ans}, state READY, no blocks yet, the key
  // sheet loaded. Null, with the reason in the error log, when the record is absent or cannot
  // be played (a map that is not 88 characters, no words): the level does not load.
  static std::shared_ptr<gameengine> create(const engine::json& record);
  ~gameengine() override;

  // ---- life ----
  // Loads the grid; x, y is the game layer's position. The blocks drop in, the grid settles,
  // READY follows after the drop time of the last block made.
  void init(double x, double y);
  void set_offxy(double x, double y);
  // Undoes the centring, clears every block, stops touches, frames and the READY timer.
  void uninit();

  // ---- grid ----
  engine::Point getDisplayPosition(int x, int y) const;
  Cell getMappedPosition(double px, double py) const;
  // Null (the empty marker) when x or y is absent or off the grid.
  BlockPtr getBlock(std::optional<int> x, std::optional<int> y) const;
  void setBlock(int x, int y, const BlockPtr& content);  // null empties the cell
  void clearBlock(int x, int y);
  bool clearAll();
  void on_frame();
  std::shared_ptr<key_image> newKeyImage(char letter) const;
  // The grid by block ids (obj_block::id), for tools and tests.
  const BoardGrid& grid() const { return grid_; }

  // ---- play ----
  // The touch handler: true when the event is consumed.
  bool touch(const engine::TouchEvent& e);
  void selectBlocks(int x, int y);
  std::string getSelectedWord(const std::vector<BlockPtr>* blocks, std::optional<int> step = {}) const;
  bool checkAnswer(const std::string& text) const;
  bool chkSelected() const;
  bool chkClear() const;
  void takeFocus(const engine::TouchEvent& e);
  void rmvFocus();
  void endSelection();
  int get_level_try_num() const { return try_num_; }
  void rebuildBlocks();
  bool checkBlockDown(const BlockPtr& block) const;
  Cell getBlockDown(const BlockPtr& block) const;
  bool checkCol(int x) const;
  bool checkBlockLeft(const BlockPtr& block) const;
  int getBlockLeft(const BlockPtr& block) const;
  void moveBlocksLeft(const BlockPtr& block, int n);
  bool chkNoMoreMove() const;
  bool checkCell(int x, int y) const;
  bool checkCellViaWord(int x, int y, const std::string& word) const;
  bool checkCellViaWordDir(int x, int y, const std::string& word, int dir) const;
  static std::string invertWord(const std::string& text);

  // A whole gesture by cells, fed to the touch handler as touch id 1: down on the first cell,
  // moved over the others in order, released over the last. For tools that replay levels.
  void trace(const std::vector<Cell>& path);
  // The content point of a cell's centre as the touch mapping sees it.
  engine::Point screenPosition(int x, int y) const;

  // ---- hints ----
  HintRecord getHint() const;

  // ---- fields ----
  engine::RectPtr touchRect;
  std::string mapData;
  engine::json ansData;
  std::vector<std::string> answerWords;
  std::vector<std::string> clearedWords;
  std::string gamestate;
  bool isBlocksMoving = false;
  std::optional<FocusRect> focusRect;
  double offsetX = 0, offsetY = 0;
  double offx = 0, offy = 0;
  std::shared_ptr<engine::ImageSheet> keySheet;  // null while the key images are missing

  // Selection state.
  BlockPtr headBlock;
  std::vector<BlockPtr> selected;
  std::string selectDir;
  int selectedStep = -1;
  // Absent before the first update; a null block is the empty marker.
  std::optional<BlockPtr> lastBlock;
  int lastMoveX = 0, lastMoveY = 0;
  std::string selectedWord;
  bool isFocus = false;

  SelectedFn onSelected;
  BoardFn beforeClear, onClear, onLevelComplated;

  // Kept on the board for the game scene.
  std::optional<HintRecord> hintRec;
  bool lastWordCorrect = false;
  std::optional<int> lastSelectedCount;
  bool levelComplated = false;

 private:
  gameengine() = default;
  bool inside_focus(const engine::TouchEvent& e) const;
  void release_touch_focus();
  void stop_handlers();
  void call_selected(const std::vector<BlockPtr>* blocks, std::optional<int> step);
  void call_board(const BoardFn& fn, const char* name);

  BoardGrid grid_;
  std::vector<BlockPtr> blocks_;  // by id - 1; cleared blocks stay here, hidden
  int try_num_ = 0;
  uint64_t focus_touch_ = 1;
  engine::ListenerToken touch_listener_ = 0;
  engine::ListenerId frame_listener_ = 0;
  engine::TimerId ready_timer_ = 0;
  bool centred_ = false;
};

using GameEnginePtr = std::shared_ptr<gameengine>;

}  // namespace game
