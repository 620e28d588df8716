// The table view: a vertical list of rows inside a scroll view. Each row is a group of its
// own height with a background of the row colour; the table calls onRowRender once when a
// row is inserted so that the caller fills it (the row's content is placed from its
// top-left corner), and onRowTouch as the row is touched:
//   "press"     the finger comes down on a row;
//   "release"   it lifts on the same row without having scrolled the list;
//   "cancelled" the finger moved far enough to scroll (the touch goes on as a scroll) or
//               lifted outside the row;
//   "tap"       a tap on the row, after its "release".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_group.h"
#include "engine/display_shapes.h"
#include "engine/json.h"
#include "engine/widget_scrollview.h"

namespace engine::widget {

class TableView;

class TableRow : public Group {
 public:
  int index() const { return index_; }  // from 1, in the order rows were inserted
  double rowWidth() const { return width_; }
  double rowHeight() const { return height_; }
  const json& params() const { return params_; }
  TableView* table() const { return table_; }

 private:
  friend class TableView;
  TableRow() = default;
  int index_ = 0;
  double width_ = 0, height_ = 0;
  json params_;
  TableView* table_ = nullptr;
  RectPtr background_;
  uint64_t touch_id_ = 0;
  bool pressed_ = false;
};

using TableRowPtr = std::shared_ptr<TableRow>;

struct RowRenderEvent {
  TableRowPtr row;
};

struct RowTouchEvent {
  std::string phase;
  TableRowPtr row;
  double x = 0, y = 0;
};

struct TableViewOptions {
  double left = 0, top = 0, width = 0, height = 0;
  bool hideBackground = false;  // else a white background under the rows
  Color backgroundColor{1, 1, 1, 1};
  bool noLines = false;  // else a thin grey line under each row
  bool isBounceEnabled = true;
  bool isLocked = false;
  std::function<void(const RowRenderEvent&)> onRowRender;
  std::function<bool(const RowTouchEvent&)> onRowTouch;
  std::function<bool(const ScrollEvent&)> listener;
};

struct RowOptions {
  double rowHeight = 40;
  Color rowColor{1, 1, 1, 1};
  json params;  // kept on the row for onRowRender and onRowTouch
};

class TableView : public Container {
 public:
  static std::shared_ptr<TableView> create(TableViewOptions options);

  TableRowPtr insertRow(const RowOptions& row);
  void deleteAllRows();
  int getNumRows() const { return static_cast<int>(rows_.size()); }
  TableRowPtr getRowAtIndex(int index) const;  // from 1; null outside the rows
  const ScrollViewPtr& scrollView() const { return scroll_; }

 protected:
  explicit TableView(const TableViewOptions& o) : Container(o.width, o.height), options_(o) {}

 private:
  bool on_row_touch(const TableRowPtr& row, const TouchEvent& e);
  bool report(const std::string& phase, const TableRowPtr& row, double x, double y);

  TableViewOptions options_;
  ScrollViewPtr scroll_;
  std::vector<TableRowPtr> rows_;
  double rows_height_ = 0;
};

using TableViewPtr = std::shared_ptr<TableView>;

}  // namespace engine::widget
