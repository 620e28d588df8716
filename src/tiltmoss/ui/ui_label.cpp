/*
 * Builds two kinds of text label from JSON options and keeps their text placed in a box. Both are
 * groups: create reads the options, makes the text objects, inserts and places them, and setText
 * runs the placement again because the measured size may have changed. The first kind can lay
 * offset copies behind its text, worked out from a spec string by parse_stroke, and takes its font
 * name through label_font. The second has a single text, placed horizontally as well as
 * vertically. The font map is the one piece of shared state, fetched through st.
 */
#include "tiltmoss/ui/ui_label.h"

#include <cstdio>
#include <cstdlib>

#include "engine/runtime.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/ui/mgr_lang.h"

namespace tiltmoss::ui_label {

namespace {

// font_map stays an empty object when the resource is missing or is not an object, so lookups find
// nothing and label_font returns the reduced name.
struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.ui_label";
  bool font_map_read = false;
  engine::json font_map = engine::json::object();
};
State& st() {
  return tk_require<State>();
}

// Keeps empty pieces and returns at least one: "a||b" gives "a", "", "b", and an empty string
// gives one empty piece. Callers have to check sizes and contents, not for an empty vector.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t at = 0;
  while (true) {
    size_t end = s.find(sep, at);
    out.push_back(s.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return out;
    at = end + 1;
  }
}

// Accepts a text only when the whole of it is one number, with blanks allowed after it: "2 " gives
// 2, "2px" gives nothing.
std::optional<double> number(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (!end || *end != '\0') return std::nullopt;
  return v;
}

// A number given as the text option still shows, floats through engine::number_text and integers
// through dump. Null, booleans, arrays and objects take the fallback.
std::string text_of(const engine::json& v, const std::string& fallback) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_float()) return engine::number_text(v);
  if (v.is_number()) return v.dump();
  return fallback;
}

double number_of(const engine::json& v, double fallback) {
  auto n = engine::to_number(v);
  return n ? *n : fallback;
}

// Colour options are 0..255; a missing component counts as 255.
engine::Color colour_255(const engine::json& c) {
  // [255, 51] becomes 1, 0.2, 1, 1. A value that is not an array leaves the four components at
  // 255, which is opaque white.
  double comp[4] = {255, 255, 255, 255};
  if (c.is_array())
    for (size_t i = 0; i < 4 && i < c.size(); ++i) comp[i] = number_of(c[i], 255);
  return {comp[0] / 255, comp[1] / 255, comp[2] / 255, comp[3] / 255};
}

engine::font::Align align_of(const std::string& a) {
  if (a == "center") return engine::font::Align::Center;
  if (a == "right") return engine::font::Align::Right;
  return engine::font::Align::Left;
}

// A string is compared with the name alone, so the text "0" does not count as code 0. Booleans and
// null match nothing, because is_number turns them away whatever to_number makes of them.
bool is_code(const engine::json& v, const char* name, int code) {
  if (v.is_string()) return v.get<std::string>() == name;
  auto n = engine::to_number(v);
  return v.is_number() && n && *n == code;
}

}  // namespace

// Splits on three levels: "|" between specs, ":" between colour and offsets, ";" between offset
// pairs. "0,0,0,255:1x0;0x1" is read as "0,0,0,255:1,0;0,1" and yields two opaque black copies at
// (1, 0) and (0, 1). Colours are divided by 255 but not clamped.
std::vector<StrokeCopy> parse_stroke(const std::string& spec_text) {
  std::string text = spec_text;
  for (auto& c : text)
    if (c == 'x') c = ',';
  std::vector<StrokeCopy> out;
  for (const auto& spec : split(text, '|')) {
    auto parts = split(spec, ':');
    if (parts.size() < 2) continue;
    auto comps = split(parts[0], ',');
    if (comps.size() < 4) continue;
    double rgba[4];
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
      auto n = number(comps[static_cast<size_t>(i)]);
      // One unreadable component drops the whole spec, so the 0 stored in its place is not used.
      ok = ok && n.has_value();
      rgba[i] = n.value_or(0);
    }
    if (!ok) continue;
    engine::Color colour{rgba[0] / 255, rgba[1] / 255, rgba[2] / 255, rgba[3] / 255};
    const std::string& offsets = parts[1];
    if (offsets.find("stroke_") != std::string::npos) {
      // The number is read after the first underscore. "stroke_2" gives eight copies: (0, 2), (2,
      // 2), (-2, 2) and so on, so the diagonal ones lie about 2.83 away and the straight ones 2.
      auto n = number(offsets.substr(offsets.find('_') + 1));
      if (!n) continue;
      double d = *n;
      const double ring[8][2] = {{0, d}, {d, d}, {-d, d}, {d, 0}, {-d, 0}, {0, -d}, {d, -d}, {-d, -d}};
      for (const auto& o : ring) out.push_back({o[0], o[1], colour});
      continue;
    }
    for (const auto& pair : split(offsets, ';')) {
      auto xy = split(pair, ',');
      if (xy.size() != 2) continue;
      auto dx = number(xy[0]), dy = number(xy[1]);
      // An unreadable pair is skipped by itself; the other pairs of the spec still count.
      if (dx && dy) out.push_back({*dx, *dy, colour});
    }
  }
  return out;
}

