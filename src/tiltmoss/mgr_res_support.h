// What resources need of the framework core until its log and utilities are in: error lines,
// existence tests, decoding of resource files and protected calls.
#pragma once

#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "engine/files.h"
#include "engine/json.h"
#include "engine/runtime.h"

namespace tiltmoss::res_support {

inline void log_error(const std::string& line) { std::fprintf(stderr, "error: %s\n", line.c_str()); }

inline bool file_exists(const std::string& name, engine::Folder folder) {
  auto p = engine::Runtime::current().files().path_for(name, folder);
  return p && engine::Files::attributes(*p).has_value();
}

inline std::optional<engine::json> jsn_zzz_decode(std::string text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  auto v = engine::parse_json(text);
  if (!v) log_error("safeJsnDecode: cannot decode");
  return v;
}

inline void protected_call(const char* name, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    log_error(std::string(name) + ": " + e.what());
  }
}

}  // namespace tiltmoss::res_support
