// A game screen: a scene of the scene manager with the shared shape (shape.h). The scene object
// lives as long as the scene manager keeps it built; its layout is rebuilt at every on_create.
//
// A screen class overrides the handlers it needs; the wiring (make) runs the shared part
// around them:
//   on_create       the guard is set, then on_create (load the layout here)
//   on_will_enter   the entry's hand-over is taken, then on_will_enter
//   on_destroy      on_destroy, then the listener and the layout are removed
// make also runs declare() once: the promotion declarations made when the module loads.
#pragma once

#include <memory>
#include <string>

#include "engine/display_image.h"
#include "engine/scene.h"
#include "game/mod_game_utils.h"
#include "screens/shape.h"

namespace game::screens {

class Screen : public engine::Scene, public Shape {
 public:
  explicit Screen(std::string name);

  // The scene module of T: builds the scene, wires its handlers, makes its declarations.
  template <class T>
  static std::shared_ptr<T> make(const std::string& name) {
    auto s = std::make_shared<T>(name);
    s->wire(s);
    static_cast<Screen&>(*s).declare();
    return s;
  }

  // Lifecycle handlers (the scene manager's and the popup layer's events).
  virtual void on_create(const engine::json& event) { (void)event; }
  virtual void on_will_enter(const engine::json& event) { (void)event; }
  virtual void on_enter(const engine::json& event) { (void)event; }
  virtual void on_exit(const engine::json& event) { (void)event; }
  virtual void on_did_exit(const engine::json& event) { (void)event; }
  virtual void on_destroy(const engine::json& event) { (void)event; }
  virtual void on_overlay_began(const engine::json& event) { (void)event; }
  virtual void on_overlay_ended(const engine::json& event) { (void)event; }

  // A popup that leaves through this screen: every child of the view is hidden and a picture
  // of the popup's content stands centred in their place; slide_from_other undoes it.
  virtual void slide_to_other(const engine::DisplayObjectPtr& popup);
  virtual void slide_from_other();
  const engine::DisplayObjectPtr& popview() const { return popview_; }

  // The title bar "grp_banner" of the layout (mod_game_utils with obj = the bar; a callback
  // still runs when the layout has no bar).
  void hide_scene_banner_on_create(double time = 500, std::function<void()> callback = nullptr);
  void hide_scene_banner(double time = 500, std::function<void()> callback = nullptr);
  void show_scene_banner(double time = 500, std::function<void()> callback = nullptr);

  // The params of the scene-change options of event (absent when none were given).
  static const engine::json& params_of(const engine::json& event);
  // Whether the scene manager has a previous scene.
  static bool has_previous_scene();

 protected:
  // Promotion declarations at module load.
  virtual void declare() {}
  std::map<std::string, Shape::Handler>& handler_table() override { return handlers; }
  std::weak_ptr<Screen> self() const { return self_; }

 private:
  void wire(const std::shared_ptr<Screen>& self);

  std::weak_ptr<Screen> self_;
  engine::DisplayObjectPtr popview_;
};

}  // namespace game::screens
