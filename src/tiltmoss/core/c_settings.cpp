#include "tiltmoss/core/c_settings.h"

#include <cmath>
#include <cstring>

#include "engine/json_scan.h"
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
  stored_ = engine::json::object();
  unread_.clear();
  value_text_.clear();
  unreadable_ = false;
  handed_out_ = false;
  if (auto path = file_path()) {
    engine::ReadResult file = engine::Files::read_checked(*path);
    if (file.status == engine::ReadStatus::Unreadable) {
      // Taken for empty, the section's next save would replace what the file holds.
      unreadable_ = true;
      log::error("c_settings: " + filename + " is there but cannot be read (" + std::strerror(file.error) +
                 "); it is left alone and this run keeps its values in memory");
    } else if (file.status == engine::ReadStatus::Ok) {
      // Unscrambled where it stands; the values' texts stay in this one buffer.
      auto bytes = std::make_shared<std::string>(std::move(file.bytes));
      std::string_view plain = *bytes;
      bool readable = true;
      if (plain.substr(0, 3) == "zzz") {
        readable = mod_tkext::string_decode_in_place(*bytes, 3);
        plain = std::string_view(*bytes).substr(3);
      }
      if (!readable || !load_text(bytes, plain)) {
        stored_ = engine::json::object();
        unread_.clear();
        value_text_.clear();
        set_aside_damaged(*path);
      }
    }
  }
  _defsettings = filenamedef.empty()
                     ? engine::json::object()
                     : as_table(mod_utils::read_file_jsnobj(filenamedef, engine::Folder::Resource));
}

// The whole text is checked first, so a damaged file is found here whatever part of it is
// damaged; then each value is parsed from its own text, except the large ones, which wait for
// their first read. A key given twice keeps its last value, as the parser does.
bool c_settings::load_text(std::shared_ptr<const std::string> file, std::string_view plain) {
  std::vector<engine::JsonMember> members;
  if (engine::scan_json(plain, &members) != engine::JsonScan::Object) {
    // The parser says why in the error log (and, should it read the text after all, its table
    // is taken).
    engine::json stored = mod_utils::safe_jsn_decode(plain);
    if (!stored.is_object()) return false;
    stored_ = std::move(stored);
    return true;
  }
  for (const auto& member : members) {
    std::string key = engine::json_key_string(member.key);
    if (member.value.size() >= kUnreadValueBytes) {
      stored_[key] = nullptr;
      unread_.insert(key);
    } else {
      auto value = engine::parse_json(member.value);
      if (!value) return false;
      stored_[key] = std::move(*value);
      unread_.erase(key);
    }
    value_text_[key] = Text{file, member.value};
  }
  return true;
}

void c_settings::read_value(const std::string& key) const {
  auto it = unread_.find(key);
  if (it == unread_.end()) return;
  // The text was checked with the whole file at load.
  auto kept = value_text_.find(key);
  auto value = kept == value_text_.end() ? std::nullopt : engine::parse_json(kept->second.text);
  if (!value) log::error("c_settings: a kept value did not read", filename, key);
  stored_[key] = value ? std::move(*value) : engine::json();
  unread_.erase(it);
}

void c_settings::read_all() const {
  while (!unread_.empty()) read_value(*unread_.begin());
}

engine::json& c_settings::_settings() {
  read_all();
  handed_out_ = true;
  return stored_;
}

const engine::json& c_settings::_settings() const {
  read_all();
  return stored_;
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
  // A caller given the table may have changed it in place: every value is encoded again.
  if (handed_out_) {
    value_text_.clear();
    handed_out_ = false;
  }
  return save_changed();
}

bool c_settings::save_changed() {
  if (filename.empty()) return true;
  if (unreadable_) return false;
  auto path = file_path();
  if (!path) return write_now();
  // A write handed to the file writer that fails there is reported like one that failed here.
  return engine::Files::write_or_defer(
      *path, [this] { return write_now(); }, [this] { write_failed(); });
}

void c_settings::write_failed() {
  log::error("c_settings: cannot write", filename);
  unsaved_ = true;
}

bool c_settings::write_now() {
  if (unreadable_) return false;
  if (!mod_utils::write_file_jsntext(filename, filedir, encoded_text(), true)) {
    write_failed();
    return false;
  }
  unsaved_ = false;
  if (auto* rt = engine::Runtime::current_or_null())
    if (auto path = rt->files().path_for(filename, filedir)) rt->files().set_backup(*path, isiCloudBackup);
  return true;
}

