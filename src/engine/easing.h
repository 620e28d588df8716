// Easing curves: pure functions from normalised time t in [0, 1] to progress (0 at t = 0,
// 1 at t = 1; back and elastic overshoot in between).
//
// Names: "linear", and for each of quad, cubic, quart, quint, sine, expo, circ, back,
// elastic and bounce the four forms in, out, inOut and outIn ("inQuad", "outQuad",
// "inOutQuad", "outInQuad" ...).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::easing {

using Fn = double (*)(double t);

double linear(double t);
double inQuad(double t);
double outQuad(double t);
double inOutQuad(double t);
double outInQuad(double t);

// The curve of a name; nullptr for an unknown name.
Fn find(std::string_view name);
// The curve of a name, linear for an unknown or empty name.
Fn by_name(std::string_view name);
std::vector<std::string> names();

}  // namespace engine::easing
