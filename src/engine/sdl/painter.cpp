#include "engine/sdl/painter.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/font.h"
#include "engine/sdl/ttf_faces.h"

namespace engine::sdl {

namespace {

constexpr size_t kTextCacheLimit = 600;
// A texture of a fill's colour is kept this many frames after its last use.
constexpr uint64_t kSolidFrames = 120;
// Translucent rectangles smaller than this are filled as they are.
constexpr int kSolidMinArea = 64 * 64;
// Scaled copies of pictures kept at most (pixels), and the least a copy is made for.
constexpr size_t kScaledPixelLimit = size_t{24} << 20;
constexpr int kScaledMinArea = 32 * 32;
// Pictures smaller than this drawn at full opacity keep SDL's blit (the painter's own loop
// gains nothing on them: a few rows, each a miss on the output), fainter ones never (SDL's
// blit under an opacity takes its slow generic path).
constexpr int kOwnBlitMinArea = 64 * 64;
// A picture's opaque part is copied without blending, and covers what lies under it, from this size.
constexpr int kOpaquePartMinArea = 64 * 64;

Uint8 to_byte(float v) {
  return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
SDL_Color to_color(Rgba c) {
  return {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)};
}

SDL_BlendMode sdl_mode(Blend blend) {
  switch (blend) {
    case Blend::Add:
      return SDL_BLENDMODE_ADD;
    case Blend::Multiply:
      return SDL_BLENDMODE_MUL;
    case Blend::Screen:
      return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                        SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                        SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    case Blend::Erase:
      return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                        SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                        SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    case Blend::Normal:
      break;
  }
  return SDL_BLENDMODE_BLEND;
}

// The software renderer has no custom modes: screen falls back to add, erase to writing
// transparent pixels (exact for opaque shapes, which is what erasing draws).
SDL_BlendMode fallback_mode(Blend blend) {
  switch (blend) {
    case Blend::Screen:
      return SDL_BLENDMODE_ADD;
    case Blend::Erase:
      return SDL_BLENDMODE_NONE;
    default:
      return SDL_BLENDMODE_BLEND;
  }
}

// ---- anti-aliased edges: a one-pixel alpha fringe in device space ----
// An edge is drawn as a band from half a pixel inside it (full colour) to half a pixel outside
// (transparent), so the renderer's interpolated vertex colours blend the edge over one pixel.

SDL_Color clear_of(SDL_Color c) {
  return {c.r, c.g, c.b, 0};
}

// Consecutive points closer than this are one corner (rounded rectangles repeat their joints).
constexpr float kSamePoint = 1e-3f;

std::vector<SDL_FPoint> device_outline(const Affine& m, const std::vector<Point>& path) {
  std::vector<SDL_FPoint> out;
  out.reserve(path.size());
  for (const Point& p : path) {
    SDL_FPoint q = m.apply(p.x, p.y);
    if (!out.empty() && std::abs(q.x - out.back().x) < kSamePoint &&
        std::abs(q.y - out.back().y) < kSamePoint)
      continue;
    out.push_back(q);
  }
  while (out.size() > 1 && std::abs(out.front().x - out.back().x) < kSamePoint &&
         std::abs(out.front().y - out.back().y) < kSamePoint)
    out.pop_back();
  return out;
}

// Twice the signed area (positive: clockwise on screen, y down) and the perimeter.
void measure(const std::vector<SDL_FPoint>& p, double& area2, double& perimeter) {
  area2 = 0;
  perimeter = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const SDL_FPoint& a = p[i];
    const SDL_FPoint& b = p[(i + 1) % p.size()];
    area2 += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    perimeter += std::hypot(b.x - a.x, b.y - a.y);
  }
}

// The outline moved d pixels outward (inward for negative d) along each corner's miter; side
// is +1 for a clockwise outline, -1 for an anticlockwise one.
std::vector<SDL_FPoint> offset_outline(const std::vector<SDL_FPoint>& p, double d, double side) {
  size_t n = p.size();
  std::vector<SDL_FPoint> out(n);
  auto normal = [&](const SDL_FPoint& a, const SDL_FPoint& b) {
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len == 0) return Point{0, 0};
    return Point{side * dy / len, -side * dx / len};
  };
  for (size_t i = 0; i < n; ++i) {
    Point n1 = normal(p[(i + n - 1) % n], p[i]), n2 = normal(p[i], p[(i + 1) % n]);
    Point mid{n1.x + n2.x, n1.y + n2.y};
    double len = std::hypot(mid.x, mid.y);
    if (len < 1e-9) mid = n2, len = 1;
    mid = {mid.x / len, mid.y / len};
    double k = d / std::max(mid.x * n2.x + mid.y * n2.y, 0.25);
    out[i] = {static_cast<float>(p[i].x + mid.x * k), static_cast<float>(p[i].y + mid.y * k)};
  }
  return out;
}

// Two triangles per side between outlines a (colour ca) and b (colour cb) of the same count.
void add_band(std::vector<SDL_Vertex>& v, const std::vector<SDL_FPoint>& a, const std::vector<SDL_FPoint>& b,
              SDL_Color ca, SDL_Color cb) {
  size_t n = a.size();
  for (size_t i = 0; i < n; ++i) {
    size_t j = (i + 1) % n;
    v.push_back({a[i], ca, {0, 0}});
    v.push_back({a[j], ca, {0, 0}});
    v.push_back({b[j], cb, {0, 0}});
    v.push_back({a[i], ca, {0, 0}});
    v.push_back({b[j], cb, {0, 0}});
    v.push_back({b[i], cb, {0, 0}});
  }
}

void add_fan(std::vector<SDL_Vertex>& v, const std::vector<SDL_FPoint>& p, SDL_Color c) {
  for (size_t i = 1; i + 1 < p.size(); ++i) {
    v.push_back({p[0], c, {0, 0}});
    v.push_back({p[i], c, {0, 0}});
    v.push_back({p[i + 1], c, {0, 0}});
  }
}

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect r;
  if (!SDL_IntersectRect(&a, &b, &r)) return {a.x, a.y, 0, 0};
  return r;
}

}  // namespace

Affine Affine::rotate_degrees(double deg) {
  double r = deg * std::numbers::pi / 180.0;
  double cs = std::cos(r), sn = std::sin(r);
  return {cs, sn, -sn, cs, 0, 0};
}

