/*
 * Keeps the process-wide bound that record_call reads on each append.
 */
#include "engine/call_record.h"

namespace engine {

namespace {
size_t limit = kCallRecordLimit;
}  // namespace

size_t call_record_limit() {
  return limit;
}

void set_call_record_limit(size_t n) {
  limit = n;
}

}  // namespace engine
