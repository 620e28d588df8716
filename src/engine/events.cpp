/*
 * Keeps listeners in one list in order of registration and calls those whose name matches.
 * Deliveries may nest: depth_ counts them and objects_ stacks their objects, while removed entries
 * stay in the list until no delivery is using it.
 */
#include "engine/events.h"

#include <algorithm>

namespace engine {

uint64_t Events::add_listener(const std::string& name, Listener fn) {
  entries_.push_back({next_id_, name, std::move(fn)});
  return next_id_++;
}

void Events::remove_listener(uint64_t id) {
  // Only marked here, because erasing would shift the indexes a running dispatch walks.
  for (auto& e : entries_)
    if (e.id == id) e.removed = true;
  if (depth_ == 0)
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed; }),
                   entries_.end());
}

int Events::dispatch(const std::string& name, const json& event) {
  return dispatch(name, event, nullptr);
}

int Events::dispatch(const std::string& name, const json& event, std::shared_ptr<DisplayObject> object) {
  objects_.push_back(std::move(object));
  // Popped however the delivery ends, a listener's throw included.
  struct Pop {
    std::vector<std::shared_ptr<DisplayObject>>& v;
    ~Pop() { v.pop_back(); }
  } pop{objects_};
  int called = 0;
  // Fixes the end before calling anyone, so listeners added during this delivery wait for the
  // next.
  size_t n = entries_.size();
  ++depth_;
  for (size_t i = 0; i < n; ++i) {
    // A listener removed earlier in this delivery is skipped at once.
    if (entries_[i].removed || entries_[i].name != name) continue;
    // Copied because the listener may add others and reallocate entries_ while it runs.
    Listener fn = entries_[i].fn;
    fn(event);
    ++called;
  }
  --depth_;
  if (depth_ == 0)
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed; }),
                   entries_.end());
  return called;
}

std::shared_ptr<DisplayObject> Events::object() const {
  return objects_.empty() ? nullptr : objects_.back();
}

int Events::count(const std::string& name) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                        [&](const Entry& e) { return !e.removed && e.name == name; }));
}

}  // namespace engine