Affine Affine::operator*(const Affine& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

SDL_FPoint Affine::apply(double x, double y) const {
  return {static_cast<float>(a * x + c * y + tx), static_cast<float>(b * x + d * y + ty)};
}

double Affine::pixel_scale() const {
  return std::max(std::hypot(a, b), std::hypot(c, d));
}

std::vector<Point> rect_path(double x, double y, double w, double h) {
  return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

std::vector<Point> rounded_rect_path(double x, double y, double w, double h, double radius) {
  double r = std::clamp(radius, 0.0, std::min(std::abs(w), std::abs(h)) / 2);
  if (r <= 0) return rect_path(x, y, w, h);
  constexpr int kSteps = 8;
  std::vector<Point> p;
  p.reserve(4 * (kSteps + 1));
  const double cx[4] = {x + w - r, x + w - r, x + r, x + r};
  const double cy[4] = {y + r, y + h - r, y + h - r, y + r};
  const double start[4] = {-90, 0, 90, 180};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= kSteps; ++i) {
      double t = (start[k] + 90.0 * i / kSteps) * std::numbers::pi / 180.0;
      p.push_back({cx[k] + r * std::cos(t), cy[k] + r * std::sin(t)});
    }
  return p;
}

std::vector<Point> circle_path(double cx, double cy, double radius) {
  int steps = std::clamp(static_cast<int>(radius * 0.8), 16, 96);
  std::vector<Point> p;
  p.reserve(steps);
  for (int i = 0; i < steps; ++i) {
    double t = 2 * std::numbers::pi * i / steps;
    p.push_back({cx + radius * std::cos(t), cy + radius * std::sin(t)});
  }
  return p;
}

Painter::Painter(SDL_Renderer* r) : renderer_(r) {
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

Painter::~Painter() {
  for (auto& [k, t] : textures_) {
    SDL_DestroyTexture(t.texture);
    if (t.faded) SDL_DestroyTexture(t.faded);
  }
  for (auto& [k, t] : text_) SDL_DestroyTexture(t.texture);
  for (auto& f : targets_) SDL_DestroyTexture(f.texture);
  for (auto& k : kept_)
    if (k.texture) SDL_DestroyTexture(k.texture);
  for (auto& [k, t] : solids_) SDL_DestroyTexture(t.texture);
  for (auto& [k, t] : scaled_) SDL_DestroyTexture(t.texture);
  if (scratch_) SDL_DestroyTexture(scratch_);
}

int Painter::output_width() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int Painter::output_height() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void Painter::begin_frame() {
  ++frame_;
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired()) {
      SDL_DestroyTexture(it->second.texture);
      if (it->second.faded) SDL_DestroyTexture(it->second.faded);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  // Fills not drawn for a while (a dimming layer comes and goes with its popup, and a frame
  // redrawn in part may not reach it) and scaled copies not drawn in the last frames go.
  for (auto it = solids_.begin(); it != solids_.end();) {
    if (it->second.used + kSolidFrames < frame_) {
      SDL_DestroyTexture(it->second.texture);
      it = solids_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    if (it->second.used + 2 < frame_) {
      int w = 0, h = 0;
      SDL_QueryTexture(it->second.texture, nullptr, nullptr, &w, &h);
      scaled_pixels_ -= static_cast<size_t>(w) * h;
      SDL_DestroyTexture(it->second.texture);
      it = scaled_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = scale_asked_.begin(); it != scale_asked_.end();)
    it = it->second + 1 < frame_ ? scale_asked_.erase(it) : std::next(it);
  if (text_.size() > kTextCacheLimit) {
    // Lines not drawn in the last frames go first.
    for (auto it = text_.begin(); it != text_.end();) {
      if (it->second.used + 2 < frame_) {
        SDL_DestroyTexture(it->second.texture);
        it = text_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void Painter::clear(Rgba colour) {
  SDL_Color c = to_color(colour);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderClear(renderer_);
}

void Painter::set_draw_blend(Blend blend) {
  if (SDL_SetRenderDrawBlendMode(renderer_, sdl_mode(blend)) != 0)
    SDL_SetRenderDrawBlendMode(renderer_, fallback_mode(blend));
}

void Painter::set_blend(SDL_Texture* t, Blend blend) {
  if (SDL_SetTextureBlendMode(t, sdl_mode(blend)) != 0) SDL_SetTextureBlendMode(t, fallback_mode(blend));
}

void Painter::geometry(SDL_Texture* t, const std::vector<SDL_Vertex>& v, Blend blend) {
  if (v.empty()) return;
  if (t) {
    set_blend(t, blend);
  } else {
    set_draw_blend(blend);
  }
  // Untextured geometry takes the draw blend mode in SDL only through a texture; a 1x1 white
  // texture would cost more than it gives, so untextured triangles use the renderer's mode.
  if (blend == Blend::Erase && !t) {
    std::vector<SDL_Vertex> clear = v;
    for (auto& x : clear) x.color = {0, 0, 0, 0};
    SDL_RenderGeometry(renderer_, nullptr, clear.data(), static_cast<int>(clear.size()), nullptr, 0);
    return;
  }
  SDL_RenderGeometry(renderer_, t, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

void Painter::fill_convex(const Affine& m, const std::vector<Point>& path, Rgba colour, Blend blend) {
  if (path.size() < 3 || colour.a <= 0) {
    if (blend != Blend::Erase || path.size() < 3) return;
  }
  SDL_Color c = to_color(colour);
  if (blend == Blend::Erase) c = {0, 0, 0, 0};
  if (path.size() == 4 && m.axis_aligned() && path[0].y == path[1].y && path[1].x == path[2].x &&
      path[2].y == path[3].y && path[3].x == path[0].x) {
    // Each edge is rounded to the nearest pixel boundary, so rectangles that meet share their
    // edge pixel for pixel (no gap, no overlap) and one that reaches the output's edge covers
    // its last column (a float rectangle's position and size are each truncated by SDL).
    SDL_FPoint p0 = m.apply(path[0].x, path[0].y), p2 = m.apply(path[2].x, path[2].y);
    int x0 = static_cast<int>(std::lround(std::min(p0.x, p2.x))),
        x1 = static_cast<int>(std::lround(std::max(p0.x, p2.x)));
    int y0 = static_cast<int>(std::lround(std::min(p0.y, p2.y))),
        y1 = static_cast<int>(std::lround(std::max(p0.y, p2.y)));
    if (x1 <= x0 || y1 <= y0) return;
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    if (software_ && blend == Blend::Normal) {
      // SDL's software fill blends pixel by pixel in plain C even at full opacity; an opaque
      // fill replaces the pixels (the same result), and a large translucent one is copied from
      // a texture of its colour at that opacity (the blitter's fast constant-alpha path). Into
      // a transparent target the blend's alpha matters, and only the opaque fill is taken.
      if (c.a == 255) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
        SDL_RenderFillRect(renderer_, &r);
        return;
      }
      if (targets_.empty() && r.w * r.h >= kSolidMinArea) {
        if (blend_on_surface(r, c)) return;
        if (SDL_Texture* t = solid(c, r.w, r.h)) {
          SDL_Rect s{0, 0, r.w, r.h};
          SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
          SDL_SetTextureAlphaMod(t, c.a);
          SDL_RenderCopy(renderer_, t, &s, &r);
          return;
        }
      }
    }
    if (blend == Blend::Erase)
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    else
      set_draw_blend(blend);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(renderer_, &r);
    return;
  }
  std::vector<SDL_Vertex> v;
  if (blend != Blend::Erase) {
    // Curved and turned outlines get an anti-aliased edge; a shape under two pixels across
    // is drawn as it stands.
    std::vector<SDL_FPoint> dev = device_outline(m, path);
    double area2 = 0, perimeter = 0;
    if (dev.size() >= 3) measure(dev, area2, perimeter);
    if (dev.size() >= 3 && perimeter > 0 && std::abs(area2) / perimeter >= 1.0) {
      double side = area2 > 0 ? 1 : -1;
      std::vector<SDL_FPoint> inner = offset_outline(dev, -0.5, side), outer = offset_outline(dev, 0.5, side);
      v.reserve((inner.size() - 2) * 3 + inner.size() * 6);
      add_fan(v, inner, c);
      add_band(v, inner, outer, c, clear_of(c));
      geometry(nullptr, v, blend);
      return;
    }
  }
  v.reserve((path.size() - 2) * 3);
  SDL_FPoint first = m.apply(path[0].x, path[0].y);
  for (size_t i = 1; i + 1 < path.size(); ++i) {
    v.push_back({first, c, {0, 0}});
    v.push_back({m.apply(path[i].x, path[i].y), c, {0, 0}});
    v.push_back({m.apply(path[i + 1].x, path[i + 1].y), c, {0, 0}});
  }
  if (blend == Blend::Erase) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
    return;
  }
  geometry(nullptr, v, blend);
}

void Painter::stroke_closed(const Affine& m, const std::vector<Point>& path, double width, Rgba colour,
                            Blend blend) {
  size_t n = path.size();
  if (n < 2 || width <= 0 || colour.a <= 0) return;
  SDL_Color c = to_color(colour);
  double h = width / 2;
  // Offsets each corner along its miter, so the band keeps its width on every side.
  std::vector<Point> outer(n), inner(n);
  double area = 0;
  for (size_t i = 0; i < n; ++i) {
    const Point& p = path[i];
    const Point& q = path[(i + 1) % n];
    area += p.x * q.y - q.x * p.y;
  }
  double side = area >= 0 ? 1 : -1;
  for (size_t i = 0; i < n; ++i) {
    const Point& prev = path[(i + n - 1) % n];
    const Point& p = path[i];
    const Point& next = path[(i + 1) % n];
    auto normal = [&](const Point& a, const Point& b) {
      double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
      if (len == 0) return Point{0, 0};
      return Point{side * dy / len, -side * dx / len};
    };
    Point n1 = normal(prev, p), n2 = normal(p, next);
    Point mid{n1.x + n2.x, n1.y + n2.y};
    double len = std::hypot(mid.x, mid.y);
    if (len < 1e-9) mid = n2, len = 1;
    mid = {mid.x / len, mid.y / len};
    double cosv = mid.x * n2.x + mid.y * n2.y;
    double k = h / std::max(cosv, 0.25);
    outer[i] = {p.x + mid.x * k, p.y + mid.y * k};
    inner[i] = {p.x - mid.x * k, p.y - mid.y * k};
  }
  std::vector<SDL_Vertex> v;
  // Anti-aliased: the band in device pixels, with a fringe on each side.
  double wd = width * m.pixel_scale();
  std::vector<Point> dedup_outer, dedup_inner;
  for (size_t i = 0; i < n; ++i) {
    SDL_FPoint q = m.apply(path[i].x, path[i].y), r = m.apply(path[(i + 1) % n].x, path[(i + 1) % n].y);
    if (std::abs(q.x - r.x) < kSamePoint && std::abs(q.y - r.y) < kSamePoint) continue;
    dedup_outer.push_back(outer[i]);
    dedup_inner.push_back(inner[i]);
  }
  std::vector<SDL_FPoint> od = device_outline(m, dedup_outer), id = device_outline(m, dedup_inner);
  if (blend != Blend::Erase && od.size() >= 3 && od.size() == id.size()) {
    double area2 = 0, perimeter = 0;
    measure(od, area2, perimeter);
    double dside = area2 > 0 ? 1 : -1;
    SDL_Color clear = clear_of(c);
    if (wd >= 1) {
      std::vector<SDL_FPoint> o_in = offset_outline(od, -0.5, dside), o_out = offset_outline(od, 0.5, dside);
      std::vector<SDL_FPoint> i_in = offset_outline(id, -0.5, dside), i_out = offset_outline(id, 0.5, dside);
      add_band(v, o_in, i_out, c, c);
      add_band(v, o_in, o_out, c, clear);
      add_band(v, i_out, i_in, c, clear);
    } else {
      // A hairline: its centre at the coverage of its width, fading over a pixel each way.
      std::vector<SDL_FPoint> mid(od.size());
      for (size_t i = 0; i < od.size(); ++i) mid[i] = {(od[i].x + id[i].x) / 2, (od[i].y + id[i].y) / 2};
      SDL_Color centre = c;
      centre.a = static_cast<Uint8>(std::lround(c.a * std::max(wd, 0.0)));
      add_band(v, mid, offset_outline(mid, wd / 2 + 0.5, dside), centre, clear);
      add_band(v, mid, offset_outline(mid, -(wd / 2 + 0.5), dside), centre, clear);
    }
    geometry(nullptr, v, blend);
    return;
  }
  v.reserve(n * 6);
  for (size_t i = 0; i < n; ++i) {
    size_t j = (i + 1) % n;
    SDL_FPoint o0 = m.apply(outer[i].x, outer[i].y), o1 = m.apply(outer[j].x, outer[j].y);
    SDL_FPoint i0 = m.apply(inner[i].x, inner[i].y), i1 = m.apply(inner[j].x, inner[j].y);
    v.push_back({o0, c, {0, 0}});
    v.push_back({o1, c, {0, 0}});
    v.push_back({i1, c, {0, 0}});
    v.push_back({o0, c, {0, 0}});
    v.push_back({i1, c, {0, 0}});
    v.push_back({i0, c, {0, 0}});
  }
  geometry(nullptr, v, blend);
}

void Painter::stroke_polyline(const Affine& m, const std::vector<Point>& points, double width, Rgba colour,
                              Blend blend) {
  if (points.size() < 2 || width <= 0 || colour.a <= 0) return;
  SDL_Color c = to_color(colour);
  SDL_Color clear = clear_of(c);
  double h = width / 2;
  std::vector<SDL_Vertex> v;
  auto quad = [&](SDL_FPoint p0, SDL_FPoint p1, SDL_FPoint p2, SDL_FPoint p3, SDL_Color c01, SDL_Color c23) {
    v.push_back({p0, c01, {0, 0}});
    v.push_back({p1, c01, {0, 0}});
    v.push_back({p2, c23, {0, 0}});
    v.push_back({p0, c01, {0, 0}});
    v.push_back({p2, c23, {0, 0}});
    v.push_back({p3, c23, {0, 0}});
  };
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Point& a = points[i];
    const Point& b = points[i + 1];
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len == 0) continue;
    double nx = -dy / len * h, ny = dx / len * h;
    if (blend == Blend::Erase) {
      SDL_FPoint p0 = m.apply(a.x + nx, a.y + ny), p1 = m.apply(b.x + nx, b.y + ny);
      SDL_FPoint p2 = m.apply(b.x - nx, b.y - ny), p3 = m.apply(a.x - nx, a.y - ny);
      quad(p0, p1, p2, p3, c, c);
      continue;
    }
    // Anti-aliased: the segment's half width in device pixels, across the device direction.
    SDL_FPoint da = m.apply(a.x, a.y), db = m.apply(b.x, b.y);
    double ux = db.x - da.x, uy = db.y - da.y, ulen = std::hypot(ux, uy);
    if (ulen < 1e-9) continue;
    double px = -uy / ulen, py = ux / ulen;
    double hd = std::abs((m.a * nx + m.c * ny) * px + (m.b * nx + m.d * ny) * py);
    double core = std::max(hd - 0.5, 0.0), edge = hd + 0.5;
    SDL_Color centre = c;
    if (hd < 0.5) centre.a = static_cast<Uint8>(std::lround(c.a * 2 * hd));
    auto at = [&](const SDL_FPoint& q, double k) {
      return SDL_FPoint{static_cast<float>(q.x + px * k), static_cast<float>(q.y + py * k)};
    };
    if (core > 0) quad(at(da, core), at(db, core), at(db, -core), at(da, -core), centre, centre);
    quad(at(da, core), at(db, core), at(db, edge), at(da, edge), centre, clear);
    quad(at(da, -core), at(db, -core), at(db, -edge), at(da, -edge), centre, clear);
  }
  geometry(nullptr, v, blend);
}

namespace {

// The painter's own blending loops round exactly as SDL's software blitters do (checked
// against them for every colour, alpha and opacity), so that a picture kept by SDL and a
// frame drawn by these agree pixel for pixel. ARGB8888 words are B, G, R, A in memory on a
// little-endian machine.

// x / 255 rounded down, for 16-bit x.
inline unsigned div255(unsigned x) {
  return (x * 0x8081u) >> 23;
}

// Row of n pixels under colour c at opacity a, as SDL blends a surface of one colour at an
// alpha modulation: each colour channel d + (c - d) * a / 256 (rounded down), alpha opaque.
void blend_row(uint8_t* p, int n, SDL_Color c) {
  const bool little = SDL_BYTEORDER == SDL_LIL_ENDIAN;
  const int cb[4] = {little ? c.b : 255, little ? c.g : c.r, little ? c.r : c.g, little ? 255 : c.b};
  const int ai = little ? 3 : 0;
  const int a = c.a;
  int i = 0;
#if defined(__SSE2__)
  if (little) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour =
        _mm_setr_epi16(static_cast<short>(c.b), static_cast<short>(c.g), static_cast<short>(c.r), 0,
                       static_cast<short>(c.b), static_cast<short>(c.g), static_cast<short>(c.r), 0);
    const __m128i k = _mm_set1_epi16(static_cast<short>(a));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // Four pixels at a time, in 16-bit lanes: (c - d) * a wraps, its high byte added to d.
    auto half = [&](__m128i d16) {
      return _mm_add_epi8(_mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(colour, d16), k), 8), d16);
    };
    for (; i + 4 <= n; i += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * 4));
      const __m128i out =
          _mm_packus_epi16(half(_mm_unpacklo_epi8(v, zero)), half(_mm_unpackhi_epi8(v, zero)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i * 4), _mm_or_si128(out, opaque));
    }
  }
#endif
  for (; i < n; ++i)
    for (int ch = 0; ch < 4; ++ch) {
      uint8_t& d = p[i * 4 + ch];
      d = ch == ai
              ? 255
              : static_cast<uint8_t>((d + ((static_cast<unsigned>((cb[ch] - d) * a) & 0xFFFFu) >> 8)) & 0xFF);
    }
}

// Row of n pixels of s blended over those of d at opacity alpha. At full opacity as SDL's
// blitter of per-pixel alpha: a transparent pixel is left, an opaque one copied, any other
// channel s * a / 256 + d * (255 - a) / 256 (each rounded down; the alpha channel's s * 255).
// Below it as SDL's blit under an alpha modulation: a = a * alpha / 255, then s * a / 255 +
// d * (255 - a) / 255 (the alpha channel's a + d * (255 - a) / 255).
void over_row(uint8_t* d, const uint8_t* s, int n, unsigned alpha) {
  const bool little = SDL_BYTEORDER == SDL_LIL_ENDIAN;
  int i = 0;
#if defined(__SSE2__)
  if (little) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i fade = _mm_set1_epi16(static_cast<short>(alpha));
    const __m128i by255 = _mm_set1_epi16(static_cast<short>(0x8081));
    const __m128i alpha_lanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const __m128i alpha_bytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    auto div = [&](__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, by255), 7); };
    auto half = [&](__m128i s16, __m128i d16) {
      __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
      const __m128i s255 = _mm_or_si128(_mm_andnot_si128(alpha_lanes, s16), _mm_and_si128(alpha_lanes, full));
      if (alpha == 255)
        return _mm_add_epi16(
            _mm_srli_epi16(_mm_mullo_epi16(s16, _mm_or_si128(a, _mm_and_si128(alpha_lanes, full))), 8),
            _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a)), 8));
      a = div(_mm_mullo_epi16(a, fade));
      return _mm_add_epi16(div(_mm_mullo_epi16(s255, a)), div(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a))));
    };
    for (; i + 4 <= n; i += 4) {
      const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
      const __m128i sa = _mm_and_si128(sv, alpha_bytes);
      const __m128i clear = _mm_cmpeq_epi32(sa, zero);
      if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
      const __m128i solid = alpha == 255 ? _mm_cmpeq_epi32(sa, alpha_bytes) : zero;
      if (_mm_movemask_epi8(solid) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), sv);
        continue;
      }
      const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i * 4));
      __m128i out = _mm_packus_epi16(half(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero)),
                                     half(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero)));
      out = _mm_or_si128(_mm_and_si128(clear, dv), _mm_andnot_si128(clear, out));
      out = _mm_or_si128(_mm_and_si128(solid, sv), _mm_andnot_si128(solid, out));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), out);
    }
  }
