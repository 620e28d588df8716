/*
 * Turns a scroll view into one that comes to rest on page boundaries. newSlideView wraps the
 * caller's listener, so that an "ended" scroll event runs snap, which picks the nearest page.
 * Snapping and the page calls all go through scroll_and_count, whose arrival callback works out
 * the page numbers from the content position and then has updatePageContent send the events. Page
 * n starts at content position -(n - 1) times the page size. The page numbers therefore change on
 * arrival, not when a scroll is asked for.
 */
#include "tiltmoss/ui/ui_slide.h"

#include <algorithm>
#include <cmath>

#include "engine/display_shapes.h"
#include "engine/runtime.h"

namespace tiltmoss::ui_slide {

namespace {

// Also the duration of a page scroll whose caller gives no time.
constexpr double kSnapMs = 400;
constexpr double kFirstUpdateMs = 1000;

// The nearest multiple of size (an exact half goes toward the first page), kept between the
// first and the last whole page. Absent when v already lies on a multiple.
std::optional<double> snap_target(double v, double size, int count) {
  if (size <= 0) return std::nullopt;
  const double q = v / size;
  if (q == std::floor(q)) return std::nullopt;
  const double last = std::max(count, 1) - 1;
  // With size 320 and three pages, -500 gives q = -1.5625, rounded to -2, so the target is -640.
  // The clamp brings an overscroll back, and max(count, 1) keeps its bounds in order when there is
  // no whole page.
  return std::clamp(std::floor(q + 0.5), -last, 0.0) * size;
}

}  // namespace

std::shared_ptr<SlideView> newSlideView(SlideViewOptions options) {
  // The view's own handling comes first; it reaches the view through this handle.
  auto self = std::make_shared<std::weak_ptr<SlideView>>();
  auto caller = std::move(options.listener);
  options.friction = 0;
  options.listener = [self, caller](const engine::widget::ScrollEvent& e) {
    // The handle is filled only after setup, so an event raised before that goes to the caller's
    // listener alone.
    if (auto view = self->lock(); view && e.phase == "ended") view->snap();
    return caller ? caller(e) : false;
  };
  std::shared_ptr<SlideView> view(new SlideView(options));
  SlideView::setup(view);
  *self = view;

  view->paginationWidth = options.paginationWidth.value_or(options.width);
  view->paginationHeight = options.paginationHeight.value_or(options.height);
  view->onUIEvent = std::move(options.onUIEvent);
  view->xPageCount =
      options.width > 0 ? static_cast<int>(std::floor(view->scrollWidth() / options.width)) : 0;
  view->yPageCount =
      options.height > 0 ? static_cast<int>(std::floor(view->scrollHeight() / options.height)) : 0;

  if (options.debug && view->paginationWidth > 0) {
    for (double x = 1; x <= view->scrollWidth(); x += view->paginationWidth) {
      auto guide = engine::Line::create({{0, 0}, {0, view->scrollHeight() - 5}});
      guide->setStrokeColor(1, 0, 0);
      guide->set_x(x);
      view->insertContent(guide);
    }
  }

  std::weak_ptr<SlideView> weak = view;
  engine::Runtime::current().perform_with_delay(kFirstUpdateMs, [weak](const engine::TimerEvent&) {
    if (auto v = weak.lock(); v && !v->removed()) v->updatePageContent();
  });
  return view;
}

void SlideView::snap() {
  const engine::Point at = getContentPosition();
  auto tx = snap_target(at.x, paginationWidth, xPageCount);
  auto ty = snap_target(at.y, paginationHeight, yPageCount);
  // A scroll that ends exactly on a page in both axes starts no movement, so no arrival and no
  // page events follow.
  if (!tx && !ty) return;
  scroll_and_count(tx.value_or(at.x), ty.value_or(at.y), kSnapMs);
}

void SlideView::scroll_and_count(double x, double y, std::optional<double> time) {
  std::weak_ptr<SlideView> weak = std::static_pointer_cast<SlideView>(shared_from_this());
  auto arrived = [weak] {
    auto v = weak.lock();
    if (!v || v->removed()) return;
    const engine::Point p = v->getContentPosition();
    // At -640 with pages 320 wide, floor gives -2 and the page number is 3.
    if (v->paginationWidth > 0) v->xPageNum = 1 - static_cast<int>(std::floor(p.x / v->paginationWidth));
    if (v->paginationHeight > 0) v->yPageNum = 1 - static_cast<int>(std::floor(p.y / v->paginationHeight));
    v->updatePageContent();
  };
  if (time)
    scrollToPosition(x, y, *time, arrived);
  else
    scrollToPosition(x, y, kSnapMs, arrived);
}

void SlideView::scrollToPage(int x, int y, const engine::json& time) {
  x = std::min(std::max(x, 1), std::max(xPageCount, 1));
  y = std::min(std::max(y, 1), std::max(yPageCount, 1));
  scroll_and_count(-(x - 1) * paginationWidth, -(y - 1) * paginationHeight, engine::to_number(time));
}

bool SlideView::canScrollPageDelta(int dx, int dy) const {
  const int x = xPageNum + dx, y = yPageNum + dy;
  return x >= 1 && x <= xPageCount && y >= 1 && y <= yPageCount;
}

void SlideView::scrollPageDelta(int dx, int dy, const engine::json& time) {
  scrollToPage(xPageNum + dx, yPageNum + dy, time);
}

void SlideView::updatePageContent() {
  if (!onUIEvent) return;
  auto self = std::static_pointer_cast<SlideView>(shared_from_this());
  // A copy: the owner may replace its handler while the events go out.
  auto send = onUIEvent;
  for (int i = 1; i <= xPageCount; ++i)
    for (int j = 1; j <= yPageCount; ++j) {
      // Diagonal neighbours count too: at page (2, 2) of a 4 by 4 grid, nine pages get "load" and
      // seven get "unload".
      const bool near = std::abs(i - xPageNum) <= 1 && std::abs(j - yPageNum) <= 1;
      send(PageEvent{self, "page", near ? "load" : "unload", i, j});
    }
  send(PageEvent{self, "page", "changed", xPageNum, yPageNum});
}

}  // namespace tiltmoss::ui_slide
