/*
 * Supplies the framework's shared helpers, mostly plain functions over texts, JSON tables, paths
 * and device facts. Saved data follows one path: a table is dumped to JSON text, scrambled behind
 * a "zzz" marker unless debug is on, and written to a file; reading reverses this by looking at
 * the marker. The module state caches just the Android resource index and the device identifiers.
 * Functions that walk tables do so mainly through each_pair, which gives array items keys counting
 * from 1.
 */
#include "tiltmoss/core/mod_utils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/clock.h"
#include "engine/display.h"
#include "engine/image_sheet.h"
#include "engine/native_ext.h"
#include "engine/stage.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_tkext.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/core/syscfg.h"

namespace tiltmoss::mod_utils {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_utils";
  bool index_read = false;
  // Null means no index was found and files are probed; an object, even an empty one, is taken as
  // the complete list.
  engine::json file_index_array;  // the Android resource index
  // Filled together once an id is known. While device_id is empty, the lookup runs again on each
  // request.
  std::string device_id, uuid;
};

State& st() {
  return tk_require<State>();
}

engine::Runtime& rt() {
  return engine::Runtime::current();
}

const std::string kBom = "\xEF\xBB\xBF";

// The text form of a value inside a form body or a joined list.
std::string value_text(const engine::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (engine::is_absent(v)) return "nil";
  if (v.is_number() || v.is_boolean()) return log::_tostring(v);
  // Invalid UTF-8 is replaced in the output; the default handler would throw.
  return v.dump(-1, ' ', false, engine::json::error_handler_t::replace);
}

// Calls fn with key and value for arrays and objects, and does nothing for other values. The array
// ["a","b"] gives 1 with "a", then 2 with "b"; object keys arrive as text.
template <class Fn>
void each_pair(const engine::json& t, Fn fn) {
  if (t.is_array()) {
    for (size_t i = 0; i < t.size(); ++i) fn(engine::json(static_cast<int64_t>(i + 1)), t[i]);
  } else if (t.is_object()) {
    for (auto it = t.begin(); it != t.end(); ++it) fn(engine::json(it.key()), it.value());
  }
}

// Position of the extension's dot in path, when the last "." has no "/" after it.
std::optional<size_t> ext_dot(const std::string& path) {
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos) return std::nullopt;
  // In "a.b/file" the last dot belongs to a folder name, so the path has no extension.
  if (path.find('/', dot) != std::string::npos) return std::nullopt;
  return dot;
}

