/*
 * Stacks rows from top to bottom in a scroll view that moves only vertically, and decides for each
 * touch on a row whether it is a press or a scroll. insertRow places a row below the earlier ones
 * and sends its touches to on_row_touch, which reports phases through report. Once the finger
 * wanders too far, the row gives up the touch and the scroll view takes it over. rows_ and
 * rows_height_ must change together, as the next row's index and place come from them.
 */
#include "engine/widget_tableview.h"

#include <cmath>

#include "engine/touch.h"

namespace engine::widget {

namespace {
// How far a finger may wander on a row before the touch becomes a scroll.
constexpr double kScrollSlop = 10;
constexpr double kLineHeight = 1;
}  // namespace

std::shared_ptr<TableView> TableView::create(TableViewOptions options) {
  std::shared_ptr<TableView> t(new TableView(options));
  t->set_x(options.left + options.width / 2);
  t->set_y(options.top + options.height / 2);
  // Inserted before the scroll view, so it lies behind the rows and stays still while they scroll.
  if (!options.hideBackground) {
    auto bg = Rect::create(options.width, options.height);
    bg->setFillColor(options.backgroundColor);
    t->insert(bg);
  }
  ScrollViewOptions so;
  // Placed from the table's centre, so this corner puts the scroll view's own centre at (0, 0).
  so.left = -options.width / 2;
  so.top = -options.height / 2;
  so.width = options.width;
  so.height = options.height;
  so.scrollHeight = options.height;
  so.horizontalScrollDisabled = true;
  so.isBounceEnabled = options.isBounceEnabled;
  so.isLocked = options.isLocked;
  so.listener = options.listener;
  t->scroll_ = ScrollView::create(so);
  t->insert(t->scroll_);
  return t;
}

TableRowPtr TableView::insertRow(const RowOptions& ro) {
  TableRowPtr row(new TableRow());
  row->index_ = getNumRows() + 1;
  row->width_ = width();
  row->height_ = std::max(0.0, ro.rowHeight);
  row->params_ = ro.params;
  row->table_ = this;
  // The row's top is the sum of the heights so far: after rows of 40 and 60 it is 100.
  row->set_y(rows_height_);
  row->background_ = Rect::create(row->width_, row->height_);
  row->background_->setFillColor(ro.rowColor);
  row->background_->set_x(row->width_ / 2);
  row->background_->set_y(row->height_ / 2);
  row->insert(row->background_);
  if (!options_.noLines) {
    auto line = Rect::create(row->width_, kLineHeight);
    line->setFillColor(0.8, 0.8, 0.8);
    line->set_x(row->width_ / 2);
    // The line lies inside the row's bottom edge: in a row of 40 it covers 39 to 40.
    line->set_y(row->height_ - kLineHeight / 2);
    row->insert(line);
  }
  rows_.push_back(row);
  rows_height_ += row->height_;
  scroll_->insertContent(row);
  scroll_->setScrollHeight(std::max(rows_height_, height()));

  std::weak_ptr<TableView> weak_table = std::static_pointer_cast<TableView>(shared_from_this());
  std::weak_ptr<TableRow> weak_row = row;
  row->add_touch_listener([weak_table, weak_row](const TouchEvent& e) {
    auto t = weak_table.lock();
    auto r = weak_row.lock();
    return t && r && t->on_row_touch(r, e);
  });
  row->add_tap_listener([weak_table, weak_row](const TapEvent& e) {
    auto t = weak_table.lock();
    auto r = weak_row.lock();
    return t && r && t->report("tap", r, e.x, e.y);
  });
  // Called last, so the handler gets a finished row, and what it inserts comes after the
  // background and the line.
  if (options_.onRowRender) options_.onRowRender(RowRenderEvent{row});
  return row;
}

void TableView::deleteAllRows() {
  auto rows = std::move(rows_);
  rows_.clear();
  for (auto& r : rows) {
    // report refuses a row without its table, so a touch still held on a deleted row reaches no
    // handler.
    r->table_ = nullptr;
    r->removeSelf();
  }
  rows_height_ = 0;
  scroll_->setScrollHeight(height());
  // A time of 0 also ends a glide or scroll in progress.
  scroll_->scrollToPosition(std::nullopt, 0, 0);
}

TableRowPtr TableView::getRowAtIndex(int index) const {
  if (index < 1 || index > getNumRows()) return nullptr;
  return rows_[static_cast<size_t>(index - 1)];
}

bool TableView::report(const std::string& phase, const TableRowPtr& row, double x, double y) {
  if (!options_.onRowTouch || row->table_ != this) return false;
  // The handler may delete every row: keep the row alive while it runs.
  TableRowPtr hold = row;
  options_.onRowTouch(RowTouchEvent{phase, hold, x, y});
  return true;
}

bool TableView::on_row_touch(const TableRowPtr& row, const TouchEvent& e) {
  auto& touch = Runtime::current().service<Touch>();
  if (e.phase == "began") {
    row->pressed_ = true;
    row->touch_id_ = e.id;
    touch.set_focus(row, e.id);
    report("press", row, e.x, e.y);
    return true;
  }
  if (!row->pressed_ || e.id != row->touch_id_) return false;
  if (e.phase == "moved") {
    // The distance is measured from where the touch began: 6 across and 8 down is exactly 10 and
    // still a press, 6 and 9 is about 10.8 and scrolls. In a locked table the touch stays with the
    // row.
    if (std::hypot(e.x - e.xStart, e.y - e.yStart) > kScrollSlop && !options_.isLocked) {
      row->pressed_ = false;
      report("cancelled", row, e.x, e.y);
      scroll_->takeFocus(e);
    }
    return true;
  }
  row->pressed_ = false;
  touch.release_focus(e.id);
  // In the row's own coordinates, so a row that has scrolled is judged where it stands now.
  Point local = row->contentToLocal(e.x, e.y);
  bool inside = local.x >= 0 && local.x <= row->width_ && local.y >= 0 && local.y <= row->height_;
  report(e.phase == "ended" && inside ? "release" : "cancelled", row, e.x, e.y);
  return true;
}

}  // namespace engine::widget
