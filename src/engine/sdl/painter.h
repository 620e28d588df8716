// Drawing primitives over one SDL renderer: transformed textured quads, filled and stroked
// convex shapes, text lines, clipping and off-screen targets. The display tree's drawing
// (render.cpp) is written on this alone, so the window, screenshots, snapshots and captures
// share one code path.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/image.h"

namespace engine::sdl {

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Affine rotate_degrees(double deg);
  // this after other: (this * other)(p) = this(other(p)).
  Affine operator*(const Affine& o) const;
  SDL_FPoint apply(double x, double y) const;
  bool axis_aligned() const { return b == 0 && c == 0; }
  // How many device pixels one local unit spans (the larger axis).
  double pixel_scale() const;
};

struct Rgba {
  float r = 1, g = 1, b = 1, a = 1;
};

enum class Blend { Normal, Add, Multiply, Screen, Erase };

struct Point {
  double x = 0, y = 0;
};

// Outline points of shapes in local coordinates, clockwise on screen (y down).
std::vector<Point> rect_path(double x, double y, double w, double h);
std::vector<Point> rounded_rect_path(double x, double y, double w, double h, double radius);
std::vector<Point> circle_path(double cx, double cy, double radius);

class Painter {
 public:
  // r must outlive the painter.
  explicit Painter(SDL_Renderer* r);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  // SDL's software renderer: every pixel is drawn by the processor.
  bool software() const { return software_; }
  int output_width() const;
  int output_height() const;

  // Drops textures of bitmaps nobody holds any more, and old text lines.
  void begin_frame();
  void clear(Rgba colour);

  void fill_convex(const Affine& m, const std::vector<Point>& path, Rgba colour, Blend blend);
  // A band of width w centred on a closed convex path.
  void stroke_closed(const Affine& m, const std::vector<Point>& path, double width, Rgba colour, Blend blend);
  void stroke_polyline(const Affine& m, const std::vector<Point>& points, double width, Rgba colour,
                       Blend blend);
  // Draws the pixel rectangle src of a bitmap onto the local rectangle dst.
  void draw_bitmap(const Affine& m, const std::shared_ptr<const image::Bitmap>& bitmap, const SDL_FRect& src,
                   const SDL_FRect& dst, Rgba tint, Blend blend);
  // One line of text with its top-left corner at (x, y), size in local units.
  void draw_text_line(const Affine& m, const std::string& face, double size, const std::string& text,
                      double x, double y, Rgba colour, Blend blend);

  // Clipping to the device bounds of a local rectangle (axis-aligned: a rotated clip clips to
  // its bounding box). Clips nest by intersection.
  void push_clip(const Affine& m, double x, double y, double w, double h);
  void pop_clip();
  // Replaces every clip pushed by the device rectangle r alone; null: no clip.
  void set_clip(const SDL_Rect* r);
  // The whole-pixel device rectangle covering a local rectangle under m (its bounding box
  // when m turns it), as push_clip clips to it.
  static SDL_Rect device_rect(const Affine& m, double x, double y, double w, double h);
  // The device rectangle drawing reaches now: the innermost clip, else the whole output (or
  // the current target).
  SDL_Rect drawable_rect() const;

  // Draws into a fresh transparent target of w x h pixels until end_target, which returns
  // its pixels. Targets nest.
  bool begin_target(int w, int h);
  std::shared_ptr<image::Bitmap> end_target();

  // Pictures of the output kept from frame to frame (kKeptPictures of them). begin_kept sends
  // drawing into picture `which` (as it was left, unclipped) until end_kept sends it back to
  // the output; copy_kept copies the picture onto the output, every pixel replaced (false
  // when nothing was kept in it). begin_kept is false when the picture cannot be made.
  static constexpr int kKeptPictures = 2;
  bool begin_kept(int which);
  void end_kept();
  bool copy_kept(int which);
  // Copies picture `which` onto the output within the rectangles only.
  bool copy_kept(int which, std::span<const SDL_Rect> rects);
  // True when picture `which` holds what was drawn into it.
  bool has_kept(int which) const;
  // A rectangle filled with colour, every pixel replaced (the clip applies, unlike clear).
  void fill_replace(const SDL_Rect& r, Rgba colour);

  // The output's own pixels, when the renderer draws on a surface the caller holds (null:
  // not known). In software, a translucent rectangle drawn on the output is then blended by a
  // pixel loop of ours, several times faster than SDL's.
  void set_output_surface(SDL_Surface* s) { surface_ = s; }
  // Whether the output is a surface of the caller's that only this painter draws on: what a
  // frame leaves there stands until the next.
  bool holds_output() const {
    return surface_ && software_ && surface_->format->format == SDL_PIXELFORMAT_ARGB8888;
  }

  // The largest rectangle of the bitmap's pixels that are all opaque (the whole bitmap when
  // every pixel is), found once per bitmap; empty when there is none worth having.
  SDL_Rect opaque_part(const std::shared_ptr<const image::Bitmap>& bitmap);

