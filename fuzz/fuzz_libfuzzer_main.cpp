// libFuzzer's entry for a program built from one target file.
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::Target target = [] {
    if (fuzz::targets().size() != 1) fuzz::check_failed("one target per fuzz program", __FILE__, __LINE__);
    return fuzz::targets().begin()->second;
  }();
  return target(data, size);
}
