/*
 * Shows the support page or the local redeem page in a modal popup with a title bar, and tells the
 * opener whether a code was accepted. show passes the page type and callback to the popup manager;
 * on_create then builds the bar and page view and requests the page. The controls drawn on the
 * local pages do not act directly: they deliver an address to their view, and on_page_event or
 * on_error_event decides what happens. A failed load leads to an alert on Android and to a second
 * view with an error page elsewhere. Closures hold the popup weakly, and closing_ marks one that
 * is already going away.
 */
#include "tiltmoss/online/scene_webview.h"

#include "engine/display.h"
#include "engine/display_group.h"
#include "engine/display_shapes.h"
#include "engine/display_text.h"
#include "engine/files.h"
#include "engine/http.h"
#include "engine/widget_button.h"
#include "tiltmoss/core/fix_alert.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_const.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/online/mod_redeem.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_res.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace tiltmoss::scene_webview {

namespace {

using engine::json;

// What follows this mark in an address is the code. submit_code writes it and on_page_event
// searches for it, so both must use this same constant.
constexpr const char* kRedeemMark = "?redeem=";

// The full path of a framework image (the app's own copy first), "" when there is none.
std::string image_file(const std::string& name) {
  const std::string res = mod_utils::get_tiltmoss_image_path(name);
  auto full =
      engine::Runtime::current().files().path_for(mgr_res::getFileName(res), engine::Folder::Resource);
  return full && engine::Files::exists(*full) ? *full : std::string();
}

engine::ImagePtr framework_image(const std::string& name, const engine::GroupPtr& parent) {
  return mgr_res::newImage(mod_utils::get_tiltmoss_image_path(name), parent);
}

engine::TextPtr text(const std::string& s, const std::string& font, double size, double width = 0) {
  engine::TextOptions o;
  o.text = s;
  o.font = font;
  o.fontSize = size;
  o.width = width;
  o.align = engine::font::Align::Center;
  return engine::Text::create(o);
}

// The handler passes through the press guard, and on_release runs only for the "ended" phase, not
// when the finger goes down. An image that is not found leaves its file name empty.
std::shared_ptr<engine::widget::Button> image_button(const std::string& image, const std::string& over,
                                                     std::function<void()> on_release) {
  engine::widget::ButtonOptions o;
  o.defaultFile = image_file(image);
  o.overFile = image_file(over);
  auto guarded = mod_utils::protect_press_func<engine::widget::ButtonEvent>(
      500, [on_release](const engine::widget::ButtonEvent& e) {
        if (e.phase == "ended") on_release();
      });
  o.onEvent = [guarded](const engine::widget::ButtonEvent& e) {
    guarded(e);
    // Reports the event as handled even when the guard has held it back.
    return true;
  };
  return engine::widget::Button::create(o);
}

}  // namespace

void register_module() {
  // show calls this each time, so a name already registered is left alone. The factory makes a new
  // popup per request.
  if (!mgr_popup::has_popup_module(kName))
    mgr_popup::register_popup(kName,
                              [](const std::string&) -> DlgScenePtr { return WebViewPopup::create(); });
}

void show(const std::string& type, Callback callback) {
  register_module();
  Handover handover;
  // The handover carries JSON, so the answer is turned back into a bool here: only a JSON true
  // counts as success. Without a callback nothing is handed over, and report later does nothing.
  if (callback) handover.set_call("callback_func", [callback](const json& ok) { callback(ok == true); });
  mgr_popup::show(
      kName,
      {{"isModal", true}, {"effect", "fade"}, {"bgalpha", 0.8}, {"time", 0}, {"params", {{"type", type}}}},
      std::move(handover));
}

