#include "engine/stacktrace.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#if defined(TILTMOSS_HAVE_LIBBACKTRACE)
#include <backtrace.h>
#endif

namespace engine::stacktrace {

namespace {

std::string demangle(const char* name) {
  if (!name) return "";
  if (std::strncmp(name, "_Z", 2) != 0) return name;
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

#if defined(TILTMOSS_HAVE_LIBBACKTRACE)

// One state for the program: the library keeps what it read of the debug information there,
// and it is made for threaded use.
backtrace_state* state() {
  static backtrace_state* s = backtrace_create_state(
      nullptr, 1, [](void*, const char*, int) {}, nullptr);
  return s;
}

struct Walk {
  std::vector<Frame> frames;
  size_t max;
};

void on_error(void*, const char*, int) {}

int on_frame(void* data, uintptr_t pc, const char* file, int line, const char* function) {
  auto* w = static_cast<Walk*>(data);
  std::string name = demangle(function);
  if (!function && pc != 0) {
    // No debug information here: the symbol table may still name the function.
    backtrace_syminfo(
        state(), pc,
        [](void* out, uintptr_t, const char* symbol, uintptr_t, uintptr_t) {
          if (symbol) *static_cast<std::string*>(out) = demangle(symbol);
        },
        on_error, &name);
  }
  w->frames.push_back({file ? file : "", file ? line : 0, std::move(name)});
  return w->frames.size() >= w->max ? 1 : 0;
}

#endif

}  // namespace

bool available() {
#if defined(TILTMOSS_HAVE_LIBBACKTRACE)
  return state() != nullptr;
#else
  return false;
#endif
}

__attribute__((noinline)) std::vector<Frame> current(int max) {
  if (max <= 0) return {};
#if defined(TILTMOSS_HAVE_LIBBACKTRACE)
  if (!state()) return {};
  Walk w{{}, static_cast<size_t>(max)};
  // skip 1: this function's own frame.
  backtrace_full(state(), 1, on_frame, on_error, &w);
  return std::move(w.frames);
#else
  return {};
#endif
}

}  // namespace engine::stacktrace
