// The framework's toolbox: protected calls, saved files, whole-file and path helpers, platform
// and device queries, text and table helpers, play time, the device id and framework paths.
//
// Texts are byte strings. Tables are engine::json objects or arrays; list positions and the
// keys table_find returns count from 1, as the saved data does.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/display_group.h"
#include "engine/files.h"
#include "engine/json.h"
#include "engine/runtime.h"
#include "tiltmoss/core/log.h"

namespace tiltmoss::mod_utils {

// ---------------------------------------------------------------- protected calls

// What scall gives back: the function's result (absent for void functions and on failure) and
// whether it ran to the end.
template <class R>
struct ScallResult {
  using Value = std::conditional_t<std::is_void_v<R>, std::monostate, std::decay_t<R>>;
  std::optional<Value> value;
  bool ok = false;
  explicit operator bool() const { return ok; }
};

namespace detail {
template <class T>
struct is_function_wrapper : std::false_type {};
template <class S>
struct is_function_wrapper<std::function<S>> : std::true_type {};

template <class F>
bool callable_present(const F& fn) {
  using D = std::decay_t<F>;
  if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D>)
    return fn != nullptr;
  else if constexpr (is_function_wrapper<D>::value)
    return static_cast<bool>(fn);
  else
    return true;
}
std::string error_text(std::exception_ptr e);
// The two error-log lines of a failed scall; at is the place inside scall.
void scall_failed(const std::string& error, const std::source_location& at);
void safe_call_failed(const std::string& name, const std::string& error);
}  // namespace detail

// Calls fn(args...) and catches every exception: the error goes to the error log and never
// reaches the caller. An absent fn (empty std::function, null pointer) gives {absent, false}
// and logs nothing.
template <class F, class... A>
auto scall(F&& fn, A&&... args) -> ScallResult<std::invoke_result_t<F&, A&&...>> {
  using R = std::invoke_result_t<F&, A&&...>;
  ScallResult<R> out;
  if (!detail::callable_present(fn)) return out;
  try {
    if constexpr (std::is_void_v<R>) {
      std::invoke(fn, std::forward<A>(args)...);
      out.value.emplace();
    } else {
      out.value.emplace(std::invoke(fn, std::forward<A>(args)...));
    }
    out.ok = true;
  } catch (...) {
    out.value.reset();
    detail::scall_failed(detail::error_text(std::current_exception()), std::source_location::current());
  }
  return out;
}

// Calls fn with at most six arguments; on failure logs under name, calls on_error (when it is
// present) and gives absent.
template <class F, class... A>
auto safe_call(const std::string& name, const std::function<void()>& on_error, F&& fn, A&&... args)
    -> std::optional<typename ScallResult<std::invoke_result_t<F&, A&&...>>::Value> {
  static_assert(sizeof...(A) <= 6, "safe_call passes at most six arguments");
  using R = std::invoke_result_t<F&, A&&...>;
  if (!detail::callable_present(fn)) return std::nullopt;
  try {
    if constexpr (std::is_void_v<R>) {
      std::invoke(fn, std::forward<A>(args)...);
      return std::monostate{};
    } else {
      return std::invoke(fn, std::forward<A>(args)...);
    }
  } catch (...) {
    detail::safe_call_failed(name, detail::error_text(std::current_exception()));
    if (on_error) scall(on_error);
  }
  return std::nullopt;
}

// Runs scall(fn, args...) 100 ms later on the current runtime, with copies of the arguments
// taken now. It cannot be cancelled.
template <class F, class... A>
void delay_scall(F fn, A... args) {
  engine::Runtime::current().perform_with_delay(
      100, [fn = std::move(fn), ... args = std::move(args)](const engine::TimerEvent&) mutable {
        scall(fn, args...);
      });
}

// ---------------------------------------------------------------- saved files

// The decoded table of a saved file in either text form, or absent; folder absent means the
// resource folder.
engine::json read_file_jsnobj(const std::string& name, std::optional<engine::Folder> folder = std::nullopt);
// The same, and *unreadable tells a file that is there but cannot be read (absent then too)
// from one that is missing or fails to decode: its owner must not replace it.
engine::json read_file_jsnobj(const std::string& name, std::optional<engine::Folder> folder,
                              bool* unreadable);
// Writes the table whole (atomically) in the current form; false when nothing could be written.
bool write_file_jsnobj(const std::string& name, std::optional<engine::Folder> folder,
                       const engine::json& table);
// The text to store: JSON in debug mode, else "zzz" + the scrambled JSON; nullopt when the
// scrambler cannot run.
std::optional<std::string> jsn_zzz_encode(const engine::json& table);
// The same for JSON text its owner has already encoded. With mark_room, the text's first three
// bytes are spare, kept for the scrambled form's mark so that a large text is not moved.
std::optional<std::string> jsn_zzz_encode_text(std::string json_text, bool mark_room = false);
// Writes JSON text already encoded, in the saved-file form, whole (atomically).
bool write_file_jsntext(const std::string& name, std::optional<engine::Folder> folder, std::string json_text,
                        bool mark_room = false);
engine::json jsn_zzz_decode(std::optional<std::string_view> text);
// Decodes JSON, skipping a UTF-8 byte-order mark; absent (and an error line) on bad JSON or on
// JSON nested deeper than engine::kMaxJsonDepth.
engine::json safe_jsn_decode(std::optional<std::string_view> text);

// ---------------------------------------------------------------- whole files and paths

