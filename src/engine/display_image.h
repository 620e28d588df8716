// Images: from a file (its real pixel size, read from the file, also headless), from a frame
// of an image sheet, or from decoded pixels (a capture); and sprites, which play sequences of
// sheet frames on the runtime's clock.
//
// A missing file or frame leaves an empty image (size 0, or the size asked for) that draws
// nothing and is never hit; loaded() tells it apart.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/display_object.h"
#include "engine/image.h"
#include "engine/image_sheet.h"

namespace engine {

class Clock;

class Image : public DisplayObject {
 public:
  // The file at its pixel size.
  static std::shared_ptr<Image> create(const std::string& path);
  // The file stretched to width x height.
  static std::shared_ptr<Image> create(const std::string& path, double width, double height);
  // Frame number (from 1) of a sheet, at the frame's size (the untrimmed source box).
  static std::shared_ptr<Image> create(const std::shared_ptr<ImageSheet>& sheet, int frame);
  static std::shared_ptr<Image> create(const std::shared_ptr<ImageSheet>& sheet, int frame, double width,
                                       double height);
  // Decoded pixels shown at width x height.
  static std::shared_ptr<Image> create(std::shared_ptr<const image::Bitmap> bitmap, double width,
                                       double height);

  bool loaded() const { return loaded_; }
  const std::string& path() const { return path_; }  // "" for sheets' frames and bitmaps
  const std::shared_ptr<ImageSheet>& sheet() const { return sheet_; }
  // The sheet frame shown (from 1), 0 when not from a sheet.
  virtual int sheetFrame() const { return frame_; }
  const std::shared_ptr<const image::Bitmap>& bitmap() const { return bitmap_; }

  double width() const override { return width_; }
  double height() const override { return height_; }
  void set_width(double v) override;
  void set_height(double v) override;
  Bounds localBounds() const override { return {-width_ / 2, -height_ / 2, width_ / 2, height_ / 2}; }
  bool hitsLocal(Point local) const override;

  // Tint multiplied into the pixels.
  using DisplayObject::setFillColor;
  Color fillColor() const override { return tint_; }
  void setFillColor(const Color& c) override { tint_ = c; }

 protected:
  explicit Image(Kind kind = Kind::Image) : DisplayObject(kind) {}
  void set_sheet_frame(int frame);

  std::string path_;
  std::shared_ptr<ImageSheet> sheet_;
  std::shared_ptr<const image::Bitmap> bitmap_;
  int frame_ = 0;
  double width_ = 0, height_ = 0;
  bool loaded_ = false;
  Color tint_{1, 1, 1, 1};
};

// One sequence of a sprite. Frames come from start .. start + count - 1, or from the list
// frames when it is not empty. time is the duration of one pass over all frames (ms);
// loopCount 0 repeats for ever; loopDirection "forward" or "bounce".
struct SpriteSequence {
  std::string name = "default";
  int start = 1;
  int count = 1;
  std::vector<int> frames{};
  double time = 100;
  int loopCount = 0;
  std::string loopDirection = "forward";
};

class Sprite : public Image {
 public:
  // Sprites read the time of clock, which must outlive them (the runtime's clock; sprites
  // made without a runtime stand still).
  static std::shared_ptr<Sprite> create(const std::shared_ptr<ImageSheet>& sheet,
                                        std::vector<SpriteSequence> sequences, const Clock* clock = nullptr);

  // Chooses a sequence by name (an unknown name keeps the current one), at its first frame,
  // not playing.
  void setSequence(const std::string& name);
  const std::string& sequence() const;
  void play();
  void pause();
  // False once a sequence with a loop count has run its loops; play then starts it again.
  bool isPlaying() const;
  // Frame within the sequence, from 1; setFrame stops on it.
  int frame() const;
  void setFrame(int index);
  int numFrames() const;
  int sheetFrame() const override;

 protected:
  Sprite() : Image(Kind::Sprite) {}

 private:
  long step_at(double now_ms) const;
  long last_step() const;
  int frame_at(double now_ms) const;
  double now() const;

  std::vector<SpriteSequence> sequences_;
  int current_ = 0;
  const Clock* clock_ = nullptr;
  bool playing_ = false;
  double play_start_ms_ = 0;
  long start_index_ = 0;  // step of the sequence's run where play began (from 0)
};

using ImagePtr = std::shared_ptr<Image>;
using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace engine
