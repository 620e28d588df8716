// Reading a layout file's values: what both layout builders (mgr_tui and the older files'
// mgr_tui_0) take from a node's JSON the same way.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/display_object.h"
#include "engine/json.h"

namespace tiltmoss::tui_values {

// A number of the layout; fallback when it is not one.
double num(const engine::json& v, double fallback = 0);
// A number of the layout as an int; fallback when it is not a number or does not fit.
int int_of(const engine::json& v, int fallback);
// Element i of a list; null when v is not a list or is shorter.
const engine::json& item(const engine::json& list, size_t i);
// A string as it is, a number as written in JSON; fallback for anything else.
std::string text_of(const engine::json& v, const std::string& fallback = "");
bool present(const engine::json& node, const char* key);
// Every key a node of this kind cannot be built without; a missing one is logged and false.
bool need(const engine::json& nobj, std::initializer_list<const char*> keys, const std::string& kind);
// A layout file's name without its folder and its four-character ending (".tui").
std::string file_name_of(const std::string& path);
engine::DisplayObjectPtr ptr(engine::DisplayObject* o);

// How a nine-slice node cuts its image: the insets ("insetleft" ...; 0 is a third of the image's
// side, "imagesize") and the sheet frames of the nine parts, row by row from the top left.
struct NineCut {
  double left = 0, top = 0, right = 0, bottom = 0;
  engine::json frames;
};
NineCut nine_cut(const engine::json& nobj);

}  // namespace tiltmoss::tui_values
