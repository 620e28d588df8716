// The web-view popup "tiltmoss.scene_webview": one page inside the game under a title bar with
// a close button. Type "support" shows the makers' support page with the player's details in
// its "rt" query; type "redeem" the local redeem page, whose code starts a redeem request.
//
// Navigation contract of the page view: an address holding "?redeem=" carries a code (the rest
// of the address, taken once per code); the whole address "app://close" closes. A page that
// fails to load shows the local error page (on Android, a connection alert instead), whose
// "app://close" closes and "app://reload" probes the failed address and loads it again.
// Every way of closing reports false to the opener's callback; a redeem reports its result.
// While the popup is open the advert layer's rating, message and full-screen chain is held.
//
// The engine's web view draws no pages; in the window it asks for a remote page itself and,
// when one answers, sends the player to the system browser with it. For the local pages the
// popup draws plain forms: the redeem page's code field, redeem button and close link, and
// the error page's "Try again" and "Close" links, which navigate as the pages' own do, so a
// player can redeem or retry by hand on the desktop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display_image.h"
#include "engine/runtime.h"
#include "engine/text_field.h"
#include "engine/web_view.h"
#include "tiltmoss/ui/dlg_scene.h"

namespace tiltmoss::scene_webview {

inline constexpr const char* kName = "tiltmoss.scene_webview";
inline constexpr const char* kRedeemPage = "tiltmoss/html/redeem.html";
inline constexpr const char* kErrorPage = "tiltmoss/html/error.html";

using Callback = std::function<void(bool ok)>;

// Opens the popup: modal, effect "fade", time 0, backdrop alpha 0.8, params {type}; callback
// travels beside the params as "callback_func".
void show(const std::string& type, Callback callback);
void register_module();

// ---- hooks: filled by the advert module when the program loads (docs/architecture.md) ----
struct Hooks {
  // True while a web-view popup is open: no advert may show over it.
  void (*set_reject_ad)(bool flag) = nullptr;
};
Hooks& hooks();

class WebViewPopup : public DlgScene {
 public:
  static std::shared_ptr<WebViewPopup> create();

  std::string type;
  Callback callback_func;
  std::string address;
  engine::WebViewPtr page_view;
  engine::WebViewPtr error_view;
  std::optional<std::string> last_code;
  std::string failed_address;
  bool alert_pending = false;

  // Hides the popup (once; nothing when it is no longer the open one).
  void close();
  bool closing() const { return closing_; }
  bool loading_shown() const;
  const engine::ImagePtr& loading() const { return loading_; }

  // The plain form of the local redeem page (type "redeem" only).
  const engine::TextFieldPtr& code_field() const { return code_field_; }
  const engine::DisplayObjectPtr& redeem_button() const { return redeem_button_; }
  const engine::DisplayObjectPtr& close_link() const { return close_link_; }
  const engine::DisplayObjectPtr& close_button() const { return close_button_; }
  // The title bar's picture (none when the image is missing).
  const engine::ImagePtr& banner() const { return banner_; }
  // The plain form of the local error page: its "Try again" and "Close" links.
  const engine::DisplayObjectPtr& reload_link() const { return reload_link_; }
  const engine::DisplayObjectPtr& error_close_link() const { return error_close_link_; }
  // What the page's form does: navigates to the page's address with "?redeem=" and the code.
  void submit_code();

 private:
  WebViewPopup() = default;
  void on_create(const engine::json& event);
  void on_destroy();
  void report(bool ok);
  void on_page_event(const engine::UrlRequestEvent& e);
  void on_error_event(const engine::UrlRequestEvent& e);
  void show_loading();
  void hide_loading();
  void load_error_page();
  void build_local_page(double top, double height);
  void build_error_page();
  void request_error_page();

  std::weak_ptr<WebViewPopup> self_;
  bool closing_ = false;
  engine::ImagePtr loading_, banner_;
  engine::TimerId loading_timer_ = 0;
  engine::TextFieldPtr code_field_;
  engine::DisplayObjectPtr redeem_button_, close_link_, close_button_, reload_link_, error_close_link_;
};

}  // namespace tiltmoss::scene_webview
