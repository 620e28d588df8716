/*
 * Wraps the native extension so that callers need not test for it. init puts the extension pointer
 * in the module state, and the wrappers fetch it from there and leave out the native call when it
 * is null. Text scrambling and the banner height then come from the framework's own code. A
 * rewarded video also parks its listener in the state until it is taken or the next video replaces
 * it.
 */
#include "tiltmoss/core/mod_tkext.h"

#include "engine/alert.h"
#include "engine/runtime.h"
#include "tiltmoss/core/enc.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"

namespace tiltmoss::mod_tkext {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_tkext";
  // Null until init has run, so wrappers called earlier behave as they do in the simulator.
  engine::NativeExt* tkext = nullptr;
  VideoListener ad_rewardedvideo_listener;
};

State& st() {
  return tk_require<State>();
}

std::string text(const std::string& key) {
  auto hook = hooks().get_string;
  return hook ? hook(key) : key;
}

}  // namespace

void init() {
  State& s = st();
  engine::Runtime& rt = engine::Runtime::current();
  s.tkext = rt.profile().is_simulator() ? nullptr : engine::NativeExt::load(rt, "plugin.tkext");
}

engine::NativeExt* tkext() {
  return st().tkext;
}

void ad_init(const engine::json& config, AdListener listener) {
  if (auto* x = tkext()) {
    // Native events arrive from the frame loop: keep a failing handler from reaching it.
    x->ad_init(config, [listener](const engine::json& e) { mod_utils::scall(listener, e); });
  }
}

void ad_moreapps_show(AdListener) {
  if (auto* x = tkext()) x->ad_moreapps_show();
}

bool ad_rewardedvideo_loaded() {
  auto* x = tkext();
  return x && x->ad_rewardedvideo_loaded();
}

void ad_rewardedvideo_show(VideoListener listener) {
  auto* x = tkext();
  if (!x) return;
  if (ad_rewardedvideo_loaded()) {
    // Stored before the video starts, so that an event raised during the show call already finds
    // it.
    st().ad_rewardedvideo_listener = std::move(listener);
    x->ad_rewardedvideo_show();
    return;
  }
  engine::Runtime::current().service<engine::Alerts>().showAlert(
      text("adserror_title"), text("adserror_message"), {text("adserror_button")}, nullptr);
  if (listener) mod_utils::scall(listener, false);
}

const VideoListener& ad_rewardedvideo_listener() {
  return st().ad_rewardedvideo_listener;
}

VideoListener take_rewardedvideo_listener() {
  VideoListener out = std::move(st().ad_rewardedvideo_listener);
  // A moved-from std::function has no specified content. Clearing it makes a second take return an
  // empty listener.
  st().ad_rewardedvideo_listener = nullptr;
  return out;
}

void ad_rewardedvideo_sort(const engine::json& order) {
  if (auto* x = tkext()) x->ad_rewardedvideo_sort(order);
}

double ad_banner_height() {
  if (auto* x = tkext()) return x->ad_banner_height();
  return mod_utils::get_smartbanner_height();
}

void te_adjust_track_event(const engine::json& fields) {
  if (auto* x = tkext()) x->te_adjust_track_event(fields);
}

void fb_event_level_completeFT(const engine::json& level_id) {
  if (auto* x = tkext()) x->fb_event_level_completeFT(level_id);
}

std::optional<std::string> string_encode(std::string_view text) {
  if (auto* x = tkext()) return x->string_encode(std::string(text));
  return enc::encode(text);
}

std::optional<std::string> string_decode(std::string_view text) {
  if (auto* x = tkext()) return x->string_decode(std::string(text));
  return enc::decode(text);
}

namespace {

// Serves both directions; reverse selects decoding. The native extension works on the string
// directly, the fallback through a second string.
bool scramble_in_place(std::string& text, size_t from, bool reverse) {
  if (auto* x = tkext()) {
    if (reverse)
      x->string_decode_in_place(text, from);
    else
      x->string_encode_in_place(text, from);
    return true;
  }
  // substr throws when its start lies past the end; the clamp gives it an empty tail instead.
  if (from > text.size()) from = text.size();
  auto out = enc::encode(std::string_view(text).substr(from), reverse);
  // The result is still separate here, so a failure leaves text as it was.
  if (!out) return false;
  text.replace(from, std::string::npos, *out);
  return true;
}

}  // namespace

bool string_encode_in_place(std::string& text, size_t from) {
  return scramble_in_place(text, from, false);
}

bool string_decode_in_place(std::string& text, size_t from) {
  return scramble_in_place(text, from, true);
}

bool go_back() {
  auto* x = tkext();
  return x && x->go_back();
}

void ad_banner_show(const engine::json& params, AdListener) {
  auto* x = tkext();
  if (!x) return;
  bool top = engine::field(params, "pos") == "top";
  x->ad_banner_show({{"yalign", top ? 0 : 1}, {"yoffset", 0}});
}

void ad_banner_hide() {
  if (auto* x = tkext()) x->ad_banner_hide();
}

void ad_interstitial_show(const engine::json&, AdListener) {
  if (auto* x = tkext()) x->ad_interstitial_show();
}

void ad_interstitial_hide() {
  if (auto* x = tkext()) x->ad_interstitial_hide();
}

Hooks& hooks() {
  // Built on first use, so a module may fill the slots during static initialisation, whatever
  // order the source files start in.
  static Hooks slots;
  return slots;
}

}  // namespace tiltmoss::mod_tkext
