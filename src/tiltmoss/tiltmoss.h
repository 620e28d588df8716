// The framework root: the first framework module the host loads.
//
// Loading the root runs its load sequence once per run: it declares the framework's module
// handles in their order of creation, keeps the managers the host made itself (marking the
// audio and game network managers, which init then leaves alone) and yields the facade.
// Modules are made through the cached loader tk_require (tiltmoss/run.h) on first use; the
// order below is the order in which start-up first reaches them.
#pragma once

#include <string>
#include <vector>

#include "tiltmoss/tiltmoss_private.h"

namespace tiltmoss {

// The handle the host keeps; the facade's operations are the free functions of
// tiltmoss_public.h, and init is also reachable here.
struct Facade {
  void init(const tiltmoss_private::MigrationCallback& callback) const;
};

// Runs the load sequence on the first call of the run and returns the facade.
const Facade& load_root();

// Does nothing: the root names the framework's modules with it.
void tk_declare(const std::string& name);

// The framework's module handles in the order the root creates them.
const std::vector<std::string>& root_handles();

// True for a manager that the host made before the root loaded (the kept-manager mark).
bool tk_old_mod(const std::string& module_name);

}  // namespace tiltmoss
