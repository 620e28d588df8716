#include "engine/native_ext.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// The extension's own scrambling: each byte moves by the next byte of a fixed generator.
// It is reversible and needs no key; it is not the framework's scrambler. Saved files of any
// size pass through it, so eight bytes move at once: the generator's word holds the eight
// steps, lowest byte first, and the bytes are added (or taken away) each modulo 256 without
// a carry crossing into the next (and a large text sixteen bytes at once, below).
constexpr uint64_t kSeed = 0x6d2b79f5a3c1e9b7ull;

inline uint64_t next(uint64_t x) {
  x ^= x << 13;
  x ^= x >> 7;
  x ^= x << 17;
  return x;
}

#if defined(__SSE2__)
// The generator is linear over bits, so n steps at once are a 64 x 64 bit matrix (column i the
// image of bit i): a large text is cut into runs of kRunWords words whose starting words come
// from jumping ahead, and four runs are scrambled side by side, two in each SSE2 register.
using BitMatrix = std::array<uint64_t, 64>;
constexpr size_t kRunWords = 4096;

uint64_t times(const BitMatrix& m, uint64_t x) {
  uint64_t y = 0;
  for (; x != 0; x &= x - 1) y ^= m[std::countr_zero(x)];
  return y;
}

const BitMatrix& run_jump() {
  static const BitMatrix jump = [] {
    BitMatrix m;
    for (int i = 0; i < 64; ++i) m[i] = next(uint64_t{1} << i);
    for (size_t steps = 1; steps < kRunWords; steps *= 2) {
      BitMatrix twice;
      for (int i = 0; i < 64; ++i) twice[i] = times(m, m[i]);
      m = twice;
    }
    return m;
  }();
  return jump;
}

inline __m128i next2(__m128i x) {
  x = _mm_xor_si128(x, _mm_slli_epi64(x, 13));
  x = _mm_xor_si128(x, _mm_srli_epi64(x, 7));
  return _mm_xor_si128(x, _mm_slli_epi64(x, 17));
}

// Scrambles whole groups of four runs from the start; returns the words done and leaves x at
// the generator's word after them.
size_t shift_runs(const char* in, char* out, size_t words, bool reverse, uint64_t& x) {
  constexpr size_t group = 4 * kRunWords;
  constexpr size_t run = kRunWords * 8;
  const BitMatrix& jump = run_jump();
  size_t done = 0;
  for (; done + group <= words; done += group) {
    const uint64_t s1 = times(jump, x), s2 = times(jump, s1), s3 = times(jump, s2);
    __m128i a = _mm_set_epi64x(static_cast<int64_t>(s1), static_cast<int64_t>(x));
    __m128i b = _mm_set_epi64x(static_cast<int64_t>(s3), static_cast<int64_t>(s2));
    const char* src = in + done * 8;
    char* dst = out + done * 8;
    for (size_t k = 0; k < run; k += 16) {
      // Two steps of each run: its keys for two words.
      const __m128i a1 = next2(a), a2 = next2(a1), b1 = next2(b), b2 = next2(b1);
      const __m128i keys[4] = {_mm_unpacklo_epi64(a1, a2), _mm_unpackhi_epi64(a1, a2),
                               _mm_unpacklo_epi64(b1, b2), _mm_unpackhi_epi64(b1, b2)};
      for (int r = 0; r < 4; ++r) {
        const size_t at = r * run + k;
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
        v = reverse ? _mm_sub_epi8(v, keys[r]) : _mm_add_epi8(v, keys[r]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at), v);
      }
      a = a2;
      b = b2;
    }
    x = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(b, b)));
  }
  return done;
}
#endif

void shift(const char* in, char* out, size_t n, bool reverse) {
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  uint64_t x = kSeed;
  const size_t whole = std::endian::native == std::endian::little ? n / 8 * 8 : 0;
  size_t done = 0;
#if defined(__SSE2__)
  done = shift_runs(in, out, whole / 8, reverse, x) * 8;
#endif
  for (; done < whole; done += 8) {
    x = next(x);
    uint64_t b;
    std::memcpy(&b, in + done, 8);
    uint64_t v = reverse ? ((b | kHigh) - (x & ~kHigh)) ^ ((b ^ ~x) & kHigh)
                         : ((b & ~kHigh) + (x & ~kHigh)) ^ ((b ^ x) & kHigh);
    std::memcpy(out + done, &v, 8);
  }
  uint64_t bits = 0;
  for (size_t i = whole; i < n; ++i) {
    if (i % 8 == 0) {
      x = next(x);
      bits = x;
    }
    unsigned char k = static_cast<unsigned char>(bits);
    bits >>= 8;
    unsigned char b = static_cast<unsigned char>(in[i]);
    out[i] =
        static_cast<char>(reverse ? static_cast<unsigned char>(b - k) : static_cast<unsigned char>(b + k));
  }
}

