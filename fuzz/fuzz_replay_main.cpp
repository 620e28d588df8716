// Replays saved inputs through one target: fuzz_replay TARGET DIR_OR_FILE... Every regular file
// under each argument is one input. Exits non-zero when the target is unknown or no input was
// found; a fault in the target aborts (under the sanitizers, with their report).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "fuzz_target.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: fuzz_replay TARGET DIR_OR_FILE...\n";
    return 2;
  }
  auto it = fuzz::targets().find(argv[1]);
  if (it == fuzz::targets().end()) {
    std::cerr << "unknown target " << argv[1] << "; targets:";
    for (const auto& [name, t] : fuzz::targets()) std::cerr << " " << name;
    std::cerr << "\n";
    return 2;
  }
  std::vector<fs::path> inputs;
  for (int i = 2; i < argc; ++i) {
    fs::path p = argv[i];
    if (fs::is_regular_file(p)) {
      inputs.push_back(p);
    } else if (fs::is_directory(p)) {
      for (const auto& e : fs::recursive_directory_iterator(p))
        if (e.is_regular_file()) inputs.push_back(e.path());
    }
  }
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) {
    std::cerr << "no inputs\n";
    return 2;
  }
  for (const auto& p : inputs) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    std::cerr << "replay " << argv[1] << " " << p.string() << " (" << bytes.size() << " bytes)\n";
    it->second(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::cerr << "replayed " << inputs.size() << " inputs through " << argv[1] << "\n";
  return 0;
}
