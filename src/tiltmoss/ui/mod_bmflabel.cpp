/*
 * Draws text with bitmap fonts as a group of glyph sprites, and lets the player edit that text
 * with the keyboard. A parsed font and its image sheet are kept in the module state by path and
 * folder, so labels can share them. A label lays its text out and rebuilds its sprites whenever
 * its text, alignment or font changes. Editing runs through an invisible text field that a frame
 * listener polls; what was typed passes the filter and the length limit, then goes through setText
 * like any other change.
 */
#include "tiltmoss/ui/mod_bmflabel.h"

#include <map>

#include "engine/display.h"
#include "engine/utf8.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"

namespace tiltmoss::mod_bmflabel {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_bmflabel";
  // Keyed by path, "*" and folder name, so the same path in two folders gives two fonts.
  std::map<std::string, FontPtr> fonts;
};
State& st() {
  return tk_require<State>();
}

std::string folder_text(engine::Folder f) {
  switch (f) {
    case engine::Folder::Resource:
      return "resource";
    case engine::Folder::Documents:
      return "documents";
    case engine::Folder::Caches:
      return "caches";
    case engine::Folder::Temporary:
      return "temporary";
    case engine::Folder::Download:
      return "download";
  }
  return "";
}

// Any value other than the two named ones counts as the middle, so a misspelt alignment centres
// the text.
double factor(const std::string& v, const char* zero, const char* one) {
  if (v == zero) return 0;
  if (v == one) return 1;
  return 0.5;
}

std::string text_of(const engine::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return engine::number_text(v);
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  return "";
}

}  // namespace

