/*
 * Computes easing curves and looks them up by name. Each family starts from one "in" function;
 * templates derive the out, inOut and outIn forms by mirroring and halving it, and a macro lists
 * all four in kTable. find() scans that table, by_name() falls back on linear when the scan fails,
 * and names() lists the same entries in table order.
 */
#include "engine/easing.h"

#include <cmath>
#include <numbers>

namespace engine::easing {

namespace {
constexpr double kPi = std::numbers::pi;
// Sets how far in_back dips below 0: at t = 0.5 it gives 0.25 * (1.35079 - 1.70158), about -0.088.
constexpr double kBack = 1.70158;

// The "in" form of each curve; the other forms are built from it.
double in_cubic(double t) {
  return t * t * t;
}
double in_quart(double t) {
  return t * t * t * t;
}
double in_quint(double t) {
  return t * t * t * t * t;
}
double in_sine(double t) {
  return 1 - std::cos(t * kPi / 2);
}
double in_expo(double t) {
  // The power alone would give 2^-10, about 0.001, at t = 0.
  return t == 0 ? 0 : std::pow(2, 10 * (t - 1));
}
double in_circ(double t) {
  // Needs t no greater than 1: beyond it the root's argument is negative and the result NaN.
  return 1 - std::sqrt(1 - t * t);
}
double in_back(double t) {
  return t * t * ((kBack + 1) * t - kBack);
}
double in_elastic(double t) {
  // Pins both ends exactly; the formula alone gives about -0.0005 at t = 0.
  if (t == 0 || t == 1) return t;
  // period 0.3, amplitude 1
  return -std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - 0.075) * (2 * kPi) / 0.3);
}
double out_bounce(double t) {
  // 7.5625 is 2.75 squared, so this first parabola reaches 1 at t = 1 / 2.75. The later ones
  // bottom out at 0.75, 0.9375 and 0.984375.
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) {
    t -= 1.5 / 2.75;
    return 7.5625 * t * t + 0.75;
  }
  if (t < 2.5 / 2.75) {
    t -= 2.25 / 2.75;
    return 7.5625 * t * t + 0.9375;
  }
  t -= 2.625 / 2.75;
  return 7.5625 * t * t + 0.984375;
}
double in_bounce(double t) {
  return 1 - out_bounce(1 - t);
}

template <double (*In)(double)>
double out_of(double t) {
  return 1 - In(1 - t);
}
template <double (*In)(double)>
double in_out_of(double t) {
  // With in_quad, 0.25 gives 0.125 and 0.75 gives 0.875; the halves meet at 0.5.
  return t < 0.5 ? In(2 * t) / 2 : 1 - In(2 - 2 * t) / 2;
}
template <double (*In)(double)>
double out_in_of(double t) {
  // With in_quad, 0.25 gives 0.375 and 0.75 gives 0.625, so the curve is slowest around the
  // middle.
  return t < 0.5 ? (1 - In(1 - 2 * t)) / 2 : 0.5 + In(2 * t - 1) / 2;
}

double in_quad(double t) {
  return t * t;
}

struct Entry {
  const char* name;
  Fn fn;
};

#define TM_FAMILY(Name, in_fn)                                                         \
  {"in" Name, in_fn}, {"out" Name, out_of<in_fn>}, {"inOut" Name, in_out_of<in_fn>}, { \
    "outIn" Name, out_in_of<in_fn>                                                     \
  }

const Entry kTable[] = {
    {"linear", linear},
    TM_FAMILY("Quad", in_quad),
    TM_FAMILY("Cubic", in_cubic),
    TM_FAMILY("Quart", in_quart),
    TM_FAMILY("Quint", in_quint),
    TM_FAMILY("Sine", in_sine),
    TM_FAMILY("Expo", in_expo),
    TM_FAMILY("Circ", in_circ),
    TM_FAMILY("Back", in_back),
    TM_FAMILY("Elastic", in_elastic),
    TM_FAMILY("Bounce", in_bounce),
};
#undef TM_FAMILY
}  // namespace

double linear(double t) {
  return t;
}
double inQuad(double t) {
  return in_quad(t);
}
double outQuad(double t) {
  return out_of<in_quad>(t);
}
double inOutQuad(double t) {
  return in_out_of<in_quad>(t);
}
double outInQuad(double t) {
  return out_in_of<in_quad>(t);
}

// Matches the whole name, case included.
Fn find(std::string_view name) {
  for (const Entry& e : kTable)
    if (name == e.name) return e.fn;
  return nullptr;
}

Fn by_name(std::string_view name) {
  Fn f = find(name);
  return f ? f : linear;
}

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const Entry& e : kTable) out.emplace_back(e.name);
  return out;
}

}  // namespace engine::easing
