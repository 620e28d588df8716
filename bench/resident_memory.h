// The resident set of the benchmark process, for the memory figures of the benchmarks.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace bench {

// The resident set of this process in MB (VmRSS of /proc/self/status); 0 when unreadable.
inline double resident_mb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) != 0) continue;
    std::istringstream fields(line.substr(6));
    double kb = 0;
    fields >> kb;
    return kb / 1024.0;
  }
  return 0;
}

}  // namespace bench
