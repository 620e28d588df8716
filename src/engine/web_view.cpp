/*
 * Gives a view that does not render remote pages itself: request fetches an http or https address,
 * and on success the page opens in the system browser while the view shows a sheet naming the
 * address. Listeners then get "loaded", or an error event if the fetch failed. fetch_ holds the id
 * of the pending request, 0 when there is none; a new request, stop and removal all cancel it
 * through cancel_fetch.
 */
#include "engine/web_view.h"

#include <algorithm>

#include "engine/call_record.h"
#include "engine/display_shapes.h"
#include "engine/display_text.h"
#include "engine/font.h"
#include "engine/http.h"
#include "engine/runtime.h"
#include "engine/system_browser.h"

namespace engine {

namespace {

constexpr double kAddressFontSize = 22;
constexpr size_t kAddressLines = 6;

// The address cut into lines no wider than max_width (it holds no spaces to wrap at), the
// last line ending in "..." when the address is longer than the lines can hold.
std::string address_lines(const std::string& url, double max_width) {
  auto fits = [&](const std::string& piece) {
    return font::layout(font::kSystemFont, kAddressFontSize, piece).width <= max_width;
  };
  std::string out;
  size_t at = 0;
  for (size_t line = 0; at < url.size(); ++line) {
    if (line == kAddressLines) {
      // Shortens the last line until it fits together with the dots. Stopping at a newline keeps
      // the lines above intact.
      while (!out.empty() && out.back() != '\n' && !fits(out.substr(out.rfind('\n') + 1) + "..."))
        out.pop_back();
      out += "...";
      break;
    }
    // The longest piece from here that fits; at least one character.
    size_t lo = 1, hi = url.size() - at;
    while (lo < hi) {
      // Rounded up so that the search ends: with lo 3 and hi 4, mid is 4, whereas rounding down
      // would give 3 and lo = mid would change nothing.
      const size_t mid = (lo + hi + 1) / 2;
      if (fits(url.substr(at, mid)))
        lo = mid;
      else
        hi = mid - 1;
    }
    if (line) out += '\n';
    out += url.substr(at, lo);
    at += lo;
  }
  return out;
}

}  // namespace

// Under a virtual clock no page is fetched; request then just records the call and clears the old
// sheet.
WebPages::WebPages(Runtime& rt) : fetches_(rt.virtual_clock() == nullptr) {}

std::shared_ptr<WebView> WebView::create(double width, double height) {
  std::shared_ptr<WebView> v(new WebView(width, height));
  // A blank page until something is drawn there.
  auto page = Rect::create(width, height);
  page->setFillColor(1, 1, 1, 1);
  v->insert(page);
  return v;
}

bool WebView::is_remote(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

void WebView::request(const std::string& url) {
  // Recorded before any of the early exits, so requests that fetch nothing are kept too.
  record_call(requests_, url);
  cancel_fetch();
  if (remote_page_) remote_page_->removeSelf();
  remote_page_.reset();
  Runtime* rt = Runtime::current_or_null();
  if (!rt || removed() || !is_remote(url) || !rt->service<WebPages>().fetches()) return;
  HttpRequest req;
  req.url = url;
  // Held weakly so that a pending fetch does not keep the view alive; the callback does nothing if
  // the view has gone or been removed.
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
  fetch_ = rt->service<Http>().request(std::move(req), [weak, url](const HttpResponse& r) {
    auto self = weak.lock();
    if (!self || self->removed()) return;
    // The request is over, so its id is forgotten before listeners run; one that calls request or
    // stop then has no finished fetch to cancel.
    self->fetch_ = 0;
    if (r.is_error) {
      self->deliver({url, "other", -1, r.error});
      return;
    }
    self->show_remote_page(url);
    Runtime::current().service<SystemBrowser>().openURL(url);
    self->deliver({url, "loaded"});
  });
}

void WebView::stop() {
  ++stops_;
  cancel_fetch();
}

void WebView::cancel_fetch() {
  if (!fetch_) return;
  if (Runtime* rt = Runtime::current_or_null()) rt->service<Http>().cancel(fetch_);
  fetch_ = 0;
}

void WebView::on_removed() {
  cancel_fetch();
  Container::on_removed();
}

void WebView::show_remote_page(const std::string& url) {
  // The page itself shows in the system browser; the view says where it went.
  remote_page_ = Group::create();
  auto sheet = Rect::create(width(), height());
  sheet->setFillColor(1, 1, 1, 1);
  remote_page_->insert(sheet);
  // Positions count from the middle of the view: at a height of 800, top is -400 and the address
  // starts at -340.
  const double top = -height() / 2;
  TextOptions a;
  a.text = address_lines(url, width() - 40);
  a.fontSize = kAddressFontSize;
  auto address = Text::create(a);
  address->setFillColor({0.07, 0.54, 0.70, 1});
  address->set_anchorY(0);
  address->set_y(top + 60);
  remote_page_->insert(address);
  TextOptions l;
  l.text = "This page opened in the system browser.";
  l.fontSize = 26;
  auto line = Text::create(l);
  line->setFillColor({0.24, 0.17, 0.12, 1});
  line->set_anchorY(0);
  // Placed from the address's measured height, which varies with the number of lines it was cut
  // into.
  line->set_y(address->y() + address->height() + 40);
  remote_page_->insert(line);
  insert(remote_page_);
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
  // Because of the copy, a listener removed during delivery still gets this event, and one added
  // waits for the next.
  for (const auto& [token, fn] : listeners) {
    // Checked before each call, so once a listener removes the view the remaining ones hear
    // nothing.
    if (removed()) return;
    fn(e);
  }
}

}  // namespace engine
