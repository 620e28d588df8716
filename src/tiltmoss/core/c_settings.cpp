#include "tiltmoss/core/c_settings.h"

#include <cmath>
#include <cstring>

#include "engine/runtime.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_tkext.h"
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

// The JSON text a saved file holds in either form, as jsn_zzz_decode reads it: unscrambled, a
// byte-order mark dropped; nullopt when the scrambler cannot run.
std::optional<std::string> plain_text(std::string_view text) {
  std::optional<std::string> plain;
  if (text.substr(0, 3) == "zzz")
    plain = mod_tkext::string_decode(text.substr(3));
  else
    plain = std::string(text);
  if (plain && std::string_view(*plain).substr(0, 3) == "ï»¿") plain->erase(0, 3);
  return plain;
}

// The members of the JSON text of an object, as key text and value text each as they stand in
// it (the key with its quotes). The text must already have parsed as JSON; false when it is not
// one object.
bool split_members(std::string_view t, std::vector<std::pair<std::string_view, std::string_view>>& out) {
  size_t i = 0;
  const size_t n = t.size();
  auto space = [&] {
    while (i < n && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
  };
  auto skip_string = [&] {  // from its opening quote to past its closing one
    for (++i; i < n;) {
      char c = t[i++];
      if (c == '\\')
        ++i;
      else if (c == '"')
        return i <= n;
    }
    return false;
  };
  auto skip_value = [&] {
    if (i >= n) return false;
    if (t[i] == '"') return skip_string();
    if (t[i] == '{' || t[i] == '[') {
      int depth = 0;
      while (i < n) {
        char c = t[i];
        if (c == '"') {
          if (!skip_string()) return false;
          continue;
        }
        ++i;
        if (c == '{' || c == '[') ++depth;
        if ((c == '}' || c == ']') && --depth == 0) return true;
      }
      return false;
    }
    size_t from = i;
    while (i < n && t[i] != ',' && t[i] != '}' && t[i] != ']' && t[i] != ' ' && t[i] != '\t' &&
           t[i] != '\n' && t[i] != '\r')
      ++i;
    return i > from;
  };
  space();
  if (i >= n || t[i] != '{') return false;
  ++i;
  space();
  if (i < n && t[i] == '}') {
    ++i;
    space();
    return i == n;
  }
  for (;;) {
    space();
    if (i >= n || t[i] != '"') return false;
    size_t key = i;
    if (!skip_string()) return false;
    size_t key_end = i;
    space();
    if (i >= n || t[i] != ':') return false;
    ++i;
    space();
    size_t value = i;
    if (!skip_value()) return false;
    out.emplace_back(t.substr(key, key_end - key), t.substr(value, i - value));
    space();
    if (i >= n) return false;
    if (t[i] == ',') {
      ++i;
      continue;
    }
    if (t[i] != '}') return false;
    ++i;
    space();
    return i == n;
  }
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
  value_text_.clear();
  unreadable_ = false;
  if (auto path = file_path()) {
    engine::ReadResult file = engine::Files::read_checked(*path);
    if (file.status == engine::ReadStatus::Unreadable) {
      // Taken for empty, the section's next save would replace what the file holds.
      unreadable_ = true;
      log::error("c_settings: " + filename + " is there but cannot be read (" + std::strerror(file.error) +
                 "); it is left alone and this run keeps its values in memory");
    } else if (file.status == engine::ReadStatus::Ok) {
      auto plain = plain_text(file.bytes);
      engine::json stored = plain ? mod_utils::safe_jsn_decode(std::string_view(*plain)) : engine::json();
      if (stored.is_object()) {
        _settings = std::move(stored);
        keep_value_texts(*plain);
      } else {
        set_aside_damaged(*path);
      }
    }
  }
  _defsettings = filenamedef.empty()
                     ? engine::json::object()
                     : as_table(mod_utils::read_file_jsnobj(filenamedef, engine::Folder::Resource));
}

void c_settings::keep_value_texts(std::string_view text) {
  // The file's own text of each value serves the next write until the value changes, so a large
  // value is neither encoded nor copied from its table again.
  std::vector<std::pair<std::string_view, std::string_view>> members;
  value_text_.clear();
  if (!split_members(text, members)) return;
  for (const auto& [key_text, value_text] : members) {
    engine::json key = engine::parse_json(key_text).value_or(engine::json());
    if (!key.is_string() || !_settings.contains(key.get<std::string>()) ||
        value_text_.count(key.get<std::string>())) {
      value_text_.clear();  // a key given twice (the table holds the last): encode afresh
      return;
    }
    value_text_.emplace(key.get<std::string>(), std::string(value_text));
  }
  if (value_text_.size() != _settings.size()) value_text_.clear();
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
  // A caller may have changed the stored values in place: every value is encoded again.
  value_text_.clear();
  return save_changed();
}

bool c_settings::save_changed() {
  if (filename.empty()) return true;
  if (unreadable_) return false;
  auto path = file_path();
  if (!path) return write_now();
  return engine::Files::write_or_defer(*path, [this] { return write_now(); });
}

bool c_settings::write_now() {
  if (unreadable_) return false;
  if (!mod_utils::write_file_jsntext(filename, filedir, encoded_text())) {
    log::error("c_settings: cannot write", filename);
    unsaved_ = true;
    return false;
  }
  unsaved_ = false;
  if (auto* rt = engine::Runtime::current_or_null())
    if (auto path = rt->files().path_for(filename, filedir)) rt->files().set_backup(*path, isiCloudBackup);
  return true;
}

// The stored table's JSON text, as its own compact dump would give it: each key's value from
// the texts kept since the last write where it has not changed.
std::string c_settings::encoded_text() {
  constexpr auto kReplace = engine::json::error_handler_t::replace;
  std::string text = "{";
  for (auto it = _settings.begin(); it != _settings.end(); ++it) {
    if (text.size() > 1) text += ',';
    text += engine::json(it.key()).dump(-1, ' ', false, kReplace);
    text += ':';
    auto kept = value_text_.find(it.key());
    if (kept == value_text_.end())
      kept = value_text_.emplace(it.key(), it.value().dump(-1, ' ', false, kReplace)).first;
    text += kept->second;
  }
  text += '}';
  return text;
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
  changed(key);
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
  return save_changed();
}

double c_settings::inc(const std::string& key, const engine::json& by) {
  double sum = number_or_zero(get(key)) + step(by);
  _settings[key] = number_value(sum);
  changed(key);
  save_changed();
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
  changed(key);
  return save_changed();
}

engine::json c_settings::get_sub(const std::string& key, const std::string& subkey) const {
  return engine::field(get(key), subkey);
}

double c_settings::inc_sub(const std::string& key, const std::string& subkey, const engine::json& by) {
  double sum = number_or_zero(get_sub(key, subkey)) + step(by);
  engine::json& t = _settings[key];
  if (!t.is_object()) t = engine::json::object();
  t[subkey] = number_value(sum);
  changed(key);
  save_changed();
  return sum;
}

bool c_settings::set_all(engine::json table) {
  if (!fits_below(table, 0, filename, "")) return false;
  engine::json stored = as_table(std::move(table));
  if (stored == _settings && !unsaved_) return true;  // nothing changes
  _settings = std::move(stored);
  value_text_.clear();
  return save_changed();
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
