/*
 * Reads and flips switches held as app values, shows a switch on two layout nodes, and loads
 * optional images.
 */
#include "screens/ingame_util.h"

#include "engine/files.h"
#include "engine/runtime.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_res.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace game::screens::ingame {

bool is_on(const std::string& key) {
  // Just a value that converts to 0 is off, so a missing or non-numeric one reads as on.
  auto v = engine::to_number(tiltmoss::get_app_value(key));
  return !(v && *v == 0);
}

bool toggle(const std::string& key) {
  const bool on = !is_on(key);
  tiltmoss::set_app_value(key, on ? 1 : 0);
  return on;
}

void show_state(const engine::DisplayObjectPtr& layout, const std::string& prefix, bool on) {
  if (!layout) return;
  tiltmoss::mgr_tui::set_child_visible(layout, prefix + "On", on);
  tiltmoss::mgr_tui::set_child_visible(layout, prefix + "Off", !on);
}

engine::ImagePtr image_if_exists(const std::string& name, const engine::GroupPtr& parent) {
  auto& files = engine::Runtime::current().files();
  const auto full = files.path_for(tiltmoss::mgr_res::getFileName(name), engine::Folder::Resource);
  // Testing the path first returns null before newImage is tried on a missing file.
  if (!full || !engine::Files::exists(*full)) return nullptr;
  return tiltmoss::mgr_res::newImage(name, parent);
}

}  // namespace game::screens::ingame
