// The one place where start-up registers the game's screens and popups by the name they are
// opened by. Adding a member is one line in register_all (registry.cpp).
#pragma once

#include <string>

#include "engine/scene.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace game::screens {

// Registers every screen with the scene manager and every popup with the popup manager; a name
// that already has a module keeps it (a test may have put its own in place).
void register_all();

template <class T>
void add_scene(const std::string& name) {
  auto& sm = engine::scene::manager();
  if (!sm.has_module(name))
    sm.register_scene(name, [](const std::string& n) { return T::template make<T>(n); });
}

template <class T>
void add_popup(const std::string& name) {
  if (!tiltmoss::mgr_popup::has_popup_module(name))
    tiltmoss::mgr_popup::register_popup(name, [](const std::string& n) { return T::template make<T>(n); });
}

}  // namespace game::screens
