/*
 * Turns the text of a bitmap font description into lookup tables, then uses them to place glyphs.
 * Parsing splits each line into a tag and key/value pairs, and the tag decides which part of the
 * font is filled. Glyphs are referred to by frame numbers starting at 1, which leaves 0 free to
 * mean "no glyph" throughout. Layout walks the text once with a pen position, looking up frames
 * and kerning, and changes nothing in the font, so one parsed font can serve many texts.
 */
#include "tiltmoss/ui/bmfont.h"

#include <cctype>
#include <cstdlib>

#include "engine/utf8.h"

namespace tiltmoss {

namespace {

// The first code takes the upper 32 bits, so order counts: (1, 2) gives 4294967298 and (2, 1)
// gives 8589934593. The cast must come before the shift, or the upper half would be lost.
uint64_t pair_key(uint32_t a, uint32_t b) {
  return (static_cast<uint64_t>(a) << 32) | b;
}

// The cast is needed because isalpha is undefined for negative char values, which bytes above 127
// can be. Digits do not count, so a key ends at its first digit.
bool is_word_char(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

// A code point written as a plain decimal number ("65", not "065" or "+65").
bool plain_code(const std::string& text, uint32_t& out) {
  // Ten digits are enough for the largest 32-bit value, 4294967295, and keep v far from
  // overflowing 64 bits; the range test after the loop rejects the rest, such as 4294967296.
  if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

double number(const std::unordered_map<std::string, std::string>& kv, const char* key) {
  auto it = kv.find(key);
  return it == kv.end() ? 0.0 : std::strtod(it->second.c_str(), nullptr);
}

// tag key=value key="quoted value" ...; reading stops at the first token that is not key=value.
std::string read_line(std::string_view line, std::unordered_map<std::string, std::string>& kv) {
  size_t i = 0, n = line.size();
  auto skip_blanks = [&] {
    while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
  };
  skip_blanks();
  size_t t0 = i;
  while (i < n && is_word_char(line[i])) ++i;
  std::string tag(line.substr(t0, i - t0));
  while (true) {
    skip_blanks();
    size_t k0 = i;
    while (i < n && is_word_char(line[i])) ++i;
    if (i == k0 || i >= n || line[i] != '=') break;
    std::string key(line.substr(k0, i - k0));
    ++i;
    std::string value;
    if (i < n && line[i] == '"') {
      size_t v0 = ++i;
      while (i < n && line[i] != '"') ++i;
      value = std::string(line.substr(v0, i - v0));
      // Steps over the closing quote. When the quote is missing, the value runs to the end of the
      // line and there is nothing to step over.
      if (i < n) ++i;
    } else {
      size_t v0 = i;
      while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
      value = std::string(line.substr(v0, i - v0));
    }
    kv[key] = value;
  }
  return tag;
}

}  // namespace

int BMFont::frame_number(uint32_t code) const {
  if (code < kDirect) return direct_[code];
  auto it = char_frames.find(code);
  return it == char_frames.end() ? 0 : it->second;
}

const BMFontFrame* BMFont::frame_for(uint32_t code) const {
  int n = frame_number(code);
  return n == 0 ? nullptr : &frames[static_cast<size_t>(n - 1)];
}

double BMFont::kerning(uint32_t first, uint32_t second) const {
  auto it = kernings.find(pair_key(first, second));
  return it == kernings.end() ? 0.0 : it->second;
}

std::shared_ptr<BMFont> parse_bmfont(std::string_view text) {
  auto font = std::make_shared<BMFont>();
  std::unordered_map<std::string, std::string> kv;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    kv.clear();
    std::string tag = read_line(text.substr(at, end - at), kv);
    if (tag == "info" || tag == "common") {
      if (kv.count("lineHeight")) font->lineHeight = number(kv, "lineHeight");
      if (kv.count("base")) font->base = number(kv, "base");
      if (kv.count("face")) font->face = kv["face"];
      if (kv.count("scaleW")) font->scaleW = number(kv, "scaleW");
      if (kv.count("scaleH")) font->scaleH = number(kv, "scaleH");
    } else if (tag == "page") {
      if (kv.count("file")) font->page = kv["file"];
    } else if (tag == "char") {
      BMFontFrame f{number(kv, "x"),       number(kv, "y"),       number(kv, "width"),   number(kv, "height"),
                    number(kv, "xoffset"), number(kv, "yoffset"), number(kv, "xadvance")};
      // The frame is stored before the id is checked, so a line with an unusable id still takes a
      // number and later frames keep their place in file order. When an id occurs twice, the later
      // line wins in both tables.
      font->frames.push_back(f);
      uint32_t code;
      if (plain_code(kv["id"], code)) {
        int number = static_cast<int>(font->frames.size());
        font->char_frames[code] = number;
        if (code < BMFont::kDirect) font->direct_[code] = number;
      }
    } else if (tag == "kerning") {
      uint32_t a, b;
      if (plain_code(kv["first"], a) && plain_code(kv["second"], b))
        font->kernings[pair_key(a, b)] = number(kv, "amount");
    }
    // Moves past the newline. For the last line end is text.size(), so at becomes one more than
    // that and the loop ends.
    at = end + 1;
  }
  return font;
}

BMFontLayout layout_bmfont(const BMFont& font, std::string_view text) {
  BMFontLayout out;
  out.glyphs.reserve(text.size());
  double pen_x = 0, line_top = 0;
  // Starts at one line, so an empty text still has a height. With a line height of 20, "a\nb" ends
  // at 40.
  out.height = font.lineHeight;
  uint32_t previous = 0;
  for (size_t at = 0; at < text.size();) {
    char32_t cp;
    at += engine::utf8::decode(text, at, cp);
    uint32_t code = static_cast<uint32_t>(cp);
    if (code == '\n') {
      pen_x = 0;
      line_top += font.lineHeight;
      if (line_top + font.lineHeight > out.height) out.height = line_top + font.lineHeight;
      continue;
    }
    int number = font.frame_number(code);
    if (number == 0) continue;
    const BMFontFrame& f = font.frames[static_cast<size_t>(number - 1)];
    if (f.width > 0 && f.height > 0) {
      // Kerning moves the pen itself, so the rest of the line shifts too. With advances of 10 and
      // a pair value of -2, the second glyph is placed from 8 and the pen ends at 18.
      if (previous != 0 && !font.kernings.empty()) pen_x += font.kerning(previous, code);
      out.glyphs.push_back({number, f.xoffset + pen_x, f.yoffset + line_top});
      previous = code;
    }
    pen_x += f.xadvance;
    if (pen_x > out.width) out.width = pen_x;
  }
  return out;
}

}  // namespace tiltmoss