#endif
  const int ai = little ? 3 : 0;
  for (; i < n; ++i) {
    const uint8_t* sp = s + i * 4;
    uint8_t* dp = d + i * 4;
    unsigned a = sp[ai];
    if (alpha == 255) {
      if (a == 0) continue;
      for (int k = 0; k < 4; ++k)
        dp[k] = static_cast<uint8_t>(
            a == 255 ? sp[k] : ((sp[k] * (k == ai ? 255 : a)) >> 8) + ((dp[k] * (255 - a)) >> 8));
      continue;
    }
    a = div255(a * alpha);
    for (int k = 0; k < 4; ++k)
      dp[k] = static_cast<uint8_t>(div255((k == ai ? 255u : sp[k]) * a) + div255(dp[k] * (255 - a)));
  }
}

// A large rectangle of opaque pixels about the bitmap's centre (a panel with a soft rim or
// rounded corners: its inside), or an empty one. Every pixel in it is opaque.
SDL_Rect find_opaque_part(const image::Bitmap& b) {
  const int w = b.width, h = b.height, cx = w / 2;
  auto opaque = [&](int x, int y) { return b.rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] == 255; };
  // The run of opaque rows through the centre column, and each row's opaque run about it.
  int top = h / 2, bottom = h / 2;
  if (!opaque(cx, top)) return {0, 0, 0, 0};
  while (top > 0 && opaque(cx, top - 1)) --top;
  while (bottom + 1 < h && opaque(cx, bottom + 1)) ++bottom;
  std::vector<int> left(h, cx), right(h, cx);
  for (int y = top; y <= bottom; ++y) {
    while (left[y] > 0 && opaque(left[y] - 1, y)) --left[y];
    while (right[y] + 1 < w && opaque(right[y] + 1, y)) ++right[y];
  }
  // Rows trimmed off both ends (rounded corners narrow the first and last rows): the widest
  // rectangle of a few trims.
  SDL_Rect best{0, 0, 0, 0};
  const int span = bottom - top + 1;
  for (int trim : {0, span / 64, span / 32, span / 16, span / 8, span / 4}) {
    const int y0 = top + trim, y1 = bottom - trim;
    if (y1 < y0) break;
    int l = 0, r = w - 1;
    for (int y = y0; y <= y1; ++y) {
      l = std::max(l, left[y]);
      r = std::min(r, right[y]);
    }
    const SDL_Rect c{l, y0, r - l + 1, y1 - y0 + 1};
    if (c.w > 0 && c.w * c.h > best.w * best.h) best = c;
  }
  return best.w * best.h >= kOpaquePartMinArea ? best : SDL_Rect{0, 0, 0, 0};
}

}  // namespace

