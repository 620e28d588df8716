#include "engine/render.h"

#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/alert.h"
#include "engine/display_group.h"
#include "engine/display_image.h"
#include "engine/display_shapes.h"
#include "engine/display_snapshot.h"
#include "engine/display_text.h"
#include "engine/files.h"
#include "engine/png_writer.h"
#include "engine/runtime.h"
#include "engine/sdl/alert_view.h"
#include "engine/sdl/frame.h"
#include "engine/sdl/painter.h"
#include "engine/stage.h"

namespace engine {

namespace sdl {

namespace {

// Background wash of the art direction, top colour: what shows where the stage draws nothing.
constexpr Rgba kClear{0xF6 / 255.0f, 0xEF / 255.0f, 0xE3 / 255.0f, 1};
// The bars beside the picture when the window's aspect is not the device's.
constexpr Rgba kBars{0x1E / 255.0f, 0x1B / 255.0f, 0x18 / 255.0f, 1};
// Snapshots are drawn at the density they show at, up to this many pixels a side.
constexpr double kMaxSnapshotSide = 4096;

Affine affine(const Matrix& m) {
  return {m.a, m.b, m.c, m.d, m.tx, m.ty};
}

Rgba rgba(const Color& c, double alpha) {
  return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
          static_cast<float>(c.a * alpha)};
}

Blend blend(BlendMode m) {
  switch (m) {
    case BlendMode::Add:
      return Blend::Add;
    case BlendMode::Multiply:
      return Blend::Multiply;
    case BlendMode::Screen:
      return Blend::Screen;
    case BlendMode::Erase:
      return Blend::Erase;
    case BlendMode::Normal:
      break;
  }
  return Blend::Normal;
}

// Off-screen pixels of snapshots, kept while the snapshot lives and its drawing is current.
struct SnapshotPixels {
  std::weak_ptr<const DisplayObject> owner;
  uint64_t version = 0;
  int w = 0, h = 0;
  std::shared_ptr<const image::Bitmap> bitmap;
};

// What a masked group's mask lets through at each pixel of its target, kept while the group
// is drawn at the same place.
struct MaskCoverage {
  std::weak_ptr<const DisplayObject> owner;
  std::weak_ptr<const image::Bitmap> bitmap;
  Bounds box;
  Affine to_local;
  int w = 0, h = 0;
  std::vector<uint8_t> cover;
};

// One drawing call of a frame, with the clip it is drawn under. The tree is first recorded as
// a list of calls and the list is then drawn; two lists that compare equal draw the same
// pixels, which is what lets a frame start from a kept picture of the part that stood still.
struct DrawCall {
  enum class Op : uint8_t { Clear, Fill, Stroke, Polyline, Bitmap, Text, Masked, Snapshot };
  Op op = Op::Clear;
  bool clipped = false;
  SDL_Rect clip{0, 0, 0, 0};
  Affine m;
  Rgba colour;
  Blend blend = Blend::Normal;
  double width = 0;  // stroke width, text size
  std::vector<Point> path;
  // Bitmap: the picture; Masked: the mask.
  std::shared_ptr<const image::Bitmap> bitmap;
  SDL_FRect src{0, 0, 0, 0}, dst{0, 0, 0, 0};  // Text: the line's corner in dst.x, dst.y
  std::string face, text;
  // Masked and Snapshot: the object (its kept pixels are found by it).
  std::weak_ptr<const DisplayObject> owner;
  // Masked: the children drawn into a w x h target whose corner stands at (x0, y0), m taking
  // the group to that target; Snapshot: the target's size (w, h) and the snapshot's version.
  int x0 = 0, y0 = 0, w = 0, h = 0;
  Bounds box;
  uint64_t version = 0;
  std::vector<DrawCall> inner;
  // The device pixels the call can touch (within its clip), larger rather than smaller.
  SDL_Rect area{0, 0, 0, 0};

  bool operator==(const DrawCall& o) const {
    auto same_rect = [](const SDL_FRect& a, const SDL_FRect& b) {
      return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    auto same_affine = [](const Affine& a, const Affine& b) {
      return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
    };
    auto same_points = [](const std::vector<Point>& a, const std::vector<Point>& b) {
      return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                        [](const Point& p, const Point& q) { return p.x == q.x && p.y == q.y; });
    };
    // The same object: weak pointers that share an owner (the owner's block outlives it).
    auto same_owner = [](const std::weak_ptr<const DisplayObject>& a,
                         const std::weak_ptr<const DisplayObject>& b) {
      return !a.owner_before(b) && !b.owner_before(a);
    };
    return op == o.op && clipped == o.clipped &&
           (!clipped ||
            (clip.x == o.clip.x && clip.y == o.clip.y && clip.w == o.clip.w && clip.h == o.clip.h)) &&
           same_affine(m, o.m) && colour.r == o.colour.r && colour.g == o.colour.g &&
           colour.b == o.colour.b && colour.a == o.colour.a && blend == o.blend && width == o.width &&
           same_points(path, o.path) && bitmap == o.bitmap && same_rect(src, o.src) &&
           same_rect(dst, o.dst) && face == o.face && text == o.text && same_owner(owner, o.owner) &&
           x0 == o.x0 && y0 == o.y0 && w == o.w && h == o.h && box.xMin == o.box.xMin &&
           box.yMin == o.box.yMin && box.xMax == o.box.xMax && box.yMax == o.box.yMax &&
           version == o.version && inner == o.inner;
  }
};

using DrawList = std::vector<DrawCall>;

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect r;
  if (!SDL_IntersectRect(&a, &b, &r)) return {a.x, a.y, 0, 0};
  return r;
}

class TreePainter {
 public:
  // Draws on p, whose current surface (the output or a target) is w x h pixels.
  TreePainter(Painter& p, int w, int h) : p_(p), surface_w_(w), surface_h_(h) {}

  // ---- recording ----

  // Records o (and its subtree) drawn under parent's transform and opacity into out.
  void record(DrawList& out, const DisplayObject& o, const Affine& parent, double parent_alpha) {
    if (!o.isVisible() || o.removed()) return;
    double alpha = parent_alpha * o.alpha();
    if (alpha <= 0) return;
    record_self(out, o, parent * affine(o.localTransform()), alpha);
  }

  // Records o under the full transform m and opacity alpha (its own already applied).
  void record_self(DrawList& out, const DisplayObject& o, const Affine& m, double alpha) {
    out_ = &out;
    paint(o, m, alpha);
  }

