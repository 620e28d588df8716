// The paged slide view: a scroll view that does not coast after the finger lifts but snaps to
// the nearest page, and tells its owner which pages to load and unload around the current one
// (the page itself and its neighbours), so that a long strip of pages can be filled lazily.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/json.h"
#include "engine/widget_scrollview.h"

namespace tiltmoss::ui_slide {

class SlideView;

struct PageEvent {
  std::shared_ptr<SlideView> target;
  std::string name = "page";
  std::string phase;  // "load", "unload" or "changed"
  int x = 0, y = 0;   // page column and row, from 1
};

// Every scroll-view option is passed on (friction is always 0); `listener` still receives
// every scroll event, after the view's own handling.
struct SlideViewOptions : engine::widget::ScrollViewOptions {
  std::optional<double> paginationWidth;   // page size for snapping and page numbers; absent: width
  std::optional<double> paginationHeight;  // absent: height
  std::function<void(const PageEvent&)> onUIEvent;
  bool debug = false;  // red page guides drawn in the content
};

class SlideView : public engine::widget::ScrollView {
 public:
  // The current page, from 1; (1, 1) when made, whatever the start position.
  int xPageNum = 1, yPageNum = 1;
  // Whole pages counted in view sizes: floor(scrollWidth / width), floor(scrollHeight / height).
  int xPageCount = 0, yPageCount = 0;
  double paginationWidth = 0, paginationHeight = 0;
  std::function<void(const PageEvent&)> onUIEvent;

  // Scrolls to page (x, y), each clamped to 1 .. its page count, over time ms (a number or a
  // numeric text; absent: the scroll view's default); the page events follow on arrival. An
  // axis without a whole page keeps to its first page.
  void scrollToPage(int x, int y, const engine::json& time = nullptr);
  // True when page (xPageNum + dx, yPageNum + dy) exists.
  bool canScrollPageDelta(int dx, int dy) const;
  void scrollPageDelta(int dx, int dy, const engine::json& time = nullptr);
  // Sends "load" for the current page and its neighbours, "unload" for every other page
  // (column by column, each column's rows in order), then "changed" for the current page;
  // every page every time. Nothing without onUIEvent.
  void updatePageContent();

 private:
  friend std::shared_ptr<SlideView> newSlideView(SlideViewOptions options);
  explicit SlideView(const SlideViewOptions& o) : ScrollView(o) {}
  void snap();
  void scroll_and_count(double x, double y, std::optional<double> time);
};

std::shared_ptr<SlideView> newSlideView(SlideViewOptions options);

}  // namespace tiltmoss::ui_slide
