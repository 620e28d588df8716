/*
 * Runs the board on screen. create checks the record, and init builds a display block for each
 * letter, drops the blocks in and starts the touch and frame handlers. A touch is mapped to a
 * cell, selectBlocks marks the run from the head block to that cell, and endSelection clears the
 * run if its text is a level word. grid_ decides which block id is in which cell; the blocks are
 * told of the moves that board_rules makes there. uninit takes back the centring shift, clears the
 * blocks and stops the handlers.
 */
#include "game/gameengine.h"

#include <cmath>

#include "engine/random.h"
#include "engine/stage.h"
#include "engine/touch.h"
#include "engine/transition.h"
#include "game/board_hint.h"
#include "game/board_rules.h"
#include "game/info_game.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/ui/mgr_res.h"

namespace game {

namespace ig = game::info_game;
namespace log = tiltmoss::log;
using tiltmoss::mod_utils::scall;

namespace {

constexpr double kCell = ig::GAME_MAP_CELL_WIDTH;
constexpr double kEdge = 10;       // a run ends when the finger comes this close to the screen's edge
constexpr double kFocusInset = 5;  // focusRect is this much smaller on each side

// Gives null when there is no runtime or the image file is not found; newKeyImage then passes that
// null sheet on to key_image::create.
std::shared_ptr<engine::ImageSheet> load_key_sheet() {
  auto* rt = engine::Runtime::current_or_null();
  if (!rt) return nullptr;
  auto path =
      rt->files().path_for(tiltmoss::mgr_res::getFileName("images/keys.png"), engine::Folder::Resource);
  if (!path || !engine::Files::exists(*path)) return nullptr;
  // 680 x 204: 10 columns by 3 rows of 68 x 68 frames, numbered row by row from the top left.
  return engine::ImageSheet::create(*path, {{"width", 68}, {"height", 68}, {"numFrames", 30}});
}

}  // namespace

// Returns null for a record that parse_record refuses, after logging the reason. The grid of a new
// board stays empty until init places the map.
std::shared_ptr<gameengine> gameengine::create(const engine::json& record) {
  std::string why;
  auto parsed = board_rules::parse_record(record, &why);
  if (!parsed) {
    log::error("gameengine: the level cannot be loaded:", why);
    return nullptr;
  }
  std::shared_ptr<gameengine> b(new gameengine());
  b->mapData = std::move(parsed->map);
  b->ansData = std::move(parsed->ans);
  b->answerWords = std::move(parsed->answerWords);
  b->gamestate = ig::GAMESTATE_READY;
  b->keySheet = load_key_sheet();
  return b;
}

gameengine::~gameengine() {
  stop_handlers();
}

// Each id is zeroed once its handler is removed, so uninit and the destructor can both call this.
// The runtime may already be gone by then, hence the null tests.
void gameengine::stop_handlers() {
  auto* rt = engine::Runtime::current_or_null();
  if (touch_listener_) remove_listener(touch_listener_);
  touch_listener_ = 0;
  if (rt && frame_listener_) rt->remove_frame_listener(frame_listener_);
  frame_listener_ = 0;
  // The drop-in timer must not reach a board that has been let go.
  if (rt && ready_timer_) rt->cancel_timer(ready_timer_);
  ready_timer_ = 0;
}

// ---------------------------------------------------------------- life

void gameengine::init(double x, double y) {
  engine::Runtime& rt = engine::Runtime::current();
  // shared_from_this needs the board to be owned by a shared_ptr already. The handlers below
  // capture the weak pointer, so they do not keep the board alive and do nothing once it is gone.
  auto self = std::static_pointer_cast<gameengine>(shared_from_this());
  std::weak_ptr<gameengine> weak = self;

  gamestate = ig::GAMESTATE_LOADING;
  offx = x;
  offy = y;
  auto& stage = rt.service<engine::Stage>();
  double cw = stage.contentWidth(), ch = stage.contentHeight();
  // A rectangle the size of the content, there to receive touches between the blocks as well. Its
  // position is the content's centre relative to the offset passed in: with a width of 320 and x =
  // 100 it is set at 60.
  touchRect = engine::Rect::create(cw, ch);
  touchRect->set_x(cw / 2 - x);
  touchRect->set_y(ch / 2 - y);
  touchRect->set_alpha(0);
  // Keeps the rectangle open to touches although its alpha is 0.
  touchRect->set_isHitTestable(true);
  insert(touchRect);

  double drop_ms = 0;
  int drop_col = 0;
  board_rules::place_map(grid_, mapData, [&](int id, Cell c, char letter) {
    BlockPtr block = obj_block::create(*this, letter, c.x, c.y);
    // place_map hands out ids 1, 2, 3 and so on in call order, so appending here puts id n at
    // blocks_[n - 1]. getBlock and the move callbacks rely on that.
    block->id_ = id;
    blocks_.push_back(block);
    insert(block);
    // Higher rows and columns further right take longer, so the blocks land one after another:
    // cell (1, 1) falls 950 in 650 ms, cell (8, 11) falls 2450 in 2000 ms. The offset is put on
    // sp(), and the tween brings it back to 0.
    double fall = 800 + 150 * c.y;
    double time = 500 + 100 * c.y + 50 * c.x;
    block->sp()->set_y(-fall);
    engine::TweenParams tp;
    tp.time = time;
    tp.set("y", 0);
    engine::transition::to(block->sp(), tp);
    drop_ms = time;
    drop_col = c.x;
  });

  // A map may leave blocks hanging or columns empty, so the grid is settled once before play.
  // blocks_ must be complete by now, as the moves look blocks up by id.
  rebuildBlocks();

  // The last block made is the top of the right-most used column: not always the longest drop.
  ready_timer_ = rt.perform_with_delay(drop_ms, [weak](const engine::TimerEvent&) {
    if (auto b = weak.lock()) {
      // The timer has fired, so its id is dropped and stop_handlers will not cancel it later.
      b->ready_timer_ = 0;
      b->gamestate = ig::GAMESTATE_READY;
    }
  });

  touch_listener_ = add_touch_listener([weak](const engine::TouchEvent& e) {
    auto b = weak.lock();
    return b ? b->touch(e) : false;
  });
  frame_listener_ = rt.add_frame_listener([weak](const engine::FrameEvent&) {
    if (auto b = weak.lock()) b->on_frame();
  });

  // The map is read column by column, so drop_col is the right-most column that had a block. The
  // board moves right by half the unused width: two unused columns give a shift of one cell.
  if (drop_col < ig::GAME_MAP_WIDTH) {
    offsetX = kCell * (ig::GAME_MAP_WIDTH - drop_col) / 2;
    set_x(this->x() + offsetX);
  }
  // Lets uninit take the shift back once, however often it is called.
  centred_ = true;
}

// touch subtracts these offsets from the finger's position and screenPosition adds them, so they
// have to follow the board when it is placed elsewhere.
void gameengine::set_offxy(double x, double y) {
  offx = x;
  offy = y;
}

void gameengine::uninit() {
  if (centred_) set_x(x() - offsetX);
  centred_ = false;
  log::debug("gameengine,uninit");
  clearAll();
  stop_handlers();
}

// ---------------------------------------------------------------- grid

engine::Point gameengine::getDisplayPosition(int x, int y) const {
  // Column 4 lies at x = 0 and rows go up as y falls: cell (6, 2) is at two cell widths and minus
  // two cell heights.
  return {kCell * (x - 4), -ig::GAME_MAP_CELL_HEIGHT * static_cast<double>(y)};
}

// The inverse of getDisplayPosition, with the centring shift taken out. Half a cell is added so
// that a cell reaches equally far to both sides of its centre: two widths right of the shift gives
// floor(2.5) + 4 = 6. floor keeps negative positions in the right cell, where a plain cast would
// round toward zero. The result may be off the grid, for which getBlock gives null.
Cell gameengine::getMappedPosition(double px, double py) const {
  int col = static_cast<int>(std::floor((px + kCell / 2 - offsetX) / kCell)) + 4;
  int row = -static_cast<int>(std::floor((py + ig::GAME_MAP_CELL_HEIGHT / 2.0) / ig::GAME_MAP_CELL_HEIGHT));
  return {col, row};
}

BlockPtr gameengine::getBlock(std::optional<int> x, std::optional<int> y) const {
  if (!x || !y) return nullptr;
  int id = grid_.id_at(*x, *y);
  // Id 0 stands for an empty cell or one off the grid; the upper test covers ids written by
  // setBlock that have no entry in blocks_.
  if (id <= 0 || id > static_cast<int>(blocks_.size())) return nullptr;
  return blocks_[static_cast<size_t>(id - 1)];
}

// Writes the grid alone and does not tell the block its new cell. getBlock looks the block up by
// id, so the content must be one of this board's own.
void gameengine::setBlock(int x, int y, const BlockPtr& content) {
  if (!content) {
    grid_.clear(x, y);
    return;
  }
  grid_.set(x, y, {content->id(), content->letter()});
}

void gameengine::clearBlock(int x, int y) {
  grid_.clear(x, y);
}

bool gameengine::clearAll() {
  // The blocks are gathered before the first one is cleared, so the scan reads a grid that no
  // clear() call can have changed.
  std::vector<BlockPtr> on_grid;
  for (int x = 1; x <= BoardGrid::kWidth; ++x)
    for (int y = 1; y <= BoardGrid::kHeight; ++y)
      if (BlockPtr b = getBlock(x, y)) on_grid.push_back(b);
  for (const BlockPtr& b : on_grid) b->clear();
  return true;
}

void gameengine::on_frame() {
  if (gamestate != ig::GAMESTATE_READY) return;
  // Worked out afresh in each frame once the board is ready. The loop does not stop at the first
  // moving block, because each block on the grid needs its on_frame call.
  isBlocksMoving = false;
  for (int x = 1; x <= BoardGrid::kWidth; ++x)
    for (int y = 1; y <= BoardGrid::kHeight; ++y)
      if (BlockPtr b = getBlock(x, y); b && b->on_frame()) isBlocksMoving = true;
}

std::shared_ptr<key_image> gameengine::newKeyImage(char letter) const {
  return key_image::create(keySheet, letter);
}

// ---------------------------------------------------------------- callbacks

void gameengine::call_selected(const std::vector<BlockPtr>* blocks, std::optional<int> step) {
  if (onSelected) scall(onSelected, *this, blocks, step);
}

void gameengine::call_board(const BoardFn& fn, const char*) {
  if (fn) scall(fn, *this);
}

// ---------------------------------------------------------------- touches

bool gameengine::inside_focus(const engine::TouchEvent& e) const {
  // Without a focusRect the whole screen counts. With one from 0 to 320, x has to lie between 5
  // and 315.
  if (!focusRect) return true;
  const FocusRect& r = *focusRect;
  return e.x >= r.left + kFocusInset && e.x <= r.right - kFocusInset && e.y >= r.top + kFocusInset &&
         e.y <= r.bottom - kFocusInset;
}

void gameengine::takeFocus(const engine::TouchEvent& e) {
  if (auto* rt = engine::Runtime::current_or_null())
    rt->service<engine::Stage>().setFocus(shared_from_this(), e.id);
  // The id is kept because release_touch_focus gets no event to read it from.
  focus_touch_ = e.id;
  isFocus = true;
}

void gameengine::release_touch_focus() {
  if (auto* rt = engine::Runtime::current_or_null()) rt->service<engine::Touch>().release_focus(focus_touch_);
  isFocus = false;
}

bool gameengine::touch(const engine::TouchEvent& e) {
  // Touches are taken but have no effect while blocks are on their way to new cells.
  if (isBlocksMoving) return true;
  Cell c = getMappedPosition(e.x - offx, e.y - offy);
  BlockPtr content = getBlock(c.x, c.y);

  if (e.phase == "began") {
    // Focus is taken even when the finger comes down on an empty cell; the first block it then
    // reaches becomes the head in the "moved" branch.
    takeFocus(e);
    if (inside_focus(e) && content) {
      headBlock = content;
      content->setState(ig::KEY_STATE_SELECTED);
      selectBlocks(c.x, c.y);
      lastMoveX = c.x;
      lastMoveY = c.y;
    }
    return false;  // what lies beneath sees the touch go down too
  }
  // Later phases count only for a touch whose "began" was taken here.
  if (!isFocus) return false;

  if (e.phase == "moved") {
    // Outside the focus area the selection stays as it was, and the touch still counts as handled.
    if (!inside_focus(e)) return true;
    if (!headBlock) {
      if (!content) return true;
      headBlock = content;
      content->setState(ig::KEY_STATE_SELECTED);
      selectBlocks(c.x, c.y);
    }
    selectBlocks(c.x, c.y);
    double cw = 0, ch = 0;
    if (auto* rt = engine::Runtime::current_or_null()) {
      cw = rt->service<engine::Stage>().contentWidth();
      ch = rt->service<engine::Stage>().contentHeight();
    }
    // Reaching the screen's edge finishes the run as a release would. The focus stays, so moving
    // back over a block starts a new run with that block as its head.
    if (e.x < kEdge || e.y < kEdge || e.x > cw - kEdge || e.y > ch - kEdge) endSelection();
    lastMoveX = c.x;
    lastMoveY = c.y;
    return true;
  }

  if (e.phase == "ended" || e.phase == "cancelled") {
    release_touch_focus();
    // The run goes to the last cell recorded by "began" or "moved", not to the place where the
    // finger lifts. A cancelled touch is judged in the same way, so its run can still clear a
    // word.
    selectBlocks(lastMoveX, lastMoveY);
    endSelection();
    ++try_num_;
    return true;
  }
  return true;
}

// Finishes the selection as a lifted finger does, a possible clear included, but does not add to
// try_num_.
void gameengine::rmvFocus() {
  release_touch_focus();
  selectBlocks(lastMoveX, lastMoveY);
  endSelection();
}

// ---------------------------------------------------------------- selection and release

void gameengine::selectBlocks(int x, int y) {
  BlockPtr content = getBlock(x, y);
  // While the finger stays on one block, a run of two or more is already right, and onSelected is
  // not called again for it.
  if (lastBlock && *lastBlock == content && selected.size() > 1) return;
  lastBlock = content;
  std::vector<BlockPtr> old;
  old.swap(selected);
  // The old run goes back to normal before the new one is marked, so a block that belongs to both
  // ends up selected.
  for (const BlockPtr& b : old) b->setState(ig::KEY_STATE_NORMAL);
  if (!headBlock) return;

  board_rules::Run run = board_rules::select_run(grid_, headBlock->pos(), x, y);
  selectDir = run.horizontal ? ig::WORD_DIR_HORIZONTAL : ig::WORD_DIR_VERTICAL;
  selectedStep = run.step;
  selected.push_back(headBlock);
  // Starts at 1 because the first cell of the run is the head, which has just been added.
  for (size_t i = 1; i < run.cells.size(); ++i)
    if (BlockPtr b = getBlock(run.cells[i].x, run.cells[i].y)) selected.push_back(b);
  for (const BlockPtr& b : selected) b->setState(ig::KEY_STATE_SELECTED);
  // The listener gets a copy, so a call back into the board cannot change the list it is reading.
  std::vector<BlockPtr> run_blocks = selected;
  call_selected(&run_blocks, selectedStep);
}

std::string gameengine::getSelectedWord(const std::vector<BlockPtr>* blocks, std::optional<int>) const {
  std::string out;
  if (!blocks) return out;
  for (const BlockPtr& b : *blocks)
    if (b) out.push_back(b->letter());
  return out;
}

bool gameengine::checkAnswer(const std::string& text) const {
  return board_rules::check_answer(answerWords, text);
}

bool gameengine::chkSelected() const {
  return checkAnswer(getSelectedWord(&selected));
}

bool gameengine::chkClear() const {
  return grid_.empty();
}

void gameengine::endSelection() {
  // Without a head there is nothing to finish. This makes the call harmless after the run has
  // already ended at the screen's edge.
  if (!headBlock) return;
  // The callbacks may call back into the board: work on a copy of the run.
  std::vector<BlockPtr> run = selected;
  selectedWord = getSelectedWord(&run);
  for (const BlockPtr& b : run) b->setState(ig::KEY_STATE_SELECTED);
  call_selected(&run, selectedStep);
  if (checkAnswer(selectedWord)) {
    // beforeClear runs while the blocks are still on the grid and the word is not yet in
    // clearedWords; onClear runs after both have changed.
    call_board(beforeClear, "beforeClear");
    // The text is stored as it was traced; the hint search also accepts it reversed.
    clearedWords.push_back(selectedWord);
    for (const BlockPtr& b : run) b->clear();
    call_board(onClear, "onClear");
  }
  for (const BlockPtr& b : run) b->setState(ig::KEY_STATE_NORMAL);
  selected.clear();
  // Tested again because a callback may have ended the selection itself.
  if (headBlock) headBlock->setState(ig::KEY_STATE_NORMAL);
  headBlock.reset();
  // A null run with no step tells the listener that nothing is selected any more.
  call_selected(nullptr, std::nullopt);
  if (chkClear() && onLevelComplated) call_board(onLevelComplated, "onLevelComplated");
}

// ---------------------------------------------------------------- gravity and closing

void gameengine::rebuildBlocks() {
  // rebuild changes the grid first and then reports each move, and the block with that id is given
  // its new cell. A block can be reported twice, once for falling and once for moving left.
  board_rules::rebuild(grid_, [this](int id, Cell, Cell to) {
    if (id > 0 && id <= static_cast<int>(blocks_.size()))
      blocks_[static_cast<size_t>(id - 1)]->moved(to.x, to.y);
  });
}

bool gameengine::checkBlockDown(const BlockPtr& block) const {
  return block && board_rules::check_block_down(grid_, block->pos());
}

// A null block gives cell (0, 0), which is off the grid.
Cell gameengine::getBlockDown(const BlockPtr& block) const {
  return block ? board_rules::get_block_down(grid_, block->pos()) : Cell{};
}

bool gameengine::checkCol(int x) const {
  return board_rules::check_col(grid_, x);
}

bool gameengine::checkBlockLeft(const BlockPtr& block) const {
  return block && board_rules::check_block_left(grid_, block->pos());
}

int gameengine::getBlockLeft(const BlockPtr& block) const {
  return block ? board_rules::get_block_left(grid_, block->pos().x) : 0;
}

// n should be no more than getBlockLeft gives for this block, because move_blocks_left does not
// check that the target cells are empty.
void gameengine::moveBlocksLeft(const BlockPtr& block, int n) {
  if (!block) return;
  board_rules::move_blocks_left(grid_, block->pos().x, n, [this](int id, Cell, Cell to) {
    if (id > 0 && id <= static_cast<int>(blocks_.size()))
      blocks_[static_cast<size_t>(id - 1)]->moved(to.x, to.y);
  });
}

bool gameengine::chkNoMoreMove() const {
  return board_rules::chk_no_more_move(grid_, answerWords);
}
bool gameengine::checkCell(int x, int y) const {
  return board_rules::check_cell(grid_, x, y, answerWords);
}
bool gameengine::checkCellViaWord(int x, int y, const std::string& word) const {
  return board_rules::check_cell_via_word(grid_, x, y, word);
}
bool gameengine::checkCellViaWordDir(int x, int y, const std::string& word, int dir) const {
  return board_rules::check_cell_via_word_dir(grid_, x, y, word, dir);
}
std::string gameengine::invertWord(const std::string& text) {
  return board_rules::invert_word(text);
}

// ---------------------------------------------------------------- tracing by cell

engine::Point gameengine::screenPosition(int x, int y) const {
  engine::Point p = getDisplayPosition(x, y);
  // Undoes what touch and getMappedPosition subtract, so a touch sent to this point maps back to
  // cell (x, y).
  return {p.x + offsetX + offx, p.y + offy};
}

// Plays the path as touch events sent through touch, so focusRect, the edge test and the
// moving-blocks test apply as for a finger. The path {(1, 1), (4, 1)} sends "began" at the first
// cell, then "moved" and "ended" at the second, and selects the blocks between them too.
void gameengine::trace(const std::vector<Cell>& path) {
  if (path.empty()) return;
  // Holds the board until the last event is done, even if a callback lets go of it.
  auto self = shared_from_this();
  auto event = [&](const char* phase, const Cell& c) {
    engine::Point p = screenPosition(c.x, c.y);
    engine::TouchEvent e;
    e.phase = phase;
    e.x = p.x;
    e.y = p.y;
    e.id = 1;
    e.target = self;
    touch(e);
  };
  event("began", path.front());
  for (size_t i = 1; i < path.size(); ++i) event("moved", path[i]);
  event("ended", path.back());
}

// ---------------------------------------------------------------- hints

gameengine::HintRecord gameengine::getHint() const {
  // Needs a running runtime, as the picks come from its shared Random service.
  auto& rnd = engine::Runtime::current().service<engine::Random>();
  board_hint::Result r = board_hint::find(ansData, answerWords, clearedWords, grid_, rnd);
  HintRecord rec;
  rec.ret = r.ret;
  rec.word = r.word;
  rec.errorWord = r.errorWord;
  // The cells come first letter first, and the blocks keep that order; for a result without a
  // found word the list stays empty.
  for (const Cell& c : r.cells)
    if (BlockPtr b = getBlock(c.x, c.y)) rec.blocks.push_back(b);
  rec.offsetX = offsetX;
  rec.offsetY = offsetY;
  return rec;
}

}  // namespace game