std::string trim(const std::string& s) {
  // isspace is undefined for negative char values, which is why the bytes are cast below.
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// The literal text a split pattern stands for: "%" makes the next character literal.
std::string unescape_pattern(const std::string& pattern) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // "%." gives "." and "%%" gives "%". A single "%" at the end has nothing to escape and is
    // kept.
    if (pattern[i] == '%' && i + 1 < pattern.size()) ++i;
    out += pattern[i];
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- protected calls

namespace detail {

// An exception_ptr can be examined only by rethrowing it, so the types are told apart by the catch
// clauses. A null pointer or a type not listed gives "unknown error".
std::string error_text(std::exception_ptr e) {
  try {
    if (e) std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (const std::string& s) {
    return s;
  } catch (const char* s) {
    return s ? s : "error";
  } catch (...) {
  }
  return "unknown error";
}

void scall_failed(const std::string& error, const std::source_location& at) {
  std::string file = at.file_name();
  size_t cut = file.find_last_of('/');
  // Cuts the folders off, so "core/x.cpp" is logged as "x.cpp"; a name without a slash stays
  // whole.
  if (cut != std::string::npos) file = file.substr(cut + 1);
  log::error("!!!error in scall : file: " + file + " line: " + std::to_string(at.line()) +
             " line: function: mod_utils::scall ");
  log::error(error);
}

void safe_call_failed(const std::string& name, const std::string& error) {
  log::error("=================Error in safe_call :" + name);
  log::error(error);
}

}  // namespace detail

// ---------------------------------------------------------------- saved files

engine::json read_file_jsnobj(const std::string& name, std::optional<engine::Folder> folder) {
  bool unreadable = false;
  // The flag is dropped here, so a missing file and an unreadable one both look like null to the
  // caller.
  return read_file_jsnobj(name, folder, &unreadable);
}

engine::json read_file_jsnobj(const std::string& name, std::optional<engine::Folder> folder,
                              bool* unreadable) {
  *unreadable = false;
  // Reading defaults to the resource folder but writing to the documents folder, so code that
  // saves and reloads a file has to name the folder when reading.
  auto path = path_for_file_safe(name, folder.value_or(engine::Folder::Resource));
  if (!path) return nullptr;
  engine::ReadResult file = engine::Files::read_checked(*path);
  // The flag is raised for the Unreadable status alone; with other failures the caller sees null
  // and false.
  if (file.status != engine::ReadStatus::Ok) {
    *unreadable = file.status == engine::ReadStatus::Unreadable;
    return nullptr;
  }
  // Content that does not parse also ends as null, with unreadable still false.
  return jsn_zzz_decode(file.bytes);
}

bool write_file_jsnobj(const std::string& name, std::optional<engine::Folder> folder,
                       const engine::json& table) {
  return write_file_jsntext(name, folder, table.dump(-1, ' ', false, engine::json::error_handler_t::replace));
}

bool write_file_jsntext(const std::string& name, std::optional<engine::Folder> folder, std::string json_text,
                        bool mark_room) {
  auto text = jsn_zzz_encode_text(std::move(json_text), mark_room);
  // The text is prepared before the file is touched, so failed scrambling leaves an existing file
  // as it was.
  if (!text) return false;
  auto path = path_for_file_safe(name, folder.value_or(engine::Folder::Documents));
  if (!path) return false;
  return engine::Files::write_atomic(*path, *text);
}

std::optional<std::string> jsn_zzz_encode(const engine::json& table) {
  return jsn_zzz_encode_text(table.dump(-1, ' ', false, engine::json::error_handler_t::replace));
}

// With mark_room, text must begin with three spare characters: the marker overwrites them, or
// debug mode cuts them off. Otherwise the marker is inserted, which shifts the whole text by
// three. So "___{}" becomes "zzz" followed by the scrambled form of "{}".
std::optional<std::string> jsn_zzz_encode_text(std::string text, bool mark_room) {
  if (syscfg::debug_on()) {
    if (mark_room) text.erase(0, 3);
    return text;
  }
  // Scrambled where it stands: a large file's text is not copied again.
  if (mark_room)
    text.replace(0, 3, "zzz");
  else
    text.insert(0, "zzz");
  // Scrambling starts after the marker, since jsn_zzz_decode has to recognise "zzz" in the raw
  // bytes.
  if (!mod_tkext::string_encode_in_place(text, 3)) return std::nullopt;
  return text;
}

engine::json jsn_zzz_decode(std::optional<std::string_view> text) {
  if (!text) return nullptr;
  // The marker decides, not the debug setting, so files written in either mode can be loaded in
  // both. Valid JSON cannot begin with "zzz", so plain text is not mistaken for scrambled text.
  if (text->substr(0, 3) == "zzz") {
    auto plain = mod_tkext::string_decode(text->substr(3));
    if (!plain) return nullptr;
    return safe_jsn_decode(std::string_view(*plain));
  }
  return safe_jsn_decode(text);
}

engine::json safe_jsn_decode(std::optional<std::string_view> text) {
  if (!text) return nullptr;
  std::string_view t = *text;
  // A byte order mark is not part of JSON and would upset the parser.
  if (t.substr(0, 3) == kBom) t.remove_prefix(3);
  auto value = safe_call("safeJsnDecode", nullptr, [t] { return engine::parse_json_or_throw(t); });
  // A failed parse leaves no value and is returned as null, just like a text that is literally
  // "null".
  return value ? std::move(*value) : engine::json();
}

// ---------------------------------------------------------------- whole files and paths

std::string remove_last_slash(const std::string& path) {
  if (!path.empty() && path.back() == '/') return path.substr(0, path.size() - 1);
  return path;
}

std::optional<std::pair<std::string, std::string>> split_file_name(const std::string& path) {
  std::string p = remove_last_slash(path);
  size_t slash = p.find_last_of('/');
  // Without a slash there is no folder to split off. The second test catches a path that ended in
  // two slashes, since only one was removed. "a/b/" gives "a" and "b", while "/x" gives an empty
  // folder and "x".
  if (slash == std::string::npos || slash + 1 >= p.size()) return std::nullopt;
  return std::make_pair(p.substr(0, slash), p.substr(slash + 1));
}

std::optional<std::string> get_path(const std::string& path) {
  auto parts = split_file_name(path);
  if (!parts) return std::nullopt;
  return parts->first;
}

bool copy_file(const std::string& from, const std::string& to) {
  return engine::Files::copy(from, to);
}

void append_to_file(const std::optional<std::string>& path, const std::string& text) {
  if (!path || path->empty()) return;
  engine::Files::append(*path, text + "\r\n");
}

std::optional<std::string> load_string_from_file(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  return engine::Files::read(*path);
}

std::optional<std::string> path_for_file_safe(const std::string& name, engine::Folder folder) {
  engine::Runtime* r = engine::Runtime::current_or_null();
  // With no runtime there are no folders to resolve; readers then return null and writers false.
  if (!r) return std::nullopt;
  return r->files().path_for(name, folder);
}

bool file_exists(const std::string& name, std::optional<engine::Folder> folder) {
  engine::Folder f = folder.value_or(engine::Folder::Resource);
  // The index is consulted only when the caller names the resource folder. Leaving folder out
  // means the same folder but probes the file itself.
  if (folder && f == engine::Folder::Resource && is_android()) {
    // A packaged build lists its resources in "index.jsn"; where the resources are plain files
    // and no index ships, they are probed like any other folder.
    State& s = st();
    if (!s.index_read) {
      // Set ahead of the attempt, so a build without an index does not look for it on each call.
      s.index_read = true;
      auto index_path = path_for_file_safe("index.jsn", engine::Folder::Resource);
      if (index_path && engine::Files::exists(*index_path)) {
        s.file_index_array = read_file_jsnobj("index.jsn", engine::Folder::Resource);
        // An index that is not an object counts as an empty list, so names are then reported as
        // absent.
        if (!s.file_index_array.is_object()) s.file_index_array = engine::json::object();
      }
    }
    if (!s.file_index_array.is_null()) return s.file_index_array.contains(name);
  }
  auto path = path_for_file_safe(name, f);
  return path && engine::Files::attributes(*path).has_value();
}

std::string change_file_ext(const std::string& path, const std::string& extension) {
  auto dot = ext_dot(path);
  // The new extension must bring its own dot: "a/b.png" with ".jpg" gives "a/b.jpg". A path
  // without an extension just gets it appended.
  return (dot ? path.substr(0, *dot) : path) + extension;
}

std::optional<std::string> get_file_ext(const std::string& path) {
  auto dot = ext_dot(path);
  if (!dot) return std::nullopt;
  // The dot is included, as in ".png", so the result can be handed to change_file_ext unchanged.
  return path.substr(*dot);
}

void forcemkdir(const std::string& folder_path) {
  if (folder_path.empty() || engine::Files::exists(folder_path)) return;
  // Parents come first. For "/x/y" this handles "/x", whose own parent is the empty path, where
  // the recursion stops; it also stops at the first folder that exists.
  if (auto parent = get_path(folder_path)) forcemkdir(*parent);
  engine::Files::make_dirs(folder_path);
}

void forcemkfiledir(const std::string& file_path) {
  if (file_path.empty() || engine::Files::exists(file_path)) return;
  // Only the folders above the file are made; its last name is never created as a folder.
  if (auto parent = get_path(file_path)) forcemkdir(*parent);
}

// ---------------------------------------------------------------- platform, store, device

std::string get_target() {
  const std::string& t = rt().profile().store_target;
  // A build with no store counts as "apple", which also makes get_device judge it by model name.
  return (t == "none" || t.empty()) ? "apple" : t;
}

std::optional<int> get_target_type() {
  std::string t = get_target();
  if (t == "apple") return 1;
  if (t == "google") return 2;
  if (t == "amazon") return 3;
  return std::nullopt;
}

bool is_simulator() {
  return rt().profile().is_simulator();
}
bool is_android() {
  return rt().profile().is_android();
}
bool is_apple() {
  return rt().profile().is_ios();
}

std::string get_device() {
  const auto& p = rt().profile();
  // The store target, not the operating system, picks the rule. Elsewhere one side longer than 5
  // inches is enough for a tablet, and a device of unknown size counts as mobile.
  if (get_target() == "apple") return begin_with(p.model, "iPad") ? "tablet" : "mobile";
  bool wide = p.inches_width && *p.inches_width > 5;
  bool high = p.inches_height && *p.inches_height > 5;
  return (wide || high) ? "tablet" : "mobile";
}

int get_device_type() {
  return get_device() == "tablet" ? 2 : 1;
}

int get_orientation_type() {
  const auto& stage = rt().service<engine::Stage>();
  // 1 is portrait and 2 landscape; a square stage gives 2.
  return stage.contentWidth() < stage.contentHeight() ? 1 : 2;
}

bool is_graphic2() {
  return syscfg::is_graphic2();
}

std::string get_device_id(bool want_uuid) {
  State& s = st();
  if (s.device_id.empty()) {
    std::string id, uuid;
    if (is_simulator()) {
      id = "simulator_device_id";
      uuid = "simulator_uuid";
    } else {
      // Loaded here and not taken from mod_tkext, so the id does not depend on mod_tkext::init
      // having run.
      engine::NativeExt* ext = engine::NativeExt::load(rt(), "plugin.tkext");
      std::string answer = ext ? ext->getifa() : "";
      if (get_target() == "apple") {
        id = answer;
      } else if (answer.empty()) {
        // An empty answer falls back to the id in the device profile and leaves uuid empty.
        id = rt().profile().device_id;
      } else {
        // The answer holds the id and the uuid with a bar between: "abc|123" gives "abc" and
        // "123". Without a bar it is all id.
        auto pieces = split("|", answer).value_or(std::vector<std::string>{});
        if (!pieces.empty()) id = pieces[0];
        if (pieces.size() > 1) uuid = pieces[1];
      }
    }
    // Only a non-empty id is cached. Otherwise this call returns what it found and the next one
    // asks again, which matters if the extension has no answer yet.
    if (!id.empty()) {
      s.device_id = id;
      s.uuid = uuid;
    } else if (want_uuid) {
      return uuid;
    } else {
      return id;
    }
  }
  return want_uuid ? s.uuid : s.device_id;
}

double get_smartbanner_height() {
  auto stored = engine::to_number(mod_data::get("sys", "banner_height"));
  // A stored height above 0 wins; 0 or a value that is no number falls through to the table.
  if (stored && *stored > 0) return *stored;
  // The key joins store, device and orientation, so a landscape tablet from the google store looks
  // up "google_t_l".
  std::string key = get_target() + "_" + (get_device() == "tablet" ? "t" : "m") + "_" +
                    (get_orientation_type() == 1 ? "p" : "l");
  static const std::pair<const char*, double> kHeights[] = {
      {"apple_m_p", 100},  {"apple_m_l", 64},  {"apple_t_p", 90},   {"apple_t_l", 90},
      {"google_m_p", 100}, {"google_m_l", 64}, {"google_t_p", 119}, {"google_t_l", 66},
      {"amazon_m_p", 100}, {"amazon_m_l", 64}, {"amazon_t_p", 119}, {"amazon_t_l", 66},
  };
  // Stays in force for a store that the table does not list.
  double h = 100;
  for (const auto& [k, v] : kHeights)
    if (key == k) h = v;
  const auto& stage = rt().service<engine::Stage>();
  double pixel_height = stage.pixelHeight();
  // Converts pixels to content units: a height of 100 on a stage 480 units and 960 pixels high
  // gives 50. The test avoids dividing by zero.
  return pixel_height > 0 ? h * (stage.contentHeight() / pixel_height) : h;
}

// ---------------------------------------------------------------- texts

std::optional<std::vector<std::string>> split(const std::string& separator, const std::string& text,
                                              std::optional<int> max) {
  // An empty separator would be found at pos again and again without moving on, and the loop would
  // not end.
  if (separator.empty()) return std::nullopt;
  std::vector<std::string> out;
  size_t pos = 0;
  int count = 0;
  while (true) {
    size_t hit = text.find(separator, pos);
    if (hit == std::string::npos) break;
    ++count;
    // max limits the pieces, and the last one keeps the rest. Splitting "a,b,c" with max 2 stores
    // "a" at the first comma, stops at the second and adds "b,c". A max of 1 or less returns the
    // text whole.
    if (max && count >= *max) break;
    out.push_back(text.substr(pos, hit - pos));
    pos = hit + separator.size();
  }
  out.push_back(text.substr(pos));
  return out;
}

std::vector<std::string> split_string(const std::string& text, const std::string& pattern,
                                      std::optional<int> max) {
  // A max below 1 means no limit here, unlike in split.
  bool limited = max && *max >= 1;
  size_t limit = limited ? static_cast<size_t>(*max) : 0;
  std::vector<std::string> out;
  std::string sep = unescape_pattern(pattern);
  if (sep.empty()) {
    // Splits into single bytes, so a UTF-8 character of several bytes comes apart.
    for (char c : text) {
      if (limited && out.size() >= limit) break;
      out.emplace_back(1, c);
    }
    return out;
  }
  if (text.find(sep) == std::string::npos) return {text};
  size_t pos = 0;
  while (true) {
    size_t hit = text.find(sep, pos);
    if (hit == std::string::npos) break;
    out.push_back(text.substr(pos, hit - pos));
    pos = hit + sep.size();
    // At the limit the rest is dropped, where split would keep it: "a,b,c" with max 2 gives "a"
    // and "b".
    if (limited && out.size() >= limit) return out;
  }
  out.push_back(text.substr(pos));
  return out;
}

bool begin_with(const std::string& text, const std::string& prefix) {
  return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string rm_begin_with(const std::string& text, const std::string& prefix) {
  // Cuts by length alone without comparing, so the caller has to know that text starts with
  // prefix.
  return prefix.size() >= text.size() ? std::string() : text.substr(prefix.size());
}

std::string truncate_app_name(const std::string& name, int max) {
  if (max < 0) max = 0;
  if (name.size() <= static_cast<size_t>(max)) return name;
  // A name that is too long first loses what follows its first dash: "Super Game - Free" with max
  // 12 becomes "Super Game", which fits. Without a dash, find gives npos and the whole name is
  // trimmed.
  std::string part = trim(name.substr(0, name.find('-')));
  if (part.size() > static_cast<size_t>(max))
    part = part.substr(0, static_cast<size_t>(std::max(max - 2, 0))) + "...";
  return part;
}

std::string get_main_appname(const std::string& name) {
  size_t dash = name.find('-');
  // A leading dash would leave an empty part, on which back() below is undefined.
  if (dash == std::string::npos || dash == 0) return name;
  std::string part = name.substr(0, dash);
  // Only a dash after a space separates a subtitle: "Tilt - Free" gives "Tilt", while "Tilt-Free"
  // is one word and stays whole.
  if (part.back() == ' ') return part.substr(0, part.size() - 1);
  return name;
}

std::string url_escape(const std::string& text) {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  // Unsigned, so that the shift below gives an index from 0 to 15 for bytes above 127 too.
  for (unsigned char c : text) {
    // Other bytes are escaped one by one: a space becomes "%20" and a dash "%2d".
    if (std::isalnum(c) || c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string array_to_urlvaluepair(const engine::json& table) {
  std::string out;
  each_pair(table, [&](const engine::json& k, const engine::json& v) {
    if (!out.empty()) out += '&';
    // Keys and values are escaped separately, so "&" or "=" inside them cannot break the pairs.
    // {"a":"1","b":"x y"} gives "a=1&b=x%20y".
    out += url_escape(value_text(k)) + "=" + url_escape(value_text(v));
  });
  return out;
}

engine::json table2connectstr(const engine::json& value, const std::string& separator) {
  // A value that is no table is returned as it is, keeping its type; only tables become text.
  if (!value.is_object() && !value.is_array()) return value;
  std::string out;
  each_pair(value, [&](const engine::json&, const engine::json& v) {
    if (!out.empty()) out += separator;
    out += value_text(v);
  });
  return out;
}

// ---------------------------------------------------------------- tables

int table_size(const engine::json& table) {
  return (table.is_object() || table.is_array()) ? static_cast<int>(table.size()) : 0;
}

engine::json table_find(const engine::json& table, const engine::json& value) {
  engine::json found;
  bool done = false;
  each_pair(table, [&](const engine::json& k, const engine::json& v) {
    // each_pair cannot be stopped early, so done keeps the first match. For an array the result is
    // a position from 1, and null means not found.
    if (!done && v == value) {
      found = k;
      done = true;
    }
  });
  return found;
}

engine::json table_copy(const engine::json& source, engine::json target) {
  if (engine::is_absent(target))
    return source.is_array() ? source : (source.is_object() ? source : engine::json::object());
  if (target.is_array() && source.is_array()) {
    // Arrays merge by position: [9] copied onto [1,2,3] gives [9,2,3], and extra source items are
    // appended.
    for (size_t i = 0; i < source.size(); ++i) {
      if (i < target.size())
        target[i] = source[i];
      else
        target.push_back(source[i]);
    }
    return target;
  }
  if (!target.is_object()) target = engine::json::object();
  // Existing keys are overwritten and others kept. Items of a source array get text keys counting
  // from 1.
  each_pair(source, [&](const engine::json& k, const engine::json& v) { target[value_text(k)] = v; });
  return target;
}

bool table_remove_value(engine::json& list, const engine::json& value) {
  if (!list.is_array()) return false;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == value) {
      // Later items move down by one, so the loop must not go on with the same index; only the
      // first match is removed.
      list.erase(i);
      return true;
    }
  return false;
}

engine::json& table_add(engine::json& list, const engine::json& table) {
  if (!list.is_array()) list = engine::json::array();
  // Only values are appended; the keys of an object are lost.
  each_pair(table, [&](const engine::json&, const engine::json& v) { list.push_back(v); });
  return list;
}

std::string table2str(const engine::json& value, std::optional<int> depth) {
  return log::_table2str(value, depth);
}

std::vector<std::pair<double, engine::json>> pairsByKeys(const engine::json& table,
                                                         const std::string& order) {
  std::vector<std::pair<double, engine::json>> out;
  each_pair(table, [&](const engine::json& k, const engine::json& v) {
    // Keys are compared as numbers, so "9" comes before "10", which text order would reverse. Keys
    // that are no number are left out.
    if (auto n = engine::to_number(k)) out.emplace_back(*n, v);
  });
  bool desc = order == "desc";
  // The stable sort keeps table order among keys that convert to the same number.
  std::stable_sort(out.begin(), out.end(), [desc](const auto& a, const auto& b) {
    return desc ? a.first > b.first : a.first < b.first;
  });
  return out;
}

engine::json sort_table_by_key(const engine::json& table, const std::string&) {
  return table;
}

// ---------------------------------------------------------------- time and numbers

double get_play_seconds() {
  double played = engine::to_number(mod_data::get("sys", "playseconds")).value_or(0);
  auto start = engine::to_number(mod_data::get("sys", "time_session_start"));
  // Adds the running session to the saved total: 100 saved, a start at 1000 and a clock at 1060
  // give 160. Without a start only the saved total counts.
  if (start) played += static_cast<double>(rt().clock().epoch_seconds()) - *start;
  return played;
}

double get_max_level() {
  return engine::to_number(mod_data::get("sys", "max_level")).value_or(0);
}

double cdiv(double a, double b) {
  // Rounds toward zero, so -7 by 2 gives -3, not -4. As these are doubles, dividing by 0 gives
  // infinity or NaN.
  return std::trunc(a / b);
}

std::string get_curr_utc_time() {
  engine::Date d = engine::utc_date(rt().clock().epoch_seconds());
  char buf[32];
  // Zero padding gives the fields a fixed width, so four-digit years make such texts sort in time
  // order.
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", d.year, d.month, d.day, d.hour, d.minute,
                d.second);
  return buf;
}

std::pair<std::string, int> parse_php_date(const std::string& text) {
  std::string out;
  int removed = 0;
  for (unsigned char c : text) {
    // Leaves the digits in the layout of get_curr_utc_time, so both can be compared: "10:20:30"
    // gives "102030" with 2 characters removed.
    if (c == '-' || c == ':' || std::isspace(c))
      ++removed;
    else
      out += static_cast<char>(c);
  }
  return {out, removed};
}

// ---------------------------------------------------------------- framework resource paths

std::string get_tiltmoss_image_path(const std::string& file, const std::string& style) {
  if (!style.empty()) {
    std::string styled = "tiltmoss_app/images/" + style + "/" + file;
    if (file_exists(styled, engine::Folder::Resource)) return styled;
  }
  std::string app = "tiltmoss_app/images/" + file;
  if (file_exists(app, engine::Folder::Resource)) return app;
  // The framework's own image is the last resort and is returned without checking that it exists.
  return "tiltmoss/images/" + file;
}

std::string get_tiltmoss_tui_path(const std::string& file) {
  std::string chosen = "tiltmoss/tui/" + file;
  // The first candidate that exists wins, so an app can replace a framework file by shipping one
  // of the same name.
  for (const std::string& candidate : {"res/" + file, "tiltmoss_app/tui/" + file, "res/ccb/" + file})
    if (file_exists(candidate, engine::Folder::Resource)) {
      chosen = candidate;
      break;
    }
  log::debug("tui path", chosen);
  return chosen;
}

// ---------------------------------------------------------------- nine-slice box

engine::GroupPtr create_9sprite(const engine::GroupPtr& parent, const ImageRef& image, double width,
                                double height, double top, double right, double bottom, double left,
                                const engine::json& options) {
  double W = engine::to_number(engine::field(options, "imageWidth")).value_or(300);
  double H = engine::to_number(engine::field(options, "imageHeight")).value_or(300);
  double t = top, r = right, b = bottom, l = left;
  engine::json frames = engine::json::array();
  // The two borders and the middle add up to the image: with W 300 and l and r 20, the columns
  // start at 0, 20 and 280 and are 20, 260 and 20 wide.
  const double xs[] = {0, l, W - r}, ws[] = {l, W - l - r, r};
  const double ys[] = {0, t, H - b}, hs[] = {t, H - t - b, b};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      frames.push_back({{"x", xs[col]}, {"y", ys[row]}, {"width", ws[col]}, {"height", hs[row]}});
  auto path = path_for_file_safe(image.fn, image.dir);
  auto sheet = path ? engine::ImageSheet::create(
                          *path, {{"frames", frames}, {"sheetContentWidth", W}, {"sheetContentHeight", H}})
                    : nullptr;
  if (!sheet) {
    log::error("create_9sprite: cannot cut", image.fn);
    return nullptr;
  }
  engine::GroupPtr box = engine::display::newGroup(parent);
  box->set_x(engine::display::contentCenterX());
  box->set_y(engine::display::contentCenterY());
  // Cells of the box, from its top-left corner: corners keep their size, the rest stretches.
  const double cx[] = {0, l, width - r}, cw[] = {l, width - l - r, r};
  const double cy[] = {0, t, height - b}, ch[] = {t, height - t - b, b};
  // Sheet frames count from 1, row by row, in the order the frames were added above.
  int frame = 1;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col, ++frame) {
      // If the borders fill the box, the middle has no size and is left out. The loop header still
      // advances frame, so later cells keep their own part of the image.
      if (cw[col] <= 0 || ch[row] <= 0) continue;
      auto piece = engine::display::newImageRect(box, sheet, frame, cw[col], ch[row]);
      if (!piece) continue;
      // Positions are centres measured from the middle of the box: with width 100 and left 20, the
      // first column lies at -50 + 0 + 10 = -40.
      piece->set_x(-width / 2 + cx[col] + cw[col] / 2);
      piece->set_y(-height / 2 + cy[row] + ch[row] / 2);
    }
  // Null does not mean failure: unless return_obj is set, the box is drawn in parent but not
  // handed back.
  return engine::truthy(engine::field(options, "return_obj")) ? box : nullptr;
}

}  // namespace tiltmoss::mod_utils
