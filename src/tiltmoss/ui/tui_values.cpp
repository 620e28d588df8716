/*
 * Reads layout values tolerantly, turning absent or mistyped ones into fallbacks, and cuts
 * nine-slice images into frames. The readers build on one another: item yields null for a missing
 * element, which num then turns into its fallback.
 */
#include "tiltmoss/ui/tui_values.h"

#include <cmath>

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
  // Static because a reference is returned, and it must outlive the call.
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
  // Stops at the first missing key, so the log names one key even when several are absent.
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
  // For "ui/menu.tui" this is "menu.tui", and cutting four characters leaves "menu". The ending
  // itself is not checked, and a name shorter than four characters gives "".
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  return last.size() >= 4 ? last.substr(0, last.size() - 4) : std::string();
}

engine::DisplayObjectPtr ptr(engine::DisplayObject* o) {
  // The object must already be owned by a shared_ptr, as shared_from_this requires.
  return o ? o->shared_from_this() : nullptr;
}

NineCut nine_cut(const json& nobj) {
  // "imagesize" must be present, since it is indexed directly and not read through field.
  double iw = num(item(nobj["imagesize"], 0)), ih = num(item(nobj["imagesize"], 1));
  double L = num(engine::field(nobj, "insetleft")), T = num(engine::field(nobj, "insettop")),
         R = num(engine::field(nobj, "insetright")), B = num(engine::field(nobj, "insetbottom"));
  if (L == 0) L = std::floor(iw / 3);
  if (R == 0) R = std::floor(iw / 3);
  if (T == 0) T = std::floor(ih / 3);
  if (B == 0) B = std::floor(ih / 3);
  // A 100 x 50 image without insets has L = R = 33 and T = B = 16. The columns start at 0, 33 and
  // 67 with widths 33, 34 and 33, the rows at 0, 16 and 34 with heights 16, 18 and 16; the middle
  // takes what rounding down leaves.
  const double xs[3] = {0, L, iw - R}, ws[3] = {L, iw - L - R, R};
  const double ys[3] = {0, T, ih - B}, hs[3] = {T, ih - T - B, B};
  NineCut cut{L, T, R, B, json::array()};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      cut.frames.push_back({{"x", xs[c]}, {"y", ys[r]}, {"width", ws[c]}, {"height", hs[r]}});
  return cut;
}

}  // namespace tiltmoss::tui_values