bool Painter::on_surface() const {
  return surface_ && software_ && targets_.empty() && drawing_kept_ < 0 && !SDL_GetRenderTarget(renderer_) &&
         surface_->format->format == SDL_PIXELFORMAT_ARGB8888;
}

int Painter::picture_access() const {
  return software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
}

bool Painter::blit_on_surface(SDL_Texture* t, const SDL_Rect& s, int x, int y, int alpha) {
  if (!on_surface() || !t) return false;
  Uint32 format = 0;
  int access = 0, tw = 0, th = 0;
  if (SDL_QueryTexture(t, &format, &access, &tw, &th) != 0 || format != SDL_PIXELFORMAT_ARGB8888 ||
      access != SDL_TEXTUREACCESS_STREAMING)
    return false;
  // Where it lands: within the picture, the output and the clip.
  SDL_Rect from = intersect(s, {0, 0, tw, th});
  SDL_Rect to =
      intersect({x + from.x - s.x, y + from.y - s.y, from.w, from.h}, {0, 0, surface_->w, surface_->h});
  if (!clips_.empty()) to = intersect(to, clips_.back());
  if (to.w <= 0 || to.h <= 0) return true;
  from = {from.x + to.x - (x + from.x - s.x), from.y + to.y - (y + from.y - s.y), to.w, to.h};
  // What SDL has queued lands first. A software renderer's lockable picture is locked in
  // place: its pixels are the picture's own.
  if (SDL_RenderFlush(renderer_) != 0) return false;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(t, &from, &pixels, &pitch) != 0) return false;
  if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) {
    SDL_UnlockTexture(t);
    return false;
  }
  auto* dst = static_cast<uint8_t*>(surface_->pixels) + static_cast<ptrdiff_t>(to.y) * surface_->pitch +
              static_cast<ptrdiff_t>(to.x) * 4;
  const auto* src = static_cast<const uint8_t*>(pixels);
  for (int row = 0; row < to.h; ++row) {
    uint8_t* d = dst + static_cast<ptrdiff_t>(row) * surface_->pitch;
    const uint8_t* q = src + static_cast<ptrdiff_t>(row) * pitch;
    if (alpha == kCopy)
      std::memcpy(d, q, static_cast<size_t>(to.w) * 4);
    else
      over_row(d, q, to.w, static_cast<unsigned>(alpha));
  }
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  SDL_UnlockTexture(t);
  return true;
}

