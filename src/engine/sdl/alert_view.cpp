/*
 * Places, draws and hit-tests an alert card centred on the output. The text is wrapped and
 * measured in layout units, 320 of which span the output's width, and layout_alert turns the
 * result into pixel rectangles. draw_alert takes only the card's corner and the scale from there
 * and works out the button columns again in layout units, while alert_button_at tests the pixel
 * rectangles. Nothing is kept between calls, so a hit matches the picture only for the same alert
 * and output size.
 */
#include "engine/sdl/alert_view.h"

#include <algorithm>

#include "engine/font.h"

namespace engine::sdl {

namespace {

constexpr double kWidth = 320;  // layout units across the output
constexpr double kCardWidth = 270;
constexpr double kPad = 16;
constexpr double kTitleSize = 17;
constexpr double kMessageSize = 13;
constexpr double kButtonHeight = 44;

constexpr Rgba kDim{0, 0, 0, 0.4f};
constexpr Rgba kFace{1.0f, 0.973f, 0.925f, 1};          // #FFF8EC
constexpr Rgba kEdge{0.851f, 0.765f, 0.627f, 1};        // #D9C3A0
constexpr Rgba kText{0.239f, 0.173f, 0.118f, 1};        // #3D2C1E
constexpr Rgba kButtonText{0.067f, 0.541f, 0.698f, 1};  // #118AB2

struct Content {
  font::TextLayout title, message;
  double height;
};

Content measure(const OpenAlert& a) {
  Content c;
  double inner = kCardWidth - 2 * kPad;
  c.title = font::layout(font::kSystemFontBold, kTitleSize, a.title, inner);
  c.message = font::layout(font::kSystemFont, kMessageSize, a.message, inner);
  // An empty title also drops its gap of 6. With a title 20 high and a message 16 high this gives
  // 16 + 20 + 6 + 16 + 16 + 44 = 118.
  c.height = kPad + (a.title.empty() ? 0 : c.title.height + 6) + (a.message.empty() ? 0 : c.message.height) +
             kPad + kButtonHeight;
  return c;
}

void draw_lines(Painter& p, const Affine& m, const std::string& face, double size, const font::TextLayout& l,
                double top, Rgba colour) {
  for (size_t i = 0; i < l.lines.size(); ++i) {
    // Each line is centred on its own width: one 100 wide starts at (270 - 100) / 2 = 85.
    double x = (kCardWidth - l.line_widths[i]) / 2;
    p.draw_text_line(m, face, size, l.lines[i], x, top + l.line_height * static_cast<double>(i), colour,
                     Blend::Normal);
  }
}

}  // namespace

AlertLayout layout_alert(const OpenAlert& alert, int out_w, int out_h) {
  AlertLayout l;
  l.scale = out_w / kWidth;
  Content c = measure(alert);
  double cw = kCardWidth * l.scale, ch = c.height * l.scale;
  l.card = {static_cast<float>((out_w - cw) / 2), static_cast<float>((out_h - ch) / 2),
            static_cast<float>(cw), static_cast<float>(ch)};
  // At least 1, so an alert without buttons does not divide by zero; the loop then adds no
  // rectangles.
  size_t n = std::max<size_t>(1, alert.buttons.size());
  double bw = cw / static_cast<double>(n), bh = kButtonHeight * l.scale;
  for (size_t i = 0; i < alert.buttons.size(); ++i)
    l.buttons.push_back({static_cast<float>(l.card.x + bw * static_cast<double>(i)),
                         static_cast<float>(l.card.y + ch - bh), static_cast<float>(bw),
                         static_cast<float>(bh)});
  return l;
}

void draw_alert(Painter& p, const OpenAlert& alert, int out_w, int out_h) {
  p.fill_convex(Affine(), rect_path(0, 0, out_w, out_h), kDim, Blend::Normal);
  AlertLayout l = layout_alert(alert, out_w, out_h);
  Content c = measure(alert);
  // Scaling applies first, then the move to the card's corner, so everything below is in layout
  // units from that corner.
  Affine m = Affine::translate(l.card.x, l.card.y) * Affine::scale(l.scale, l.scale);
  p.fill_convex(m, rounded_rect_path(0, 0, kCardWidth, c.height, 12), kFace, Blend::Normal);
  p.stroke_closed(m, rounded_rect_path(0, 0, kCardWidth, c.height, 12), 1, kEdge, Blend::Normal);
  double y = kPad;
  if (!alert.title.empty()) {
    draw_lines(p, m, font::face_path(font::kSystemFontBold), kTitleSize, c.title, y, kText);
    // The same gap of 6 that measure counts; the two must change together.
    y += c.title.height + 6;
  }
  if (!alert.message.empty())
    draw_lines(p, m, font::face_path(font::kSystemFont), kMessageSize, c.message, y, kText);
  double top = c.height - kButtonHeight;
  p.stroke_polyline(m, {{0, top}, {kCardWidth, top}}, 1, kEdge, Blend::Normal);
  // Must split the card as layout_alert does, or clicks would miss the drawn columns.
  double bw = kCardWidth / static_cast<double>(std::max<size_t>(1, alert.buttons.size()));
  for (size_t i = 0; i < alert.buttons.size(); ++i) {
    double x0 = bw * static_cast<double>(i);
    if (i > 0) p.stroke_polyline(m, {{x0, top}, {x0, c.height}}, 1, kEdge, Blend::Normal);
    auto t = font::layout(font::kSystemFontBold, kMessageSize + 2, alert.buttons[i]);
    p.draw_text_line(m, font::face_path(font::kSystemFontBold), kMessageSize + 2, alert.buttons[i],
                     x0 + (bw - t.width) / 2, top + (kButtonHeight - t.height) / 2, kButtonText,
                     Blend::Normal);
  }
}

int alert_button_at(const OpenAlert& alert, int out_w, int out_h, double x, double y) {
  AlertLayout l = layout_alert(alert, out_w, out_h);
  for (size_t i = 0; i < l.buttons.size(); ++i) {
    const SDL_FRect& b = l.buttons[i];
    // Right and bottom edges are excluded, so a shared edge belongs to the right-hand button. On a
    // 640-pixel output two buttons start at 50 and 320, and x = 320 gives 2.
    if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace engine::sdl
