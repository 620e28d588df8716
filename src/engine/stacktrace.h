// The call chain of the running thread, read through GCC's libbacktrace (libgcc's development
// files): each frame's source file and line come from the program's debug information, inlined
// calls included. Without the library, or for code without debug information, frames carry what
// is known (the function's name, or nothing).
#pragma once

#include <string>
#include <vector>

namespace engine::stacktrace {

struct Frame {
  std::string file;      // the source file's path, "" when unknown
  int line = 0;          // 0 when unknown
  std::string function;  // demangled, "" when unknown
};

// The frames from the caller of current() outward, at most max of them.
std::vector<Frame> current(int max);

// True when the frames can carry source files and lines.
bool available();

}  // namespace engine::stacktrace
