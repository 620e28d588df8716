/*
 * Turns font names into font files and measures text with them. A layout call resolves the name to
 * a path, takes an opened face from a process-wide cache keyed by path and pixel size, breaks the
 * text into lines and measures each one. The cache opens SDL_ttf on first use and keeps ownership
 * of its faces, so callers must not close them. Names that fall through to the default face
 * collect in a set shared by the lookup and its query.
 */
#include "engine/font.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "engine/sdl/ttf_faces.h"

namespace engine {

namespace sdl {

namespace {
// Closes every face before TTF_Quit when the process ends.
class FaceLibrary {
 public:
  ~FaceLibrary() {
    for (auto& [key, face] : faces_)
      if (face) TTF_CloseFont(face);
    faces_.clear();
    if (initialised_) TTF_Quit();
  }
  // A failed TTF_Init is tried again on the next call, while a failed open is remembered.
  TTF_Font* get(const std::string& path, int px) {
    if (!initialised_) {
      if (TTF_Init() != 0) return nullptr;
      initialised_ = true;
    }
    auto key = std::make_pair(path, px);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), px);
    // Null is stored too, so a file that can't be opened is tried once per size and not on every
    // layout.
    faces_[key] = f;
    return f;
  }

 private:
  bool initialised_ = false;
  std::map<std::pair<std::string, int>, TTF_Font*> faces_;
};

FaceLibrary& library() {
  static FaceLibrary lib;
  return lib;
}
}  // namespace

TTF_Font* ttf_face(const std::string& path, int pixel_size) {
  // Sizes below 1 are raised to 1 here; layout turns them away before calling.
  return library().get(path, pixel_size < 1 ? 1 : pixel_size);
}

}  // namespace sdl

namespace font {

namespace {

constexpr const char* kFaceDir = "/usr/share/fonts/truetype/dejavu/";

struct Stand {
  const char* name;
  const char* face;
};
// The platform faces the program names, and what stands in for each.
constexpr Stand kStands[] = {
    {kSystemFont, "DejaVuSans.ttf"},
    {kSystemFontBold, "DejaVuSans-Bold.ttf"},
    {"Helvetica", "DejaVuSans.ttf"},
    {"HelveticaNeue", "DejaVuSans.ttf"},
    {"HelveticaNeue-Bold", "DejaVuSans-Bold.ttf"},
    {"Helvetica-Bold", "DejaVuSans-Bold.ttf"},
    {"Arial", "DejaVuSans.ttf"},
    {"Arial-BoldMT", "DejaVuSans-Bold.ttf"},
    {"AmericanTypewriter", "DejaVuSerif.ttf"},
    {"AmericanTypewriter-Bold", "DejaVuSerif-Bold.ttf"},
    {"Courier", "DejaVuSansMono.ttf"},
    {"Courier-Bold", "DejaVuSansMono-Bold.ttf"},
    {"DroidSans", "DejaVuSans.ttf"},
    {"DroidSans-Bold", "DejaVuSans-Bold.ttf"},
    {"DejaVuSans", "DejaVuSans.ttf"},
    {"DejaVuSans-Bold", "DejaVuSans-Bold.ttf"},
    {"DejaVuSerif", "DejaVuSerif.ttf"},
    {"DejaVuSerif-Bold", "DejaVuSerif-Bold.ttf"},
};

// Names asked for that have no face of their own, each reported once.
std::set<std::string>& unmapped() {
  static std::set<std::string> names;
  return names;
}

// Lines of one paragraph broken at spaces to fit max_w pixels.
void wrap_paragraph(TTF_Font* f, const std::string& para, int max_w, std::vector<std::string>& out) {
  auto width_of = [&](const std::string& s) {
    int w = 0, h = 0;
    // A string that can't be measured counts as 0 wide, so it never forces a break.
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
  };
  std::string line;
  size_t i = 0;
  // The bound is <= so that an empty paragraph still makes one pass; the push after the loop then
  // gives it one empty line.
  while (i <= para.size()) {
    size_t sp = para.find(' ', i);
    if (sp == std::string::npos) sp = para.size();
    std::string word = para.substr(i, sp - i);
    std::string candidate = line.empty() ? word : line + " " + word;
    // The break comes only when the line already holds something, which is why a word wider than
    // max_w is put on a line and not split. The space at a break is dropped.
    if (!line.empty() && width_of(candidate) > max_w) {
      out.push_back(line);
      line = word;
    } else {
      line = candidate;
    }
    i = sp + 1;
  }
  out.push_back(line);
}

}  // namespace

std::string face_path(const std::string& font_name) {
  // The table is searched before the file system, so a name listed there can't be replaced by a
  // file.
  for (const Stand& s : kStands)
    if (font_name == s.name) return std::string(kFaceDir) + s.face;
  if (font_name.size() > 4 && font_name.ends_with(".ttf")) {
    std::error_code ec;
    // The error_code overload reports a failed check as false instead of throwing.
    if (std::filesystem::is_regular_file(font_name, ec)) return font_name;
  }
  bool bold = font_name.find("Bold") != std::string::npos || font_name.find("bold") != std::string::npos;
  const char* face = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  // insert().second is true only for a name not seen before, which limits the message to one per
  // name.
  if (unmapped().insert(font_name).second)
    std::fprintf(stderr, "font: no face is mapped to \"%s\"; %s stands in\n", font_name.c_str(), face);
  return std::string(kFaceDir) + face;
}

bool is_mapped(const std::string& font_name) {
  for (const Stand& s : kStands)
    if (font_name == s.name) return true;
  return false;
}

std::vector<std::string> mapped_faces() {
  // Several names share a face; the set reduces them to distinct paths in sorted order.
  std::set<std::string> faces;
  for (const Stand& s : kStands) faces.insert(std::string(kFaceDir) + s.face);
  return {faces.begin(), faces.end()};
}

const std::set<std::string>& unmapped_names() {
  return unmapped();
}

TextLayout layout(const std::string& font_name, double size, const std::string& text, double box_width,
                  double box_height) {
  TextLayout out;
  // Faces open at whole pixels, so scale carries the rounding back. Size 10.4 opens at 10 with
  // scale 1.04; a box 100 wide then wraps at floor(96.15) = 96 pixels, and measured widths are
  // multiplied by 1.04. A size that rounds to 0 or less gets no face and returns the box with no
  // lines.
  int px = static_cast<int>(std::lround(size));
  TTF_Font* f = px > 0 ? sdl::ttf_face(face_path(font_name), px) : nullptr;
  if (!f) {
    out.width = box_width;
    out.height = box_height;
    return out;
  }
  // Pixel sizes at the font size are content units: the font is opened at size pixels.
  double scale = size / px;
  size_t start = 0;
  // Runs once more after the last newline, so "a\n" gives two lines, the second empty.
  while (true) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (box_width > 0)
      wrap_paragraph(f, para, static_cast<int>(std::floor(box_width / scale)), out.lines);
    else
      out.lines.push_back(para);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  out.line_height = TTF_FontLineSkip(f) * scale;
  double widest = 0;
  for (const std::string& l : out.lines) {
    int w = 0, h = 0;
    if (!l.empty()) TTF_SizeUTF8(f, l.c_str(), &w, &h);
    out.line_widths.push_back(w * scale);
    widest = std::max(widest, w * scale);
  }
  out.width = box_width > 0 ? box_width : widest;
  out.height = box_height > 0 ? box_height : out.line_height * static_cast<double>(out.lines.size());
  return out;
}

}  // namespace font
}  // namespace engine