  // Calls recorded from here on are drawn under the device rectangle r (nested clips intersect).
  void push_clip_rect(const SDL_Rect& r) {
    clips_.push_back(clips_.empty() ? r : intersect(r, clips_.back()));
  }
  void pop_clip_rect() {
    if (!clips_.empty()) clips_.pop_back();
  }

  DrawCall call(DrawCall::Op op) const {
    DrawCall c;
    c.op = op;
    if (!clips_.empty()) {
      c.clipped = true;
      c.clip = clips_.back();
    }
    return c;
  }

  // Adds a call made with call() to out, with the pixels it can touch.
  void add(DrawList& out, DrawCall c) const {
    c.area = area_of(c);
    out.push_back(std::move(c));
  }

  // ---- drawing ----

  // Draws calls [from, to) of a list; with damage, only what falls in that device rectangle
  // (the list's first call, the clear, fills it anew).
  void replay(const DrawList& calls, size_t from, size_t to, const SDL_Rect* damage = nullptr) {
    bool clipped = false;
    SDL_Rect clip{0, 0, 0, 0};
    p_.set_clip(nullptr);
    for (size_t i = from; i < to && i < calls.size(); ++i) {
      const DrawCall& c = calls[i];
      bool want_clipped = c.clipped;
      SDL_Rect want = c.clip;
      if (damage) {
        SDL_Rect r;
        if (!SDL_IntersectRect(&c.area, damage, &r) && c.op != DrawCall::Op::Clear) continue;
        want_clipped = true;
        want = c.clipped ? intersect(c.clip, *damage) : *damage;
      }
      if (want_clipped != clipped ||
          (clipped && (want.x != clip.x || want.y != clip.y || want.w != clip.w || want.h != clip.h))) {
        clipped = want_clipped;
        clip = want;
        p_.set_clip(clipped ? &clip : nullptr);
      }
      if (damage && c.op == DrawCall::Op::Clear) {
        p_.fill_replace(clip, c.colour);  // a clear ignores the clip
        continue;
      }
      run(c);
    }
    p_.set_clip(nullptr);
  }

  // Forgets the pixels of snapshots that are gone.
  template <typename Cache>
  static void sweep(Cache& cache) {
    for (auto it = cache.begin(); it != cache.end();)
      it = it->second.owner.expired() ? cache.erase(it) : std::next(it);
  }

  std::unordered_map<const DisplayObject*, SnapshotPixels>* snapshots = nullptr;
  std::unordered_map<const DisplayObject*, MaskCoverage>* masks = nullptr;

 private:
  // The device box of a local rectangle under m, widened by margin pixels.
  static SDL_Rect device_box(const Affine& m, double x0, double y0, double x1, double y1, double margin) {
    SDL_FPoint q[4] = {m.apply(x0, y0), m.apply(x1, y0), m.apply(x0, y1), m.apply(x1, y1)};
    double l = q[0].x, r = q[0].x, t = q[0].y, b = q[0].y;
    for (const auto& p : q) {
      l = std::min<double>(l, p.x);
      r = std::max<double>(r, p.x);
      t = std::min<double>(t, p.y);
      b = std::max<double>(b, p.y);
    }
    auto lo = [](double v) { return static_cast<int>(std::max(-1e8, std::floor(v))); };
    auto hi = [](double v) { return static_cast<int>(std::min(1e8, std::ceil(v))); };
    SDL_Rect out{lo(l - margin), lo(t - margin), 0, 0};
    out.w = std::max(0, hi(r + margin) - out.x);
    out.h = std::max(0, hi(b + margin) - out.y);
    return out;
  }

  static SDL_Rect path_box(const Affine& m, const std::vector<Point>& path, double margin) {
    if (path.empty()) return {0, 0, 0, 0};
    double l = path[0].x, r = path[0].x, t = path[0].y, b = path[0].y;
    for (const auto& p : path) {
      l = std::min(l, p.x);
      r = std::max(r, p.x);
      t = std::min(t, p.y);
      b = std::max(b, p.y);
    }
    return device_box(m, l, t, r, b, margin);
  }

  // What a call can touch: its geometry's device box with room for anti-aliased fringes and
  // whole-pixel rounding, within its clip and the surface.
  SDL_Rect area_of(const DrawCall& c) const {
    constexpr double kSlack = 2;
    SDL_Rect a{0, 0, surface_w_, surface_h_};
    switch (c.op) {
      case DrawCall::Op::Clear:
        break;
      case DrawCall::Op::Fill:
        a = path_box(c.m, c.path, kSlack);
        break;
      case DrawCall::Op::Stroke:
      case DrawCall::Op::Polyline:
        a = path_box(c.m, c.path, c.width / 2 * c.m.pixel_scale() + kSlack);
        break;
      case DrawCall::Op::Bitmap:
      case DrawCall::Op::Snapshot:
        a = device_box(c.m, c.dst.x, c.dst.y, c.dst.x + c.dst.w, c.dst.y + c.dst.h, kSlack);
        break;
      case DrawCall::Op::Text:
        // The line's box (in src) widened by its size each way: glyphs overhang their advance.
        a = device_box(c.m, c.box.xMin - c.width, c.box.yMin - c.width, c.box.xMin + c.src.w + c.width,
                       c.box.yMin + c.src.h + c.width, kSlack);
        break;
      case DrawCall::Op::Masked:
        a = {c.x0 - 1, c.y0 - 1, c.w + 2, c.h + 2};
        break;
    }
    SDL_Rect bounds{0, 0, surface_w_, surface_h_};
    a = intersect(a, bounds);
    if (c.clipped) a = intersect(a, c.clip);
    return a;
  }

  void emit(DrawCall&& c) {
    c.area = area_of(c);
    out_->push_back(std::move(c));
  }

