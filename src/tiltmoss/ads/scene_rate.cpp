/*
 * Drives the rating popups from one shared base class. A page gets its handlers when it is built
 * and its layout when the popup manager creates it; after that a released button passes through
 * one listener to the page's own handler. A page ends by leaving or by moving on to another page,
 * and both set a flag that drops later input. Pages share no objects: outcomes pass on as "sys"
 * values in mod_data.
 */
#include "tiltmoss/ads/scene_rate.h"

#include "engine/runtime.h"
#include "tiltmoss/ads/mod_ad_rate.h"
#include "tiltmoss/ads/scene_rate_a.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/mod_action.h"
#include "tiltmoss/online/scene_webview.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace tiltmoss::scene_rate {

using engine::json;

// ------------------------------------------------------------------ the shared page

engine::DisplayObjectPtr RatePage::node(const std::string& id) const {
  // Null before creation and after a failed load, so set_visible and set_text do nothing then.
  return layout ? mgr_tui::tui_all(layout, id) : nullptr;
}

void RatePage::set_visible(const std::string& id, bool visible) const {
  if (auto n = node(id)) n->set_isVisible(visible);
}

void RatePage::set_text(const std::string& id, const std::string& text) const {
  if (layout && node(id)) mgr_tui::set_child_text(layout, id, text);
}

// Runs from make(), not the constructor, because shared_from_this() needs an owning shared_ptr.
// The handlers are stored in the page itself, so they hold it weakly; a strong pointer would form
// a cycle and keep it alive.
void RatePage::wire() {
  std::weak_ptr<RatePage> weak = std::static_pointer_cast<RatePage>(shared_from_this());
  insert(bg);
  insert(view);
  handlers["on_create"] = [weak](const json&) {
    if (auto p = weak.lock()) p->create();
  };
  goBack = [weak] {
    auto p = weak.lock();
    if (p && !p->leaving_) p->do_close();
  };
}

void RatePage::create() {
  auto opts = std::make_shared<mgr_tui::LoadOptions>();
  opts->protectedms = 500;
  std::weak_ptr<RatePage> weak = std::static_pointer_cast<RatePage>(shared_from_this());
  layout = mgr_tui::loadtui(
      mod_utils::get_tiltmoss_tui_path(layout_file()),
      [weak](const mgr_tui::TuiEvent& e) {
        auto p = weak.lock();
        // The leaving_ test keeps a second tap during the hide from starting another action.
        if (!p || e.phase != "ended" || p->leaving_) return true;
        const std::string id = e.target_id();
        if (id.rfind("btn_", 0) != 0) return true;
        mgr_audio::playSound("tiltmoss_click");
        if (id == "btn_close")
          p->on_close_button();
        else
          p->on_button(id);
        return true;
      },
      opts);
  if (!layout) {
    log::error("scene_rate: the layout", layout_file(), "could not be built");
  } else {
    view->insert(layout);
  }
  // Also runs when the layout failed to load, so overrides must cope with a null layout.
  on_created();
}

void RatePage::leave(const std::string& effect) {
  // Set before the hide, and even for a page never shown, so input is refused from here on.
  leaving_ = true;
  auto self = std::static_pointer_cast<DlgScene>(shared_from_this());
  if (self->sceneName.empty()) return;  // never shown
  json options = json::object();
  if (!effect.empty()) options["effect"] = effect;
  mgr_popup::hide(self, options);
}

void RatePage::move_on(const std::string& next) {
  leave("fromLeft");
  // Repeating this is harmless, since add() skips names already registered; it makes sure next can
  // be found.
  register_modules();
  mgr_popup::show(next, mod_ad_rate::page_options());
}

// Callers capture a raw this, which holds because fn is skipped once the page is gone. A page that
// is leaving but still exists does run fn, so callbacks that mind must test leaving().
void RatePage::after(double ms, std::function<void()> fn) {
  std::weak_ptr<RatePage> weak = std::static_pointer_cast<RatePage>(shared_from_this());
  engine::timer::performWithDelay(ms, [weak, fn = std::move(fn)](const engine::TimerEvent&) {
    if (weak.lock()) mod_utils::scall(fn);
  });
}

