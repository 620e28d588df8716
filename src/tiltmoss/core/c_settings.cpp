#include "tiltmoss/core/c_settings.h"

#include <cmath>
#include <cstring>

#include "engine/runtime.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_utils.h"

namespace tiltmoss {

namespace {

// A saved table must be an object; anything else (a bare number, text or list) loads as empty.
engine::json as_table(engine::json v) {
  return v.is_object() ? std::move(v) : engine::json::object();
}

double number_or_zero(const engine::json& v) {
  return engine::to_number(v).value_or(0.0);
}

// Whole sums stay integers in the saved text.
engine::json number_value(double d) {
  if (d > -9e15 && d < 9e15 && d == std::trunc(d)) return *engine::checked_int<int64_t>(d);
  return d;
}

// A table stored with value at levels below its top must still read back: the reader refuses
// text nested deeper than engine::kMaxJsonDepth.
bool fits_below(const engine::json& value, int levels, const std::string& file, const std::string& key) {
  const int room = engine::kMaxJsonDepth - levels;
  if (engine::json_depth(value, room) <= room) return true;
  log::error("c_settings: a value nested too deep to save is not stored", file, key);
  return false;
}

// A "by" that is present but not a number adds nothing.
double step(const engine::json& by) {
  if (engine::is_absent(by)) return 1;
  return engine::to_number(by).value_or(0.0);
}

}  // namespace

void c_settings::init(const std::string& file, engine::Folder folder, const std::string& defaults_file,
                      std::optional<bool> backup) {
  filename = file;
  filedir = folder;
  filenamedef = defaults_file;
  isiCloudBackup = backup.value_or(true);
  load();
}

c_settings::~c_settings() {
  if (auto path = file_path()) engine::Files::flush_deferred(*path);
}

std::optional<std::string> c_settings::file_path() const {
  if (filename.empty()) return std::nullopt;
  return mod_utils::path_for_file_safe(filename, filedir);
}

void c_settings::load() {
  _settings = engine::json::object();
  unreadable_ = false;
  if (auto path = file_path()) {
    engine::ReadResult file = engine::Files::read_checked(*path);
    if (file.status == engine::ReadStatus::Unreadable) {
      // Taken for empty, the section's next save would replace what the file holds.
      unreadable_ = true;
      log::error("c_settings: " + filename + " is there but cannot be read (" + std::strerror(file.error) +
                 "); it is left alone and this run keeps its values in memory");
    } else if (file.status == engine::ReadStatus::Ok) {
      engine::json stored = mod_utils::jsn_zzz_decode(file.bytes);
      if (stored.is_object())
        _settings = std::move(stored);
      else
        set_aside_damaged(*path);
    }
  }
  _defsettings = filenamedef.empty()
                     ? engine::json::object()
                     : as_table(mod_utils::read_file_jsnobj(filenamedef, engine::Folder::Resource));
}

void c_settings::set_aside_damaged(const std::string& path) {
  // The section starts from its defaults and its next save replaces the file: what the file
  // held is kept beside it instead, the newest damaged copy only.
  if (engine::Files::rename(path, path + ".damaged"))
    log::error("c_settings: damaged file kept as " + filename + ".damaged");
  else
    log::error("c_settings: damaged file could not be set aside: " + filename);
}

bool c_settings::save() {
  if (filename.empty()) return true;
  if (unreadable_) return false;
  auto path = file_path();
  if (!path) return write_now();
  return engine::Files::write_or_defer(*path, [this] { return write_now(); });
}

bool c_settings::write_now() {
  if (unreadable_) return false;
  if (!mod_utils::write_file_jsnobj(filename, filedir, _settings)) {
    log::error("c_settings: cannot write", filename);
    unsaved_ = true;
    return false;
  }
  unsaved_ = false;
  if (auto* rt = engine::Runtime::current_or_null())
    if (auto path = rt->files().path_for(filename, filedir)) rt->files().set_backup(*path, isiCloudBackup);
  return true;
}

engine::json c_settings::get(const std::string& key) const {
  return peek(key);
}

const engine::json& c_settings::peek(const std::string& key) const {
  const engine::json& v = engine::field(_settings, key);
  if (!engine::is_absent(v)) return v;
  return engine::field(_defsettings, key);
}

bool c_settings::set(const std::string& key, const engine::json& value, bool nosave) {
  if (!fits_below(value, 1, filename, key)) return false;
  if (engine::is_absent(value)) {
    if (_settings.erase(key) == 0 && !unsaved_) return true;  // nothing stored: nothing changes
  } else {
    auto it = _settings.find(key);
    if (it != _settings.end()) {
      if (*it == value && !unsaved_) return true;
      *it = value;
    } else {
      _settings[key] = value;
    }
  }
  if (nosave) {
    unsaved_ = true;
    return true;
  }
  return save();
}

double c_settings::inc(const std::string& key, const engine::json& by) {
  double sum = number_or_zero(get(key)) + step(by);
  _settings[key] = number_value(sum);
  save();
  return sum;
}

bool c_settings::set_sub(const std::string& key, const std::string& subkey, const engine::json& value) {
  if (!fits_below(value, 2, filename, key + "." + subkey)) return false;
  engine::json& t = _settings[key];
  if (!t.is_object()) t = engine::json::object();
  if (engine::is_absent(value))
    t.erase(subkey);
  else
    t[subkey] = value;
  return save();
}

engine::json c_settings::get_sub(const std::string& key, const std::string& subkey) const {
  return engine::field(get(key), subkey);
}

double c_settings::inc_sub(const std::string& key, const std::string& subkey, const engine::json& by) {
  double sum = number_or_zero(get_sub(key, subkey)) + step(by);
  engine::json& t = _settings[key];
  if (!t.is_object()) t = engine::json::object();
  t[subkey] = number_value(sum);
  save();
  return sum;
}

bool c_settings::set_all(engine::json table) {
  if (!fits_below(table, 0, filename, "")) return false;
  engine::json stored = as_table(std::move(table));
  if (stored == _settings && !unsaved_) return true;  // nothing changes
  _settings = std::move(stored);
  return save();
}

engine::json c_settings::get_all() const {
  engine::json all = _defsettings;
  for (auto it = _settings.begin(); it != _settings.end(); ++it) all[it.key()] = it.value();
  return all;
}

std::vector<std::string> c_settings::get_all_keys() const {
  std::vector<std::string> keys;
  for (auto it = _defsettings.begin(); it != _defsettings.end(); ++it) keys.push_back(it.key());
  for (auto it = _settings.begin(); it != _settings.end(); ++it) keys.push_back(it.key());
  return keys;
}

engine::json c_settings::getDefault(const std::string& key) const {
  return engine::field(_defsettings, key);
}

}  // namespace tiltmoss
