#include "engine/web_view.h"

#include <algorithm>

#include "engine/display_shapes.h"

namespace engine {

std::shared_ptr<WebView> WebView::create(double width, double height) {
  std::shared_ptr<WebView> v(new WebView(width, height));
  // A blank page until something is drawn there.
  auto page = Rect::create(width, height);
  page->setFillColor(1, 1, 1, 1);
  v->insert(page);
  return v;
}

ListenerToken WebView::add_url_listener(UrlRequestListener fn) {
  listeners_.emplace_back(next_token_, std::move(fn));
  return next_token_++;
}

void WebView::remove_url_listener(ListenerToken token) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [token](const auto& l) { return l.first == token; }),
                   listeners_.end());
}

void WebView::deliver(const UrlRequestEvent& e) {
  if (removed()) return;
  // A listener may add or remove listeners (or remove the view): walk a copy.
  auto listeners = listeners_;
  for (const auto& [token, fn] : listeners) {
    if (removed()) return;
    fn(e);
  }
}

}  // namespace engine
