/*
 * Runs a table of channels: play() fills a slot and adds a record entry, and the audio phase finds
 * the slots that have ended, frees them and calls their callbacks. Stopping, replacing, completing
 * and destruction all go through release(), which closes the record entry and empties the slot.
 * With an output, the output decides when a play has ended; without one, the runtime's clock and
 * the clip's duration do.
 */
#include "engine/audio.h"

#include "engine/audio_output.h"
#include "engine/call_record.h"
#include "engine/files.h"
#include "engine/runtime.h"

namespace engine {

Audio::Audio(Runtime& rt) : rt_(rt) {
  // Only a run on the real clock has a listener; headless runs keep the bookkeeping alone and
  // open a silent mixer at their first load, for the decoders.
  if (!rt_.virtual_clock()) {
    mixer_ = Mixer::hold(true);
    output_ = make_mixer_output(mixer_, kChannels);
  }
  phase_id_ = rt_.add_frame_phase(Runtime::kPhaseAudio, [this](const FrameEvent&) { update(); });
}

Audio::~Audio() {
  rt_.remove_frame_phase(phase_id_);
  // Runs while output_ still exists, because release() stops each channel through it.
  for (int ch = 1; ch <= kChannels; ++ch)
    if (channels_[ch].clip) release(ch, true);
  output_.reset();
  mixer_.reset();
}

AudioHandle Audio::load(const std::string& path, bool stream) {
  auto bytes = Files::read(path);
  if (!bytes) return nullptr;
  // Without a sound device (headless, or none in the window) a silent mixer decodes.
  if (!mixer_) mixer_ = Mixer::hold(false);
  if (!mixer_) return nullptr;
  auto decoded = mixer_->decode(std::move(*bytes), stream, output_ != nullptr);
  if (!decoded) return nullptr;
  auto clip = std::make_shared<AudioClip>();
  clip->path_ = path;
  clip->duration_ms_ = decoded->duration_ms;
  clip->stream_ = stream;
  clip->native_ = std::move(decoded->native);
  return clip;
}

AudioHandle Audio::load_sound(const std::string& path) {
  return load(path, false);
}
AudioHandle Audio::load_stream(const std::string& path) {
  return load(path, true);
}

int Audio::free_channel() const {
  for (int ch = 1; ch <= kChannels; ++ch)
    if (!channels_[ch].clip) return ch;
  return 0;
}

int Audio::play(const AudioHandle& clip, AudioPlayOptions options) {
  if (!clip) return 0;
  int ch = options.channel;
  if (ch < 0 || ch > kChannels) return 0;
  if (ch == 0) ch = free_channel();
  if (ch == 0) return 0;
  // The old play ends before the output is asked to start the new one, so a refusal leaves the
  // channel empty.
  if (channels_[ch].clip) release(ch, true);
  int loops = options.loops < 0 ? -1 : options.loops;
  if (output_ && !output_->play(ch, clip->native_, clip->stream_, loops)) return 0;
  Channel& c = channels_[ch];
  c = Channel{};
  c.clip = clip;
  c.loops = loops;
  c.start_ms = rt_.now_ms();
  c.on_complete = std::move(options.on_complete);
  // Counted over the whole run, so it stays valid when old entries leave: with 100 dropped and 20
  // kept, this play gets 120; if 5 more then go, its entry is at 120 - 105 = 15.
  c.play_index = plays_dropped_ + plays_.size();
  plays_dropped_ += record_call(plays_, Play{clip->path_, ch, loops, clip->stream_, c.start_ms, -1, false});
  return ch;
}

void Audio::release(int channel, bool stopped) {
  Channel& c = channels_[channel];
  if (output_) output_->stop(channel, c.clip->stream_);
  if (c.play_index >= plays_dropped_) {  // else its entry has left the record
    Play& p = plays_[c.play_index - plays_dropped_];
    p.end_ms = rt_.now_ms();
    p.stopped = stopped;
  }
  c = Channel{};
}

bool Audio::stop(int channel) {
  if (!is_active(channel)) return false;
  release(channel, true);
  return true;
}

void Audio::stop_all() {
  for (int ch = 1; ch <= kChannels; ++ch) stop(ch);
}

bool Audio::pause(int channel) {
  if (!is_active(channel) || channels_[channel].paused) return false;
  Channel& c = channels_[channel];
  c.paused = true;
  c.pause_start_ms = rt_.now_ms();
  if (output_) output_->pause(channel, c.clip->stream_);
  return true;
}

bool Audio::resume(int channel) {
  if (!is_paused(channel)) return false;
  Channel& c = channels_[channel];
  c.paused = false;
  // Only completed pauses are added here; finished() answers false during an open one, before it
  // reads this total.
  c.paused_total_ms += rt_.now_ms() - c.pause_start_ms;
  if (output_) output_->resume(channel, c.clip->stream_);
  return true;
}

bool Audio::is_active(int channel) const {
  return channel >= 1 && channel <= kChannels && channels_[channel].clip != nullptr;
}

bool Audio::is_paused(int channel) const {
  return is_active(channel) && channels_[channel].paused;
}

AudioHandle Audio::clip_on(int channel) const {
  return is_active(channel) ? channels_[channel].clip : nullptr;
}

// The channel must hold a clip, which update() checks first.
bool Audio::finished(int channel) const {
  const Channel& c = channels_[channel];
  if (c.paused) return false;
  if (output_) return !output_->busy(channel, c.clip->stream_);
  if (c.loops < 0) return false;
  double heard = rt_.now_ms() - c.start_ms - c.paused_total_ms;
  // A 2000 ms clip with loops 2, started at 1000 and paused for 500 in all, ends at 1000 + 500 + 3
  // * 2000 = 7500.
  return heard >= c.clip->duration_ms_ * (c.loops + 1);
}

void Audio::update() {
  for (int ch = 1; ch <= kChannels; ++ch) {
    if (!channels_[ch].clip || !finished(ch)) continue;
    AudioCompletion done{ch, channels_[ch].clip};
    // Taken out first, because release() resets the slot and its callback with it; done keeps the
    // clip alive for the call.
    auto callback = std::move(channels_[ch].on_complete);
    release(ch, false);
    // The callback may play again, on this channel too.
    if (callback) callback(done);
  }
}

}  // namespace engine