bool Painter::blend_on_surface(const SDL_Rect& r, SDL_Color c) {
  if (!on_surface()) return false;
  SDL_Rect a = intersect(r, {0, 0, surface_->w, surface_->h});
  if (!clips_.empty()) a = intersect(a, clips_.back());
  if (a.w <= 0 || a.h <= 0) return true;
  // What SDL has queued lands on the surface first.
  if (SDL_RenderFlush(renderer_) != 0) return false;
  if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return false;
  auto* base = static_cast<uint8_t*>(surface_->pixels);
  for (int y = a.y; y < a.y + a.h; ++y)
    blend_row(base + static_cast<ptrdiff_t>(y) * surface_->pitch + static_cast<ptrdiff_t>(a.x) * 4, a.w, c);
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  return true;
}

Painter::CachedTexture* Painter::texture_for(const std::shared_ptr<const image::Bitmap>& bitmap) {
  auto it = textures_.find(bitmap->serial);
  if (it != textures_.end()) return &it->second;
  // ARGB8888 on both sides is the format SDL's software blitters have fast paths for.
  SDL_Texture* t =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, picture_access(), bitmap->width, bitmap->height);
  if (!t) return nullptr;
  std::vector<uint8_t> argb(bitmap->rgba.size());
  if (SDL_ConvertPixels(bitmap->width, bitmap->height, SDL_PIXELFORMAT_RGBA32, bitmap->rgba.data(),
                        bitmap->width * 4, SDL_PIXELFORMAT_ARGB8888, argb.data(), bitmap->width * 4) != 0 ||
      SDL_UpdateTexture(t, nullptr, argb.data(), bitmap->width * 4) != 0) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  bool opaque = true;
  for (size_t i = 3; i < bitmap->rgba.size() && opaque; i += 4) opaque = bitmap->rgba[i] == 255;
  CachedTexture& ct = textures_[bitmap->serial] = {bitmap, t, opaque};
  ct.opaque_part = opaque ? SDL_Rect{0, 0, bitmap->width, bitmap->height} : find_opaque_part(*bitmap);
  return &ct;
}

SDL_Rect Painter::opaque_part(const std::shared_ptr<const image::Bitmap>& bitmap) {
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return {0, 0, 0, 0};
  const CachedTexture* ct = texture_for(bitmap);
  return ct ? ct->opaque_part : SDL_Rect{0, 0, 0, 0};
}

SDL_Texture* Painter::steady_fade(CachedTexture& ct, const image::Bitmap& bitmap, Uint8 alpha) {
  if (ct.faded && ct.faded_alpha == alpha) return ct.faded;
  const bool steady = ct.last_alpha == alpha && ct.last_frame + 1 >= frame_;
  ct.last_alpha = alpha;
  ct.last_frame = frame_;
  if (!steady) return nullptr;
  SDL_Texture* t =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, picture_access(), bitmap.width, bitmap.height);
  if (!t) return nullptr;
  std::vector<uint8_t> rgba(bitmap.rgba);
  // Rounded as the modulated blit rounds, so the copy draws what the modulation drew.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = static_cast<uint8_t>(rgba[i] * alpha / 255);
  std::vector<uint8_t> argb(rgba.size());
  if (SDL_ConvertPixels(bitmap.width, bitmap.height, SDL_PIXELFORMAT_RGBA32, rgba.data(), bitmap.width * 4,
                        SDL_PIXELFORMAT_ARGB8888, argb.data(), bitmap.width * 4) != 0 ||
      SDL_UpdateTexture(t, nullptr, argb.data(), bitmap.width * 4) != 0) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  if (ct.faded) SDL_DestroyTexture(ct.faded);
  ct.faded = t;
  ct.faded_alpha = alpha;
  return t;
}

