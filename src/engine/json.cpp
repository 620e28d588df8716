/*
 * Reads, measures and prints JSON values under rules shared by its callers. Text enters through
 * parse_json_or_throw(), where a builder counts open containers and stops the parse at the depth
 * limit; parse_json() wraps it and turns failure into nullopt. The accessors take values of any
 * type and answer a mismatch with nullopt, null or empty text instead of throwing.
 */
#include "engine/json.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace engine {

std::optional<double> to_number(const json& v) {
  if (v.is_number()) return v.get<double>();
  if (!v.is_string()) return std::nullopt;
  const std::string& s = v.get_ref<const std::string&>();
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::nullopt;
  const char* start = s.c_str() + b;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // look like a failure.
  errno = 0;
  double d = std::strtod(start, &end);
  if (end == start || errno == ERANGE) return std::nullopt;
  while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') ++end;
  // The whole text must be used up: " 12 " gives 12 and "12px" gives nothing. The finite test
  // refuses texts such as "inf" and "nan", which strtod accepts.
  if (*end != '\0' || !std::isfinite(d)) return std::nullopt;
  return d;
}

// The result refers into v or to one shared null, so it is valid only as long as v is alive and
// unchanged.
const json& field(const json& v, const std::string& key) {
  static const json null_value;
  if (!v.is_object()) return null_value;
  auto it = v.find(key);
  return it == v.end() ? null_value : *it;
}

std::string number_text(const json& v) {
  if (v.is_number_integer() || v.is_number_unsigned()) return v.dump();
  if (!v.is_number()) return "";
  double d = v.get<double>();
  char buf[64];
  // Below 1e15 a whole double fits long long and prints in full: 12.0 gives "12". From there on
  // %.14g takes over, so 1e15 gives "1e+15", while 0.1 + 0.2 gives "0.3".
  if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
  else
    std::snprintf(buf, sizeof buf, "%.14g", d);
  return buf;
}

namespace {

// nlohmann's own DOM builder, with a count of open arrays and objects: opening one more than
// the limit stops the parse. The parser itself keeps its nesting on the heap; the limit is for
// the recursive operations on the value built.
class DepthLimitedBuilder {
 public:
  DepthLimitedBuilder(json& out, int max_depth) : dom_(out, true), max_depth_(max_depth) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) { return dom_.number_float(v, s); }
  bool string(json::string_t& v) { return dom_.string(v); }
  bool binary(json::binary_t& v) { return dom_.binary(v); }
  bool start_object(std::size_t n) { return open() && dom_.start_object(n); }
  bool key(json::string_t& v) { return dom_.key(v); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return open() && dom_.start_array(n); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t pos, const std::string& token, const Exception& ex) {
    return dom_.parse_error(pos, token, ex);  // throws ex
  }

  bool too_deep() const { return too_deep_; }

 private:
  // Counts the container before it is built. With a limit of 2, the third bracket of "[[[" returns
  // false, which makes the parser stop; the flag records why.
  bool open() {
    if (++depth_ <= max_depth_) return true;
    too_deep_ = true;
    return false;
  }

  nlohmann::detail::json_sax_dom_parser<json> dom_;
  int max_depth_;
  int depth_ = 0;
  bool too_deep_ = false;
};

}  // namespace

json parse_json_or_throw(std::string_view text, int max_depth) {
  json out;
  DepthLimitedBuilder builder(out, max_depth);
  // The builder throws on a syntax error, so the return value is not needed: a parse stopped
  // without an exception was too deep, and the flag tells.
  json::sax_parse(text.begin(), text.end(), &builder);
  if (builder.too_deep())
    throw json_too_deep("JSON nested deeper than " + std::to_string(max_depth) + " levels");
  return out;
}

std::optional<json> parse_json(std::string_view text, int max_depth) {
  try {
    return parse_json_or_throw(text, max_depth);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

int json_depth(const json& v, int limit) {
  // Walks the containers with an explicit stack of (container, next child) pairs.
  if (!v.is_structured()) return 0;
  struct Frame {
    const json* value;
    json::const_iterator next;
  };
  std::vector<Frame> stack{{&v, v.cbegin()}};
  int deepest = 1;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.value->cend()) {
      stack.pop_back();
      continue;
    }
    const json& child = *top.next;
    // The step to the next child comes before the push, because push_back may move the stack's
    // storage and leave top dangling. The reference child stays good, since it points into the
    // JSON value.
    ++top.next;
    if (!child.is_structured()) continue;
    stack.push_back({&child, child.cbegin()});
    // The stack holds one entry per open container, so its size is the current depth: {"a":[1,[]]}
    // reaches 3.
    deepest = std::max(deepest, static_cast<int>(stack.size()));
    if (deepest > limit) return deepest;
  }
  return deepest;
}

// A stored false becomes "false", since only null and discarded values count as absent.
std::string text_of(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return number_text(v);
  return is_absent(v) ? std::string() : v.dump();
}

}  // namespace engine