  void paint(const DisplayObject& o, const Affine& m, double alpha) {
    switch (o.kind()) {
      case DisplayObject::Kind::Group:
        group(static_cast<const Group&>(o), m, alpha);
        break;
      case DisplayObject::Kind::Container: {
        const auto& c = static_cast<const Container&>(o);
        Bounds b = c.clipBox();
        push_clip_rect(Painter::device_rect(m, b.xMin, b.yMin, b.width(), b.height()));
        group(c, m, alpha);
        pop_clip_rect();
        break;
      }
      case DisplayObject::Kind::Rect: {
        const auto& r = static_cast<const Rect&>(o);
        auto path =
            rounded_rect_path(-r.width() / 2, -r.height() / 2, r.width(), r.height(), r.cornerRadius());
        shape(r, m, std::move(path), alpha);
        break;
      }
      case DisplayObject::Kind::Circle: {
        const auto& c = static_cast<const Circle&>(o);
        shape(c, m, circle_path(0, 0, c.radius()), alpha);
        break;
      }
      case DisplayObject::Kind::Line: {
        const auto& l = static_cast<const Line&>(o);
        DrawCall c = call(DrawCall::Op::Polyline);
        for (const auto& q : l.points()) c.path.push_back({q.x, q.y});
        c.m = m;
        c.width = l.strokeWidth() > 0 ? l.strokeWidth() : 1;
        c.colour = rgba(l.strokeColor(), alpha);
        c.blend = blend(l.blendMode());
        emit(std::move(c));
        break;
      }
      case DisplayObject::Kind::Image:
      case DisplayObject::Kind::Sprite:
        picture(static_cast<const Image&>(o), m, alpha);
        break;
      case DisplayObject::Kind::Text:
        text(static_cast<const Text&>(o), m, alpha);
        break;
      case DisplayObject::Kind::Snapshot:
        snapshot(static_cast<const Snapshot&>(o), m, alpha);
        break;
    }
  }

  void children(const Group& g, const Affine& m, double alpha) {
    for (const auto& c : g.children()) record(*out_, *c, m, alpha);
  }

  void group(const Group& g, const Affine& m, double alpha) {
    if (const Group::Mask* mask = g.mask()) {
      masked(g, *mask, m, alpha);
      return;
    }
    children(g, m, alpha);
  }

  // The children drawn into a target over the part of the mask's box that can show, their
  // opacity scaled by the mask there, and the result drawn in their place.
  void masked(const Group& g, const Group::Mask& mask, const Affine& m, double alpha) {
    Bounds box = mask.box();
    SDL_FPoint corners[4] = {m.apply(box.xMin, box.yMin), m.apply(box.xMax, box.yMin),
                             m.apply(box.xMin, box.yMax), m.apply(box.xMax, box.yMax)};
    float fx0 = corners[0].x, fx1 = corners[0].x, fy0 = corners[0].y, fy1 = corners[0].y;
    for (const auto& q : corners) {
      fx0 = std::min(fx0, q.x);
      fx1 = std::max(fx1, q.x);
      fy0 = std::min(fy0, q.y);
      fy1 = std::max(fy1, q.y);
    }
    SDL_Rect reach = clips_.empty() ? SDL_Rect{0, 0, surface_w_, surface_h_} : clips_.back();
    int x0 = std::max(static_cast<int>(std::floor(fx0)), reach.x);
    int y0 = std::max(static_cast<int>(std::floor(fy0)), reach.y);
    int x1 = std::min(static_cast<int>(std::ceil(fx1)), reach.x + reach.w);
    int y1 = std::min(static_cast<int>(std::ceil(fy1)), reach.y + reach.h);
    int w = std::min(x1 - x0, static_cast<int>(kMaxSnapshotSide));
    int h = std::min(y1 - y0, static_cast<int>(kMaxSnapshotSide));
    if (w <= 0 || h <= 0) return;
    DrawCall c = call(DrawCall::Op::Masked);
    c.owner = g.weak_from_this();
    c.bitmap = mask.bitmap;
    c.box = box;
    c.m = Affine::translate(-x0, -y0) * m;
    c.x0 = x0;
    c.y0 = y0;
    c.w = w;
    c.h = h;
    // The children are drawn into a fresh target of their own, with no clip of the frame's.
    TreePainter inner(p_, w, h);
    for (const auto& child : g.children()) inner.record(c.inner, *child, c.m, alpha);
    emit(std::move(c));
  }

  void draw_masked(const DrawCall& c) {
    auto g = std::static_pointer_cast<const Group>(c.owner.lock());
    if (!g || !c.bitmap || !p_.begin_target(c.w, c.h)) return;
    TreePainter inner(p_, c.w, c.h);
    inner.snapshots = snapshots;
    inner.masks = masks;
    inner.replay(c.inner, 0, c.inner.size());
    std::shared_ptr<image::Bitmap> pixels = p_.end_target();
    if (!pixels || pixels->width != c.w || pixels->height != c.h) return;
    std::vector<uint8_t> scratch;
    apply_coverage(*pixels, cached_coverage(*g, c.bitmap, c.box, inverse(c.m), c.w, c.h, scratch));
    SDL_FRect src{0, 0, static_cast<float>(c.w), static_cast<float>(c.h)};
    p_.draw_bitmap(Affine::translate(c.x0, c.y0), pixels, src, src, {1, 1, 1, 1}, Blend::Normal);
  }

  static Affine inverse(const Affine& m) {
    double det = m.a * m.d - m.b * m.c;
    if (std::abs(det) < 1e-12) return {0, 0, 0, 0, -1e9, -1e9};  // nothing maps into the mask
    Affine r{m.d / det, -m.b / det, -m.c / det, m.a / det, 0, 0};
    r.tx = -(r.a * m.tx + r.c * m.ty);
    r.ty = -(r.b * m.tx + r.d * m.ty);
    return r;
  }

  // How much of the mask each target pixel shows, 0 .. 255: the mask's luminance (times its own
  // alpha) at the pixel's centre, sampled bilinearly; nothing outside the mask's picture.
  // to_local takes target pixels to the group's coordinates.
  static std::vector<uint8_t> coverage(const image::Bitmap& mask, const Bounds& box, const Affine& to_local,
                                       int w, int h) {
    const int mw = mask.width, mh = mask.height;
    std::vector<uint8_t> level(static_cast<size_t>(mw) * mh);
    for (size_t k = 0; k < level.size(); ++k) {
      const uint8_t* q = &mask.rgba[k * 4];
      level[k] = static_cast<uint8_t>((q[0] * 77 + q[1] * 150 + q[2] * 29) * q[3] / (256 * 255));
    }
    auto at = [&](int x, int y) -> double {
      if (x < 0 || y < 0 || x >= mw || y >= mh) return 0;
      return level[static_cast<size_t>(y) * mw + x];
    };
    const double kx = mw / box.width(), ky = mh / box.height();
    std::vector<uint8_t> out(static_cast<size_t>(w) * h);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        SDL_FPoint l = to_local.apply(i + 0.5, j + 0.5);
        // In mask pixels, measured between pixel centres.
        double u = (l.x - box.xMin) * kx - 0.5, v = (l.y - box.yMin) * ky - 0.5;
        double fu = std::floor(u), fv = std::floor(v);
        int iu = static_cast<int>(fu), iv = static_cast<int>(fv);
        double tu = u - fu, tv = v - fv;
        double top = at(iu, iv) * (1 - tu) + at(iu + 1, iv) * tu;
        double bottom = at(iu, iv + 1) * (1 - tu) + at(iu + 1, iv + 1) * tu;
        out[static_cast<size_t>(j) * w + i] = static_cast<uint8_t>(std::lround(top * (1 - tv) + bottom * tv));
      }
    return out;
  }