std::string label_font(const std::string& font) {
  std::string f = font;
  if (f.find(".ttf") != std::string::npos) {
    // The directory goes first, then the extension: "fonts/Foo.ttf" becomes "Foo". A name without
    // ".ttf" is left whole, slashes included.
    size_t slash = f.rfind('/');
    if (slash != std::string::npos) f = f.substr(slash + 1);
    size_t ext = f.find(".ttf");
    if (ext != std::string::npos) f.erase(ext, 4);
  }
  if (!mod_utils::is_android()) return f;
  State& s = st();
  if (!s.font_map_read) {
    // Set before the read, so that a missing or malformed map is not read again for every label.
    s.font_map_read = true;
    engine::json m = mod_utils::read_file_jsnobj("_font.jsn");
    if (m.is_object())
      s.font_map = m;
    else
      log::debug("ui_label: no font map");
  }
  const engine::json& mapped = engine::field(s.font_map, f);
  return mapped.is_string() ? mapped.get<std::string>() : f;
}

// ---- Label ----

LabelPtr Label::create(const engine::json& o) {
  // Made with new because the constructor is private and out of make_shared's reach.
  LabelPtr l(new Label());
  std::string text = text_of(engine::field(o, "text"), "");
  const engine::json& font_opt = engine::field(o, "font");
  std::string font =
      label_font(font_opt.is_string() ? font_opt.get<std::string>() : engine::font::kSystemFontBold);
  double size = number_of(engine::field(o, "fontsize"), 20);
  const engine::json& ha = engine::field(o, "halign");
  std::string halign = ha.is_string() ? ha.get<std::string>() : "left";
  const engine::json& va = engine::field(o, "valign");
  l->valign_ = va.is_string() ? va.get<std::string>() : "top";
  engine::Color colour = colour_255(engine::field(o, "color"));
  bool embossed =
      engine::truthy(engine::field(o, "embossed")) && !engine::is_absent(engine::field(o, "embossed"));
  l->box_width_ = number_of(engine::field(o, "width"), 0);
  l->box_height_ = number_of(engine::field(o, "height"), 0);
  const engine::json& stroke_opt = engine::field(o, "stroke");
  std::string stroke = stroke_opt.is_string() ? stroke_opt.get<std::string>() : "";
  // Either dimension alone makes a box. With width 0 the text object is put at x 0, and with
  // height 0 updateAlign leaves y untouched.
  l->has_box_ = l->box_width_ != 0 || l->box_height_ != 0;

  engine::TextOptions to;
  to.text = text;
  to.font = font;
  to.fontSize = size;
  to.width = l->box_width_;
  // A box that places its text vertically needs the text's natural height.
  to.height = (l->valign_ != "top" && l->box_height_ != 0) ? 0 : l->box_height_;
  to.align = align_of(halign);

  // Every text starts from the same options, so the outline copies wrap and measure like the main
  // text; only colour and embossing differ.
  auto make_text = [&](const engine::Color& c, bool emboss) {
    engine::TextOptions t = to;
    t.embossed = emboss;
    auto obj = engine::Text::create(t);
    obj->setFillColor(c);
    return obj;
  };

  // A stroke takes precedence over embossing. Any non-empty spec makes the group, even one from
  // which parse_stroke reads nothing; the group then holds the main text alone.
  if (!stroke.empty()) {
    auto group = engine::Group::create();
    for (const auto& copy : parse_stroke(stroke)) {
      auto obj = make_text(copy.color, false);
      obj->set_x(copy.dx);
      obj->set_y(copy.dy);
      group->insert(obj);
      l->strokes_.push_back({copy.dx, copy.dy, obj});
    }
    // Inserted after the copies, so that it lies over them.
    l->real_label_ = make_text(colour, false);
    group->insert(l->real_label_);
    l->label_obj_ = group;
  } else if (embossed) {
    l->real_label_ = make_text(colour, true);
    l->real_label_->setEmbossColor({{0, 0, 1, 1}, {0, 0, 1, 1}});
    l->label_obj_ = l->real_label_;
  } else {
    l->real_label_ = make_text(colour, false);
    l->label_obj_ = l->real_label_;
  }
  l->insert(l->label_obj_);
  if (l->has_box_) {
    // label_obj_ moves as a whole, so the copies keep their offsets around the main text. A box
    // 200 wide puts it at x 100.
    l->label_obj_->set_x(l->box_width_ / 2);
    l->updateAlign();
  }
  return l;
}

// The copies must get the same text, or the outline would still show the old words. The height can
// change with the text, hence the new placement.
void Label::setText(const std::optional<std::string>& text) {
  std::string t = text.value_or("");
  real_label_->setText(t);
  for (auto& s : strokes_) s.obj->setText(t);
  if (has_box_) updateAlign();
}

std::string Label::getText() const {
  return real_label_->text();
}

void Label::setVAlign(const std::string& valign) {
  valign_ = valign;
  updateAlign();
}