SDL_Texture* Painter::solid(SDL_Color c, int w, int h) {
  const uint32_t key = uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
  Solid& s = solids_[key];
  s.used = frame_;
  if (s.texture && s.w >= w && s.h >= h) return s.texture;
  // Grown to the output's size at once: a fill of another size then takes the same texture.
  const int tw = std::max({w, s.w, output_width()}), th = std::max({h, s.h, output_height()});
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, tw, th);
  if (!t) return nullptr;
  std::vector<uint32_t> px(static_cast<size_t>(tw) * th, 0xFF000000u | key);
  if (SDL_UpdateTexture(t, nullptr, px.data(), tw * 4) != 0) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  if (s.texture) SDL_DestroyTexture(s.texture);
  s = {t, tw, th, frame_};
  return t;
}

SDL_Texture* Painter::steady_scaled(SDL_Texture* t, uint64_t serial, Uint8 alpha, const SDL_Rect& s, int w,
                                    int h) {
  if (w * h < kScaledMinArea || w > 8192 || h > 8192) return nullptr;
  char key[128];
  std::snprintf(key, sizeof key, "%llu %d %d %d %d %d %d %d", static_cast<unsigned long long>(serial), alpha,
                s.x, s.y, s.w, s.h, w, h);
  if (auto it = scaled_.find(key); it != scaled_.end()) {
    it->second.used = frame_;
    return it->second.texture;
  }
  auto [asked, fresh] = scale_asked_.try_emplace(key, frame_);
  const bool steady = !fresh && asked->second + 1 >= frame_;
  asked->second = frame_;
  if (!steady || scaled_pixels_ + static_cast<size_t>(w) * h > kScaledPixelLimit) return nullptr;
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr);
  SDL_Texture* copy = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!copy) return nullptr;
  const bool ok = scale_into(copy, t, s, w, h);
  if (!ok) {
    SDL_DestroyTexture(copy);
    return nullptr;
  }
  scaled_[key] = {copy, frame_};
  scaled_pixels_ += static_cast<size_t>(w) * h;
  return copy;
}

bool Painter::scale_into(SDL_Texture* target, SDL_Texture* t, const SDL_Rect& s, int w, int h) {
  // Scaled by the renderer itself: with no blending and no modulation SDL stretches the
  // pixels (nearest), several times faster than its blending scaled blit.
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  bool ok = SDL_SetRenderTarget(renderer_, target) == 0;
  if (ok) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(t, &mode);
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureColorMod(t, &r, &g, &b);
    SDL_GetTextureAlphaMod(t, &a);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_Rect d{0, 0, w, h};
    ok = SDL_RenderCopy(renderer_, t, &s, &d) == 0;
    SDL_SetTextureBlendMode(t, mode);
    SDL_SetTextureColorMod(t, r, g, b);
    SDL_SetTextureAlphaMod(t, a);
    SDL_SetRenderTarget(renderer_, previous);
  }
  apply_clip();
  return ok;
}

bool Painter::scale_to_scratch(SDL_Texture* t, const SDL_Rect& s, int w, int h) {
  if (w > 4096 || h > 4096) return false;
  if (!scratch_ || scratch_w_ < w || scratch_h_ < h) {
    const int sw = std::max({w, scratch_w_, output_width()}), sh = std::max({h, scratch_h_, output_height()});
    SDL_Texture* fresh =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, sw, sh);
    if (!fresh) return false;
    if (scratch_) SDL_DestroyTexture(scratch_);
    scratch_ = fresh;
    scratch_w_ = sw;
    scratch_h_ = sh;
  }
  Uint32 format = 0;
  SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr);
  return format == SDL_PIXELFORMAT_ARGB8888 && scale_into(scratch_, t, s, w, h);
}

void Painter::draw_bitmap(const Affine& m, const std::shared_ptr<const image::Bitmap>& bitmap,
                          const SDL_FRect& src, const SDL_FRect& dst, Rgba tint, Blend blend) {
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0 || tint.a <= 0) return;
  CachedTexture* ct = texture_for(bitmap);
  if (!ct) return;
  SDL_Texture* t = ct->texture;
  SDL_Color c = to_color(tint);
  // Opaque pixels at full opacity blend to themselves: a plain copy is the same and much faster.
  bool plain_copy = ct->opaque && blend == Blend::Normal && c.a == 255;
  if (m.axis_aligned() && m.a > 0 && m.d > 0 && blend != Blend::Erase) {
    // Unrotated: the renderer's scaled copy, much faster in software than triangles.
    SDL_FPoint p = m.apply(dst.x, dst.y);
    // Edges rounded to whole pixels, each on its own: images that meet (the slices of a
    // three-slice bar, tiles side by side) then meet on screen too, with no seam between them.
    const float x0 = std::round(p.x), y0 = std::round(p.y);
    const float x1 = std::round(p.x + static_cast<float>(dst.w * m.a));
    const float y1 = std::round(p.y + static_cast<float>(dst.h * m.d));
    SDL_FRect d{x0, y0, x1 - x0, y1 - y0};
    SDL_Rect s{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
               static_cast<int>(std::lround(src.w)), static_cast<int>(std::lround(src.h))};
    if (software_ && blend == Blend::Normal && c.a < 255 && c.r == 255 && c.g == 255 && c.b == 255) {
      if (SDL_Texture* faded = steady_fade(*ct, *bitmap, c.a)) {
        t = faded;
        c.a = 255;
      }
    }
    const SDL_Rect whole{static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.w),
                         static_cast<int>(d.h)};
    if (software_ && (whole.w != s.w || whole.h != s.h) && whole.w > 0 && whole.h > 0) {
      // A scaled blit takes SDL's slow generic path in software: a picture drawn at the same
      // size frame after frame is drawn from a copy scaled once, with a plain copy.
      const Uint8 faded = t == ct->texture ? 255 : ct->faded_alpha;
      if (SDL_Texture* scaled = steady_scaled(t, bitmap->serial, faded, s, whole.w, whole.h)) {
        t = scaled;
        s = {0, 0, whole.w, whole.h};
      } else if ((!plain_copy || !clips_.empty()) && scale_to_scratch(t, s, whole.w, whole.h)) {
        // Else stretched into the scratch target and drawn from there unscaled. Every scaled
        // picture is sampled the same way (an unclipped plain copy is that same stretch, made
        // straight onto the output), and a clip cuts the unscaled copy pixel for pixel (SDL's
        // clipped scaled blit moves its samples).
        t = scratch_;
        s = {0, 0, whole.w, whole.h};
      }
    }
    if (software_ && blend == Blend::Normal && c.r == 255 && c.g == 255 && c.b == 255 && whole.w == s.w &&
        whole.h == s.h && (c.a < 255 || whole.w * whole.h >= kOwnBlitMinArea) &&
        blit_on_surface(t, s, whole.x, whole.y, plain_copy ? kCopy : c.a))
      return;
    if (software_ && !plain_copy && t == ct->texture && blend == Blend::Normal && c.a == 255 && c.r == 255 &&
        c.g == 255 && c.b == 255 && whole.w == s.w && whole.h == s.h) {
      // Unscaled, at full opacity: the picture's opaque part is copied without blending (its
      // pixels blend to themselves), and only the rest around it is blended.
      const SDL_Rect inside = intersect(ct->opaque_part, s);
      if (inside.w * inside.h >= kOpaquePartMinArea) {
        const int dx = whole.x - s.x, dy = whole.y - s.y;
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
        auto part = [&](const SDL_Rect& from, SDL_BlendMode mode) {
          if (from.w <= 0 || from.h <= 0) return;
          const SDL_Rect to{from.x + dx, from.y + dy, from.w, from.h};
          SDL_SetTextureBlendMode(t, mode);
          SDL_RenderCopy(renderer_, t, &from, &to);
        };
        part(inside, SDL_BLENDMODE_NONE);
        const int right = inside.x + inside.w, below = inside.y + inside.h;
        part({s.x, s.y, s.w, inside.y - s.y}, SDL_BLENDMODE_BLEND);
        part({s.x, below, s.w, s.y + s.h - below}, SDL_BLENDMODE_BLEND);
        part({s.x, inside.y, inside.x - s.x, inside.h}, SDL_BLENDMODE_BLEND);
        part({right, inside.y, s.x + s.w - right, inside.h}, SDL_BLENDMODE_BLEND);
        return;
      }
    }
    if (plain_copy)
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    else
      set_blend(t, blend);
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
    SDL_RenderCopyF(renderer_, t, &s, &d);
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    return;
  }
  if (copy_rotated(t, m, src, dst, c, blend)) return;
  float u0 = src.x / bitmap->width, v0 = src.y / bitmap->height;
  float u1 = (src.x + src.w) / bitmap->width, v1 = (src.y + src.h) / bitmap->height;
  SDL_Vertex q[4] = {{m.apply(dst.x, dst.y), c, {u0, v0}},
                     {m.apply(dst.x + dst.w, dst.y), c, {u1, v0}},
                     {m.apply(dst.x + dst.w, dst.y + dst.h), c, {u1, v1}},
                     {m.apply(dst.x, dst.y + dst.h), c, {u0, v1}}};
  std::vector<SDL_Vertex> v = {q[0], q[1], q[2], q[0], q[2], q[3]};
  geometry(t, v, blend);
}

