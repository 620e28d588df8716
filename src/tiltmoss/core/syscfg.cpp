/*
 * Settles debug mode and the platform flags in init() and keeps them in the run's State, with a
 * copy of the debug switch in detail::g_flag for debug_on(). Only init() and set_debugmode()
 * create the State; the field readers peek at it and answer off or absent while there is none.
 */
#include "tiltmoss/core/syscfg.h"

#include <cstdio>

#include "engine/runtime.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"

namespace tiltmoss::syscfg {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.syscfg";
  State() : run(&Run::current()) {}
  ~State() override {
    // The global flag outlives the run, so it is cleared here, but only if it still belongs to
    // this run; another run may have published its own since.
    if (detail::g_flag.run == run) detail::g_flag = {};
  }
  const Run* run;
  engine::json debug;  // absent until init
  bool simulator = false;
  bool graphic2 = false;
  engine::json _debug_mode;
  engine::json debug_file_value;
};

State& st() {
  return tk_require<State>();
}

// A loaded State, or null: the readers must not create the module before init.
State* peek() {
  Run* run = Run::current_or_null();
  return run ? static_cast<State*>(run->get(State::kName)) : nullptr;
}

// Must follow every change to s.debug, or debug_on() keeps answering with the old mode.
void publish(State& s) {
  detail::g_flag = {s.run, engine::truthy(s.debug)};
}

const engine::json& null_json() {
  static const engine::json n;
  return n;
}

}  // namespace

void init() {
  State& s = st();
  if (mod_utils::file_exists("tiltmoss_app/debug.jsn", engine::Folder::Resource)) {
    engine::json rec = mod_utils::read_file_jsnobj("tiltmoss_app/debug.jsn", engine::Folder::Resource);
    s.debug_file_value = engine::field(rec, "debug");
    std::printf("syscfg: debug.jsn debug = %s\n", s.debug_file_value.dump().c_str());
  }
  // A false "debug" counts like a missing one: with debug false in the resource file and
  // debugbkdoor true, the latter is used.
  if (!engine::truthy(s.debug_file_value)) {
    engine::json app = mod_utils::read_file_jsnobj("app.jsn", engine::Folder::Documents);
    s.debug_file_value = engine::field(app, "debugbkdoor");
    std::printf("syscfg: app.jsn debugbkdoor = %s\n", s.debug_file_value.dump().c_str());
  }
  // Has to come after the file values are stored, because is_debug() reads them back through
  // peek().
  s.debug = is_debug();
  s.simulator = is_simulator();
  s.graphic2 = is_graphic2();
  publish(s);
}

engine::json is_debug() {
  if (is_simulator()) return true;
  State* s = peek();
  if (!s) return false;
  // Tested for presence, not truth, so a false chosen during the run still beats a true value from
  // the files.
  if (!engine::is_absent(s->_debug_mode)) return s->_debug_mode;
  if (engine::truthy(s->debug_file_value)) return s->debug_file_value;
  return false;
}

bool is_simulator() {
  engine::Runtime* rt = engine::Runtime::current_or_null();
  return rt && rt->profile().is_simulator();
}

bool is_graphic2() {
  engine::Runtime* rt = engine::Runtime::current_or_null();
  if (!rt || rt->profile().build.empty()) return false;
  // Splits at a literal dot, and both parts must reach their limit: "2013.2100" gives true,
  // "2014.2000" gives false. A build without a dot gives true, an empty or non-numeric one false.
  auto parts = split_string(rt->profile().build, "%.");
  if (parts.size() < 2) return true;
  auto year = engine::to_number(parts[0]);
  auto number = engine::to_number(parts[1]);
  if (!year || !number) return false;
  return !(*year < 2013 || *number < 2100);
}

void set_debugmode(const engine::json& on) {
  State& s = st();
  s.debug = on;
  // Lets the choice survive a later init(), which works out debug anew from is_debug().
  s._debug_mode = on;
  publish(s);
  mod_data::set("app", "debugbkdoor", on);
}

std::vector<std::string> split_string(const std::string& text, const std::string& pattern, int max) {
  return mod_utils::split_string(text, pattern, max);
}

const engine::json& debug() {
  State* s = peek();
  return s ? s->debug : null_json();
}
bool simulator() {
  State* s = peek();
  return s && s->simulator;
}
bool graphic2() {
  State* s = peek();
  return s && s->graphic2;
}
const engine::json& debug_file_value() {
  State* s = peek();
  return s ? s->debug_file_value : null_json();
}

}  // namespace tiltmoss::syscfg
