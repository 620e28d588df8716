// One run of the framework: the module cache and the state of every module.
//
// A module of the framework or the game is a namespace of free functions around one State
// struct (see docs/architecture.md). Its state belongs to the run: the first tk_require of a
// module creates its state, the run keeps it under the module's name, and the run destroys
// the states in reverse order of creation when it ends. A fresh run therefore starts every
// module afresh and nothing leaks from one run into the next.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/runtime.h"

namespace tiltmoss {

// Base of every module state. kName is the module's full name ("tiltmoss.mgr_level").
struct ModuleState {
  virtual ~ModuleState() = default;
  // Set by the root on a manager that the host made before the framework loaded
  // (the kept-manager mark): such a manager is kept and not initialised by init.
  bool tk_old_mod = false;
};

class Run {
 public:
  // rt must outlive the run.
  explicit Run(engine::Runtime& rt);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  static Run& current();
  static Run* current_or_null();

  engine::Runtime& runtime() { return runtime_; }

  // The module cache. get returns the state stored under name or null.
  ModuleState* get(const std::string& name);
  // Stores a state under name (a host-made manager, or a module's first load).
  ModuleState& put(const std::string& name, std::unique_ptr<ModuleState> state);
  // Removes a module's entry: its state is destroyed and the next require builds it afresh.
  void unload(const std::string& name);
  bool loaded(const std::string& name) const { return index_.count(name) != 0; }
  // Module names in order of first load.
  std::vector<std::string> load_order() const;

 private:
  engine::Runtime& runtime_;
  std::vector<std::pair<std::string, std::unique_ptr<ModuleState>>> modules_;
  std::unordered_map<std::string, ModuleState*> index_;
};

class RunScope {
 public:
  explicit RunScope(Run& run);
  ~RunScope();
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  Run* previous_;
};

// The cached loader: the state of module S in the current run, made on first use.
// S derives from ModuleState, is default-constructible and has
//   static constexpr const char* kName = "tiltmoss.<short name>";
// A state of another type stored under the name (a host that put the wrong object there) is
// replaced, never misread.
template <class S>
S& tk_require() {
  Run& run = Run::current();
  if (ModuleState* m = run.get(S::kName))
    if (S* s = dynamic_cast<S*>(m)) return *s;
  return static_cast<S&>(run.put(S::kName, std::make_unique<S>()));
}

}  // namespace tiltmoss