  // pixels holds colours multiplied by their alpha (what drawing into a cleared target
  // leaves); they come out plain, their alpha scaled by cover.
  static void apply_coverage(image::Bitmap& pixels, const std::vector<uint8_t>& cover) {
    uint8_t* px = pixels.rgba.data();
    for (size_t k = 0; k < cover.size(); ++k, px += 4) {
      const int a = px[3], c = cover[k];
      if (a == 0 || (a == 255 && c == 255)) continue;
      if (c == 0) {
        px[0] = px[1] = px[2] = px[3] = 0;
        continue;
      }
      if (a < 255)
        for (int n = 0; n < 3; ++n) px[n] = static_cast<uint8_t>(std::min(255, (px[n] * 255 + a / 2) / a));
      px[3] = static_cast<uint8_t>((a * c + 127) / 255);
    }
  }

  // The coverage for a masked group drawn where it was last drawn is kept; anything else
  // computes it again.
  const std::vector<uint8_t>& cached_coverage(const Group& g,
                                              const std::shared_ptr<const image::Bitmap>& mask,
                                              const Bounds& box, const Affine& to_local, int w, int h,
                                              std::vector<uint8_t>& scratch) {
    auto same = [&](const MaskCoverage& c) {
      const Affine& t = c.to_local;
      return !c.owner.expired() && c.bitmap.lock() == mask && c.w == w && c.h == h &&
             c.box.xMin == box.xMin && c.box.yMin == box.yMin && c.box.xMax == box.xMax &&
             c.box.yMax == box.yMax && t.a == to_local.a && t.b == to_local.b && t.c == to_local.c &&
             t.d == to_local.d && t.tx == to_local.tx && t.ty == to_local.ty;
    };
    if (!masks) {
      scratch = coverage(*mask, box, to_local, w, h);
      return scratch;
    }
    auto it = masks->find(&g);
    if (it != masks->end() && same(it->second)) return it->second.cover;
    MaskCoverage& c = (*masks)[&g];
    c = {g.weak_from_this(), mask, box, to_local, w, h, coverage(*mask, box, to_local, w, h)};
    return c.cover;
  }

  void shape(const Shape& s, const Affine& m, std::vector<Point> path, double alpha) {
    Blend b = blend(s.blendMode());
    if (s.strokeWidth() > 0) {
      DrawCall f = call(DrawCall::Op::Fill);
      f.m = m;
      f.path = path;
      f.colour = rgba(s.fillColor(), alpha);
      f.blend = b;
      emit(std::move(f));
      DrawCall st = call(DrawCall::Op::Stroke);
      st.m = m;
      st.path = std::move(path);
      st.width = s.strokeWidth();
      st.colour = rgba(s.strokeColor(), alpha);
      st.blend = b;
      emit(std::move(st));
      return;
    }
    DrawCall f = call(DrawCall::Op::Fill);
    f.m = m;
    f.path = std::move(path);
    f.colour = rgba(s.fillColor(), alpha);
    f.blend = b;
    emit(std::move(f));
  }

  void bitmap(const Affine& m, std::shared_ptr<const image::Bitmap> bitmap, const SDL_FRect& src,
              const SDL_FRect& dst, Rgba tint, Blend b) {
    DrawCall c = call(DrawCall::Op::Bitmap);
    c.m = m;
    c.bitmap = std::move(bitmap);
    c.src = src;
    c.dst = dst;
    c.colour = tint;
    c.blend = b;
    emit(std::move(c));
  }

  void picture(const Image& img, const Affine& m, double alpha) {
    if (!img.loaded()) return;
    double w = img.width(), h = img.height();
    Rgba tint = rgba(img.fillColor(), alpha);
    Blend b = blend(img.blendMode());
    if (const auto& sheet = img.sheet()) {
      const SheetFrame* f = sheet->frame(img.sheetFrame());
      auto pixels = image::load(sheet->image_path());
      if (!f || !pixels || f->sourceWidth <= 0 || f->sourceHeight <= 0) return;
      // Frames are in the sheet's content units; the image file may be denser.
      double px = pixels->width / sheet->content_width(), py = pixels->height / sheet->content_height();
      SDL_FRect src{static_cast<float>(f->x * px), static_cast<float>(f->y * py),
                    static_cast<float>(f->width * px), static_cast<float>(f->height * py)};
      double kx = w / f->sourceWidth, ky = h / f->sourceHeight;
      SDL_FRect dst{static_cast<float>(-w / 2 + f->sourceX * kx),
                    static_cast<float>(-h / 2 + f->sourceY * ky), static_cast<float>(f->width * kx),
                    static_cast<float>(f->height * ky)};
      bitmap(m, std::move(pixels), src, dst, tint, b);
      return;
    }
    std::shared_ptr<const image::Bitmap> pixels = img.bitmap();
    if (!pixels && !img.path().empty()) pixels = image::load(img.path());
    if (!pixels) return;
    SDL_FRect src{0, 0, static_cast<float>(pixels->width), static_cast<float>(pixels->height)};
    SDL_FRect dst{static_cast<float>(-w / 2), static_cast<float>(-h / 2), static_cast<float>(w),
                  static_cast<float>(h)};
    bitmap(m, std::move(pixels), src, dst, tint, b);
  }

  void text(const Text& t, const Affine& m, double alpha) {
    const font::TextLayout& l = t.layout();
    Bounds box = t.localBounds();
    std::string face = font::face_path(t.font());
    Blend b = blend(t.blendMode());
    auto lines = [&](double dx, double dy, const Color& colour) {
      for (size_t i = 0; i < l.lines.size(); ++i) {
        double lw = l.line_widths[i];
        double x = box.xMin;
        if (t.align() == font::Align::Center) x += (box.width() - lw) / 2;
        if (t.align() == font::Align::Right) x = box.xMax - lw;
        double y = box.yMin + l.line_height * static_cast<double>(i);
        DrawCall c = call(DrawCall::Op::Text);
        c.m = m;
        c.face = face;
        c.width = t.size();
        c.text = l.lines[i];
        c.box = {x + dx, y + dy, 0, 0};
        c.src.w = static_cast<float>(lw);
        c.src.h = static_cast<float>(l.line_height);
        c.colour = rgba(colour, alpha);
        c.blend = b;
        emit(std::move(c));
      }
    };
    if (t.embossed()) {
      lines(1, 1, t.embossColor().highlight);
      lines(-1, -1, t.embossColor().shadow);
    }
    lines(0, 0, t.fillColor());
  }

