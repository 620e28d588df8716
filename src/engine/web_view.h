// The native web view stand-in: a box that shows a page, with the page's URL requests reported
// to listeners ("urlRequest": a followed link, a finished load, a failed load).
//
// No page is drawn. In the window (real time) an "http://" or "https://" address is asked for
// with a plain GET through the engine's HTTP client: a failure reports a failed load (error
// code -1 and the client's message); an answer shows the page's address with a line saying
// that it opened in the system browser, hands the address to the system browser stand-in and
// reports "loaded". Other addresses, and every address in a headless run, are only recorded:
// tests play the page's side through deliver(). Which runs fetch is the runtime's WebPages
// setting.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_group.h"

namespace engine {

class Runtime;

struct UrlRequestEvent {
  std::string url;
  std::string type;   // "link", "form", "history", "reload", "other", or "loaded" when a page finished
  int errorCode = 0;  // non-zero when the load failed
  std::string errorMessage{};
};
using UrlRequestListener = std::function<void(const UrlRequestEvent&)>;

// Whether web views fetch remote pages: on in the window, off on a virtual clock. An engine
// service of the runtime (rt.service<WebPages>()).
class WebPages {
 public:
  explicit WebPages(Runtime& rt);
  bool fetches() const { return fetches_; }
  void set_fetches(bool on) { fetches_ = on; }

 private:
  bool fetches_;
};

class WebView : public Container {
 public:
  // A view of width x height centred on its position, as a native view is placed.
  static std::shared_ptr<WebView> create(double width, double height);

  // Records the address and, where pages are fetched, asks for a remote one; a page shown
  // for an earlier address goes, and an earlier fetch still running is dropped.
  void request(const std::string& url);
  const std::vector<std::string>& requests() const { return requests_; }
  // Stops a load in progress; reload asks for the last address again. Both are recorded.
  void stop();
  void reload() {
    if (!requests_.empty()) request(std::string(requests_.back()));
  }
  int stops() const { return stops_; }
  // Whether an address is one the view fetches: http(s) only.
  static bool is_remote(const std::string& url);
  // The drawn remote page (its address and the browser line), null when none is shown.
  const GroupPtr& remote_page() const { return remote_page_; }

  ListenerToken add_url_listener(UrlRequestListener fn);
  void remove_url_listener(ListenerToken token);
  // The page's side: runs the listeners in order of addition; nothing once the view is removed.
  void deliver(const UrlRequestEvent& e);

 protected:
  WebView(double w, double h) : Container(w, h) {}
  void on_removed() override;

 private:
  void cancel_fetch();
  void show_remote_page(const std::string& url);

  std::vector<std::string> requests_;
  int stops_ = 0;
  uint64_t fetch_ = 0;
  GroupPtr remote_page_;
  std::vector<std::pair<ListenerToken, UrlRequestListener>> listeners_;
  ListenerToken next_token_ = 1;
};
using WebViewPtr = std::shared_ptr<WebView>;

}  // namespace engine
