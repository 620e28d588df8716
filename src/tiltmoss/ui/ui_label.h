// Text labels: a text in a box with vertical placement, optional outline copies ("stroke")
// or embossing (version-3 layouts, newLabel), and the legacy label of older layouts
// (newLabel0), which places its text in the box both ways.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/display_group.h"
#include "engine/display_text.h"
#include "engine/json.h"

namespace tiltmoss::ui_label {

struct StrokeCopy {
  double dx = 0, dy = 0;  // from the main text, y down
  engine::Color color;
};
// The stroke grammar: "R,G,B,A:dx,dy;dx,dy|R,G,B,A:stroke_N" ("x" reads as ","); copies in the
// order of specs and offsets. Specs that cannot be read are skipped.
std::vector<StrokeCopy> parse_stroke(const std::string& spec);

// A font name as labels use it: a ".ttf" path reduced to its file name without ".ttf"; on
// Android mapped through the resource "_font.jsn" (read once per run).
std::string label_font(const std::string& font);

class Label : public engine::Group {
 public:
  // Options: text, font, fontsize, halign, valign, color [R,G,B,A 0..255], wrap, embossed,
  // width, height, stroke (see the table of newLabel).
  static std::shared_ptr<Label> create(const engine::json& options);

  void setText(const std::optional<std::string>& text);  // absent shows ""
  std::string getText() const;
  void setVAlign(const std::string& valign);
  void updateAlign();

  bool has_box() const { return has_box_; }
  double box_width() const { return box_width_; }
  double box_height() const { return box_height_; }
  const std::string& valign() const { return valign_; }
  // The text object, or the outlined group.
  const engine::DisplayObjectPtr& label_obj() const { return label_obj_; }
  const engine::TextPtr& real_label() const { return real_label_; }
  struct Stroke {
    double dx, dy;
    engine::TextPtr obj;
  };
  const std::vector<Stroke>& strokes() const { return strokes_; }

 private:
  Label() = default;
  bool has_box_ = false;
  double box_width_ = 0, box_height_ = 0;
  std::string valign_ = "top";
  engine::DisplayObjectPtr label_obj_;
  engine::TextPtr real_label_;
  std::vector<Stroke> strokes_;
};
using LabelPtr = std::shared_ptr<Label>;

// newLabel of version-3 layouts.
LabelPtr newLabel(const engine::json& options);

// The legacy label: always a box group (boxsize [W, H]) whose text is placed by halign
// ("left"/0, "right"/2, else centre) and valign ("top"/0, "bottom"/2, else centre).
class Label0 : public engine::Group {
 public:
  static std::shared_ptr<Label0> create(const engine::json& options);

  void setText(const std::optional<std::string>& text);
  std::string getText() const;
  void setHAlgin(const engine::json& halign);
  void setVAlgin(const engine::json& valign);
  // Newer renderer generation: components 0..1, a missing or non-number one counting as 1.
  void setFillColor(const engine::json& r, const engine::json& g, const engine::json& b,
                    const engine::json& a);
  void setColor(const engine::json& r, const engine::json& g, const engine::json& b, const engine::json& a) {
    setFillColor(r, g, b, a);
  }
  // Older generation: components 0..255, a missing one counting as 255.
  void setTextColor(const engine::json& r, const engine::json& g, const engine::json& b,
                    const engine::json& a);

  double tui_content_width() const { return box_w_; }
  double tui_content_height() const { return box_h_; }
  const engine::TextPtr& label_obj() const { return text_; }

 private:
  Label0() = default;
  void updateAlign();
  double box_w_ = 0, box_h_ = 0;
  engine::json halign_ = "center", valign_ = "center";
  engine::TextPtr text_;
};
using Label0Ptr = std::shared_ptr<Label0>;

Label0Ptr newLabel0(const engine::json& options);

// The text a layout label shows: the language string of key when it exists and is a text,
// else the node's own text.
std::string layout_text(const std::string& key, const std::string& node_text);

}  // namespace tiltmoss::ui_label