bool Painter::copy_rotated(SDL_Texture* t, const Affine& m, const SDL_FRect& src, const SDL_FRect& dst,
                           SDL_Color c, Blend blend) {
  // A rotation of a scaled (or mirrored) quad: the renderer's rotated copy is exact for it
  // and, in software, far faster than triangles. Sheared quads take the triangles.
  double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  if (blend == Blend::Erase || sx < 1e-9 || sy < 1e-9) return false;
  if (std::abs(m.a * m.c + m.b * m.d) > 1e-6 * sx * sy) return false;
  bool mirrored = m.a * m.d - m.b * m.c < 0;
  double angle = std::atan2(m.b, m.a) * 180.0 / std::numbers::pi;
  // The quad's centre goes where the transform puts it; the copy turns about its own centre.
  SDL_FPoint centre = m.apply(dst.x + dst.w / 2, dst.y + dst.h / 2);
  float w = static_cast<float>(dst.w * sx), h = static_cast<float>(dst.h * sy);
  SDL_FRect d{centre.x - w / 2, centre.y - h / 2, w, h};
  SDL_Rect s{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
             static_cast<int>(std::lround(src.w)), static_cast<int>(std::lround(src.h))};
  set_blend(t, blend);
  SDL_SetTextureColorMod(t, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t, c.a);
  int rc =
      SDL_RenderCopyExF(renderer_, t, &s, &d, angle, nullptr, mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  return rc == 0;
}

void Painter::draw_text_line(const Affine& m, const std::string& face, double size, const std::string& text,
                             double x, double y, Rgba colour, Blend blend) {
  if (text.empty() || size <= 0 || colour.a <= 0) return;
  // Rendered at the size it shows on the device, so text stays sharp under scaling.
  double scale = m.pixel_scale();
  int px = std::max(1, static_cast<int>(std::lround(size * scale)));
  // Each line is kept rendered in its colour, so that drawing it is a plain blended copy (a
  // colour modulation sends SDL's software blit down a generic path several times slower);
  // only its opacity is applied at the draw, and only below full opacity.
  SDL_Color c = to_color(colour);
  char rgb[8];
  std::snprintf(rgb, sizeof rgb, "%02x%02x%02x", c.r, c.g, c.b);
  std::string key = face + '\n' + std::to_string(px) + '\n' + rgb + '\n' + text;
  auto it = text_.find(key);
  if (it == text_.end()) {
    TTF_Font* f = ttf_face(face, px);
    if (!f) return;
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{c.r, c.g, c.b, 255});
    if (!s) return;
    // A lockable picture of the line in the blitters' format, as pictures are.
    SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? s
                            : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    TextTexture tt{
        argb ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, picture_access(), s->w, s->h) : nullptr,
        s->w, s->h, frame_};
    if (tt.texture && SDL_UpdateTexture(tt.texture, nullptr, argb->pixels, argb->pitch) != 0) {
      SDL_DestroyTexture(tt.texture);
      tt.texture = nullptr;
    }
    if (argb && argb != s) SDL_FreeSurface(argb);
    SDL_FreeSurface(s);
    if (!tt.texture) return;
    it = text_.emplace(key, tt).first;
  }
  it->second.used = frame_;
  SDL_Texture* t = it->second.texture;
  double k = size / px;  // device pixels of the line back to local units
  double w = it->second.w * k, h = it->second.h * k;
  SDL_SetTextureColorMod(t, 255, 255, 255);
  if (m.axis_aligned() && m.a > 0 && m.d > 0) {
    SDL_FPoint p = m.apply(x, y);
    SDL_FRect d{p.x, p.y, static_cast<float>(w * m.a), static_cast<float>(h * m.d)};
    if (std::abs(m.a - m.d) <= 0.02 * std::max(m.a, m.d)) {
      // Under an (all but) even scale the line was rendered at the size it shows: it is copied
      // pixel for pixel at a whole-pixel corner, centred where the scaled line would stand. A
      // stretch by a ratio a little off 1 would drop or double rows and columns of its glyphs.
      const float tw = static_cast<float>(it->second.w), th = static_cast<float>(it->second.h);
      d = {std::round(d.x + (d.w - tw) / 2), std::round(d.y + (d.h - th) / 2), tw, th};
      if (blend == Blend::Normal && (c.a < 255 || it->second.w * it->second.h >= kOwnBlitMinArea) &&
          blit_on_surface(t, {0, 0, it->second.w, it->second.h}, static_cast<int>(d.x), static_cast<int>(d.y),
                          c.a))
        return;
    } else if (software_) {
      // Stretched into the scratch target and copied from there, as scaled pictures are (the
      // renderer places the line at the whole pixels of its corner and size).
      const SDL_Rect whole{static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.w),
                           static_cast<int>(d.h)};
      const SDL_Rect line{0, 0, it->second.w, it->second.h};
      if (whole.w > 0 && whole.h > 0 && scale_to_scratch(t, line, whole.w, whole.h)) {
        const SDL_Rect s{0, 0, whole.w, whole.h};
        set_blend(scratch_, blend);
        SDL_SetTextureColorMod(scratch_, 255, 255, 255);
        SDL_SetTextureAlphaMod(scratch_, c.a);
        SDL_RenderCopy(renderer_, scratch_, &s, &whole);
        SDL_SetTextureAlphaMod(scratch_, 255);
        return;
      }
    }
    set_blend(t, blend);
    SDL_SetTextureAlphaMod(t, c.a);
    SDL_RenderCopyF(renderer_, t, nullptr, &d);
    return;
  }
  const SDL_Color fade{255, 255, 255, c.a};
  SDL_Vertex q[4] = {{m.apply(x, y), fade, {0, 0}},
                     {m.apply(x + w, y), fade, {1, 0}},
                     {m.apply(x + w, y + h), fade, {1, 1}},
                     {m.apply(x, y + h), fade, {0, 1}}};
  std::vector<SDL_Vertex> v = {q[0], q[1], q[2], q[0], q[2], q[3]};
  SDL_SetTextureAlphaMod(t, 255);
  geometry(t, v, blend);
}

