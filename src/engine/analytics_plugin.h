// The platform's analytics plugin for the outside analytics service, simulated: started with
// the app's key, it logs named events with a flat table of values.
//
// It records the start and the events (the newest of them outside tests, engine/call_record.h)
// so that tests can read what a device would have sent.
#pragma once

#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/runtime.h"

namespace engine {

class AnalyticsPlugin {
 public:
  // One per runtime: rt.service<AnalyticsPlugin>(). Prefer load(), which knows the plugin's name.
  explicit AnalyticsPlugin(Runtime& rt);

  // The platform's plugin loader: the plugin for "plugin.flurry", null for any other name.
  static AnalyticsPlugin* load(Runtime& rt, const std::string& name);

  // ---- the plugin's operations ----
  // key: the app's key, absent when the app has none.
  void init(const json& key);
  // Ignored until init.
  void logEvent(const std::string& name, const json& params);

  // ---- the test's side ----
  struct Logged {
    std::string name;
    json params;
  };
  bool started() const { return started_; }
  const json& key() const { return key_; }
  const std::vector<Logged>& logged() const { return logged_; }

 private:
  bool started_ = false;
  json key_;
  std::vector<Logged> logged_;
};

}  // namespace engine
