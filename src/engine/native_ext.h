// The makers' native extension "plugin.tkext", simulated: adverts, rewarded video, attribution
// and app events, saved-file scrambling, the advertising id and the back key.
//
// It records its calls (the newest kCallRecordLimit of them, or every call where a test lifted
// the bound), answers as a device's extension would, and lets tests script its
// answers and send its events. Events reach the listener given to ad_init through the frame
// loop (never from inside the call that caused them).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/call_record.h"
#include "engine/json.h"
#include "engine/runtime.h"

namespace engine {

class NativeExt {
 public:
  // One per runtime: rt.service<NativeExt>(). Prefer load(), which knows the extension's name.
  explicit NativeExt(Runtime& rt);

  // The platform's plugin loader: the extension for "plugin.tkext", null for any other name.
  static NativeExt* load(Runtime& rt, const std::string& name);

  // A native ad event: {type, isError, param1}.
  using Listener = std::function<void(const json& event)>;

  // ---- the extension's operations ----
  void ad_init(const json& config, Listener listener);
  void ad_moreapps_show();
  bool ad_rewardedvideo_loaded();
  void ad_rewardedvideo_show();
  void ad_rewardedvideo_sort(const json& order);
  double ad_banner_height();
  void te_adjust_track_event(const json& fields);
  void fb_event_level_completeFT(const json& level_id);
  std::string string_encode(const std::string& text);
  std::string string_decode(const std::string& text);
  // The same, on the bytes of text from position from on, in their place: a large saved file
  // is not copied to be scrambled.
  void string_encode_in_place(std::string& text, size_t from = 0);
  void string_decode_in_place(std::string& text, size_t from = 0);
  bool go_back();
  void ad_banner_show(const json& placement);
  void ad_banner_hide();
  void ad_interstitial_show();
  void ad_interstitial_hide();
  // On Apple the advertising id; elsewhere device id "|" uuid, or "" when there is none.
  std::string getifa();

  // ---- the test's side ----
  struct Call {
    std::string name;
    json args = json::array();
  };
  const std::vector<Call>& calls() const { return calls_; }
  // Calls of one operation, in order.
  std::vector<Call> calls_of(const std::string& name) const;
  void clear_calls() { calls_.clear(); }
  // How many calls are kept, the oldest dropped first; 0 keeps every call. The bound of every
  // simulated service's record (engine/call_record.h; the test harness keeps every call).
  static constexpr size_t kCallRecordLimit = engine::kCallRecordLimit;
  static void set_call_record_limit(size_t limit);

  // How the next rewarded videos end: watched to the end (the reward is earned), closed early,
  // or failed to start.
  enum class VideoOutcome { Watched, Closed, FailedToStart };
  void set_rewardedvideo_loaded(bool loaded) { video_loaded_ = loaded; }
  void set_rewardedvideo_outcome(VideoOutcome o) { video_outcome_ = o; }
  void set_rewardedvideo_duration_ms(double ms) { video_duration_ms_ = ms; }
  void set_banner_height(double h) { banner_height_ = h; }
  void set_go_back(bool consumes) { go_back_ = consumes; }
  // Replaces the getifa answer worked out from the device profile.
  void set_getifa(std::optional<std::string> answer) { getifa_ = std::move(answer); }
  // Sends an event to the ad_init listener on the next frame ({type, isError, param1}).
  void send_event(const std::string& type, bool is_error = false, const json& param1 = nullptr);
  const json& ad_config() const { return config_; }

 private:
  void record(const std::string& name, json args = json::array());

  Runtime& rt_;
  std::vector<Call> calls_;
  Listener listener_;
  json config_;
  bool video_loaded_ = true;
  VideoOutcome video_outcome_ = VideoOutcome::Watched;
  double video_duration_ms_ = 3000;
  double banner_height_ = 0;
  bool go_back_ = false;
  std::optional<std::string> getifa_;
};

}  // namespace engine
