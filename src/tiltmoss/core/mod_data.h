// The registry of settings sections by name. Start-up creates the sections; every subsystem
// reads and writes its saved values here. Every operation names an existing section; a name
// that was never created is logged as an error and changes nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/json.h"
#include "tiltmoss/core/c_settings.h"

namespace tiltmoss::mod_data {

void init();
// Creates and loads the section unless one of that name exists already.
void add_setting(const std::string& name, const std::string& file, engine::Folder folder,
                 const std::string& defaults_file, std::optional<bool> backup = std::nullopt);
// The section object, or null when it was never created.
c_settings* section(const std::string& name);

// Each of these forwards to the section's operation of the same name (see c_settings.h).
bool set(const std::string& section, const std::string& key, const engine::json& value, bool nosave = false);
engine::json get(const std::string& section, const std::string& key);
// get without the copy: valid until the section next changes (an absent value for a missing
// section).
const engine::json& peek(const std::string& section, const std::string& key);
double inc(const std::string& section, const std::string& key, const engine::json& by = nullptr);
bool set_sub(const std::string& section, const std::string& key, const std::string& subkey,
             const engine::json& value);
engine::json get_sub(const std::string& section, const std::string& key, const std::string& subkey);
double inc_sub(const std::string& section, const std::string& key, const std::string& subkey,
               const engine::json& by = nullptr);
bool set_all(const std::string& section, engine::json table);
engine::json get_all(const std::string& section);
std::vector<std::string> get_all_keys(const std::string& section);
engine::json get_default(const std::string& section, const std::string& key);
bool save(const std::string& section);

}  // namespace tiltmoss::mod_data