  void snapshot(const Snapshot& s, const Affine& m, double alpha) {
    double w = s.width(), h = s.height();
    if (w <= 0 || h <= 0) return;
    double density = std::max(m.pixel_scale(), 1e-3);
    DrawCall c = call(DrawCall::Op::Snapshot);
    c.owner = s.weak_from_this();
    c.version = s.version();
    c.w = static_cast<int>(std::ceil(std::min(w * density, kMaxSnapshotSide)));
    c.h = static_cast<int>(std::ceil(std::min(h * density, kMaxSnapshotSide)));
    c.dst = {static_cast<float>(-w / 2), static_cast<float>(-h / 2), static_cast<float>(w),
             static_cast<float>(h)};
    c.box = {0, 0, w, h};
    c.m = m;
    c.colour = {1, 1, 1, static_cast<float>(alpha)};
    c.blend = blend(s.blendMode());
    emit(std::move(c));
  }

  void draw_snapshot(const DrawCall& c) {
    auto s = std::static_pointer_cast<const Snapshot>(c.owner.lock());
    if (!s) return;
    const int tw = c.w, th = c.h;
    const double w = c.box.xMax, h = c.box.yMax;
    SnapshotPixels* cached = nullptr;
    if (snapshots) {
      auto it = snapshots->find(s.get());
      if (it != snapshots->end() && !it->second.owner.expired() && it->second.version == c.version &&
          it->second.w == tw && it->second.h == th)
        cached = &it->second;
    }
    std::shared_ptr<const image::Bitmap> pixels;
    if (cached) {
      pixels = cached->bitmap;
    } else {
      if (!p_.begin_target(tw, th)) return;
      Affine base = Affine::scale(tw / w, th / h) * Affine::translate(w / 2, h / 2);
      TreePainter inner(p_, tw, th);
      inner.snapshots = snapshots;
      inner.masks = masks;
      DrawList calls;
      inner.record(calls, *s->group(), base, 1);
      inner.replay(calls, 0, calls.size());
      pixels = p_.end_target();
      if (snapshots && pixels) (*snapshots)[s.get()] = {s, c.version, tw, th, pixels};
    }
    if (!pixels) return;
    SDL_FRect src{0, 0, static_cast<float>(pixels->width), static_cast<float>(pixels->height)};
    p_.draw_bitmap(c.m, pixels, src, c.dst, c.colour, c.blend);
  }

  void run(const DrawCall& c) {
    switch (c.op) {
      case DrawCall::Op::Clear:
        p_.clear(c.colour);
        break;
      case DrawCall::Op::Fill:
        p_.fill_convex(c.m, c.path, c.colour, c.blend);
        break;
      case DrawCall::Op::Stroke:
        p_.stroke_closed(c.m, c.path, c.width, c.colour, c.blend);
        break;
      case DrawCall::Op::Polyline:
        p_.stroke_polyline(c.m, c.path, c.width, c.colour, c.blend);
        break;
      case DrawCall::Op::Bitmap:
        p_.draw_bitmap(c.m, c.bitmap, c.src, c.dst, c.colour, c.blend);
        break;
      case DrawCall::Op::Text:
        p_.draw_text_line(c.m, c.face, c.width, c.text, c.box.xMin, c.box.yMin, c.colour, c.blend);
        break;
      case DrawCall::Op::Masked:
        draw_masked(c);
        break;
      case DrawCall::Op::Snapshot:
        draw_snapshot(c);
        break;
    }
  }

  Painter& p_;
  int surface_w_, surface_h_;
  DrawList* out_ = nullptr;
  std::vector<SDL_Rect> clips_;
};

// Mask coverage per painter, as snapshot pixels.
std::unordered_map<const Painter*, std::unordered_map<const DisplayObject*, MaskCoverage>>& mask_caches() {
  static std::unordered_map<const Painter*, std::unordered_map<const DisplayObject*, MaskCoverage>> caches;
  return caches;
}

// Snapshot pixels per painter: a texture cache is per renderer, and so is this.
std::unordered_map<const Painter*, std::unordered_map<const DisplayObject*, SnapshotPixels>>&
snapshot_caches() {
  static std::unordered_map<const Painter*, std::unordered_map<const DisplayObject*, SnapshotPixels>> caches;
  return caches;
}

}  // namespace

SDL_Rect picture_rect(const Runtime& rt, int w, int h) {
  const auto& profile = rt.profile();
  SDL_Rect r{0, 0, w, h};
  if (w <= 0 || h <= 0 || profile.pixel_width <= 0 || profile.pixel_height <= 0) return r;
  double k =
      std::min(static_cast<double>(w) / profile.pixel_width, static_cast<double>(h) / profile.pixel_height);
  int pw = static_cast<int>(std::lround(profile.pixel_width * k));
  int ph = static_cast<int>(std::lround(profile.pixel_height * k));
  if (w - pw > 1) r = {(w - pw) / 2, 0, pw, h};
  if (h - ph > 1) r = {0, (h - ph) / 2, w, ph};
  return r;
}