// bg goes in before view so that the page lies above it. The handlers capture the popup weakly
// because the popup owns them; a strong pointer would keep it alive for good.
std::shared_ptr<WebViewPopup> WebViewPopup::create() {
  std::shared_ptr<WebViewPopup> p(new WebViewPopup());
  p->insert(p->bg);
  p->insert(p->view);
  // Must be set before on_create runs: the listeners made there and later take their weak pointers
  // from self_.
  p->self_ = p;
  std::weak_ptr<WebViewPopup> weak = p;
  p->handlers["on_create"] = [weak](const json& e) {
    if (auto s = weak.lock()) s->on_create(e);
  };
  p->handlers["on_destroy"] = [weak](const json&) {
    if (auto s = weak.lock()) s->on_destroy();
  };
  p->goBack = [weak] {
    auto s = weak.lock();
    // Going back while the popup is already closing must not report a second false.
    if (!s || s->closing_) return;
    s->close();
    s->report(false);
  };
  return p;
}

// ------------------------------------------------------------------ building

void WebViewPopup::on_create(const json& event) {
  const json& params = engine::field(event, "params");
  const json& t = engine::field(params, "type");
  type = t.is_string() ? t.get<std::string>() : "";
  // Raised while the popup is open and lowered again in close. The hook is optional.
  if (auto hook = hooks().set_reject_ad) hook(true);
  if (auto call = handover.call("callback_func")) callback_func = [call](bool ok) { call(ok); };

  const bool android = mod_utils::is_android();
  // Any type but "redeem" keeps the support title; a type that is neither of the two sets no
  // address here.
  std::string title_key = "lbl_support_title";
  if (type == "support") {
    address = mod_const::support_url() + "?rt=" + mgr_gta::get_base64_params_for_support();
    mgr_gta::trackevent_support_show();
  } else if (type == "redeem") {
    title_key = "lbl_redeem_title";
    // Android reads the page from the app's assets by address; elsewhere the file's path is used,
    // or "" when the file is not found.
    address = android ? std::string("file:///android_asset/") + kRedeemPage
                      : mod_utils::path_for_file_safe(kRedeemPage).value_or("");
  }

  const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
  auto banner = framework_image("webview/spr_banner.png", view);
  // Without the banner picture the bar has no height and the page takes the whole screen.
  const double bar_h = banner ? banner->height() : 0;
  if (banner) {
    banner->set_x(W / 2);
    banner->set_y(bar_h / 2);
    // The bar is one colour along its length: on a screen wider than the picture (a tablet) it
    // is stretched to the screen's width, so the close button at the right edge stands on it
    // and the screen beneath shows at neither end.
    if (banner->width() > 0 && banner->width() < W) banner->set_xScale(W / banner->width());
  }
  banner_ = banner;
  auto title = text(mgr_lang::getString(title_key), "HelveticaNeue-Bold", 35);
  title->setFillColor({0, 0, 0, 1});
  title->set_x(W / 2);
  title->set_y(bar_h / 2);
  view->insert(title);
  std::weak_ptr<WebViewPopup> weak = self_;
  auto close = image_button("webview/btn_close.png", "webview/btn_close_o.png", [weak] {
    auto s = weak.lock();
    if (!s || s->closing_) return;
    mgr_audio::playSound("tiltmoss_click");
    s->close();
    s->report(false);
  });
  close->set_x(W - close->width());
  close->set_y(bar_h / 2);
  view->insert(close);
  close_button_ = close;

  const double page_h = H - bar_h;
  if (page_view) page_view->removeSelf();
  // The page's top edge meets the bar on both platforms. With a screen height of 960 and a bar of
  // 100, page_h is 860: elsewhere the view is 860 high, centred at 530, and spans 100 to 960; on
  // Android it is 1720 high, centred at 960, and spans 100 to 1820.
  page_view = engine::WebView::create(W, android ? 2 * page_h : page_h);
  page_view->set_x(W / 2);
  page_view->set_y(android ? H : bar_h + page_h / 2);
  view->insert(page_view);
  // Listens before the request goes out, so that no event of the load is missed.
  page_view->add_url_listener([weak](const engine::UrlRequestEvent& e) {
    if (auto s = weak.lock()) s->on_page_event(e);
  });
  if (type == "redeem") build_local_page(bar_h, page_h);
  page_view->request(address);
  // Hides the page view as well, until a "loaded" event brings it back.
  show_loading();

  // The local page loads from the app's own files: its load finishes on the next frame.
  if (type == "redeem" && !address.empty())
    engine::Runtime::current().perform_with_delay(0, [weak](const engine::TimerEvent&) {
      // The popup or its view may be gone by the next frame. The delivered event takes the usual
      // way through on_page_event, which hides the loading indicator.
      if (auto s = weak.lock(); s && s->page_view) s->page_view->deliver({s->address, "loaded"});
    });
}

