/*
 * Keeps the start key and the logged events in memory, where they can be read back.
 */
#include "engine/analytics_plugin.h"

#include "engine/call_record.h"

namespace engine {

AnalyticsPlugin::AnalyticsPlugin(Runtime&) {}

AnalyticsPlugin* AnalyticsPlugin::load(Runtime& rt, const std::string& name) {
  if (name != "plugin.flurry") return nullptr;
  return &rt.service<AnalyticsPlugin>();
}

void AnalyticsPlugin::init(const json& key) {
  started_ = true;
  key_ = key;
}

void AnalyticsPlugin::logEvent(const std::string& name, const json& params) {
  if (!started_) return;
  // Params that are not an object, null included, are stored as an empty object.
  record_call(logged_, Logged{name, params.is_object() ? params : json::object()});
}

}  // namespace engine