// Places label_obj_ by its centre. In a box 100 high, a text 20 high goes to y 10 for top, 90 for
// bottom and 50 for any other value. The main text's height alone counts, not the reach of the
// copies.
void Label::updateAlign() {
  const double H = box_height_;
  if (H == 0) return;
  const double h = real_label_->height();
  if (valign_ == "top")
    label_obj_->set_y(h / 2);
  else if (valign_ == "bottom")
    label_obj_->set_y(H - h / 2);
  else
    label_obj_->set_y(H / 2);
}

LabelPtr newLabel(const engine::json& options) {
  return Label::create(options);
}

// ---- Label0 ----

Label0Ptr Label0::create(const engine::json& o) {
  Label0Ptr l(new Label0());
  std::string text = text_of(engine::field(o, "text"), " ");
  if (text.empty()) text = " ";
  const engine::json& font_opt = engine::field(o, "font");
  std::string font = font_opt.is_string() ? font_opt.get<std::string>() : engine::font::kSystemFontBold;
  const engine::json& size_opt = engine::field(o, "fontsize");
  // A size given as numeric text is not read here and becomes 20, unlike in Label. The font name
  // is also used as given, without label_font.
  double size = size_opt.is_number() ? size_opt.get<double>() : 20;
  if (!engine::is_absent(engine::field(o, "halign"))) l->halign_ = engine::field(o, "halign");
  if (!engine::is_absent(engine::field(o, "valign"))) l->valign_ = engine::field(o, "valign");
  const engine::json& box = engine::field(o, "boxsize");
  if (box.is_array() && box.size() >= 2) {
    l->box_w_ = number_of(box[0], 0);
    l->box_h_ = number_of(box[1], 0);
  }
  engine::TextOptions to;
  to.text = text;
  to.font = font;
  to.fontSize = size;
  // The text gets a width and a line alignment only when it wraps. Its place in the box is a
  // separate matter, left to updateAlign.
  if (engine::truthy(engine::field(o, "wrap")) && !engine::is_absent(engine::field(o, "wrap"))) {
    to.width = l->box_w_;
    to.align = is_code(l->halign_, "left", 0)    ? engine::font::Align::Left
               : is_code(l->halign_, "right", 2) ? engine::font::Align::Right
                                                 : engine::font::Align::Center;
  }
  l->text_ = engine::Text::create(to);
  engine::Color c = colour_255(engine::field(o, "color"));
  // Both renderer generations' colours reach our renderer as 0..1.
  l->text_->setFillColor(c);
  l->insert(l->text_);
  // These two store the values the members already hold; they are called for the updateAlign
  // inside them, so text_ must exist by now.
  l->setHAlgin(l->halign_);
  l->setVAlgin(l->valign_);
  return l;
}

// Works by the text's centre: in a box 200 wide, a text 60 wide goes to x 30 for left, 170 for
// right and 100 otherwise. A text without width keeps both coordinates, the vertical one too.
void Label0::updateAlign() {
  const double w = text_->width(), h = text_->height();
  if (w <= 0) return;
  if (is_code(halign_, "left", 0))
    text_->set_x(w / 2);
  else if (is_code(halign_, "right", 2))
    text_->set_x(box_w_ - w / 2);
  else
    text_->set_x(box_w_ / 2);
  if (is_code(valign_, "top", 0))
    text_->set_y(h / 2);
  else if (is_code(valign_, "bottom", 2))
    text_->set_y(box_h_ - h / 2);
  else
    text_->set_y(box_h_ / 2);
}

void Label0::setText(const std::optional<std::string>& text) {
  text_->setText(text.value_or(""));
  updateAlign();
}

std::string Label0::getText() const {
  return text_->text();
}

void Label0::setHAlgin(const engine::json& halign) {
  halign_ = halign;
  updateAlign();
}

void Label0::setVAlgin(const engine::json& valign) {
  valign_ = valign;
  updateAlign();
}

void Label0::setFillColor(const engine::json& r, const engine::json& g, const engine::json& b,
                          const engine::json& a) {
  // Numbers pass through undivided and unclamped. Numeric text counts as 1 here, whereas
  // setTextColor converts through to_number.
  auto one = [](const engine::json& v) { return v.is_number() ? v.get<double>() : 1.0; };
  text_->setFillColor(one(r), one(g), one(b), one(a));
}

void Label0::setTextColor(const engine::json& r, const engine::json& g, const engine::json& b,
                          const engine::json& a) {
  auto c = [](const engine::json& v) { return number_of(v, 255) / 255; };
  text_->setFillColor(c(r), c(g), c(b), c(a));
}

Label0Ptr newLabel0(const engine::json& options) {
  return Label0::create(options);
}

std::string layout_text(const std::string& key, const std::string& node_text) {
  // getString is asked only once the value is known to be a string; a key that holds some other
  // type falls through to the node's own text.
  if (mgr_lang::stringExists(key) && mgr_lang::getValue(key).is_string()) return mgr_lang::getString(key);
  return node_text;
}

}  // namespace tiltmoss::ui_label