// The controls are inserted into the page view itself, so they are hidden and removed together
// with it.
void WebViewPopup::build_local_page(double top, double height) {
  // Local coordinates of the page view: its centre is (0, 0). The visible page starts at the
  // bottom of the title bar (on Android the view reaches below the screen).
  const double W = engine::display::contentWidth();
  // With the bar at 100 and the view centred at 530, y0 is -430; on Android, centred at 960, it is
  // -860. In both cases that is the view's top edge, and the offsets below count down from it.
  const double y0 = top - page_view->y();
  auto panel = engine::Rect::create(W, height);
  panel->set_y(y0 + height / 2);
  panel->setFillColor({0xF6 / 255.0, 0xEF / 255.0, 0xE3 / 255.0, 1});
  page_view->insert(panel);
  auto heading = text("Redeem a code", "HelveticaNeue-Bold", 34);
  heading->setFillColor({0x3D / 255.0, 0x2C / 255.0, 0x1E / 255.0, 1});
  heading->set_y(y0 + 90);
  page_view->insert(heading);
  auto hint = text("Type the code you were given.", engine::font::kSystemFont, 24, W - 80);
  hint->setFillColor({0x3D / 255.0, 0x2C / 255.0, 0x1E / 255.0, 1});
  hint->set_y(y0 + 150);
  page_view->insert(hint);
  auto frame = engine::Rect::create(420, 80);
  frame->setFillColor({0xD9 / 255.0, 0xC3 / 255.0, 0xA0 / 255.0, 1});
  frame->set_y(y0 + 240);
  page_view->insert(frame);
  // 12 smaller than the frame each way, which leaves a border of 6 around the field.
  code_field_ = engine::TextField::create(408, 68);
  code_field_->setFont(engine::font::kSystemFont, 34);
  code_field_->setAlign("center");
  code_field_->set_y(y0 + 240);
  page_view->insert(code_field_);
  std::weak_ptr<WebViewPopup> weak = self_;
  code_field_->add_input_listener([weak](const engine::TextInputEvent& e) {
    // Submitting from the keyboard does the same as pressing the button.
    if (auto s = weak.lock(); s && e.phase == "submitted") s->submit_code();
  });
  auto field_tap = engine::Rect::create(420, 80);
  // Almost invisible and laid over the field, so a tap anywhere on the frame moves the keyboard
  // focus to the field.
  field_tap->set_alpha(0.01);
  field_tap->set_y(y0 + 240);
  field_tap->add_tap_listener([weak](const engine::TapEvent&) {
    if (auto s = weak.lock())
      engine::Runtime::current().service<engine::TextInput>().setKeyboardFocus(s->code_field_);
    return true;
  });
  page_view->insert(field_tap);

  auto redeem = image_button("webview/btn_redeem.png", "webview/btn_redeem_o.png", [weak] {
    if (auto s = weak.lock()) s->submit_code();
  });
  redeem->set_y(y0 + 370);
  page_view->insert(redeem);
  auto label = text("Redeem", "HelveticaNeue-Bold", 34);
  label->set_y(y0 + 366);
  page_view->insert(label);
  redeem_button_ = redeem;

  auto link = text("Close", engine::font::kSystemFont, 28);
  link->setFillColor({0x11 / 255.0, 0x8A / 255.0, 0xB2 / 255.0, 1});
  link->set_y(y0 + 480);
  link->add_tap_listener([weak](const engine::TapEvent&) {
    // Delivered as an address, so this link closes the popup through on_page_event, which also
    // reports false.
    if (auto s = weak.lock(); s && s->page_view) s->page_view->deliver({"app://close", "link"});
    return true;
  });
  page_view->insert(link);
  close_link_ = link;
}

