#include "tiltmoss/ui/tui_values.h"

#include "tiltmoss/core/log.h"

namespace tiltmoss::tui_values {

using engine::json;

double num(const json& v, double fallback) {
  return engine::to_number(v).value_or(fallback);
}

int int_of(const json& v, int fallback) {
  return engine::to_int(v).value_or(fallback);
}

const json& item(const json& list, size_t i) {
  static const json none;
  return list.is_array() && i < list.size() ? list[i] : none;
}

std::string text_of(const json& v, const std::string& fallback) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return v.dump();
  return fallback;
}

bool present(const json& node, const char* key) {
  return !engine::is_absent(engine::field(node, key));
}

bool need(const json& nobj, std::initializer_list<const char*> keys, const std::string& kind) {
  for (const char* k : keys)
    if (!present(nobj, k)) {
      log::error("layout node " + text_of(engine::field(nobj, "id"), "unknow") + " of kind " + kind +
                 " lacks " + k + ", skipped");
      return false;
    }
  return true;
}

std::string file_name_of(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  return last.size() >= 4 ? last.substr(0, last.size() - 4) : std::string();
}

engine::DisplayObjectPtr ptr(engine::DisplayObject* o) {
  return o ? o->shared_from_this() : nullptr;
}

}  // namespace tiltmoss::tui_values