namespace {

// What a painter keeps of its frames: the calls of the last one, and the leading calls whose
// pixels its kept picture holds. Most frames repeat most of the last one (a popup over a scene
// that stands still, a list scrolling over its background): a frame whose leading calls are
// those of the kept picture starts from a copy of it.
struct KeptFrame {
  DrawList last;
  int last_w = 0, last_h = 0;
  DrawList kept;
  bool valid = false;
  int w = 0, h = 0;
  // The whole last frame is in the painter's kFrame picture.
  bool held = false;
  // The whole last frame still stands on the output, the painter's own surface.
  bool on_output = false;
};

// The painter's kept pictures: the leading calls that stood still, and the whole last frame.
constexpr int kPrefix = 0, kFrame = 1;
// A frame whose changed pixels cover at most this share of the output is drawn by redrawing
// only them over the last frame; one that changes more is drawn whole.
constexpr double kMostDamage = 0.75;
// Damaged rectangles are merged down to this many.
constexpr size_t kMostDamageRects = 4;

// The device rectangles where calls differ from last's, merged where they meet; false when
// they cover more than kMostDamage of a w x h output (nothing is gathered then).
bool damage_of(std::span<const DrawCall> calls, std::span<const DrawCall> last, int w, int h,
               std::vector<SDL_Rect>& out) {
  out.clear();
  const double most = kMostDamage * w * h;
  auto unite = [](const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect r;
    SDL_UnionRect(&a, &b, &r);
    return r;
  };
  auto area = [](const SDL_Rect& r) { return static_cast<double>(r.w) * r.h; };
  // Each rectangle joins those it meets; past kMostDamageRects they all become one. False once
  // they cover too much.
  auto add = [&](SDL_Rect r) {
    if (r.w <= 0 || r.h <= 0) return true;
    for (bool met = true; met;) {
      met = false;
      for (size_t i = 0; i < out.size(); ++i) {
        SDL_Rect x;
        if (SDL_IntersectRect(&out[i], &r, &x)) {
          r = unite(out[i], r);
          out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
          met = true;
          break;
        }
      }
    }
    out.push_back(r);
    if (out.size() > kMostDamageRects) {
      SDL_Rect all = out[0];
      for (const auto& o : out) all = unite(all, o);
      out.assign(1, all);
    }
    double covered = 0;
    for (const auto& o : out) covered += area(o);
    return covered <= most;
  };
  bool small = true;
  if (calls.size() == last.size()) {
    // Call by call: a pixel that no changed call touches, now or then, is drawn by the same
    // calls in the same order.
    for (size_t i = 0; i < calls.size() && small; ++i)
      if (!(calls[i] == last[i])) small = add(calls[i].area) && add(last[i].area);
  } else {
    // Calls came or went: everything between the common head and the common tail changed.
    const size_t n = std::min(calls.size(), last.size());
    size_t head = 0;
    while (head < n && calls[head] == last[head]) ++head;
    size_t tail = 0;
    while (tail < n - head && calls[calls.size() - 1 - tail] == last[last.size() - 1 - tail]) ++tail;
    for (size_t i = head; i < calls.size() - tail && small; ++i) small = add(calls[i].area);
    for (size_t i = head; i < last.size() - tail && small; ++i) small = add(last[i].area);
  }
  if (!small) out.clear();
  return small;
}

std::unordered_map<const Painter*, KeptFrame>& kept_frames() {
  static std::unordered_map<const Painter*, KeptFrame> frames;
  return frames;
}

// The device pixels a call replaces whatever lies under them, within its clip and a w x h
// output: an opaque rectangle's, or the opaque part of an unturned picture drawn at full
// opacity; empty for any other call. Every pixel of it takes the call's colour alone.
SDL_Rect replaced_by(Painter& p, const DrawCall& c, int w, int h) {
  SDL_Rect r{0, 0, 0, 0};
  if (c.blend != Blend::Normal || !c.m.axis_aligned()) return r;
  // As the painter turns a colour channel into a byte.
  auto full = [](float v) { return std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f >= 255.0f; };
  if (c.op == DrawCall::Op::Fill) {
    const auto& q = c.path;
    if (!full(c.colour.a) || q.size() != 4 ||
        !(q[0].y == q[1].y && q[1].x == q[2].x && q[2].y == q[3].y && q[3].x == q[0].x))
      return r;
    // The rectangle's edges rounded to pixel boundaries, as the painter fills it.
    const SDL_FPoint p0 = c.m.apply(q[0].x, q[0].y), p2 = c.m.apply(q[2].x, q[2].y);
    const int x0 = static_cast<int>(std::lround(std::min(p0.x, p2.x)));
    const int x1 = static_cast<int>(std::lround(std::max(p0.x, p2.x)));
    const int y0 = static_cast<int>(std::lround(std::min(p0.y, p2.y)));
    const int y1 = static_cast<int>(std::lround(std::max(p0.y, p2.y)));
    if (x1 > x0 && y1 > y0) r = {x0, y0, x1 - x0, y1 - y0};
  } else if (c.op == DrawCall::Op::Bitmap) {
    if (!c.bitmap || c.m.a <= 0 || c.m.d <= 0 || !full(c.colour.a) || !full(c.colour.r) ||
        !full(c.colour.g) || !full(c.colour.b))
      return r;
    const SDL_Rect s{static_cast<int>(std::lround(c.src.x)), static_cast<int>(std::lround(c.src.y)),
                     static_cast<int>(std::lround(c.src.w)), static_cast<int>(std::lround(c.src.h))};
    const SDL_Rect inside = intersect(p.opaque_part(c.bitmap), s);
    // The picture's whole pixels, as the painter places it.
    const SDL_FPoint q = c.m.apply(c.dst.x, c.dst.y);
    const int x0 = static_cast<int>(std::round(q.x)), y0 = static_cast<int>(std::round(q.y));
    const int pw = static_cast<int>(std::round(q.x + static_cast<float>(c.dst.w * c.m.a))) - x0;
    const int ph = static_cast<int>(std::round(q.y + static_cast<float>(c.dst.h * c.m.d))) - y0;
    if (inside.w <= 0 || inside.h <= 0 || pw <= 0 || ph <= 0 || s.w <= 0 || s.h <= 0) return r;
    if (pw == s.w && ph == s.h) {
      r = {x0 + inside.x - s.x, y0 + inside.y - s.y, inside.w, inside.h};
    } else {
      // Scaled, each pixel sampled from the nearest source pixel: the opaque part's image, a
      // pixel in from each of its edges inside the picture.
      const double kx = static_cast<double>(pw) / s.w, ky = static_cast<double>(ph) / s.h;
      auto lo = [](int edge, int from, double k) {
        return edge > from ? static_cast<int>(std::ceil((edge - from) * k)) + 1 : 0;
      };
      auto hi = [](int edge, int to, int from, double k, int whole) {
        return edge < to ? static_cast<int>(std::floor((edge - from) * k)) - 1 : whole;
      };
      const int l = lo(inside.x, s.x, kx), t = lo(inside.y, s.y, ky);
      const int rr = hi(inside.x + inside.w, s.x + s.w, s.x, kx, pw),
                b = hi(inside.y + inside.h, s.y + s.h, s.y, ky, ph);
      if (rr > l && b > t) r = {x0 + l, y0 + t, rr - l, b - t};
    }
  }
  if (r.w <= 0 || r.h <= 0) return {0, 0, 0, 0};
  r = intersect(r, {0, 0, w, h});
  if (c.clipped) r = intersect(r, c.clip);
  return r.w > 0 && r.h > 0 ? r : SDL_Rect{0, 0, 0, 0};
}

// A rectangle replaced whole is worth drawing around from this size.
constexpr int kLeastCover = 128 * 128;

// The parts of a w x h output outside r (at most four rectangles).
std::vector<SDL_Rect> outside(const SDL_Rect& r, int w, int h) {
  std::vector<SDL_Rect> out;
  auto add = [&](SDL_Rect a) {
    if (a.w > 0 && a.h > 0) out.push_back(a);
  };
  add({0, 0, w, r.y});
  add({0, r.y + r.h, w, h - r.y - r.h});
  add({0, r.y, r.x, r.h});
  add({r.x + r.w, r.y, w - r.x - r.w, r.h});
  return out;
}

// A kept picture of fewer calls than this saves nothing over drawing them.
constexpr size_t kMinKeptCalls = 2;

// Makes the kept picture hold what it can give of calls and returns how many leading calls
// are on it (the caller copies it to the output). The picture holds the leading calls of an earlier frame:
// where a few of them changed since, it is drawn again there; the calls that follow them, up to the run of
// calls that changed since the last frame at the end of this one (what moves on top), are
// drawn into it first.
size_t start_from_kept(Painter& p, TreePainter& tp, const DrawList& calls, KeptFrame& k, int w, int h) {
  const size_t stable = static_cast<size_t>(
      std::mismatch(calls.begin(), calls.end(), k.last.begin(), k.last.end()).first - calls.begin());
  const size_t n = k.kept.size();
  // Past the calls that stood still, on to the run of changed calls that ends the frame, when
  // what changed before that run changed little (a pulsing mark under a sliding panel).
  size_t split = stable;
  if (calls.size() == k.last.size() && n < calls.size()) {
    size_t tail = calls.size();
    while (tail > 0 && !(calls[tail - 1] == k.last[tail - 1])) --tail;
    std::vector<SDL_Rect> moved;
    if (tail > std::max(n, stable) &&
        damage_of(std::span<const DrawCall>(calls.data() + n, tail - n),
                  std::span<const DrawCall>(k.last.data() + n, tail - n), w, h, moved) &&
        moved.size() < kMostDamageRects) {
      split = tail;
    }
  }
  std::vector<SDL_Rect> damage;
  const bool kept_holds = k.valid && p.has_kept(kPrefix) && k.w == w && k.h == h && n <= calls.size() &&
                          damage_of(std::span<const DrawCall>(calls.data(), n), k.kept, w, h, damage);
  if (kept_holds) {
    const size_t to = std::max(n, split);
    if (!damage.empty() || to > n) {
      if (!p.begin_kept(kPrefix)) {
        k.valid = false;
        return 0;
      }
      for (const auto& r : damage) tp.replay(calls, 0, n, &r);
      tp.replay(calls, n, to);
      p.end_kept();
      for (size_t i = 0; i < n; ++i)
        if (!(k.kept[i] == calls[i])) k.kept[i] = calls[i];
      k.kept.insert(k.kept.end(), calls.begin() + static_cast<std::ptrdiff_t>(n),
                    calls.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return k.kept.size();
  }
  // Kept afresh: the calls that stood still since the last frame.
  k.valid = false;
  k.kept.clear();
  if (stable < kMinKeptCalls || !p.begin_kept(kPrefix)) return 0;
  tp.replay(calls, 0, stable);
  p.end_kept();
  k.kept.assign(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(stable));
  k.valid = true;
  k.w = w;
  k.h = h;
  return stable;
}

}  // namespace

void paint_frame(Painter& p, Runtime& rt, bool keep) {
  p.begin_frame();
  int w = p.output_width(), h = p.output_height();
  SDL_Rect pic = picture_rect(rt, w, h);
  bool letterboxed = pic.w != w || pic.h != h;
  TreePainter tp(p, w, h);
  auto& cache = snapshot_caches()[&p];
  TreePainter::sweep(cache);
  tp.snapshots = &cache;
  auto& masks = mask_caches()[&p];
  TreePainter::sweep(masks);
  tp.masks = &masks;

  DrawList calls;
  DrawCall clear = tp.call(DrawCall::Op::Clear);
  clear.colour = letterboxed ? kBars : kClear;
  tp.add(calls, clear);
  if (letterboxed) {
    DrawCall fill = tp.call(DrawCall::Op::Fill);
    fill.path = rect_path(pic.x, pic.y, pic.w, pic.h);
    fill.colour = kClear;
    tp.add(calls, std::move(fill));
    tp.push_clip_rect(pic);
  }
  if (auto* stage = rt.find_service<Stage>();
      stage && stage->contentWidth() > 0 && stage->contentHeight() > 0) {
    tp.record(calls, *stage->root(),
              Affine::translate(pic.x, pic.y) *
                  Affine::scale(pic.w / stage->contentWidth(), pic.h / stage->contentHeight()),
              1);
  }
  if (letterboxed) tp.pop_clip_rect();

  size_t from = 0;
  // A copy of the kept picture is cheap only where pixels are drawn by the processor; a GPU
  // draws the whole frame faster than it switches targets.
  if (keep && p.software()) {
    KeptFrame& k = kept_frames()[&p];
    std::vector<SDL_Rect> damage;
    const bool small =
        !k.last.empty() && k.last_w == w && k.last_h == h && damage_of(calls, k.last, w, h, damage);
    bool drawn = false, in_frame = false;
    if (small && k.on_output) {
      // Only the changed pixels are drawn again, over the last frame where it stands.
      for (const auto& r : damage) tp.replay(calls, 0, calls.size(), &r);
      drawn = true;
    } else if (small && k.held && p.has_kept(kFrame)) {
      // Only the changed pixels are drawn again, over the last frame.
      if (damage.empty() || p.begin_kept(kFrame)) {
        for (const auto& r : damage) tp.replay(calls, 0, calls.size(), &r);
        if (!damage.empty()) p.end_kept();
        drawn = in_frame = p.copy_kept(kFrame);
      }
    } else if (small && !p.holds_output() && p.begin_kept(kFrame)) {
      // Little changed, but the last frame was not held: this one is drawn whole into the
      // picture, so that the next can start from it (an output of the painter's own keeps
      // the frame drawn on it).
      tp.replay(calls, 0, calls.size());
      p.end_kept();
      drawn = in_frame = p.copy_kept(kFrame);
    }
    k.held = in_frame;
    if (!drawn) {
      from = start_from_kept(p, tp, calls, k, w, h);
      // What the calls after the kept ones draw under a large rectangle that a later call
      // replaces whole (an opaque panel over the map) is never seen: it is drawn only around it.
      size_t cover = from;
      SDL_Rect covered{0, 0, 0, 0};
      for (size_t i = from; i < calls.size(); ++i) {
        const SDL_Rect r = replaced_by(p, calls[i], w, h);
        if (r.w * r.h >= std::max(kLeastCover, covered.w * covered.h)) {
          covered = r;
          cover = i;
        }
      }
      const std::vector<SDL_Rect> around =
          covered.w > 0 ? outside(covered, w, h) : std::vector<SDL_Rect>{{0, 0, w, h}};
      if (from > 0 && !p.copy_kept(kPrefix, around)) {
        k.valid = false;
        from = 0;
      }
      if (covered.w > 0)
        for (const auto& r : around) tp.replay(calls, from, cover, &r);
      tp.replay(calls, covered.w > 0 ? cover : from, calls.size());
    }
    k.last = std::move(calls);
    k.last_w = w;
    k.last_h = h;
  } else {
    tp.replay(calls, 0, calls.size());
  }
  const OpenAlert* alert = nullptr;
  if (auto* alerts = rt.find_service<Alerts>()) alert = alerts->top();
  if (alert) draw_alert(p, *alert, w, h);
  // What the output holds for the next frame: this one whole, unless an alert stands over it.
  if (keep && p.software()) kept_frames()[&p].on_output = p.holds_output() && !alert;
}

void forget_painter(const Painter& p) {
  snapshot_caches().erase(&p);
  mask_caches().erase(&p);
  kept_frames().erase(&p);
}

}  // namespace sdl

namespace render {

namespace {

// The pixels of an offscreen frame: a private mapping of fresh zero pages (SDL need not clear
// them), in large pages where the system gives them on request. A whole frame is 8 MB at the
// phones' sizes, touched for the first time by the frame's clear: in small pages that is
// several milliseconds of page faults, a good part of what a one-frame screenshot costs.
struct FrameMapping {
  void* base = nullptr;
  size_t bytes = 0;
  uint8_t* pixels = nullptr;