// Imitates a form: with "AB-12" typed, the view is given its own address followed by
// "?redeem=AB-12". The text is put in as typed; on_page_event cuts it out again and checks it
// before anything is sent.
void WebViewPopup::submit_code() {
  if (!page_view || !code_field_) return;
  engine::Runtime::current().service<engine::TextInput>().setKeyboardFocus(nullptr);
  page_view->deliver({address + kRedeemMark + code_field_->text(), "form"});
}

void WebViewPopup::on_destroy() {
  // The spinner's timer repeats until it is cancelled, so it has to be stopped here.
  engine::Runtime::current().cancel_timer(loading_timer_);
  loading_timer_ = 0;
  if (loading_) loading_->removeSelf();
  loading_.reset();
  if (code_field_) engine::Runtime::current().service<engine::TextInput>().setKeyboardFocus(nullptr);
  // Goes through pointers to the members so that reset empties the members themselves. A late
  // answer that still finds the popup then sees a null view.
  for (auto* v : {&page_view, &error_view})
    if (*v) {
      (*v)->stop();
      (*v)->removeSelf();
      v->reset();
    }
}

// ------------------------------------------------------------------ closing and reporting

void WebViewPopup::close() {
  if (closing_) return;
  // Set before the hook and the hide, so a call to close that comes back from either returns at
  // once.
  closing_ = true;
  if (type == "support") mgr_gta::trackevent_support_close();
  if (auto hook = hooks().set_reject_ad) hook(false);
  auto me = self_.lock();
  // Only this popup: a later web-view popup under the same name is left alone.
  if (me && mgr_popup::getScene(kName) == me) mgr_popup::hide(me);
}

void WebViewPopup::report(bool ok) {
  // scall runs the opener's callback; without one there is nothing to report to.
  if (callback_func) mod_utils::scall(callback_func, ok);
}

// ------------------------------------------------------------------ navigation

void WebViewPopup::on_page_event(const engine::UrlRequestEvent& e) {
  if (!e.url.empty()) {
    const size_t mark = e.url.find(kRedeemMark);
    if (mark != std::string::npos) {
      // Everything after the mark is taken: an address ending in "?redeem=AB-12" gives "AB-12".
      const std::string code = e.url.substr(mark + std::string(kRedeemMark).size());
      // One navigation can be reported by more than one event; a code equal to the last one is
      // dropped so that it is not posted twice. A different code passes.
      if (last_code && *last_code == code) return;
      last_code = code;
      // An invalid code ends the popup here with its own alert, and the service is not asked.
      if (!mod_redeem::is_valid_code(code)) {
        page_view->stop();
        namespace lang = mgr_lang;
        fix_alert::showAlert(lang::getString("redeem_error_title"), lang::getString("redeem_error_content"),
                             {lang::getString("redeem_error_button")}, nullptr);
        close();
        report(false);
        return;
      }
      // The answer may come after this popup has gone: it still reaches the opener.
      std::weak_ptr<WebViewPopup> weak = self_;
      Callback callback = callback_func;
      mod_redeem::send_redeem_request(code, [weak, callback](bool ok) {
        // The popup closes whether the code was accepted or refused; only the value passed to the
        // callback differs.
        if (auto s = weak.lock()) s->close();
        if (callback) mod_utils::scall(callback, ok);
      });
      return;
    }
    if (e.url == "app://close") {
      close();
      report(false);
      return;
    }
  }
  // While the Android alert waits for its answer, a late "loaded" must not bring the failed page
  // back into view.
  if (e.type == "loaded" && !alert_pending) hide_loading();
  if (e.errorCode == 0) return;
  // Kept for the error page, whose reload link tries this address again.
  failed_address = e.url;
  page_view->set_isVisible(false);
  if (mod_utils::is_android()) {
    alert_pending = true;
    std::weak_ptr<WebViewPopup> weak = self_;
    fix_alert::showAlert("Connection failed!",
                         "No internet found now. Please check your connection and try again later.",
                         {"No", "Yes"}, [weak](const engine::AlertEvent& a) {
                           auto s = weak.lock();
                           if (!s || s->closing_) return;
                           // Buttons count from 1, so 2 is "Yes". Any other answer closes the
                           // popup and reports false.
                           if (a.index == 2) {
                             s->page_view->stop();
                             // Cleared before the reload; otherwise the new page's "loaded" event
                             // would be ignored and the indicator would stay.
                             s->alert_pending = false;
                             s->show_loading();
                             s->page_view->reload();
                           } else {
                             s->close();
                             s->report(false);
                           }
                         });
    return;
  }
  load_error_page();
}

