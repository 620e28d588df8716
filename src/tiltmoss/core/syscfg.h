// The debug switch and two platform flags, settled once at start-up.
//
// Debug mode, first source that applies: the desktop simulator (always on); the mode the
// debug console chose in this run; a present, non-false "debug" in the resource file
// "tiltmoss_app/debug.jsn"; the app value "debugbkdoor" of "app.jsn"; off.
#pragma once

#include <string>
#include <vector>

#include "engine/json.h"
#include "tiltmoss/core/run.h"

namespace tiltmoss::syscfg {

void init();
engine::json is_debug();
bool is_simulator();
bool is_graphic2();
// Switches debug mode for this run and stores it as the app value "debugbkdoor".
void set_debugmode(const engine::json& on);
// The splitting rule of mod_utils::split_string.
std::vector<std::string> split_string(const std::string& text, const std::string& pattern, int max = 0);

// Fields. All read as off / absent before init.
const engine::json& debug();
bool simulator();
bool graphic2();
const engine::json& debug_file_value();

namespace detail {
// The current run's debug mode, kept where a disabled log call can test it without a lookup.
struct Flag {
  const Run* run = nullptr;
  bool on = false;
};
inline Flag g_flag;
}  // namespace detail

// True when debug mode is on in the current run.
inline bool debug_on() {
  return detail::g_flag.on && detail::g_flag.run == Run::current_or_null();
}

}  // namespace tiltmoss::syscfg
