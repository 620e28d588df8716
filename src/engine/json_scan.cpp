#include "engine/json_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// What a byte means inside a string: the bytes that may follow a UTF-8 lead byte depend on
// the lead (RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF).
enum ByteClass : uint8_t {
  kPlain,
  kQuote,
  kEscape,
  kBad,     // a control character, a stray continuation byte, C0, C1, F5..FF
  kLead2,   // C2..DF: 80..BF
  kLeadE0,  // A0..BF 80..BF
  kLead3,   // E1..EC, EE, EF: 80..BF 80..BF
  kLeadED,  // 80..9F 80..BF
  kLeadF0,  // 90..BF 80..BF 80..BF
  kLead4,   // F1..F3: 80..BF 80..BF 80..BF
  kLeadF4,  // 80..8F 80..BF 80..BF
};

constexpr std::array<uint8_t, 256> make_classes() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    uint8_t k = kBad;
    if (c >= 0x20 && c <= 0x7F) k = kPlain;
    if (c == '"') k = kQuote;
    if (c == '\\') k = kEscape;
    if (c >= 0xC2 && c <= 0xDF) k = kLead2;
    if (c == 0xE0) k = kLeadE0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) k = kLead3;
    if (c == 0xED) k = kLeadED;
    if (c == 0xF0) k = kLeadF0;
    if (c >= 0xF1 && c <= 0xF3) k = kLead4;
    if (c == 0xF4) k = kLeadF4;
    t[c] = k;
  }
  return t;
}
constexpr std::array<uint8_t, 256> kClass = make_classes();

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// How many bytes from p on are plain inside a string (not a quote, a backslash, a control
// character or a byte of a multi-byte character), looking at no more than the bytes up to end.
// Sixteen at a time where the processor has SSE2, else eight (with the bytes as one word, where
// a borrow may mark bytes after a special one, never before it).
inline size_t plain_run(const unsigned char* p, const unsigned char* end) {
  const unsigned char* start = p;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i escape = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  while (end - p >= 16) {
    __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A signed compare takes the bytes from 0x80 on for negative: below 0x20 as well.
    __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(w, quote), _mm_cmpeq_epi8(w, escape)),
                                   _mm_cmplt_epi8(w, space));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(special));
    if (mask != 0) return static_cast<size_t>(p - start) + std::countr_zero(mask);
    p += 16;
  }
#endif
  while (end - p >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    uint64_t quote = w ^ (kOnes * '"');
    uint64_t escape = w ^ (kOnes * '\\');
    uint64_t special =
        (w | ((w - kOnes * 0x20) & ~w) | ((quote - kOnes) & ~quote) | ((escape - kOnes) & ~escape)) & kHighs;
    if (special != 0) {
      if constexpr (std::endian::native == std::endian::little)
        return static_cast<size_t>(p - start) + std::countr_zero(special) / 8;
      return static_cast<size_t>(p - start);
    }
    p += 8;
  }
  while (p < end && kClass[*p] == kPlain) ++p;
  return static_cast<size_t>(p - start);
}

inline bool is_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The open containers, innermost last: true for an object. Never more than max_depth.
class Stack {
 public:
  explicit Stack(int max_depth) : kinds_(static_cast<size_t>(std::max(max_depth, 0)) + 1) {}
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool back() const { return kinds_[size_ - 1]; }
  void push_back(bool object) { kinds_[size_++] = object; }
  void pop_back() { --size_; }

 private:
  std::vector<uint8_t> kinds_;
  size_t size_ = 0;
};

class Scanner {
 public:
  Scanner(std::string_view text, int max_depth)
      : p_(reinterpret_cast<const unsigned char*>(text.data())),
        end_(p_ + text.size()),
        max_depth_(max_depth) {}

  JsonScan run(std::vector<JsonMember>* members);