// An earlier error view is replaced. The new one copies the page view's size and place and is
// inserted later, so it covers it. It has to exist before show_loading, which hides both views
// until the error page has loaded.
void WebViewPopup::load_error_page() {
  if (error_view) error_view->removeSelf();
  error_view = engine::WebView::create(page_view->width(), page_view->height());
  error_view->set_x(page_view->x());
  error_view->set_y(page_view->y());
  view->insert(error_view);
  std::weak_ptr<WebViewPopup> weak = self_;
  error_view->add_url_listener([weak](const engine::UrlRequestEvent& e) {
    if (auto s = weak.lock()) s->on_error_event(e);
  });
  show_loading();
  build_error_page();
  request_error_page();
}

void WebViewPopup::request_error_page() {
  const std::string page = mod_utils::path_for_file_safe(kErrorPage).value_or("");
  error_view->request(page);
  if (page.empty()) return;
  // Like the redeem page, the error page loads from the app's own files on the next frame.
  std::weak_ptr<engine::WebView> shown = error_view;
  engine::Runtime::current().perform_with_delay(0, [shown, page](const engine::TimerEvent&) {
    auto v = shown.lock();
    // By the next frame the view may have been asked for something else, such as the failed
    // address. Only when the error page is still the last request is its load announced, or the
    // indicator would vanish too early.
    if (v && !v->requests().empty() && v->requests().back() == page) v->deliver({page, "loaded"});
  });
}

void WebViewPopup::build_error_page() {
  // The plain form of the local error page: its heading, its text, and its two links, which
  // navigate as the page's own links do. Local coordinates: the view's centre is (0, 0).
  const double W = error_view->width(), y0 = -error_view->height() / 2;
  const engine::Color ink{0x3D / 255.0, 0x2C / 255.0, 0x1E / 255.0, 1};
  auto panel = engine::Rect::create(W, error_view->height());
  panel->setFillColor({0xF6 / 255.0, 0xEF / 255.0, 0xE3 / 255.0, 1});
  error_view->insert(panel);
  auto heading = text("Connection failed", "HelveticaNeue-Bold", 34);
  heading->setFillColor(ink);
  heading->set_y(y0 + 90);
  error_view->insert(heading);
  auto body = text("The page could not be loaded. Please check your connection and try again.",
                   engine::font::kSystemFont, 24, W - 80);
  body->setFillColor(ink);
  body->set_y(y0 + 170);
  error_view->insert(body);
  std::weak_ptr<engine::WebView> weak = error_view;
  // Builds one link and returns its shape, so the caller can keep it. The tap listener outlives
  // this function, hence its own copy of the address and a weak pointer to the view.
  auto link = [&](const char* label, const char* address, const engine::Color& fill, double y) {
    auto pill = engine::Rect::create(300, 72, 36);
    pill->setFillColor(fill);
    pill->set_y(y);
    const std::string to = address;
    pill->add_tap_listener([weak, to](const engine::TapEvent&) {
      if (auto v = weak.lock()) v->deliver({to, "link"});
      return true;
    });
    error_view->insert(pill);
    auto words = text(label, "HelveticaNeue-Bold", 28);
    words->set_y(y);
    error_view->insert(words);
    return pill;
  };
  reload_link_ = link("Try again", "app://reload", {0x11 / 255.0, 0x8A / 255.0, 0xB2 / 255.0, 1}, y0 + 290);
  error_close_link_ = link("Close", "app://close", {0x07 / 255.0, 0x3B / 255.0, 0x4C / 255.0, 1}, y0 + 390);
}

