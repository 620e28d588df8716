// Bitmap fonts in the BMFont text format, and the layout of a text in one: where each glyph of
// the font's page goes. Drawing the glyphs is the label's business (mod_bmflabel).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tiltmoss {

struct BMFontFrame {
  double x = 0, y = 0, width = 0, height = 0;  // the glyph's rectangle in the page image
  double xoffset = 0, yoffset = 0, xadvance = 0;
};

struct BMFont {
  // "info" / "common"
  double lineHeight = 0, base = 0, scaleW = 0, scaleH = 0;
  std::string face;
  std::string page;  // the page image's file name, in the font file's folder
  // One frame per "char" line in file order; frame numbers count from 1.
  std::vector<BMFontFrame> frames;
  // Code point -> frame number, and the kerning pairs: from ids written as plain decimal
  // numbers (the lookups use a code point's decimal text, which no other spelling matches).
  std::unordered_map<uint32_t, int> char_frames;
  std::unordered_map<uint64_t, double> kernings;

  const BMFontFrame* frame_for(uint32_t code) const;
  int frame_number(uint32_t code) const;  // 0 when the font lacks the code

  // Latin-1 codes looked up without hashing (text layout runs per frame).
  static constexpr uint32_t kDirect = 256;
  int direct_[kDirect] = {};
  double kerning(uint32_t first, uint32_t second) const;
};

// Reads a font description. Lines that are not understood are skipped.
std::shared_ptr<BMFont> parse_bmfont(std::string_view text);

struct BMFontLayout {
  struct Glyph {
    int frame = 0;        // frame number in the font
    double x = 0, y = 0;  // top-left corner, from the text's top-left corner
  };
  std::vector<Glyph> glyphs;
  double width = 0;   // the longest line's pen advance
  double height = 0;  // lines x line height
};

// Lays text (UTF-8) out in font: "\n" breaks lines; characters the font lacks are skipped;
// kerning applies between consecutive drawn glyphs (a zero-size glyph such as a space
// advances the pen without breaking a pair).
BMFontLayout layout_bmfont(const BMFont& font, std::string_view text);

}  // namespace tiltmoss
