/*
 * Keeps each counter in mod_data, where a stored value hides the app parameter that gives its
 * start. Reading falls back to that parameter without storing it; an increment stores it first.
 */
#include "tiltmoss/core/mod_bag.h"

#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_data.h"

namespace tiltmoss::mod_bag {

namespace {
std::string stored_key(const std::string& name) {
  return "bag_v_" + name;
}
std::string start_key(const std::string& name) {
  return "bag_vd_" + name;
}
}  // namespace

void init() {}

std::optional<double> bag_get_var(const std::string& name) {
  engine::json v = mod_data::get("sys", stored_key(name));
  if (engine::is_absent(v)) v = mod_appinfo::get_appparams(start_key(name));
  return engine::to_number(v);
}

void bag_set_var(const std::string& name, const engine::json& value) {
  mod_data::set("sys", stored_key(name), value);
}

double bag_inc_var(const std::string& name, const engine::json& by) {
  // The start value is copied in before adding: with a start of 5 and nothing stored, adding 2
  // gives 7.
  if (engine::is_absent(mod_data::get("sys", stored_key(name))))
    mod_data::set("sys", stored_key(name), mod_appinfo::get_appparams(start_key(name)));
  return mod_data::inc("sys", stored_key(name), by);
}

bool bag_has_var(const std::optional<std::string>& name) {
  if (!name || name->empty()) return true;
  return !engine::is_absent(mod_data::get("sys", stored_key(*name)));
}

}  // namespace tiltmoss::mod_bag
