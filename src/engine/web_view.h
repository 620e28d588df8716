// The native web view stand-in: a box that shows a page, with the page's URL requests reported
// to listeners ("urlRequest": a followed link, a finished load, a failed load).
//
// No page is fetched or drawn: the view keeps the addresses it was asked for, and tests (or the
// window) play the page's side through deliver().
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_group.h"

namespace engine {

struct UrlRequestEvent {
  std::string url;
  std::string type;   // "link", "form", "history", "reload", "other", or "loaded" when a page finished
  int errorCode = 0;  // non-zero when the load failed
  std::string errorMessage{};
};
using UrlRequestListener = std::function<void(const UrlRequestEvent&)>;

class WebView : public Container {
 public:
  // A view of width x height centred on its position, as a native view is placed.
  static std::shared_ptr<WebView> create(double width, double height);

  void request(const std::string& url) { requests_.push_back(url); }
  const std::vector<std::string>& requests() const { return requests_; }
  // Stops a load in progress; reload asks for the last address again. Both are recorded.
  void stop() { ++stops_; }
  void reload() {
    if (!requests_.empty()) requests_.push_back(requests_.back());
  }
  int stops() const { return stops_; }

  ListenerToken add_url_listener(UrlRequestListener fn);
  void remove_url_listener(ListenerToken token);
  // The page's side: runs the listeners in order of addition; nothing once the view is removed.
  void deliver(const UrlRequestEvent& e);

 protected:
  WebView(double w, double h) : Container(w, h) {}

 private:
  std::vector<std::string> requests_;
  int stops_ = 0;
  std::vector<std::pair<ListenerToken, UrlRequestListener>> listeners_;
  ListenerToken next_token_ = 1;
};
using WebViewPtr = std::shared_ptr<WebView>;

}  // namespace engine