namespace {

void set_sys(const char* key, const json& value) {
  mod_data::set("sys", key, value);
}

// ------------------------------------------------------------------ five-star page

class RatePageStars : public RatePage {
 protected:
  std::string layout_file() const override { return "tiltmoss_rate.tui"; }
  void on_created() override {
    for (int n = 1; n <= 5; ++n) set_visible("btn_rated" + std::to_string(n), false);
  }
  void on_button(const std::string& id) override {
    static const std::string prefix = "btn_unrate";
    // Exactly one character may follow the prefix: "btn_unrate4" gives '4' - '0' = 4, while
    // "btn_unrate12" is refused by its length.
    if (id.rfind(prefix, 0) != 0 || id.size() != prefix.size() + 1) return;  // filled stars do nothing
    const int n = id.back() - '0';
    if (n < 1 || n > 5) return;
    for (int i = 1; i <= n; ++i) {
      set_visible("btn_rated" + std::to_string(i), true);
      set_visible("btn_unrate" + std::to_string(i), false);
    }
    after(300, [this, n] { process_next(n); });
  }
  void do_close() override {
    set_sys("noshow_msgbox_rate", 1);
    leave();
  }

 private:
  void process_next(int n) {
    // Two taps within 300 ms start two timers; the first to fire leaves the page and the second
    // stops here.
    if (leaving()) return;
    if (n == 5) {
      move_on(mod_ad_rate::kToStorePage);
      return;
    }
    // Set only for a lower score; after a full one the to-store page records its own outcome.
    set_sys("noshow_msgbox_rate", 1);
    move_on(mod_ad_rate::kSendMailPage);
  }
};

// ------------------------------------------------------------------ to-store page

class RatePageToStore : public RatePage {
 protected:
  std::string layout_file() const override { return "tiltmoss_rate_tostore.tui"; }
  void on_button(const std::string& id) override {
    if (id != "btn_tostore" || pressed_) return;
    pressed_ = true;
    after(200, [this] {
      const json record = mod_ad_rate::rate_record();
      if (record.is_object()) {
        // The record's top-level values replace any of the same name in its msg, and a record
        // without a msg object still yields a command.
        json msg = engine::field(record, "msg").is_object() ? record["msg"] : json::object();
        msg["adid"] = engine::field(record, "adid");
        msg["ad_method"] = engine::field(record, "ad_method");
        mod_action::exe_cmd_rate(msg);
        set_sys("rated", 1);
      }
      // Cleared with or without a record, so an earlier close no longer brings the prompt back
      // here.
      set_sys("showratepage", nullptr);
      leave();
    });
  }
  void do_close() override {
    // Covers the 200 ms between press and timer, when closing would set "showratepage" although
    // the store button was pressed.
    if (pressed_) return;
    set_sys("showratepage", 1);
    leave();
  }

 private:
  bool pressed_ = false;
};

// ------------------------------------------------------------------ send-mail page

class RatePageSendMail : public RatePage {
 protected:
  std::string layout_file() const override { return "tiltmoss_rate_sendmail.tui"; }
  void on_button(const std::string& id) override {
    if (id != "btn_sendmail" || pressed_) return;
    pressed_ = true;
    // Shows the web view before hiding this page, the reverse of move_on().
    auto open = [this] {
      scene_webview::show("support", nullptr);
      leave();
    };
    if (mod_utils::get_target() == "apple")
      open();
    else
      after(200, open);
  }
  void do_close() override {
    if (pressed_) return;
    set_sys("noshow_msgbox_rate", 1);
    leave();
  }

 private:
  bool pressed_ = false;
};

// Registers a factory that builds the page on request. T needs a constructor without arguments, as
// make() passes none.
template <class T>
void add(const char* name) {
  if (!mgr_popup::has_popup_module(name))
    mgr_popup::register_popup(name, [](const std::string&) -> DlgScenePtr { return RatePage::make<T>(); });
}

}  // namespace

void register_modules() {
  add<RatePageStars>(mod_ad_rate::kRatePage);
  add<RatePageToStore>(mod_ad_rate::kToStorePage);
  add<RatePageSendMail>(mod_ad_rate::kSendMailPage);
  scene_rate_a::register_modules();
}

}  // namespace tiltmoss::scene_rate
