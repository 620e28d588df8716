// The record a simulated platform service keeps of its calls, for tests to read what a device
// would have been asked. A run of the game lasts for hours: outside tests each record keeps its
// newest kCallRecordLimit entries, dropping the older half at once when full so that each call
// costs the same on average. The test harness lifts the bound, and tests read every call.
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

inline constexpr size_t kCallRecordLimit = 1000;

// How many entries each record keeps; 0 keeps every one. Process-wide.
size_t call_record_limit();
void set_call_record_limit(size_t limit);

// Appends entry to record; returns how many of the oldest entries went to make room.
template <class T>
size_t record_call(std::vector<T>& record, std::type_identity_t<T> entry) {
  const size_t limit = call_record_limit();
  size_t dropped = 0;
  if (limit && record.size() >= limit) {
    dropped = record.size() - limit / 2;
    record.erase(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(dropped));
  }
  record.push_back(std::move(entry));
  return dropped;
}

}  // namespace engine