std::string shift(const std::string& text, bool reverse) {
  std::string out(text.size(), '\0');
  shift(text.data(), out.data(), text.size(), reverse);
  return out;
}

}  // namespace

NativeExt::NativeExt(Runtime& rt) : rt_(rt) {}

NativeExt* NativeExt::load(Runtime& rt, const std::string& name) {
  if (name != "plugin.tkext") return nullptr;
  return &rt.service<NativeExt>();
}

void NativeExt::set_call_record_limit(size_t limit) {
  engine::set_call_record_limit(limit);
}

void NativeExt::record(const std::string& name, json args) {
  record_call(calls_, Call{name, std::move(args)});
}

std::vector<NativeExt::Call> NativeExt::calls_of(const std::string& name) const {
  std::vector<Call> out;
  for (const auto& c : calls_)
    if (c.name == name) out.push_back(c);
  return out;
}

void NativeExt::send_event(const std::string& type, bool is_error, const json& param1) {
  json event = {{"type", type}, {"isError", is_error}};
  if (!param1.is_null()) event["param1"] = param1;
  rt_.perform_with_delay(0, [this, event](const TimerEvent&) {
    // The listener in force at delivery, copied: it may replace itself.
    Listener l = listener_;
    if (l) l(event);
  });
}

void NativeExt::ad_init(const json& config, Listener listener) {
  record("ad_init", json::array({config}));
  config_ = config;
  listener_ = std::move(listener);
}

void NativeExt::ad_moreapps_show() {
  record("ad_moreapps_show");
  send_event("moreapps_show");
}

bool NativeExt::ad_rewardedvideo_loaded() {
  record("ad_rewardedvideo_loaded");
  return video_loaded_;
}

void NativeExt::ad_rewardedvideo_show() {
  record("ad_rewardedvideo_show");
  if (!video_loaded_ || video_outcome_ == VideoOutcome::FailedToStart) {
    send_event("rewardedvideo_show", true);
    return;
  }
  send_event("rewardedvideo_show", false);
  bool watched = video_outcome_ == VideoOutcome::Watched;
  rt_.perform_with_delay(video_duration_ms_,
                         [this, watched](const TimerEvent&) { send_event("rewardedvideo_hide", !watched); });
}

void NativeExt::ad_rewardedvideo_sort(const json& order) {
  record("ad_rewardedvideo_sort", json::array({order}));
}

double NativeExt::ad_banner_height() {
  record("ad_banner_height");
  return banner_height_;
}

void NativeExt::te_adjust_track_event(const json& fields) {
  record("te_adjust_track_event", json::array({fields}));
}

void NativeExt::fb_event_level_completeFT(const json& level_id) {
  record("fb_event_level_completeFT", json::array({level_id}));
}

std::string NativeExt::string_encode(const std::string& text) {
  record("string_encode");
  return shift(text, false);
}

std::string NativeExt::string_decode(const std::string& text) {
  record("string_decode");
  return shift(text, true);
}

void NativeExt::string_encode_in_place(std::string& text, size_t from) {
  record("string_encode");
  if (from < text.size()) shift(text.data() + from, text.data() + from, text.size() - from, false);
}

void NativeExt::string_decode_in_place(std::string& text, size_t from) {
  record("string_decode");
  if (from < text.size()) shift(text.data() + from, text.data() + from, text.size() - from, true);
}

bool NativeExt::go_back() {
  record("go_back");
  return go_back_;
}

void NativeExt::ad_banner_show(const json& placement) {
  record("ad_banner_show", json::array({placement}));
}
void NativeExt::ad_banner_hide() {
  record("ad_banner_hide");
}
void NativeExt::ad_interstitial_show() {
  record("ad_interstitial_show");
}
void NativeExt::ad_interstitial_hide() {
  record("ad_interstitial_hide");
}

std::string NativeExt::getifa() {
  record("getifa");
  if (getifa_) return *getifa_;
  const DeviceProfile& p = rt_.profile();
  if (p.is_ios()) return p.advertising_id;
  if (p.device_id.empty()) return "";
  return p.device_id + "|" + p.advertising_id;
}

}  // namespace engine
