#include "tiltmoss/online/mod_webview.h"

#include <optional>

#include "engine/alert.h"
#include "engine/runtime.h"
#include "engine/stage.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/run.h"

namespace tiltmoss::mod_webview {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_webview";
  engine::WebViewPtr webView;
};

State& st() {
  return tk_require<State>();
}

void close_view() {
  State& s = st();
  if (s.webView) s.webView->removeSelf();
  s.webView.reset();
}

}  // namespace

void show_webview(const std::string& kind, double x, double y, double width, double height) {
  // Neither "support" nor "redeem" names a page in this module; those pages belong to the
  // web-view popup of the online services.
  std::optional<std::string> address;
  (void)kind;

  // Only one view: a second one would leave the first on screen with nobody to close it.
  close_view();
  auto& rt = engine::Runtime::current();
  auto view = engine::WebView::create(width, height);
  view->set_x(x);
  view->set_y(y);
  rt.service<engine::Stage>().root()->insert(view);
  st().webView = view;

  std::weak_ptr<engine::WebView> weak = view;
  view->add_url_listener([weak](const engine::UrlRequestEvent& e) {
    if (!e.url.empty()) log::debug("webview url", e.url);
    if (e.type == "loaded") log::debug("webview loaded", e.url);
    if (e.errorCode == 0) return;
    engine::Runtime::current().service<engine::Alerts>().showAlert("Error!", e.errorMessage, {"OK"},
                                                                   [weak](const engine::AlertEvent&) {
                                                                     // The page failed: the view that showed
                                                                     // it goes.
                                                                     auto v = weak.lock();
                                                                     if (v && st().webView == v) close_view();
                                                                   });
  });
  // Without an address nothing is requested: the view stays blank.
  if (address) view->request(*address);
}

engine::WebViewPtr webView() {
  return st().webView;
}

}  // namespace tiltmoss::mod_webview
