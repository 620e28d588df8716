// The logger: debug lines (debug mode only) and error lines (always), each prefixed with the
// calling source file and line, printed to the console and appended to "debug.log" /
// "error.log" in the documents folder (on Android "<package>.debug.log" / ".error.log" in the
// download folder).
//
//   log::debug("level", id, "record", rec);   // texts, numbers, booleans, engine::json, optionals
//   log::error("cannot read", name);
//
// A disabled debug call tests one flag and returns: its arguments are never converted.
#pragma once

#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/json.h"
#include "tiltmoss/core/syscfg.h"

namespace tiltmoss::log {

namespace detail {
constexpr int kDefaultDepth = 3;  // the dump depth limit of every line but debug6 / debug12

inline engine::json to_arg(std::nullptr_t) {
  return nullptr;
}
inline engine::json to_arg(std::nullopt_t) {
  return nullptr;
}
inline engine::json to_arg(const char* s) {
  return s ? engine::json(s) : engine::json();
}
template <class T>
engine::json to_arg(const T& v) {
  static_assert(std::is_constructible_v<engine::json, const T&>, "log: unsupported argument type");
  return engine::json(v);
}
template <class T>
engine::json to_arg(const std::optional<T>& v) {
  return v ? to_arg(*v) : engine::json();
}

// The first argument of a logging call. Converting to it records the caller's place (default
// arguments are evaluated where the call is written) and keeps only a pointer to the value, so
// a disabled call copies and formats nothing.
class First {
 public:
  template <class T>
  First(const T& value, std::source_location loc = std::source_location::current())  // NOLINT: implicit
      : ptr_(&value), convert_(&convert<T>), loc_(loc) {}
  engine::json value() const { return convert_(ptr_); }
  const std::source_location& loc() const { return loc_; }

 private:
  template <class T>
  static engine::json convert(const void* p) {
    return to_arg(*static_cast<const T*>(p));
  }
  const void* ptr_;
  engine::json (*convert_)(const void*);
  std::source_location loc_;
};

void write_debug(const std::source_location& loc, int depth, std::vector<engine::json> args);
void write_error(const std::source_location& loc, std::vector<engine::json> args);
void write_traceback(const std::source_location& loc, std::vector<engine::json> args);
}  // namespace detail

// A debug line from the caller.
template <class... A>
void debug(detail::First first, const A&... rest) {
  if (syscfg::debug_on())
    detail::write_debug(first.loc(), detail::kDefaultDepth, {first.value(), detail::to_arg(rest)...});
}
inline void debug(std::source_location loc = std::source_location::current()) {
  if (syscfg::debug_on()) detail::write_debug(loc, detail::kDefaultDepth, {});
}

// Like debug, with table dumps 6 and 12 levels deep.
template <class... A>
void debug6(detail::First first, const A&... rest) {
  if (syscfg::debug_on()) detail::write_debug(first.loc(), 6, {first.value(), detail::to_arg(rest)...});
}
template <class... A>
void debug12(detail::First first, const A&... rest) {
  if (syscfg::debug_on()) detail::write_debug(first.loc(), 12, {first.value(), detail::to_arg(rest)...});
}

// A debug line with a place the caller gives: for logging wrappers, which take a
// std::source_location defaulted to their own caller and pass it on.
template <class... A>
void debugx(const std::source_location& loc, const A&... args) {
  if (syscfg::debug_on()) detail::write_debug(loc, detail::kDefaultDepth, {detail::to_arg(args)...});
}

// A debug block naming the caller and the arguments.
template <class... A>
void traceback(detail::First first, const A&... rest) {
  if (syscfg::debug_on()) detail::write_traceback(first.loc(), {first.value(), detail::to_arg(rest)...});
}

// An error line from the caller, in every mode.
template <class... A>
void error(detail::First first, const A&... rest) {
  detail::write_error(first.loc(), {first.value(), detail::to_arg(rest)...});
}

// Dump of a value: a table (object or array) as an indented listing, at most depth levels
// (none: everything); anything else as its text.
std::string _table2str(const engine::json& value, std::optional<int> depth = std::nullopt);
// "nil" for absent, the dump for a table, the plain text form otherwise.
std::string _tostring(const engine::json& value, std::optional<int> depth = detail::kDefaultDepth);
// The arguments joined by tabs; absent ones are "nil", absent ones at the end are left out.
std::string _paramstostring(const std::vector<engine::json>& args,
                            std::optional<int> depth = detail::kDefaultDepth);
// Line prefix for a source location: "file.cpp:12 ", or "" without a file name.
std::string prefix(const std::source_location& loc);

std::string _getDebugLogFile();  // "" when there is no folder for it
std::string _getErrorLogFile();
// Appends text and CR LF; a file that cannot be opened loses the line quietly. A file that would
// grow past kMaxLogFileBytes is first renamed to "<file>.1" (one previous file is kept) and a
// new one started.
inline constexpr uint64_t kMaxLogFileBytes = uint64_t{1} << 20;
void _writeLogFile(const std::string& path, const std::string& text);
void _resetLogFile(const std::string& path);
// At load: in debug mode the debug log starts afresh with a "logstart:" line.
void initInFileEnd();
std::vector<std::string> Split(const std::string& text, const std::string& separator);

}  // namespace tiltmoss::log