void WebViewPopup::on_error_event(const engine::UrlRequestEvent& e) {
  if (e.url == "app://close") {
    close();
    report(false);
    return;
  }
  // Matches the reload address anywhere in the text, whereas the close address above must match
  // exactly.
  if (e.url.find("app://reload") != std::string::npos) {
    error_view->stop();
    show_loading();
    // The failed address is first fetched without showing it. An error brings the local error page
    // back; an answer makes the error view, which lies on top, load the address itself. page_view
    // is not asked again.
    engine::HttpRequest probe;
    probe.url = failed_address;
    std::weak_ptr<WebViewPopup> weak = self_;
    engine::Runtime::current().service<engine::Http>().request(probe, [weak](const engine::HttpResponse& r) {
      auto s = weak.lock();
      // The popup may have been closed, and its error view released, before the probe answers.
      if (!s || !s->error_view) return;
      if (r.is_error)
        s->request_error_page();
      else
        s->error_view->request(s->failed_address);
    });
    return;
  }
  // A load failure of the error-page view itself changes nothing: the probe has already
  // decided what it shows.
  if (e.type == "loaded") hide_loading();
}

// ------------------------------------------------------------------ loading indicator

bool WebViewPopup::loading_shown() const {
  return loading_ && loading_->isVisible();
}

// The picture is made on the first call and reused afterwards. Both views are hidden while it
// shows; hide_loading is the counterpart that reveals them.
void WebViewPopup::show_loading() {
  auto& rt = engine::Runtime::current();
  if (!loading_) {
    loading_ = framework_image("webview/spr_loading.png", view);
    loading_->set_x(engine::display::contentWidth() / 2);
    loading_->set_y(engine::display::contentHeight() / 2);
  }
  loading_->set_isVisible(true);
  // An error view inserted after the indicator would otherwise lie above it.
  loading_->toFront();
  if (page_view) page_view->set_isVisible(false);
  if (error_view) error_view->set_isVisible(false);
  // Two timers running at once would turn the spinner twice as fast, and only the newer could
  // still be cancelled.
  rt.cancel_timer(loading_timer_);
  std::weak_ptr<engine::Image> spinner = loading_;
  // Turns 10 degrees every 33 ms, a full circle in 36 steps or about 1.2 seconds. The final 0
  // makes it repeat until cancelled.
  loading_timer_ = rt.perform_with_delay(
      33,
      [spinner](const engine::TimerEvent&) {
        if (auto img = spinner.lock()) img->set_rotation(img->rotation() + 10);
      },
      0);
}

void WebViewPopup::hide_loading() {
  if (loading_) loading_->set_isVisible(false);
  engine::Runtime::current().cancel_timer(loading_timer_);
  loading_timer_ = 0;
  // Both views that exist; the error-page view lies above the page view and covers it.
  if (page_view) page_view->set_isVisible(true);
  if (error_view) error_view->set_isVisible(true);
}

// One set of hooks shared by all popups, created on first use. An empty slot is skipped where it
// would be called.
Hooks& hooks() {
  static Hooks slots;
  return slots;
}

}  // namespace tiltmoss::scene_webview