// The stored table's JSON text, as its own compact dump would give it: each key's value from
// the texts kept since the last write where it has not changed. Three spare bytes go first,
// the room of the scrambled form's mark.
std::string c_settings::encoded_text() {
  constexpr auto kReplace = engine::json::error_handler_t::replace;
  size_t size = 2;
  for (const auto& [key, kept] : value_text_) size += key.size() + kept.text.size() + 8;
  std::string text;
  text.reserve(size + 3);
  text += "   {";
  for (auto it = stored_.begin(); it != stored_.end(); ++it) {
    if (text.size() > 4) text += ',';
    text += engine::json(it.key()).dump(-1, ' ', false, kReplace);
    text += ':';
    auto kept = value_text_.find(it.key());
    if (kept == value_text_.end()) {
      auto own = std::make_shared<const std::string>(it.value().dump(-1, ' ', false, kReplace));
      kept = value_text_.emplace(it.key(), Text{own, *own}).first;
    }
    text += kept->second.text;
  }
  text += '}';
  return text;
}

engine::json c_settings::get(const std::string& key) const {
  return peek(key);
}

const engine::json& c_settings::peek(const std::string& key) const {
  read_value(key);
  const engine::json& v = engine::field(stored_, key);
  if (!engine::is_absent(v)) return v;
  return engine::field(_defsettings, key);
}

bool c_settings::set(const std::string& key, const engine::json& value, bool nosave) {
  if (!fits_below(value, 1, filename, key)) return false;
  // A value still unread holds null here: any new value differs from it, unparsed.
  bool differs = true;
  if (engine::is_absent(value)) {
    differs = stored_.erase(key) != 0;
  } else {
    auto it = stored_.find(key);
    if (it == stored_.end())
      stored_[key] = value;
    else if (*it == value)
      differs = false;
    else
      *it = value;
  }
  if (differs) changed(key);
  if (!differs && !unsaved_) return true;  // nothing changes
  if (nosave) {
    unsaved_ = true;
    return true;
  }
  return save_changed();
}

double c_settings::inc(const std::string& key, const engine::json& by) {
  double sum = number_or_zero(get(key)) + step(by);
  stored_[key] = number_value(sum);
  changed(key);
  save_changed();
  return sum;
}

bool c_settings::set_sub(const std::string& key, const std::string& subkey, const engine::json& value) {
  if (!fits_below(value, 2, filename, key + "." + subkey)) return false;
  read_value(key);
  engine::json& t = stored_[key];
  if (!t.is_object()) t = engine::json::object();
  if (engine::is_absent(value))
    t.erase(subkey);
  else
    t[subkey] = value;
  changed(key);
  return save_changed();
}

engine::json c_settings::get_sub(const std::string& key, const std::string& subkey) const {
  return engine::field(peek(key), subkey);
}

double c_settings::inc_sub(const std::string& key, const std::string& subkey, const engine::json& by) {
  double sum = number_or_zero(get_sub(key, subkey)) + step(by);
  engine::json& t = stored_[key];
  if (!t.is_object()) t = engine::json::object();
  t[subkey] = number_value(sum);
  changed(key);
  save_changed();
  return sum;
}

bool c_settings::set_all(engine::json table) {
  if (!fits_below(table, 0, filename, "")) return false;
  engine::json stored = as_table(std::move(table));
  read_all();
  if (stored == stored_ && !unsaved_) return true;  // nothing changes
  stored_ = std::move(stored);
  value_text_.clear();
  return save_changed();
}

engine::json c_settings::get_all() const {
  read_all();
  engine::json all = _defsettings;
  for (auto it = stored_.begin(); it != stored_.end(); ++it) all[it.key()] = it.value();
  return all;
}

std::vector<std::string> c_settings::get_all_keys() const {
  std::vector<std::string> keys;
  for (auto it = _defsettings.begin(); it != _defsettings.end(); ++it) keys.push_back(it.key());
  for (auto it = stored_.begin(); it != stored_.end(); ++it) keys.push_back(it.key());
  return keys;
}

engine::json c_settings::getDefault(const std::string& key) const {
  return engine::field(_defsettings, key);
}

}  // namespace tiltmoss
