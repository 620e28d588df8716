// Bitmap-font labels: texts drawn as groups of glyph sprites cut from a BMFont page, with their
// own line breaks, kerning and alignment, and editing from the keyboard through a hidden field.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display_group.h"
#include "engine/files.h"
#include "engine/image_sheet.h"
#include "engine/json.h"
#include "engine/runtime.h"
#include "engine/text_field.h"
#include "tiltmoss/ui/bmfont.h"
#include "tiltmoss/ui/mgr_res.h"

namespace tiltmoss::mod_bmflabel {

// A parsed font with its page cut into one frame per glyph.
struct Font {
  std::shared_ptr<BMFont> desc;
  std::shared_ptr<engine::ImageSheet> sheet;  // null when the page image is missing
};
using FontPtr = std::shared_ptr<const Font>;

// Parsed once per run and cached under path + "*" + folder. Null for a missing font file.
FontPtr loadBMFFont(const std::string& path, engine::Folder folder = engine::Folder::Resource);
// Each name through its resource path record.
void preloadBMFFont(const std::vector<std::string>& names);

class BMFLabel : public engine::Group {
 public:
  static std::shared_ptr<BMFLabel> create(FontPtr font, const std::string& text, const std::string& align,
                                          const std::string& valign);

  const FontPtr& font() const { return font_; }
  const std::string& text() const { return text_; }
  const std::string& align() const { return align_; }
  const std::string& valign() const { return valign_; }
  const engine::GroupPtr& content_text() const { return content_text_; }
  double text_width() const { return width_; }
  double text_height() const { return height_; }

  // Each lays out again only when its value changes (setFont always). An absent text is "",
  // a number its text.
  void setText(const engine::json& text);
  void setAlign(const std::string& align);
  void setValign(const std::string& valign);
  void setFont(FontPtr font);

  struct InputOptions {
    std::function<std::string(const std::string&)> filter;
    size_t max;  // bytes, cut at a character boundary
  };
  // Keyboard editing through a hidden field; the listener gets the edited text when the
  // field is submitted or ended.
  void input(std::function<void(const std::string&)> listener, InputOptions options);
  void input(std::function<void(const std::string&)> listener) { input(std::move(listener), {nullptr, 32}); }
  bool editing() const { return field_ != nullptr; }
  const engine::TextFieldPtr& input_field() const { return field_; }

 protected:
  void on_removed() override;

 private:
  BMFLabel() = default;
  void update_view();
  void check_input();
  void end_input();

  FontPtr font_;
  std::string text_, align_ = "center", valign_ = "middle";
  engine::GroupPtr content_text_;
  double width_ = 0, height_ = 0;
  engine::TextFieldPtr field_;
  engine::ListenerId input_tick_ = 0;
  std::function<void(const std::string&)> listener_;
  InputOptions input_options_{nullptr, 32};
};
using BMFLabelPtr = std::shared_ptr<BMFLabel>;

// options: text, fontFile {fn, dir} (a resource path record), align, valign.
BMFLabelPtr newBMFLabel(const engine::json& options);
BMFLabelPtr newBMFLabel(const std::string& text, const mgr_res::ResPath& font_file,
                        const std::string& align = "center", const std::string& valign = "middle");
BMFLabelPtr createLabel(FontPtr font, const std::string& text, const std::string& align = "center",
                        const std::string& valign = "middle");

}  // namespace tiltmoss::mod_bmflabel
