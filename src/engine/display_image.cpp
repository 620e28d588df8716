/*
 * Creates images from files, sheets or bitmaps, and plays sheet frames as sprites. An image that
 * found its source is marked loaded, and only then can it be hit. A sprite stores no running
 * frame: it keeps a starting step and the time play began, and works out the current step from the
 * clock whenever asked. play, pause, setFrame and setSequence just rewrite that small state.
 */
#include "engine/display_image.h"

#include <algorithm>
#include <cmath>

#include "engine/clock.h"

namespace engine {

std::shared_ptr<Image> Image::create(const std::string& path) {
  auto img = std::shared_ptr<Image>(new Image());
  img->path_ = path;
  // Only the size is read here. On failure the image still exists, but stays unloaded.
  if (auto size = image::read_size(path)) {
    img->width_ = size->width;
    img->height_ = size->height;
    img->loaded_ = true;
  }
  return img;
}

std::shared_ptr<Image> Image::create(const std::string& path, double width, double height) {
  // The given size replaces the file's own, and applies even if the file could not be read.
  auto img = create(path);
  img->width_ = width;
  img->height_ = height;
  return img;
}

std::shared_ptr<Image> Image::create(const std::shared_ptr<ImageSheet>& sheet, int frame) {
  auto img = std::shared_ptr<Image>(new Image());
  img->sheet_ = sheet;
  img->set_sheet_frame(frame);
  if (img->loaded_) {
    const SheetFrame* f = sheet->frame(frame);
    img->width_ = f->sourceWidth;
    img->height_ = f->sourceHeight;
  }
  return img;
}

std::shared_ptr<Image> Image::create(const std::shared_ptr<ImageSheet>& sheet, int frame, double width,
                                     double height) {
  auto img = create(sheet, frame);
  img->width_ = width;
  img->height_ = height;
  return img;
}

std::shared_ptr<Image> Image::create(std::shared_ptr<const image::Bitmap> bitmap, double width,
                                     double height) {
  auto img = std::shared_ptr<Image>(new Image());
  img->loaded_ = bitmap != nullptr;
  img->bitmap_ = std::move(bitmap);
  img->width_ = width;
  img->height_ = height;
  return img;
}

void Image::set_sheet_frame(int frame) {
  frame_ = frame;
  // A null sheet or a frame the sheet lacks leaves the image unloaded, so callers check loaded_
  // before using the frame's size.
  loaded_ = sheet_ && sheet_->frame(frame) != nullptr;
}

void Image::set_width(double v) {
  width_ = v, mark_dirty();
}
void Image::set_height(double v) {
  height_ = v, mark_dirty();
}

bool Image::hitsLocal(Point local) const {
  return loaded_ && DisplayObject::hitsLocal(local);
}

std::shared_ptr<Sprite> Sprite::create(const std::shared_ptr<ImageSheet>& sheet,
                                       std::vector<SpriteSequence> sequences, const Clock* clock) {
  auto s = std::shared_ptr<Sprite>(new Sprite());
  s->sheet_ = sheet;
  s->clock_ = clock;
  // With no sequences given, one default sequence runs through the whole sheet.
  if (sequences.empty()) {
    SpriteSequence all;
    all.count = sheet ? sheet->frame_count() : 1;
    sequences.push_back(all);
  }
  for (auto& q : sequences) {
    // At least one frame, because step_at and frame_at divide by the frame count.
    q.count = std::max(1, q.count);
    // A missing time defaults to 100 ms a frame: 8 frames take 800 ms.
    if (q.time <= 0) q.time = 100.0 * (q.frames.empty() ? q.count : static_cast<int>(q.frames.size()));
  }
  s->sequences_ = std::move(sequences);
  // Needs sequences_ in place, as sheetFrame looks up the current sequence.
  s->set_sheet_frame(s->sheetFrame());
  if (s->loaded_) {
    // Every frame of a sheet sprite measures as the first one it shows.
    const SheetFrame* f = sheet->frame(s->sheetFrame());
    s->width_ = f->sourceWidth;
    s->height_ = f->sourceHeight;
  }
  return s;
}

double Sprite::now() const {
  return clock_ ? clock_->now_ms() : 0;
}

// A known name stops the sprite and rewinds it, even if it is already current; an unknown name
// changes nothing.
void Sprite::setSequence(const std::string& name) {
  for (size_t i = 0; i < sequences_.size(); ++i) {
    if (sequences_[i].name == name) {
      current_ = static_cast<int>(i);
      playing_ = false;
      start_index_ = 0;
      return;
    }
  }
}

const std::string& Sprite::sequence() const {
  return sequences_[current_].name;
}

int Sprite::numFrames() const {
  const auto& q = sequences_[current_];
  return q.frames.empty() ? q.count : static_cast<int>(q.frames.size());
}

// The run of a sequence is a list of steps: forward 0 .. n-1; bounce 0 .. n-1 .. 1.
// The run of a sequence is a list of steps: forward 0 .. n-1; bounce 0 .. n-1 .. 1.
long Sprite::step_at(double now_ms) const {
  long step = start_index_;
  if (!playing_) return step;
  const auto& q = sequences_[current_];
  double per_frame = q.time / numFrames();
  // With 4 frames in 400 ms, 250 ms of play adds floor(2.5) = 2 steps. The tiny addend keeps
  // rounding error from holding back a step that is exactly due.
  step += static_cast<long>(std::floor((now_ms - play_start_ms_) / per_frame + 1e-9));
  if (q.loopCount > 0) step = std::min(step, last_step());
  return step;
}

// Where a sequence with a loop count ends: forward runs on the last frame, a bounce back on
// the first.
long Sprite::last_step() const {
  const auto& q = sequences_[current_];
  int n = numFrames();
  bool bounce = q.loopDirection == "bounce" && n > 1;
  int steps_per_loop = bounce ? 2 * n - 2 : n;
  // For 4 frames and 2 loops, forward ends on step 4 * 2 - 1 = 7, the last frame; bounce ends on
  // step 6 * 2 = 12, which wraps to step 0, the first.
  return static_cast<long>(steps_per_loop) * std::max(1, q.loopCount) - (bounce ? 0 : 1);
}

int Sprite::frame_at(double now_ms) const {
  const auto& q = sequences_[current_];
  int n = numFrames();
  bool bounce = q.loopDirection == "bounce" && n > 1;
  int steps_per_loop = bounce ? 2 * n - 2 : n;
  int s = static_cast<int>(step_at(now_ms) % steps_per_loop);
  // Steps past the last frame count back down: with 4 frames a bounce has 6 steps, and steps 4 and
  // 5 give indexes 2 and 1, so the frames run 1 2 3 4 3 2.
  int idx = s < n ? s : steps_per_loop - s;
  return idx + 1;
}

int Sprite::frame() const {
  return frame_at(now());
}

bool Sprite::isPlaying() const {
  if (!playing_) return false;
  return sequences_[current_].loopCount <= 0 || step_at(now()) < last_step();
}

void Sprite::play() {
  if (isPlaying()) return;
  // A sequence that has run its loops starts again from its first frame.
  bool ended = playing_ || (sequences_[current_].loopCount > 0 && start_index_ >= last_step());
  // playing_ still being set here means the loops ran out, as isPlaying was false; a paused sprite
  // keeps its step and resumes from it.
  if (ended) start_index_ = 0;
  play_start_ms_ = now();
  playing_ = true;
}

void Sprite::pause() {
  if (!playing_) return;
  // Must precede clearing playing_, since step_at ignores elapsed time once that is false.
  start_index_ = step_at(now());
  playing_ = false;
}

void Sprite::setFrame(int index) {
  playing_ = false;
  // Callers count frames from 1, steps from 0; an index out of range goes to the nearest end.
  start_index_ = std::clamp(index, 1, numFrames()) - 1;
}

int Sprite::sheetFrame() const {
  const auto& q = sequences_[current_];
  int f = frame();
  // An explicit frame list is looked up, otherwise frames are consecutive: start 5 and frame 3
  // give sheet frame 7.
  return q.frames.empty() ? q.start + f - 1 : q.frames[f - 1];
}

}  // namespace engine
