/*
 * Owns the module states of one run and tracks which run is current. The vector modules_ owns the
 * states in load order and index_ maps names to raw pointers into it, so both must change
 * together. RunScope swaps the global g_run and restores the former value, so nested scopes must
 * end in reverse order.
 */
#include "tiltmoss/core/run.h"

#include <cstdio>
#include <cstdlib>

namespace tiltmoss {

namespace {
Run* g_run = nullptr;
}

Run::Run(engine::Runtime& rt) : runtime_(rt) {}

Run::~Run() {
  // Newest first: a module is torn down before the modules it loaded while it was made.
  while (!modules_.empty()) {
    // The entry leaves both containers before the state dies, so a lookup of its name from its own
    // destructor gives null.
    auto entry = std::move(modules_.back());
    modules_.pop_back();
    index_.erase(entry.first);
    entry.second.reset();
  }
  if (g_run == this) g_run = nullptr;
}

Run& Run::current() {
  if (!g_run) {
    std::fprintf(stderr, "tiltmoss: no current run\n");
    std::abort();
  }
  return *g_run;
}

Run* Run::current_or_null() {
  return g_run;
}

ModuleState* Run::get(const std::string& name) {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : it->second;
}

ModuleState& Run::put(const std::string& name, std::unique_ptr<ModuleState> state) {
  // Replacing a name moves it to the end: with A, B stored, putting A again gives B, A.
  unload(name);
  ModuleState* raw = state.get();
  modules_.emplace_back(name, std::move(state));
  index_[name] = raw;
  return *raw;
}

void Run::unload(const std::string& name) {
  auto it = index_.find(name);
  if (it == index_.end()) return;
  index_.erase(it);
  for (auto m = modules_.begin(); m != modules_.end(); ++m)
    if (m->first == name) {
      auto doomed = std::move(m->second);
      modules_.erase(m);
      doomed.reset();
      break;
    }
}

std::vector<std::string> Run::load_order() const {
  std::vector<std::string> out;
  for (auto& m : modules_) out.push_back(m.first);
  return out;
}

RunScope::RunScope(Run& run) : previous_(g_run) {
  g_run = &run;
}
RunScope::~RunScope() {
  g_run = previous_;
}

}  // namespace tiltmoss
