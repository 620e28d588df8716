// The own rating pages, each a modal popup built from a framework layout:
// - the five-star page "tiltmoss.scene_rate" ("tiltmoss_rate.tui"): a tap on empty star n fills
//   stars 1 .. n; 300 ms later a full score opens the to-store page, a lower one sets sys
//   "noshow_msgbox_rate" and opens the send-mail page. Closing it declines for good.
// - the to-store page "tiltmoss.scene_rate_tostore" ("tiltmoss_rate_tostore.tui"): its store
//   button runs the rate record's "rate" command (log event "Rate", the store page) and sets
//   sys "rated"; closing it sets sys "showratepage", so the next prompt opens this page.
// - the send-mail page "tiltmoss.scene_rate_sendmail" ("tiltmoss_rate_sendmail.tui"): its
//   button opens the support page in the web-view popup; closing it declines for good.
// Every page acts on the release of its buttons, plays "tiltmoss_click" first, and takes the
// back key as its close button. A page hides itself before it opens the next.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/display_object.h"
#include "engine/json.h"
#include "tiltmoss/ui/dlg_scene.h"

namespace tiltmoss::scene_rate {

// What the rating pages and the questionnaire's pages share: the layout loaded on creation
// with a 500 ms press guard, button releases by id, the back key as do_close, and timers that
// do nothing once the page is gone.
class RatePage : public DlgScene {
 public:
  // Builds a page of that class and wires its lifecycle handlers.
  template <class T>
  static std::shared_ptr<T> make() {
    std::shared_ptr<T> p(new T());
    p->wire();
    return p;
  }

  // The loaded layout (null when the file could not be built).
  engine::DisplayObjectPtr layout;

  // The layout node of that id, or null.
  engine::DisplayObjectPtr node(const std::string& id) const;
  void set_visible(const std::string& id, bool visible) const;
  void set_text(const std::string& id, const std::string& text) const;

 protected:
  RatePage() = default;
  // The layout file's name under the framework layout path.
  virtual std::string layout_file() const = 0;
  // After the layout is in the view.
  virtual void on_created() {}
  // A released button (after the click sound).
  virtual void on_button(const std::string& id) = 0;
  // The back key; and the close button unless on_close_button says otherwise.
  virtual void do_close() { leave(); }
  virtual void on_close_button() { do_close(); }

  // Hides the page (effect "" or "fromLeft"); input is ignored from then on.
  void leave(const std::string& effect = "");
  // Hides the page with effect "fromLeft" and opens the popup next with the pages' options.
  void move_on(const std::string& next);
  // Runs fn ms later while the page exists.
  void after(double ms, std::function<void()> fn);
  bool leaving() const { return leaving_; }

 private:
  void wire();
  void create();
  bool leaving_ = false;
};

// Registers the three rating pages and the questionnaire's five with the popup manager (once
// per run; opening a page through mod_ad_rate registers them).
void register_modules();

}  // namespace tiltmoss::scene_rate