SDL_Rect Painter::device_rect(const Affine& m, double x, double y, double w, double h) {
  SDL_FPoint p[4] = {m.apply(x, y), m.apply(x + w, y), m.apply(x + w, y + h), m.apply(x, y + h)};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (auto& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  SDL_Rect r{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), 0, 0};
  r.w = std::max(0, static_cast<int>(std::ceil(x1)) - r.x);
  r.h = std::max(0, static_cast<int>(std::ceil(y1)) - r.y);
  return r;
}

void Painter::push_clip(const Affine& m, double x, double y, double w, double h) {
  SDL_Rect r = device_rect(m, x, y, w, h);
  if (!clips_.empty()) r = intersect(r, clips_.back());
  clips_.push_back(r);
  apply_clip();
}

void Painter::set_clip(const SDL_Rect* r) {
  clips_.clear();
  if (r) clips_.push_back(*r);
  apply_clip();
}

void Painter::pop_clip() {
  if (!clips_.empty()) clips_.pop_back();
  apply_clip();
}

SDL_Rect Painter::drawable_rect() const {
  if (!clips_.empty()) return clips_.back();
  int w = 0, h = 0;
  if (SDL_Texture* t = SDL_GetRenderTarget(renderer_)) {
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
  } else {
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  }
  return {0, 0, w, h};
}

void Painter::apply_clip() {
  if (clips_.empty()) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  SDL_Rect r = clips_.back();
  if (r.w <= 0 || r.h <= 0) {
    // SDL treats an empty rectangle as no clip; one pixel outside the output clips everything.
    r = {-2, -2, 1, 1};
  }
  SDL_RenderSetClipRect(renderer_, &r);
}

bool Painter::begin_target(int w, int h) {
  if (w <= 0 || h <= 0) return false;
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!t) return false;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, t) != 0) {
    SDL_DestroyTexture(t);
    return false;
  }
  targets_.push_back({t, previous, clips_});
  clips_.clear();
  apply_clip();
  clear({0, 0, 0, 0});
  return true;
}

std::shared_ptr<image::Bitmap> Painter::end_target() {
  if (targets_.empty()) return nullptr;
  auto bitmap = read_pixels();
  TargetFrame f = targets_.back();
  targets_.pop_back();
  SDL_SetRenderTarget(renderer_, f.previous);
  SDL_DestroyTexture(f.texture);
  clips_ = std::move(f.clips);
  apply_clip();
  return bitmap;
}

bool Painter::begin_kept(int which) {
  if (which < 0 || which >= kKeptPictures || !targets_.empty() || drawing_kept_ >= 0 ||
      SDL_GetRenderTarget(renderer_))
    return false;
  const int w = output_width(), h = output_height();
  if (w <= 0 || h <= 0) return false;
  Kept& k = kept_[which];
  if (k.texture && (k.w != w || k.h != h)) {
    SDL_DestroyTexture(k.texture);
    k = {};
  }
  if (!k.texture) {
    // The output's format, so that drawing into the picture blends as drawing on the output.
    k.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!k.texture) return false;
    k.w = w;
    k.h = h;
    k.filled = false;
  }
  if (SDL_SetRenderTarget(renderer_, k.texture) != 0) return false;
  drawing_kept_ = which;
  clips_.clear();
  apply_clip();
  return true;
}

void Painter::end_kept() {
  if (drawing_kept_ < 0) return;
  SDL_SetRenderTarget(renderer_, nullptr);
  kept_[drawing_kept_].filled = true;
  drawing_kept_ = -1;
  clips_.clear();
  apply_clip();
}

bool Painter::has_kept(int which) const {
  return which >= 0 && which < kKeptPictures && kept_[which].texture && kept_[which].filled;
}

bool Painter::copy_kept(int which) {
  const SDL_Rect all{0, 0, output_width(), output_height()};
  return copy_kept(which, std::span<const SDL_Rect>(&all, 1));
}

bool Painter::copy_kept(int which, std::span<const SDL_Rect> rects) {
  if (!has_kept(which) || drawing_kept_ >= 0 || SDL_GetRenderTarget(renderer_)) return false;
  clips_.clear();
  apply_clip();
  SDL_SetTextureBlendMode(kept_[which].texture, SDL_BLENDMODE_NONE);
  const SDL_Rect bounds{0, 0, kept_[which].w, kept_[which].h};
  for (const SDL_Rect& r : rects) {
    const SDL_Rect a = intersect(r, bounds);
    if (a.w > 0 && a.h > 0 && SDL_RenderCopy(renderer_, kept_[which].texture, &a, &a) != 0) return false;
  }
  return true;
}

void Painter::fill_replace(const SDL_Rect& r, Rgba colour) {
  SDL_Color c = to_color(colour);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderFillRect(renderer_, &r);
}

std::shared_ptr<image::Bitmap> Painter::read_pixels() {
  int w = 0, h = 0;
  if (SDL_Texture* t = SDL_GetRenderTarget(renderer_)) {
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
  } else {
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  }
  if (w <= 0 || h <= 0) return nullptr;
  auto b = image::make_bitmap(w, h);
  SDL_Rect saved;
  SDL_RenderGetClipRect(renderer_, &saved);
  SDL_RenderSetClipRect(renderer_, nullptr);
  int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, b->rgba.data(), w * 4);
  apply_clip();
  if (rc != 0) return nullptr;
  return b;
}

}  // namespace engine::sdl