// A file that cannot be read gives null and is not stored, so the next call tries again. A font
// whose page image fails is stored and returned without a sheet: its labels have a size but show
// no glyphs.
FontPtr loadBMFFont(const std::string& path, engine::Folder folder) {
  State& s = st();
  std::string key = path + "*" + folder_text(folder);
  auto it = s.fonts.find(key);
  if (it != s.fonts.end()) return it->second;
  auto& files = engine::Runtime::current().files();
  auto full = files.path_for(path, folder);
  auto text = full ? engine::Files::read(*full) : std::nullopt;
  if (!text) {
    log::error("loadBMFFont: cannot read", path);
    return nullptr;
  }
  auto font = std::make_shared<Font>();
  font->desc = parse_bmfont(*text);
  // The page lies beside the font file. Its name comes from the font file, so it takes the rule
  // of every resource name: no absolute path, no climbing out of the folder.
  size_t slash = path.rfind('/');
  // With path "fonts/a.fnt" and page "a.png" this gives "fonts/a.png"; a path without a slash
  // gives "a.png".
  std::string page_name =
      (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + font->desc->page;
  std::string page =
      font->desc->page.empty() ? std::string() : files.path_for(page_name, folder).value_or("");
  // The frames keep the order of the description, since a glyph's frame number picks its image
  // from this sheet.
  engine::json frames = engine::json::array();
  for (const auto& f : font->desc->frames)
    frames.push_back({{"x", f.x}, {"y", f.y}, {"width", f.width}, {"height", f.height}});
  engine::json options = {{"frames", frames}};
  if (font->desc->scaleW > 0 && font->desc->scaleH > 0) {
    options["sheetContentWidth"] = font->desc->scaleW;
    options["sheetContentHeight"] = font->desc->scaleH;
  }
  if (!page.empty() && !font->desc->frames.empty()) font->sheet = engine::ImageSheet::create(page, options);
  if (!font->sheet) log::error("loadBMFFont: no page image for", path);
  s.fonts[key] = font;
  return font;
}

void preloadBMFFont(const std::vector<std::string>& names) {
  for (const auto& n : names) {
    auto rec = mgr_res::getFileNameArray(n);
    loadBMFFont(rec.fn, rec.dir);
  }
}

// ---- the label ----

BMFLabelPtr BMFLabel::create(FontPtr font, const std::string& text, const std::string& align,
                             const std::string& valign) {
  BMFLabelPtr l(new BMFLabel());
  l->font_ = std::move(font);
  l->text_ = text;
  l->align_ = align;
  l->valign_ = valign;
  l->update_view();
  return l;
}

// Everything in the label is thrown away and built anew, so objects inserted into it from outside
// do not survive a change. Without a font the label is an empty group of size 0 by 0.
void BMFLabel::update_view() {
  while (numChildren() > 0) {
    auto c = child(numChildren() - 1);
    c->removeSelf();
  }
  content_text_ = engine::Group::create();
  insert(content_text_);
  width_ = 0;
  height_ = 0;
  if (!font_ || !font_->desc) return;
  BMFontLayout layout = layout_bmfont(*font_->desc, text_);
  width_ = layout.width;
  height_ = layout.height;
  if (font_->sheet) {
    for (const auto& g : layout.glyphs) {
      auto sprite = engine::display::newImage(content_text_, font_->sheet, g.frame);
      if (!sprite) continue;
      sprite->set_anchorX(0);
      sprite->set_anchorY(0);
      sprite->set_x(g.x);
      sprite->set_y(g.y);
    }
  }
  // For a width of 120, "left" gives 0, "right" -120 and the rest -60. For a height of 40,
  // "bottom" gives 0, "top" -40 and the rest -20.
  content_text_->set_x(-width_ * factor(align_, "left", "right"));
  content_text_->set_y(-height_ * factor(valign_, "bottom", "top"));
}

void BMFLabel::setText(const engine::json& text) {
  std::string t = text_of(text);
  if (t == text_) return;
  text_ = t;
  update_view();
}

void BMFLabel::setAlign(const std::string& align) {
  if (align == align_) return;
  align_ = align;
  update_view();
}

void BMFLabel::setValign(const std::string& valign) {
  if (valign == valign_) return;
  valign_ = valign;
  update_view();
}

// Unlike the other setters this one rebuilds even when the font is the same.
void BMFLabel::setFont(FontPtr font) {
  font_ = std::move(font);
  update_view();
}

// ---- keyboard editing ----

namespace {
// Two characters, so that a delete shows as a shorter text and typing as a longer one.
constexpr const char* kSentinel = "--";
}

// A running edit ends first, and its listener is called before the new one is stored. The
// callbacks hold the label weakly, so an open edit does not keep it alive.
void BMFLabel::input(std::function<void(const std::string&)> listener, InputOptions options) {
  if (field_) end_input();
  listener_ = std::move(listener);
  input_options_ = std::move(options);
  auto& rt = engine::Runtime::current();
  field_ = engine::TextField::create(240, 24);
  field_->setText(kSentinel);
  field_->set_isVisible(false);
  // The field sits on the stage, not in the label, because update_view would remove it at the
  // first change.
  engine::display::getCurrentStage().root()->insert(field_);
  std::weak_ptr<BMFLabel> weak = std::static_pointer_cast<BMFLabel>(shared_from_this());
  field_->add_input_listener([weak](const engine::TextInputEvent& e) {
    auto self = weak.lock();
    if (!self || (e.phase != "submitted" && e.phase != "ended")) return;
    self->check_input();  // what was typed up to the return key counts
    self->end_input();
  });
  rt.service<engine::TextInput>().setKeyboardFocus(field_);
  input_tick_ = rt.add_frame_listener([weak](const engine::FrameEvent&) {
    if (auto self = weak.lock()) self->check_input();
  });
}

void BMFLabel::check_input() {
  if (!field_ || field_->text() == kSentinel) return;
  const std::string typed = field_->text();
  std::string t = text_;
  // With "ab" in the label, "-" in the field makes it "a" and "--c" makes it "abc". A field
  // emptied within one frame still counts as one delete.
  if (engine::utf8::length(typed) < 2) {
    // A delete: the last character goes (its last byte alone would leave broken text).
    t = std::string(engine::utf8::drop_last(t));
  } else {
    t += std::string(engine::utf8::from_char(typed, 2));
  }
  field_->setText(kSentinel);
  // A filter that fails or returns no value leaves the edited text as it is.
  if (input_options_.filter) {
    auto filtered = mod_utils::scall(input_options_.filter, t);
    if (filtered.ok && filtered.value) t = *filtered.value;
  }
  // The limit counts bytes, not characters, and comes after the filter so that the filter's result
  // is held to it too.
  t = std::string(engine::utf8::cut_bytes(t, input_options_.max));
  setText(t);
}

void BMFLabel::end_input() {
  auto& rt = engine::Runtime::current();
  auto& kb = rt.service<engine::TextInput>();
  if (kb.focus() == field_) kb.setKeyboardFocus(nullptr);
  if (input_tick_ != 0) rt.remove_frame_listener(input_tick_);
  input_tick_ = 0;
  // The member is cleared before the field is removed, so a check_input during the removal finds
  // no field and does nothing.
  auto field = std::move(field_);
  field_.reset();
  if (field) field->removeSelf();
  // The listener is taken out before it is called, so it runs once per edit and may itself call
  // input again without its new listener being lost. It gets a copy of the text, which stays
  // unchanged if it sets another.
  if (auto listener = std::move(listener_)) {
    listener_ = nullptr;
    std::string edited = text_;
    mod_utils::scall([&] { listener(edited); });
  }
}

// Removing the label drops the listener first, so the edit ends without a report, and end_input
// takes the field off the stage.
void BMFLabel::on_removed() {
  if (field_) {
    listener_ = nullptr;
    end_input();
  }
  engine::Group::on_removed();
}

BMFLabelPtr newBMFLabel(const std::string& text, const mgr_res::ResPath& font_file, const std::string& align,
                        const std::string& valign) {
  return createLabel(loadBMFFont(font_file.fn, font_file.dir), text, align, valign);
}

BMFLabelPtr newBMFLabel(const engine::json& o) {
  const engine::json& ff = engine::field(o, "fontFile");
  mgr_res::ResPath rec;
  if (ff.is_object() && engine::field(ff, "fn").is_string())
    rec.fn = ff["fn"].get<std::string>();
  else if (ff.is_string())
    rec = mgr_res::getFileNameArray(ff.get<std::string>());
  const engine::json& a = engine::field(o, "align");
  const engine::json& v = engine::field(o, "valign");
  // Without a usable fontFile the label is still created, but empty.
  FontPtr font = rec.fn.empty() ? nullptr : loadBMFFont(rec.fn, rec.dir);
  return createLabel(font, text_of(engine::field(o, "text")), a.is_string() ? a.get<std::string>() : "center",
                     v.is_string() ? v.get<std::string>() : "middle");
}

BMFLabelPtr createLabel(FontPtr font, const std::string& text, const std::string& align,
                        const std::string& valign) {
  return BMFLabel::create(std::move(font), text, align, valign);
}

}  // namespace tiltmoss::mod_bmflabel
