/*
 * Log calls become text here and go to a console stream and a log file. Each writer joins the
 * caller's place from prefix with the arguments rendered by _paramstostring, which writes nested
 * tables out entry by entry down to a depth limit. Debug lines and tracebacks go to stdout and,
 * with the date in front, to the debug log; errors go to stderr and the error log. The file path
 * is looked up on each write and is empty when no run exists, in which case only the stream gets
 * the text.
 */
#include "tiltmoss/core/log.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "engine/clock.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "engine/stacktrace.h"

namespace tiltmoss::log {

namespace {

// The plain text form of a value that is not a table.
std::string plain(const engine::json& v) {
  if (engine::is_absent(v)) return "nil";
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_number()) return engine::number_text(v);
  return v.dump();
}

bool is_table(const engine::json& v) {
  return v.is_object() || v.is_array();
}

std::string identity(const engine::json& v) {
  char buf[48];
  // The address belongs to the object at hand, so a copy of the same table prints a different one.
  std::snprintf(buf, sizeof buf, "table: %p", static_cast<const void*>(&v));
  return buf;
}

template <class Fn>
void each_entry(const engine::json& t, Fn fn) {
  if (t.is_array()) {
    // Array entries are numbered from 1, so the first element of [10, 20] prints as [1] => 10.
    for (size_t i = 0; i < t.size(); ++i) fn(std::to_string(i + 1), t[i]);
  } else {
    for (auto it = t.begin(); it != t.end(); ++it) fn(it.key(), it.value());
  }
}

void dump_entries(std::string& out, const engine::json& t, const std::string& indent, int level,
                  std::optional<int> depth) {
  each_entry(t, [&](const std::string& key, const engine::json& v) {
    if (is_table(v)) {
      out += indent + "[" + key + "] => " + identity(v) + " {\n";
      // With depth 4 the limit is 3: entries at levels 0, 1 and 2 are printed, and a table found
      // at level 2 gets the "more than 4 level" line instead of its contents. Depths 1 and 2 both
      // print the top entries only; without a depth there is no limit.
      int limit = depth ? std::max(*depth - 1, 1) : 0;
      if (!depth || level + 1 < limit)
        dump_entries(out, v, indent + std::string(key.size() + 8, ' '), level + 1, depth);
      else
        out += indent + "more than " + std::to_string(*depth) + " level\n";
      // "[key] => " is the key's length plus 6 wide, so the brace lines up under the word "table";
      // the nested entries stand two columns further in.
      out += indent + std::string(key.size() + 6, ' ') + "}\n";
    } else if (v.is_string()) {
      // The quotes tell the text "5" from the number 5.
      out += indent + "[" + key + "] => \"" + v.get<std::string>() + "\"\n";
    } else {
      out += indent + "[" + key + "] => " + plain(v) + "\n";
    }
  });
}

// The platform's "%c" date in the C locale: "Sat Dec 26 12:00:00 2026".
std::string date_text() {
  engine::Runtime* rt = engine::Runtime::current_or_null();
  if (!rt) return "";
  engine::Date d = engine::local_date(rt->clock());
  static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  // The remainders keep both indexes inside their tables: weekday 0 or 7 reads Sun, month 1 or 13
  // reads Jan.
  std::snprintf(buf, sizeof buf, "%s %s %2d %02d:%02d:%02d %d", kDays[(d.weekday % 7 + 7) % 7],
                kMonths[(d.month - 1 + 12) % 12], d.day, d.hour, d.minute, d.second, d.year);
  return buf;
}

std::string log_file(const char* suffix, const char* plain_name) {
  engine::Runtime* rt = engine::Runtime::current_or_null();
  if (!rt) return "";
  const auto& p = rt->profile();
  if (p.is_android()) {
    const std::string& dir = rt->files().root(engine::Folder::Download);
    if (dir.empty() || p.package_name.empty()) return "";
    // The package name in the file name keeps this program's logs apart from others in the same
    // folder.
    return dir + "/" + p.package_name + suffix;
  }
  auto path = rt->files().path_for(plain_name, engine::Folder::Documents);
  return path ? *path : "";
}

}  // namespace