 private:
  void space() {
    while (p_ < end_ && *p_ <= ' ' && is_space(*p_)) ++p_;
  }
  bool string();
  bool escape();
  bool four_hex(int& out);
  bool number();
  bool literal(const char* word, size_t n) {
    if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
    p_ += n;
    return true;
  }
  bool continuation(unsigned char lo, unsigned char hi) {
    if (p_ >= end_ || *p_ < lo || *p_ > hi) return false;
    ++p_;
    return true;
  }

  const unsigned char* p_;
  const unsigned char* end_;
  int max_depth_;
};

// From the opening quote to past the closing one.
bool Scanner::string() {
  ++p_;
  for (;;) {
    p_ += plain_run(p_, end_);
    if (p_ >= end_) return false;
    if (*p_ == '"') {
      ++p_;
      return true;
    }
    switch (kClass[*p_++]) {
      case kPlain:
        break;
      case kEscape:
        if (!escape()) return false;
        break;
      case kLead2:
        if (!continuation(0x80, 0xBF)) return false;
        break;
      case kLeadE0:
        if (!continuation(0xA0, 0xBF) || !continuation(0x80, 0xBF)) return false;
        break;
      case kLead3:
        if (!continuation(0x80, 0xBF) || !continuation(0x80, 0xBF)) return false;
        break;
      case kLeadED:
        if (!continuation(0x80, 0x9F) || !continuation(0x80, 0xBF)) return false;
        break;
      case kLeadF0:
        if (!continuation(0x90, 0xBF) || !continuation(0x80, 0xBF) || !continuation(0x80, 0xBF)) return false;
        break;
      case kLead4:
        if (!continuation(0x80, 0xBF) || !continuation(0x80, 0xBF) || !continuation(0x80, 0xBF)) return false;
        break;
      case kLeadF4:
        if (!continuation(0x80, 0x8F) || !continuation(0x80, 0xBF) || !continuation(0x80, 0xBF)) return false;
        break;
      default:
        return false;
    }
  }
}

bool Scanner::four_hex(int& out) {
  if (end_ - p_ < 4) return false;
  out = 0;
  for (int k = 0; k < 4; ++k) {
    int h = hex_value(*p_++);
    if (h < 0) return false;
    out = out * 16 + h;
  }
  return true;
}

// After the backslash. A high surrogate must be followed at once by an escaped low one; a low
// one alone is refused.
bool Scanner::escape() {
  if (p_ >= end_) return false;
  switch (*p_++) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
      return true;
    case 'u': {
      int cp = 0;
      if (!four_hex(cp)) return false;
      if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
      if (cp < 0xD800 || cp > 0xDBFF) return true;
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
      p_ += 2;
      int low = 0;
      return four_hex(low) && low >= 0xDC00 && low <= 0xDFFF;
    }
    default:
      return false;
  }
}

// A number that does not fit a double is refused, as the parser refuses it.
bool Scanner::number() {
  const unsigned char* start = p_;
  if (*p_ == '-') ++p_;
  if (p_ >= end_) return false;
  const unsigned char* int_start = p_;
  if (*p_ == '0') {
    ++p_;
  } else if (*p_ >= '1' && *p_ <= '9') {
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
  } else {
    return false;
  }
  const unsigned char* int_end = p_;
  const unsigned char* frac_start = p_;
  const unsigned char* frac_end = p_;
  if (p_ < end_ && *p_ == '.') {
    ++p_;
    frac_start = p_;
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    frac_end = p_;
    if (frac_end == frac_start) return false;
  }
  int64_t exponent = 0;
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    ++p_;
    bool negative = false;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) negative = *p_++ == '-';
    const unsigned char* digits = p_;
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
      if (exponent < (int64_t{1} << 40)) exponent = exponent * 10 + (*p_ - '0');
      ++p_;
    }
    if (p_ == digits) return false;
    if (negative) exponent = -exponent;
  }
  // The power of ten of the first significant digit: below 308 the value is finite, above it
  // it is not, and only at 308 itself does the conversion have to decide.
  int64_t first = 0;
  if (*int_start != '0') {
    first = (int_end - int_start) - 1 + exponent;
  } else {
    const unsigned char* nz = frac_start;
    while (nz < frac_end && *nz == '0') ++nz;
    if (nz == frac_end) return true;  // zero
    first = -((nz - frac_start) + 1) + exponent;
  }
  if (first < 308) return true;
  if (first > 308) return false;
  double d = 0;
  auto r = std::from_chars(reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(p_), d);
  return r.ec == std::errc();
}

