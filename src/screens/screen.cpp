/*
 * Connects the scene manager's events to a screen's virtual handlers and adds the shared steps
 * around them. wire fills the handler table; on_create starts a new life of the Shape,
 * on_will_enter takes the hand-over stored under the scene's name, and on_destroy ends that life
 * after the screen's own code has run. The slide pair swaps the view's children for a captured
 * picture of a leaving popup, kept in popview_.
 */
#include "screens/screen.h"

#include "engine/display.h"
#include "tiltmoss/ui/dlg_scene.h"

namespace game::screens {

using engine::json;

Screen::Screen(std::string name) : engine::Scene(std::move(name)) {}

void Screen::wire(const std::shared_ptr<Screen>& self) {
  self_ = self;
  // The table is held by the screen itself, so a strong pointer captured here would keep the
  // screen alive for good. Each call locks the weak pointer and does nothing when the screen is
  // gone.
  std::weak_ptr<Screen> weak = self;
  auto with = [weak](auto body) {
    return [weak, body](const json& e) {
      if (auto s = weak.lock()) body(*s, e);
    };
  };
  handlers["on_create"] = with([](Screen& s, const json& e) {
    // begin_life has to come first: what on_create binds or loads is tied to the life token made
    // there.
    s.begin_life();
    s.on_create(e);
  });
  handlers["on_will_enter"] = with([](Screen& s, const json& e) {
    s.handover_ = tiltmoss::take_scene_handover(s.name());
    s.on_will_enter(e);
  });
  handlers["on_enter"] = with([](Screen& s, const json& e) { s.on_enter(e); });
  handlers["on_exit"] = with([](Screen& s, const json& e) { s.on_exit(e); });
  handlers["on_did_exit"] = with([](Screen& s, const json& e) { s.on_did_exit(e); });
  handlers["on_destroy"] = with([](Screen& s, const json& e) {
    // The screen's own handler runs while the layout still stands, so it can look up nodes;
    // end_life then removes them.
    s.on_destroy(e);
    if (s.popview_) s.popview_->removeSelf();
    s.popview_.reset();
    s.end_life();
  });
  handlers["on_overlay_began"] = with([](Screen& s, const json& e) { s.on_overlay_began(e); });
  handlers["on_overlay_ended"] = with([](Screen& s, const json& e) { s.on_overlay_ended(e); });
  handlers["goBack"] = with([](Screen& s, const json&) { s.goBack(); });
}

void Screen::slide_to_other(const engine::DisplayObjectPtr& popup) {
  // Hiding comes before the insert below, so the new picture is the one child left visible.
  for (int i = 0; i < view()->numChildren(); ++i) view()->child(i)->set_isVisible(false);
  if (popview_) popview_->removeSelf();
  popview_.reset();
  if (popup) {
    auto dlg = std::dynamic_pointer_cast<tiltmoss::DlgScene>(popup);
    if (auto picture = engine::display::capture(dlg && dlg->view ? dlg->view : popup)) {
      picture->fields["id"] = "popview";
      picture->set_x(engine::display::contentWidth() / 2);
      picture->set_y(engine::display::contentHeight() / 2);
      view()->insert(picture);
      popview_ = picture;
    }
  }
  view()->set_isVisible(true);
}

void Screen::slide_from_other() {
  if (popview_) popview_->removeSelf();
  popview_.reset();
  // Earlier visibility is not recorded: a child that was hidden before slide_to_other is shown
  // here too.
  for (int i = 0; i < view()->numChildren(); ++i) view()->child(i)->set_isVisible(true);
}

void Screen::hide_scene_banner_on_create(double time, std::function<void()> callback) {
  mod_game_utils::hide_scene_banner_on_create({node("grp_banner"), time, std::move(callback)});
}
void Screen::hide_scene_banner(double time, std::function<void()> callback) {
  mod_game_utils::hide_scene_banner({node("grp_banner"), time, std::move(callback)});
}
void Screen::show_scene_banner(double time, std::function<void()> callback) {
  mod_game_utils::show_scene_banner({node("grp_banner"), time, std::move(callback)});
}

const json& Screen::params_of(const json& event) {
  return engine::field(event, "params");
}

bool Screen::has_previous_scene() {
  return !engine::scene::getSceneName("previous").empty();
}

}  // namespace game::screens