  explicit FrameMapping(size_t need) {
    constexpr size_t kLarge = size_t{2} << 20;
    bytes = need + kLarge;
    base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) {
      base = nullptr;
      return;
    }
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(base) + kLarge - 1) & ~(kLarge - 1);
    pixels = reinterpret_cast<uint8_t*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(pixels, (need + kLarge - 1) & ~(kLarge - 1), MADV_HUGEPAGE);
#endif
  }
  ~FrameMapping() {
    if (base) munmap(base, bytes);
  }
  FrameMapping(const FrameMapping&) = delete;
  FrameMapping& operator=(const FrameMapping&) = delete;
};

}  // namespace

struct Offscreen::Impl {
  Keep keep = Keep::Standing;
  std::unique_ptr<FrameMapping> mapping;  // outlives the surface, which draws into it
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<sdl::Painter> painter;
};

Offscreen::Offscreen(int width, int height, Keep keep) : impl_(std::make_unique<Impl>()) {
  impl_->keep = keep;
  if (width <= 0 || height <= 0 || width > INT_MAX / 4) return;
  impl_->mapping =
      std::make_unique<FrameMapping>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  if (impl_->mapping->pixels)
    impl_->surface = SDL_CreateRGBSurfaceWithFormatFrom(impl_->mapping->pixels, width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
  else
    impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!impl_->surface) return;
  impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
  if (impl_->renderer) {
    impl_->painter = std::make_unique<sdl::Painter>(impl_->renderer);
    impl_->painter->set_output_surface(impl_->surface);
  }
}