  // Reads the current output into a bitmap.
  std::shared_ptr<image::Bitmap> read_pixels();

 private:
  struct CachedTexture {
    std::weak_ptr<const image::Bitmap> owner;
    SDL_Texture* texture = nullptr;
    bool opaque = false;  // every pixel at full alpha
    SDL_Rect opaque_part{0, 0, 0, 0};
    // In software, the texture with a steady opacity multiplied into its alpha (SDL's blit
    // under an alpha modulation takes a slow generic path; per-pixel alpha alone a fast one).
    SDL_Texture* faded = nullptr;
    Uint8 faded_alpha = 0;
    Uint8 last_alpha = 255;  // the opacity of the latest draw, and its frame
    uint64_t last_frame = 0;
  };
  struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    uint64_t used = 0;
  };
  // A texture of one colour, without alpha, as large as the fills it served.
  struct Solid {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    uint64_t used = 0;
  };
  // A picture's pixels scaled once to the size it is drawn at.
  struct Scaled {
    SDL_Texture* texture = nullptr;
    uint64_t used = 0;
  };
  struct TargetFrame {
    SDL_Texture* texture;
    SDL_Texture* previous;
    std::vector<SDL_Rect> clips;
  };

  bool copy_rotated(SDL_Texture* t, const Affine& m, const SDL_FRect& src, const SDL_FRect& dst, SDL_Color c,
                    Blend blend);
  CachedTexture* texture_for(const std::shared_ptr<const image::Bitmap>& bitmap);
  // The faded copy for a draw at alpha, made once the same alpha was drawn in this or the last
  // frame (a fade in progress changes it every frame and keeps the modulated blit); else null.
  SDL_Texture* steady_fade(CachedTexture& ct, const image::Bitmap& bitmap, Uint8 alpha);
  // In software, an opaque texture of colour c of at least w x h pixels; null when it cannot be made.
  SDL_Texture* solid(SDL_Color c, int w, int h);
  // In software, a copy of the s rectangle of t scaled to w x h, made once the same scaled copy was
  // drawn in this or the last frame (a picture growing in changes its size every frame and keeps
  // the scaled blit); else null.
  // t is the picture of bitmap serial, faded to alpha (255: not faded).
  SDL_Texture* steady_scaled(SDL_Texture* t, uint64_t serial, Uint8 alpha, const SDL_Rect& s, int w, int h);
  // In software, the s rectangle of t scaled to w x h into a scratch target (its top-left
  // corner), to be blitted from there unscaled; false when it does not fit.
  bool scale_to_scratch(SDL_Texture* t, const SDL_Rect& s, int w, int h);
  // Scales the s rectangle of t onto the w x h corner of target, every pixel replaced.
  bool scale_into(SDL_Texture* target, SDL_Texture* t, const SDL_Rect& s, int w, int h);
  // Blends colour c over the rectangle r of the output surface; false when it cannot.
  bool blend_on_surface(const SDL_Rect& r, SDL_Color c);
  // Blends the rectangle s of picture t, unscaled, at opacity alpha (0 .. 255; kCopy: its
  // pixels replace the output's), with its corner at (x, y) of the output surface; false when
  // it cannot (t is not one of the painter's lockable pictures, or drawing does not go to the
  // output).
  static constexpr int kCopy = 256;
  bool blit_on_surface(SDL_Texture* t, const SDL_Rect& s, int x, int y, int alpha);
  // Whether drawing goes to the output surface, which the painter's own loops can reach.
  bool on_surface() const;
  // In software, pictures are made lockable, so that the painter's loops can read them.
  int picture_access() const;
  void set_blend(SDL_Texture* t, Blend blend);
  void set_draw_blend(Blend blend);
  void geometry(SDL_Texture* t, const std::vector<SDL_Vertex>& v, Blend blend);
  void apply_clip();

  SDL_Renderer* renderer_;
  SDL_Surface* surface_ = nullptr;
  std::unordered_map<uint64_t, CachedTexture> textures_;
  std::unordered_map<std::string, TextTexture> text_;
  std::unordered_map<uint32_t, Solid> solids_;
  // Keyed by bitmap, fade, source rectangle and size; the last frame's requests, to tell steady ones.
  std::unordered_map<std::string, Scaled> scaled_;
  std::unordered_map<std::string, uint64_t> scale_asked_;
  size_t scaled_pixels_ = 0;
  SDL_Texture* scratch_ = nullptr;
  int scratch_w_ = 0, scratch_h_ = 0;
  std::vector<SDL_Rect> clips_;
  std::vector<TargetFrame> targets_;
  uint64_t frame_ = 0;
  bool software_ = false;
  struct Kept {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    bool filled = false;
  };
  Kept kept_[kKeptPictures];
  int drawing_kept_ = -1;  // the picture drawn into, -1 for none
};

}  // namespace engine::sdl
