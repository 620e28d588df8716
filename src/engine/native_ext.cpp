#include "engine/native_ext.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {

// The extension's own scrambling: each byte moves by the next byte of a fixed generator.
// It is reversible and needs no key; it is not the framework's scrambler. Saved files of any
// size pass through it, so eight bytes move at once: the generator's word holds the eight
// steps, lowest byte first, and the bytes are added (or taken away) each modulo 256 without
// a carry crossing into the next.
void shift(const char* in, char* out, size_t n, bool reverse) {
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  uint64_t x = 0x6d2b79f5a3c1e9b7ull;
  const size_t whole = std::endian::native == std::endian::little ? n / 8 * 8 : 0;
  for (size_t i = 0; i < whole; i += 8) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    uint64_t b;
    std::memcpy(&b, in + i, 8);
    uint64_t v = reverse ? ((b | kHigh) - (x & ~kHigh)) ^ ((b ^ ~x) & kHigh)
                         : ((b & ~kHigh) + (x & ~kHigh)) ^ ((b ^ x) & kHigh);
    std::memcpy(out + i, &v, 8);
  }
  uint64_t bits = 0;
  for (size_t i = whole; i < n; ++i) {
    if (i % 8 == 0) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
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
