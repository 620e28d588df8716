/*
 * Merges JSON files in list order into one text table, later files overriding earlier ones, and
 * answers lookups from it with placeholders filled in. init chooses the language and the base
 * files, then merge appends the language's own file and rebuilds the table; setLang runs merge
 * again on the longer list. Until one of them has run, the table is empty and lookups find
 * nothing.
 */
#include "tiltmoss/ui/mgr_lang.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/files.h"
#include "engine/runtime.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_tkext.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/ui/mgr_res.h"

namespace tiltmoss::mgr_lang {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mgr_lang";
  std::string lang;
  std::vector<std::string> files;
  engine::json table = engine::json::object();
};
State& st() {
  return tk_require<State>();
}

// The native extension's alerts take their texts from here.
[[maybe_unused]] const bool tkext_hooked = (
    mod_tkext::hooks().get_string = [](const std::string& key) { return getString(key); }, true);

// ---- what the module needs of the framework ----

void log_error(const std::string& text) {
  log::error(text);
}

std::string store_target() {
  return mod_utils::get_target();
}

// Gives "" when the section is absent or the value is not a string, which makes init fall back to
// the device's language.
std::string app_info_lang() {
  if (!mod_data::section("appcfg")) return "";
  engine::json v = mod_appinfo::get_appinfo("lang");
  return v.is_string() ? v.get<std::string>() : "";
}

engine::json read_resource_object(const std::string& name) {
  auto obj = mgr_res::readObjfromFile(name);
  return obj ? *obj : engine::json(nullptr);
}

// ---- the module ----

bool is_safe_code(const std::string& code) {
  // A slash or a dot fails the test, so a code such as "../x" cannot lead to another folder; an
  // empty code fails too.
  return !code.empty() && std::all_of(code.begin(), code.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-';
  });
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void merge() {
  State& s = st();
  // The code becomes part of a resource file name: only a plain code may form one.
  if (is_safe_code(s.lang))
    s.files.push_back("tiltmoss_app/lang/lang_" + s.lang + ".jsn");
  else
    log_error("mgr_lang  language code refused: " + s.lang);
  // The new table is filled aside and replaces the old one at the end, so a reference from
  // getValue must not be kept across a merge.
  engine::json table = engine::json::object();
  for (const auto& f : s.files) {
    engine::json obj = read_resource_object(f);
    // A file that does not yield an object is skipped. The merge is shallow: an object of texts
    // per store target replaces an earlier one whole.
    if (!obj.is_object()) continue;
    for (auto it = obj.begin(); it != obj.end(); ++it) table[it.key()] = it.value();
  }
  s.table = std::move(table);
}

std::string as_text(const engine::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return engine::number_text(v);
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_null()) return "nil";
  return v.dump();
}

void replace_all(std::string& text, const std::string& what, const std::string& with) {
  if (what.empty()) return;
  size_t at = 0;
  while ((at = text.find(what, at)) != std::string::npos) {
    text.replace(at, what.size(), with);
    // The search goes on after the inserted text, so a value that contains its own placeholder
    // cannot loop for ever.
    at += with.size();
  }
}

std::string value_text(const engine::json& v) {
  // An object holds one text per store target; when the current target has no entry the result is
  // empty, and nothing is logged.
  if (v.is_object()) {
    const engine::json& entry = engine::field(v, store_target());
    return engine::is_absent(entry) ? std::string() : as_text(entry);
  }
  return as_text(v);
}

std::string placeholder(const std::string& name) {
  std::string p;
  p.reserve(name.size() + 2);
  p += '{';
  p += name;
  p += '}';
  return p;
}

std::string fill(std::string text, const engine::json& values) {
  if (values.is_object()) {
    for (auto it = values.begin(); it != values.end(); ++it)
      replace_all(text, placeholder(it.key()), as_text(it.value()));
  } else if (values.is_array()) {
    // Indexes count from 0 and placeholders from 1: values[0] fills "{1}", and entries past the
    // sixth are ignored. The values go in one after another, so a "{2}" inside the first value is
    // itself filled by the second.
    for (size_t i = 0; i < values.size() && i < 6; ++i) {
      if (engine::is_absent(values[i])) continue;
      replace_all(text, placeholder(std::to_string(i + 1)), as_text(values[i]));
    }
  }
  return text;
}

}  // namespace

void init() {
  State& s = st();
  std::string lang = app_info_lang();
  if (lang.empty()) lang = engine::Runtime::current().profile().ui_language;
  s.lang = lower(lang);
  s.files = {"tiltmoss/lang/clang.jsn", "tiltmoss_app/lang/clang.jsn", "tiltmoss_app/lang/lang.jsn"};
  std::string target = store_target();
  // The target's file comes before the language file that merge appends, so the language wins
  // where both have a key.
  if (is_safe_code(target)) s.files.push_back("tiltmoss_app/lang/lang_" + target + ".jsn");
  merge();
}

std::string getString(const std::string& key, const engine::json& values) {
  const engine::json& v = engine::field(st().table, key);
  if (engine::is_absent(v)) {
    log_error("mgr_lang  !!MISSING!![" + key + "]");
    return "!!MISSING!![" + key + "]";
  }
  return fill(value_text(v), values);
}

std::string getString(const std::vector<std::string>& keys, const engine::json& values) {
  for (const auto& k : keys)
    if (stringExists(k)) return getString(k, values);
  return "";
}

bool stringExists(const std::string& key) {
  return !engine::is_absent(engine::field(st().table, key));
}

const engine::json& getValue(const std::string& key) {
  return engine::field(st().table, key);
}

std::string getLang() {
  return st().lang;
}

void setLang(const std::string& lang) {
  st().lang = lang;
  merge();
}

std::vector<std::string> files() {
  return st().files;
}

}  // namespace tiltmoss::mgr_lang