namespace detail {

void write_debug(const std::source_location& loc, int depth, std::vector<engine::json> args) {
  std::string text = prefix(loc) + _paramstostring(args, depth);
  std::fprintf(stdout, "%s\n", text.c_str());
  _writeLogFile(_getDebugLogFile(), date_text() + text);
}

void write_error(const std::source_location& loc, std::vector<engine::json> args) {
  std::string text = prefix(loc) + _paramstostring(args, kDefaultDepth);
  std::fprintf(stderr, "%s\n", text.c_str());
  _writeLogFile(_getErrorLogFile(), text);
}

namespace {

std::string last_element(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A frame of the logger itself: the traceback call and its writer.
bool in_logger(const engine::stacktrace::Frame& f) {
  if (!f.file.empty()) {
    std::string name = last_element(f.file);
    // The file name alone could match a log.cpp elsewhere, so the path must also contain "core".
    if ((name == "log.cpp" || name == "log.h") && f.file.find("core") != std::string::npos) return true;
  }
  return f.function.rfind("tiltmoss::log::", 0) == 0;
}

// "file.cpp:12" for a frame with a source place, else its function's name, else "".
std::string frame_text(const engine::stacktrace::Frame& f) {
  if (!f.file.empty()) return last_element(f.file) + ":" + std::to_string(f.line);
  return f.function;
}

}  // namespace

void write_traceback(const std::source_location& loc, std::vector<engine::json> args) {
  // C0 is the caller of traceback; C1 .. C5 are the frames above it, "" where there are fewer.
  std::string c0 = prefix(loc);
  // The prefix ends in a blank, which goes because a tab follows; it is empty when the place is
  // unknown, and pop_back needs at least one character.
  if (!c0.empty()) c0.pop_back();
  auto stack = engine::stacktrace::current(64);
  // After the loop this is the index of the first frame outside the logger, the caller itself.
  // With no such frame it equals the stack's size, and the names above stay empty.
  size_t at = 0;
  while (at < stack.size() && in_logger(stack[at])) ++at;
  std::string above[6];
  for (int i = 1; i <= 5; ++i)
    if (at + i < stack.size()) above[i] = frame_text(stack[at + i]);
  std::string block = "\n***************** log traceback *****************\n";
  // The farthest caller comes first, so the block reads downwards from C5 to C0.
  for (int i = 5; i >= 2; --i) block += above[i] + "\n";
  block += above[1] + "\t called \t" + _paramstostring(args, kDefaultDepth) + "\n";
  block += "\n";
  block += c0 + "\t called \t log.traceback \n";
  block += "*********************************************";
  std::fprintf(stdout, "%s\n", block.c_str());
  _writeLogFile(_getDebugLogFile(), date_text() + block);
}

}  // namespace detail

std::string _table2str(const engine::json& value, std::optional<int> depth) {
  if (!is_table(value)) return "  " + plain(value) + "\n\n";
  std::string out = identity(value) + " {\n";
  dump_entries(out, value, "  ", 0, depth);
  out += "}\n\n";
  return out;
}

std::string _tostring(const engine::json& value, std::optional<int> depth) {
  if (is_table(value)) return _table2str(value, depth);
  return plain(value);
}

std::string _paramstostring(const std::vector<engine::json>& args, std::optional<int> depth) {
  // Absent arguments at the end are dropped, while those in between keep their place as nil: (1,
  // null, 2, null) prints 1, nil and 2.
  size_t n = args.size();
  while (n > 0 && engine::is_absent(args[n - 1])) --n;
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (i) out += '\t';
    out += _tostring(args[i], depth);
  }
  return out;
}

std::string prefix(const std::source_location& loc) {
  std::string file = loc.file_name() ? loc.file_name() : "";
  if (file.empty() || file == "=?") return "";
  // A backslash is looked for only when the path has no "/".
  size_t cut = file.find_last_of('/');
  if (cut == std::string::npos) cut = file.find_last_of('\\');
  if (cut != std::string::npos) file = file.substr(cut + 1);
  return file + ":" + std::to_string(loc.line()) + " ";
}

std::string _getDebugLogFile() {
  return log_file(".debug.log", "debug.log");
}
std::string _getErrorLogFile() {
  return log_file(".error.log", "error.log");
}

// The 2 in the size check is the line end added to each text, so a file may grow to exactly
// kMaxLogFileBytes before it is moved away.
void _writeLogFile(const std::string& path, const std::string& text) {
  if (path.empty()) return;
  // A log that would pass kMaxLogFileBytes becomes "<file>.1" (replacing the one before) and a
  // new file starts: the logs in the shared download folder stay bounded for good.
  if (auto a = engine::Files::attributes(path); a && a->size + text.size() + 2 > kMaxLogFileBytes)
    engine::Files::rename(path, path + ".1");
  engine::Files::append(path, text + "\r\n");
}

void _resetLogFile(const std::string& path) {
  if (path.empty()) return;
  engine::Files::write_atomic(path, "logstart:" + date_text() + "\r\n");
}

void initInFileEnd() {
  // Only the debug log starts afresh, and only in debug mode; the error log is not reset here, so
  // its earlier entries stay.
  if (syscfg::debug_on()) _resetLogFile(_getDebugLogFile());
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> out;
  // An empty separator is found at every position without moving pos forward, so the loop below
  // would not end.
  if (separator.empty()) return {text};
  size_t pos = 0;
  while (true) {
    size_t hit = text.find(separator, pos);
    if (hit == std::string::npos) break;
    out.push_back(text.substr(pos, hit - pos));
    pos = hit + separator.size();
  }
  // The rest is added even when empty: "a,b," cut at "," gives "a", "b" and "".
  out.push_back(text.substr(pos));
  return out;
}

}  // namespace tiltmoss::log