Offscreen::~Offscreen() {
  if (impl_->painter) sdl::forget_painter(*impl_->painter);
  impl_->painter.reset();
  if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
  if (impl_->surface) SDL_FreeSurface(impl_->surface);
}

bool Offscreen::ok() const {
  return impl_->painter != nullptr;
}

void Offscreen::draw(Runtime& rt) {
  if (impl_->painter) sdl::paint_frame(*impl_->painter, rt, impl_->keep == Keep::Standing);
}

std::shared_ptr<image::Bitmap> Offscreen::pixels() const {
  return impl_->painter ? impl_->painter->read_pixels() : nullptr;
}

bool Offscreen::save_png(const std::string& path) const {
  if (!impl_->painter) return false;
  SDL_Renderer* r = impl_->renderer;
  // The surface holds the frame once the renderer's queued drawing has run; a frame left
  // drawing into a target texture is read through the renderer.
  if (SDL_GetRenderTarget(r) || SDL_RenderFlush(r) != 0 || SDL_MUSTLOCK(impl_->surface)) {
    auto bitmap = pixels();
    return bitmap && image::save_png(*bitmap, path);
  }
  const SDL_Surface* s = impl_->surface;
  std::string bytes = image::encode_png(static_cast<const uint8_t*>(s->pixels), s->w, s->h,
                                        static_cast<size_t>(s->pitch), image::PixelLayout::Argb32);
  if (bytes.empty()) return false;
  image::forget(path);
  return Files::write_atomic(path, bytes, /*durable=*/false);
}

std::shared_ptr<image::Bitmap> capture(const DisplayObject& obj, const Bounds& box, double scale) {
  int w = static_cast<int>(std::ceil(box.width() * scale - 1e-9));
  int h = static_cast<int>(std::ceil(box.height() * scale - 1e-9));
  if (w <= 0 || h <= 0 || !obj.isVisible()) return nullptr;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  std::shared_ptr<image::Bitmap> out;
  if (SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface)) {
    {
      sdl::Painter p(r);
      p.clear({0, 0, 0, 0});
      sdl::TreePainter tp(p, w, h);
      sdl::Affine base = sdl::Affine::scale(scale, scale) * sdl::Affine::translate(-box.xMin, -box.yMin);
      sdl::DrawList calls;
      tp.record_self(calls, obj, base * sdl::affine(obj.contentTransform()), obj.contentAlpha());
      tp.replay(calls, 0, calls.size());
      out = p.read_pixels();
    }
    SDL_DestroyRenderer(r);
  }
  SDL_FreeSurface(surface);
  return out;
}

// Captures need a renderer in every run, headless ones included: the software renderer
// serves them, installed when the engine library is loaded (image.cpp keeps this file linked).
extern const bool kCaptureInstalled;
const bool kCaptureInstalled = [] {
  display::set_capture_hook(
      [](const DisplayObject& obj, const Bounds& box, double scale) { return capture(obj, box, scale); });
  return true;
}();

}  // namespace render
}  // namespace engine
