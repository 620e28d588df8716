// Program-wide named events: listeners registered for an event name, each event a JSON
// record delivered to every listener of its name in order of registration. An engine
// service of the runtime (rt.service<Events>()). Listeners added or removed during a
// delivery take effect after it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/json.h"

namespace engine {

class Runtime;
class DisplayObject;

class Events {
 public:
  using Listener = std::function<void(const json& event)>;

  explicit Events(Runtime&) {}
  uint64_t add_listener(const std::string& name, Listener fn);
  void remove_listener(uint64_t id);
  // Delivers event to every listener of name; returns how many were called.
  int dispatch(const std::string& name, const json& event);
  // The same with a display object beside the record, which holds data only (a pressed button,
  // say); listeners read it with object() while the event is delivered.
  int dispatch(const std::string& name, const json& event, std::shared_ptr<DisplayObject> object);
  // The object of the innermost delivery in progress; null outside a delivery or when that
  // delivery carries none.
  std::shared_ptr<DisplayObject> object() const;
  int count(const std::string& name) const;

 private:
  struct Entry {
    uint64_t id;
    std::string name;
    Listener fn;
    bool removed = false;
  };
  std::vector<Entry> entries_;
  std::vector<std::shared_ptr<DisplayObject>> objects_;  // one per delivery in progress
  uint64_t next_id_ = 1;
  int depth_ = 0;
};

}  // namespace engine
