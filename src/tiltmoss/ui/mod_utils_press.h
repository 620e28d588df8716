// Press guards and framework event delivery (members of mod_utils).
//
// One time of the last accepted guarded event is shared by the whole program: a guarded
// event that comes within its guard's protection time of the last event any guard accepted
// is dropped. A protection time of 0 turns the guard off (nothing dropped, the time untouched).
#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "engine/json.h"
#include "tiltmoss/core/mod_utils.h"

namespace tiltmoss::mod_utils {

namespace detail {
inline std::string phase_of(const engine::json& e) {
  const engine::json& p = engine::field(e, "phase");
  return p.is_string() ? p.get<std::string>() : "";
}
template <class E>
std::string phase_of(const E& e) {
  return e.phase;
}
// True when a guarded event passes; it then becomes the last accepted one.
bool press_guard_passes(double ms);
}  // namespace detail

// Guards the "ended" phase; ms absent means 500. The guarded handler gives what scall gives,
// or an empty result when the event was dropped.
template <class E, class F>
auto protect_press_func(std::optional<double> ms, F handler) {
  return [ms, handler](const E& e) -> ScallResult<std::invoke_result_t<F&, const E&>> {
    if (detail::phase_of(e) == "ended" && !detail::press_guard_passes(ms.value_or(500))) return {};
    return scall(handler, e);
  };
}

// Guards the "release" phase (list rows); ms absent means 1500.
template <class E, class F>
auto protect_release_func(std::optional<double> ms, F handler) {
  return [ms, handler](const E& e) {
    if (detail::phase_of(e) == "release" && !detail::press_guard_passes(ms.value_or(1500))) return;
    scall(handler, e);
  };
}

// Guards every event, whatever its phase; ms absent means 500.
template <class E, class F>
auto protect_tap_func(std::optional<double> ms, F handler) {
  return [ms, handler](const E& e) {
    if (!detail::press_guard_passes(ms.value_or(500))) return;
    scall(handler, e);
  };
}

// Delivers a framework event ({name: "tiltmossEvent", phase, ...}) to the program-wide
// listeners of its name, then to every open popup bottom to top, then to the current scene;
// popups and scenes receive it when they hold a handler under the event's name.
void dispatch_event_to_all_scene_and_popup(const engine::json& event);

}  // namespace tiltmoss::mod_utils
