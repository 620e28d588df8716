/*
 * Holds the settings sections in a map inside the module state and passes reads and writes on to
 * the section they name. The forwarding functions look the name up with find and, when it gives
 * null, answer with a neutral value such as false, 0 or an empty container. A section has to be
 * added before it is used, and nothing here removes one.
 */
#include "tiltmoss/core/mod_data.h"

#include <map>
#include <memory>

#include "tiltmoss/core/log.h"
#include "tiltmoss/core/run.h"

namespace tiltmoss::mod_data {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_data";
  // The map owns the sections; a pointer to one stays good while others are added.
  std::map<std::string, std::unique_ptr<c_settings>> data;
};

State& st() {
  return tk_require<State>();
}

// Logs a miss, where section() answers null silently and so suits a mere probe.
c_settings* find(const std::string& name) {
  auto& data = st().data;
  auto it = data.find(name);
  if (it != data.end()) return it->second.get();
  log::error("mod_data: no settings section", name);
  return nullptr;
}

}  // namespace

void init() {
  st();
}

void add_setting(const std::string& name, const std::string& file, engine::Folder folder,
                 const std::string& defaults_file, std::optional<bool> backup) {
  auto& data = st().data;
  // A repeated name keeps the values already loaded, even if the new call gives another file.
  if (data.count(name)) return;
  auto section = std::make_unique<c_settings>();
  c_settings& s = *section;
  // Moving the pointer does not move the object, so s stays valid. The name can be found while
  // init runs.
  data.emplace(name, std::move(section));
  s.init(file, folder, defaults_file, backup);
}

c_settings* section(const std::string& name) {
  auto& data = st().data;
  auto it = data.find(name);
  return it == data.end() ? nullptr : it->second.get();
}

bool set(const std::string& section, const std::string& key, const engine::json& value, bool nosave) {
  c_settings* s = find(section);
  return s && s->set(key, value, nosave);
}

engine::json get(const std::string& section, const std::string& key) {
  c_settings* s = find(section);
  return s ? s->get(key) : engine::json();
}

const engine::json& peek(const std::string& section, const std::string& key) {
  // Static because a reference is returned: a temporary would be gone before the caller reads it.
  static const engine::json absent;
  c_settings* s = find(section);
  return s ? s->peek(key) : absent;
}

double inc(const std::string& section, const std::string& key, const engine::json& by) {
  c_settings* s = find(section);
  return s ? s->inc(key, by) : 0;
}

bool set_sub(const std::string& section, const std::string& key, const std::string& subkey,
             const engine::json& value) {
  c_settings* s = find(section);
  return s && s->set_sub(key, subkey, value);
}

engine::json get_sub(const std::string& section, const std::string& key, const std::string& subkey) {
  c_settings* s = find(section);
  return s ? s->get_sub(key, subkey) : engine::json();
}

double inc_sub(const std::string& section, const std::string& key, const std::string& subkey,
               const engine::json& by) {
  c_settings* s = find(section);
  return s ? s->inc_sub(key, subkey, by) : 0;
}

bool set_all(const std::string& section, engine::json table) {
  c_settings* s = find(section);
  return s && s->set_all(std::move(table));
}

engine::json get_all(const std::string& section) {
  c_settings* s = find(section);
  // An empty object, not null, so a caller can loop over the result unchecked.
  return s ? s->get_all() : engine::json::object();
}

std::vector<std::string> get_all_keys(const std::string& section) {
  c_settings* s = find(section);
  return s ? s->get_all_keys() : std::vector<std::string>{};
}

engine::json get_default(const std::string& section, const std::string& key) {
  c_settings* s = find(section);
  return s ? s->getDefault(key) : engine::json();
}

bool save(const std::string& section) {
  c_settings* s = find(section);
  return s && s->save();
}

}  // namespace tiltmoss::mod_data
