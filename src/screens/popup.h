// A game popup: a popup scene of the popup manager with the shared shape (shape.h) and the
// family of methods the game's popups share. The popup manager runs the module afresh at every
// show, so a popup starts each showing with fresh fields.
//
// The wiring (make) runs the shared part around the popup's own handlers:
//   on_create    curr_scenename is taken and the guard set, then on_create (load the layout)
//   on_destroy   the follow-up named in gotoSceneBeforeExit is opened (open_follow_up), then
//                on_destroy runs, then the listener and the layout are removed
// make also runs declare() (the promotion declarations of the module).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene.h"
#include "screens/shape.h"
#include "tiltmoss/ui/dlg_scene.h"

namespace game::screens {

// The arguments of the slide methods.
struct SlideArgs {
  double time = 500;      // ms
  std::string scenename;  // the scene below (curr_scenename)
  std::function<void()> callback{};
  double delay = 0;  // slide_to_right: ms before the scene change
};

class Popup : public tiltmoss::DlgScene, public Shape {
 public:
  Popup();

  // The popup module of T: a fresh popup, its handlers wired, its declarations made.
  template <class T>
  static std::shared_ptr<T> make(const std::string& name) {
    auto p = std::make_shared<T>();
    p->insert(p->bg);
    p->insert(p->view);
    p->wire(p, name);
    static_cast<Popup&>(*p).declare();
    return p;
  }

  // ---- fields ----
  std::string curr_scenename;                      // the scene below, taken at on_create
  std::optional<std::string> gotoSceneBeforeExit;  // the follow-up, opened from on_destroy
  double params_time = 500;                        // ms of the popup's own slides
  double trans_time = 500;                         // ms of an exit slide
  int gamelevel = 0, gamestage = 0;

  // ---- lifecycle handlers ----
  virtual void on_create(const engine::json& event) { (void)event; }
  virtual void on_will_enter(const engine::json& event) { (void)event; }
  virtual void on_enter(const engine::json& event) { (void)event; }
  virtual void on_exit(const engine::json& event) { (void)event; }
  virtual void on_did_exit(const engine::json& event) { (void)event; }
  virtual void on_destroy(const engine::json& event) { (void)event; }

  // Hides this popup through the popup manager with options.
  void close(const engine::json& hide_options = nullptr);
  // What a follow-up name stands for: opens it (with its options). Unknown names open nothing.
  virtual void open_follow_up(const std::string& name) { (void)name; }
  // The closing action of a popup with one close button.
  virtual void click_close_button() {}

  // ---- replacing on top: the popup handed over as "closeScene" ----
  std::shared_ptr<tiltmoss::DlgScene> close_scene() const { return handed_over().popup("closeScene"); }
  // Moves it to x = -(content width) over time ms, linear (in on_will_enter).
  void slide_close_scene_away(double time = 500);
  // Hides it with the default hide options (in on_enter).
  void hide_close_scene();

  // ---- slides of the scene below ----
  // The scene slides out to the left (x to -content width, out-quad); when done it is hidden,
  // put back at its x, and the callback runs.
  void slide_from_right(const SlideArgs& args);
  // The same to the right (x to +content width).
  void slide_from_left(const SlideArgs& args);
  // This popup hides with slide_hide_options(); the scene comes back from x = content width;
  // when done its guard is cleared and the callback runs.
  virtual void slide_to_left(const SlideArgs& args);
  // Leaving through the scene below: its slide_to_other keeps this popup's picture, the popup
  // hides without effect, and delay ms later the scene changes to the main menu with options
  // "scn_mainmenu" and params {openstage = the current stage}.
  virtual void slide_to_right(const SlideArgs& args);
  // The other form: this popup hides sliding right; the scene comes back from the left; when
  // done its guard is cleared and the callback runs.
  void slide_back_from_left(const SlideArgs& args);
  // The hide options slide_to_left uses.
  virtual engine::json slide_hide_options() const { return nullptr; }

  // ---- family methods ----
  // A nine-slice box of "images/bg.png" in "grp_bg" (or the group given), content size less a
  // 10-unit margin, centred.
  void set_9sprite(const engine::DisplayObjectPtr& group = nullptr);
  // Sets a title label's text (when text is given) and grows it in over 1000 ms from half its
  // scale; a bitmap-font label ("labelbmf") from a quarter to a half.
  void set_title(const std::string& id, const std::optional<std::string>& text = std::nullopt);
  // "grp_btn" just above the banner area (mod_game_utils::set_smartbanner_height).
  void set_control_button(std::optional<double> height = std::nullopt, double offset = 0);
  // The stage picture prefix + gamestage + ".png" into "grp_showicon" when both exist, with
  // "spr_stage_test" hidden; pop: scale 0.01, hold 100 ms, 1.2 in 200 ms, 1 in 150 ms.
  void set_show_icon(const std::string& prefix, bool pop = true);
  // With "grp_star_item1": 2 hides "gamestar_item3", 1 hides "gamestar_item2" and
  // "gamestar_item3", any other count (0, 3, negative) shows all three; the star groups grow
  // from half scale.
  void set_gamestar(int n);

  // The scene below by curr_scenename; null when not built.
  engine::ScenePtr scene_below() const { return scene_named(curr_scenename); }
  std::shared_ptr<Popup> self() const { return self_.lock(); }

 protected:
  // Promotion declarations of the module.
  virtual void declare() {}
  std::map<std::string, Shape::Handler>& handler_table() override { return handlers; }

 private:
  void wire(const std::shared_ptr<Popup>& self, const std::string& name);
  void slide_scene_out(const SlideArgs& args, double to_x);

  std::weak_ptr<Popup> self_;
};

}  // namespace game::screens