std::string remove_last_slash(const std::string& path);
// (folder, name) split at the last "/", or nullopt when no name follows one.
std::optional<std::pair<std::string, std::string>> split_file_name(const std::string& path);
std::optional<std::string> get_path(const std::string& path);
bool copy_file(const std::string& from, const std::string& to);
void append_to_file(const std::optional<std::string>& path, const std::string& text);
std::optional<std::string> load_string_from_file(const std::optional<std::string>& path);
std::optional<std::string> path_for_file_safe(const std::string& name,
                                              engine::Folder folder = engine::Folder::Resource);
bool file_exists(const std::string& name, std::optional<engine::Folder> folder = std::nullopt);
std::string change_file_ext(const std::string& path, const std::string& extension);
std::optional<std::string> get_file_ext(const std::string& path);
void forcemkdir(const std::string& folder_path);
void forcemkfiledir(const std::string& file_path);

// ---------------------------------------------------------------- platform, store, device

std::string get_target();              // "apple" (also for no store), "google", "amazon"
std::optional<int> get_target_type();  // 1, 2, 3
bool is_simulator();
bool is_android();
bool is_apple();
std::string get_device();    // "tablet" or "mobile"
int get_device_type();       // 2 tablet, 1 mobile
int get_orientation_type();  // 1 portrait, 2 landscape (a square counts as landscape)
bool is_graphic2();
// The device identifier, or its companion uuid when want_uuid; worked out once per run.
std::string get_device_id(bool want_uuid = false);
double get_smartbanner_height();

// ---------------------------------------------------------------- texts

// nullopt for an empty separator (callers read it as false).
std::optional<std::vector<std::string>> split(const std::string& separator, const std::string& text,
                                              std::optional<int> max = std::nullopt);
// Pattern: plain characters, "%" makes the next one literal; "" splits into single bytes.
std::vector<std::string> split_string(const std::string& text, const std::string& pattern,
                                      std::optional<int> max = std::nullopt);
bool begin_with(const std::string& text, const std::string& prefix);
std::string rm_begin_with(const std::string& text, const std::string& prefix);
std::string truncate_app_name(const std::string& name, int max);
std::string get_main_appname(const std::string& name);
std::string array_to_urlvaluepair(const engine::json& table);
std::string url_escape(const std::string& text);
// A table's values joined by separator (empty texts skipped while nothing is built); any other
// value comes back unchanged.
engine::json table2connectstr(const engine::json& value, const std::string& separator = ",");

// ---------------------------------------------------------------- tables

int table_size(const engine::json& table);
// First key holding value (a 1-based position for a list), or absent.
engine::json table_find(const engine::json& table, const engine::json& value);
// Every pair of source stored into target (a new table when absent), deep-copied.
engine::json table_copy(const engine::json& source, engine::json target = nullptr);
bool table_remove_value(engine::json& list, const engine::json& value);
engine::json& table_add(engine::json& list, const engine::json& table);
std::string table2str(const engine::json& value, std::optional<int> depth = std::nullopt);
// Entries under number keys (numbers or numeric texts), ascending, or descending for "desc".
std::vector<std::pair<double, engine::json>> pairsByKeys(const engine::json& table,
                                                         const std::string& order = "asc");
engine::json sort_table_by_key(const engine::json& table, const std::string& order = "desc");
// Replaces table[name] (a map of std::function) by a function that calls
// wrapper(previous entry, its own arguments...) and gives wrapper's result. The previous entry
// is empty when the table had none under name.
template <class Map, class Wrapper>
void hook_func(Map& table, const typename Map::key_type& name, Wrapper wrapper) {
  using Fn = typename Map::mapped_type;
  auto it = table.find(name);
  Fn previous = it != table.end() ? it->second : Fn();
  table[name] = [previous = std::move(previous), wrapper = std::move(wrapper)](auto&&... args) {
    return wrapper(previous, std::forward<decltype(args)>(args)...);
  };
}

// ---------------------------------------------------------------- time and numbers

double get_play_seconds();
double get_max_level();
double cdiv(double a, double b);
std::string get_curr_utc_time();  // YYYYMMDDHHMMSS
// Removes "-", ":" and white space; second: how many bytes were removed.
std::pair<std::string, int> parse_php_date(const std::string& text);

// ---------------------------------------------------------------- framework resource paths

std::string get_tiltmoss_image_path(const std::string& file, const std::string& style = "");
std::string get_tiltmoss_tui_path(const std::string& file);

// ---------------------------------------------------------------- nine-slice box

// An image file in a folder (a resource file name by default).
struct ImageRef {
  ImageRef(const char* name) : fn(name) {}  // NOLINT: implicit, as a bare name is the usual form
  ImageRef(std::string name, engine::Folder folder = engine::Folder::Resource)
      : fn(std::move(name)), dir(folder) {}
  std::string fn;
  engine::Folder dir = engine::Folder::Resource;
};

// A width x height box centred in the content area, cut from an image of options.imageWidth x
// options.imageHeight (300 x 300 by default) with the edge insets given; corners keep their
// size, edges and centre stretch. Put into parent (the stage when null); returned only when
// options.return_obj is true.
engine::GroupPtr create_9sprite(const engine::GroupPtr& parent, const ImageRef& image, double width,
                                double height, double top, double right, double bottom, double left,
                                const engine::json& options = nullptr);

}  // namespace tiltmoss::mod_utils
