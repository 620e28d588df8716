// Fonts: the platform font names the program uses, mapped to the DejaVu faces that stand in
// for them, and text layout (lines, measured size) through SDL_ttf. Layout needs no renderer,
// so a headless run measures text exactly as the window draws it.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace engine::font {

// The platform's default faces.
inline constexpr const char* kSystemFont = "systemFont";
inline constexpr const char* kSystemFontBold = "systemFontBold";

// Full path of the face standing in for a font name: the system fonts, the named platform
// faces (HelveticaNeue-Bold, AmericanTypewriter-Bold ...) and, for any other name, DejaVu Sans,
// bold when the name says "Bold". Names ending in ".ttf" that exist as files are used as they are.
// A name without a face of its own is reported on stderr the first time it is asked for.
std::string face_path(const std::string& font_name);
// True when the name has a face of its own (not the stand-in for unknown names).
bool is_mapped(const std::string& font_name);
// The files of every mapped face.
std::vector<std::string> mapped_faces();
// The names asked for so far that had no face of their own.
const std::set<std::string>& unmapped_names();

enum class Align { Left, Center, Right };

struct TextLayout {
  std::vector<std::string> lines;
  std::vector<double> line_widths;
  double line_height = 0;  // distance between baselines
  double width = 0;        // the box width when one was given, else the widest line
  double height = 0;       // the box height when one was given, else lines x line height
};

// Lays out text in a face at a size (content units). box_width 0: one line per "\n";
// otherwise lines are broken at spaces to fit the width (a word wider than the box stands
// alone on its line). box_height 0 gives the natural height. An unreadable face measures 0.
TextLayout layout(const std::string& font_name, double size, const std::string& text, double box_width = 0,
                  double box_height = 0);

}  // namespace engine::font