JsonScan Scanner::run(std::vector<JsonMember>* members) {
  if (members) members->clear();
  if (end_ - p_ >= 3 && p_[0] == 0xEF && p_[1] == 0xBB && p_[2] == 0xBF) p_ += 3;
  // The open containers, innermost last: true for an object.
  Stack open(max_depth_);
  const unsigned char* key = nullptr;
  const unsigned char* key_end = nullptr;
  const unsigned char* value = nullptr;
  bool top_object = false;
  space();
value:
  if (p_ >= end_) return JsonScan::Invalid;
  if (open.size() == 1 && top_object) value = p_;
  switch (*p_) {
    case '{':
    case '[': {
      const bool object = *p_ == '{';
      if (static_cast<int>(open.size()) >= max_depth_) return JsonScan::Invalid;
      if (open.empty()) top_object = object;
      open.push_back(object);
      ++p_;
      space();
      if (p_ < end_ && *p_ == (object ? '}' : ']')) {
        ++p_;
        open.pop_back();
        goto after;
      }
      if (object) goto member;
      goto value;
    }
    case '"':
      if (!string()) return JsonScan::Invalid;
      goto after;
    case 't':
      if (!literal("true", 4)) return JsonScan::Invalid;
      goto after;
    case 'f':
      if (!literal("false", 5)) return JsonScan::Invalid;
      goto after;
    case 'n':
      if (!literal("null", 4)) return JsonScan::Invalid;
      goto after;
    default:
      if (*p_ != '-' && (*p_ < '0' || *p_ > '9')) return JsonScan::Invalid;
      if (!number()) return JsonScan::Invalid;
      goto after;
  }
member:
  if (p_ >= end_ || *p_ != '"') return JsonScan::Invalid;
  if (open.size() == 1) key = p_;
  if (!string()) return JsonScan::Invalid;
  if (open.size() == 1) key_end = p_;
  space();
  if (p_ >= end_ || *p_ != ':') return JsonScan::Invalid;
  ++p_;
  space();
  goto value;
after:
  if (open.size() == 1 && top_object && members)
    members->push_back({std::string_view(reinterpret_cast<const char*>(key), key_end - key),
                        std::string_view(reinterpret_cast<const char*>(value), p_ - value)});
  space();
  if (open.empty()) {
    // The parser takes a NUL byte for the end of its input.
    if (p_ < end_ && *p_ != '\0') {
      if (members) members->clear();
      return JsonScan::Invalid;
    }
    return top_object ? JsonScan::Object : JsonScan::Other;
  }
  if (p_ >= end_) return JsonScan::Invalid;
  if (*p_ == ',') {
    ++p_;
    space();
    if (open.back()) goto member;
    goto value;
  }
  if (*p_ == (open.back() ? '}' : ']')) {
    ++p_;
    open.pop_back();
    goto after;
  }
  return JsonScan::Invalid;
}

}  // namespace

JsonScan scan_json(std::string_view text, std::vector<JsonMember>* members, int max_depth) {
  Scanner scanner(text, max_depth);
  JsonScan result = scanner.run(members);
  if (result == JsonScan::Invalid && members) members->clear();
  return result;
}

std::string json_key_string(std::string_view key_text) {
  if (key_text.size() >= 2 && key_text.find('\\') == std::string_view::npos)
    return std::string(key_text.substr(1, key_text.size() - 2));
  auto key = parse_json(key_text);
  return key && key->is_string() ? key->get<std::string>() : std::string();
}

}  // namespace engine
