// Text and embossed text. Measurement comes from the font layer (engine/font.h), which needs
// no renderer, so a headless run measures text exactly as the window draws it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display_object.h"
#include "engine/font.h"

namespace engine {

struct TextOptions {
  std::string text{};
  std::string font = font::kSystemFont;
  double fontSize = 14;
  double width = 0;                       // box width: 0 is one line per "\n", else lines wrap at spaces
  double height = 0;                      // box height: 0 is the natural height
  font::Align align = font::Align::Left;  // within the box
  bool embossed = false;
};

class Text : public DisplayObject {
 public:
  static std::shared_ptr<Text> create(const TextOptions& options);

  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  const std::string& font() const { return font_; }
  void setFont(const std::string& f);
  double size() const { return size_; }
  void set_size(double s);
  font::Align align() const { return align_; }
  void set_align(font::Align a) { align_ = a; }
  bool embossed() const { return embossed_; }

  using DisplayObject::setFillColor;
  Color fillColor() const override { return color_; }
  void setFillColor(const Color& c) override { color_ = c; }
  void setTextColor(double r, double g, double b, double a = 1) { setFillColor(Color{r, g, b, a}); }
  // Embossed text: the highlight drawn one unit below right, the shadow one unit above left.
  struct EmbossColor {
    Color highlight{1, 1, 1, 1};
    Color shadow{0, 0, 0, 1};
  };
  const EmbossColor& embossColor() const { return emboss_; }
  void setEmbossColor(const EmbossColor& c) { emboss_ = c; }

  // The box when given, else the measured text.
  double width() const override;
  double height() const override;
  Bounds localBounds() const override;
  const font::TextLayout& layout() const;

  std::optional<double> get_property(const std::string& name) const override;  // adds "size"
  bool set_property(const std::string& name, double value) override;

 protected:
  Text() : DisplayObject(Kind::Text) {}

 private:
  std::string text_, font_;
  double size_ = 14, box_width_ = 0, box_height_ = 0;
  font::Align align_ = font::Align::Left;
  bool embossed_ = false;
  Color color_{1, 1, 1, 1};
  EmbossColor emboss_;
  mutable font::TextLayout layout_;
  mutable bool layout_dirty_ = true;
};

using TextPtr = std::shared_ptr<Text>;

}  // namespace engine
