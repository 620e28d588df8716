// The only door to the makers' native extension "plugin.tkext". Without the extension (in the
// desktop simulator) every wrapper does nothing, answers false, or falls back to the
// framework's own code.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json.h"
#include "engine/native_ext.h"

namespace tiltmoss::mod_tkext {

// Loads the extension unless the environment is the simulator.
void init();
// The loaded extension, or null.
engine::NativeExt* tkext();

using AdListener = std::function<void(const engine::json& event)>;
using VideoListener = std::function<void(bool ok)>;

void ad_init(const engine::json& config, AdListener listener);
void ad_moreapps_show(AdListener listener = nullptr);
bool ad_rewardedvideo_loaded();
// Not loaded: a native alert, then listener(false). Without the extension: nothing at all.
void ad_rewardedvideo_show(VideoListener listener);
// The listener of the last rewarded video started; read by the native ad event handler.
const VideoListener& ad_rewardedvideo_listener();
// Hands the listener over and forgets it: each video is answered once, however often the
// extension repeats its end event.
VideoListener take_rewardedvideo_listener();
void ad_rewardedvideo_sort(const engine::json& order);
double ad_banner_height();
void te_adjust_track_event(const engine::json& fields);
void fb_event_level_completeFT(const engine::json& level_id);
// Scrambling of saved-file text; nullopt only when the framework's scrambler has no key.
std::optional<std::string> string_encode(std::string_view text);
std::optional<std::string> string_decode(std::string_view text);
// The same on the bytes of text from position from on, in their place; false (text unchanged)
// only when the framework's scrambler has no key.
bool string_encode_in_place(std::string& text, size_t from = 0);
bool string_decode_in_place(std::string& text, size_t from = 0);
bool go_back();
// params.pos "top" puts the banner at the top, anything else at the bottom.
void ad_banner_show(const engine::json& params = nullptr, AdListener listener = nullptr);
void ad_banner_hide();
void ad_interstitial_show(const engine::json& ad_method = nullptr, AdListener listener = nullptr);
void ad_interstitial_hide();

// ---- hooks: filled by the language module when the program loads (docs/architecture.md) ----
struct Hooks {
  // The text of a language key (the alert shown when no rewarded video is ready); without it
  // the key itself.
  std::string (*get_string)(const std::string& key) = nullptr;
};
Hooks& hooks();

}  // namespace tiltmoss::mod_tkext
