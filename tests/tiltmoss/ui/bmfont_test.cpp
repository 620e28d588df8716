#include "tiltmoss/ui/bmfont.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/files.h"
#include "support/harness.h"

namespace {

using tiltmoss::layout_bmfont;
using tiltmoss::parse_bmfont;

// A hand-made font: line height 20; A, V and B are 10 wide with offsets, the space has no
// size, and A-V kern by -3.
constexpr const char* kTiny = R"(info face="Tiny Face" size=16
common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1
page id=0 file="tiny.png"
chars count=5
char id=65   x=0  y=0 width=10 height=12 xoffset=1 yoffset=4 xadvance=12 page=0
char id=86   x=10 y=0 width=10 height=12 xoffset=0 yoffset=4 xadvance=11 page=0
char id=66   x=20 y=0 width=10 height=12 xoffset=2 yoffset=3 xadvance=13 page=0
char id=32   x=0  y=0 width=0  height=0  xoffset=0 yoffset=0 xadvance=5  page=0
char id=0067 x=30 y=0 width=10 height=12 xoffset=0 yoffset=0 xadvance=9  page=0
kernings count=1
kerning first=65 second=86 amount=-3
)";

TEST(BMFont, ParsesTheTextFormat) {
  auto f = parse_bmfont(kTiny);
  EXPECT_EQ(f->lineHeight, 20);
  EXPECT_EQ(f->base, 16);
  EXPECT_EQ(f->face, "Tiny Face");
  EXPECT_EQ(f->page, "tiny.png");
  ASSERT_EQ(f->frames.size(), 5u);
  ASSERT_NE(f->frame_for('B'), nullptr);
  EXPECT_EQ(f->frame_for('B')->x, 20);
  EXPECT_EQ(f->frame_for('B')->xadvance, 13);
  EXPECT_EQ(f->frame_for('C'), nullptr);  // written "0067": no code point's decimal text
  EXPECT_EQ(f->kerning('A', 'V'), -3);
  EXPECT_EQ(f->kerning('V', 'A'), 0);

  // Reading a line stops at the first token that is not key=value; a later page line wins.
  auto g = parse_bmfont("common lineHeight=9 junk base=7\npage file=a.png\npage file=\"b c.png\"\n");
  EXPECT_EQ(g->lineHeight, 9);
  EXPECT_EQ(g->base, 0);
  EXPECT_EQ(g->page, "b c.png");
}

TEST(BMFont, LaysOutLinesKerningAndMissingGlyphs) {
  auto f = parse_bmfont(kTiny);
  struct Case {
    std::string text;
    std::vector<std::array<double, 3>> glyphs;  // frame, x, y
    double width, height;
  };
  for (const Case& c : std::vector<Case>{
           {"", {}, 0, 20},
           {"AB", {{1, 1, 4}, {3, 14, 3}}, 25, 20},
           {"AV", {{1, 1, 4}, {2, 9, 4}}, 20, 20},    // kerned 3 to the left
           {"A V", {{1, 1, 4}, {2, 14, 4}}, 25, 20},  // the pair applies across the space
           {"AxV", {{1, 1, 4}, {2, 9, 4}}, 20, 20},   // x is missing: no gap
           {"AB\nA", {{1, 1, 4}, {3, 14, 3}, {1, 1, 24}}, 25, 40},
           {"A\n\n", {{1, 1, 4}}, 12, 60},
           {"V\nA\xC3\xA9V", {{2, 0, 4}, {1, 1, 24}, {2, 9, 24}}, 20, 40},
       }) {
    auto l = layout_bmfont(*f, c.text);
    ASSERT_EQ(l.glyphs.size(), c.glyphs.size()) << c.text;
    for (size_t i = 0; i < c.glyphs.size(); ++i) {
      EXPECT_EQ(l.glyphs[i].frame, c.glyphs[i][0]) << c.text << " #" << i;
      EXPECT_EQ(l.glyphs[i].x, c.glyphs[i][1]) << c.text << " #" << i;
      EXPECT_EQ(l.glyphs[i].y, c.glyphs[i][2]) << c.text << " #" << i;
    }
    EXPECT_EQ(l.width, c.width) << c.text;
    EXPECT_EQ(l.height, c.height) << c.text;
  }
}

TEST(BMFont, ShippedFontsAreComplete) {
  for (std::string name : {"bmf_title", "bmf_white"}) {
    std::string dir = harness::resource_dir() + "/res/fonts/";
    auto text = engine::Files::read(dir + name + ".fnt");
    ASSERT_TRUE(text) << name;
    auto f = parse_bmfont(*text);
    EXPECT_EQ(f->page, name + ".png");
    EXPECT_TRUE(engine::Files::exists(dir + f->page));
    EXPECT_GT(f->lineHeight, 20);
    for (char32_t c = 32; c < 127; ++c) EXPECT_NE(f->frame_for(c), nullptr) << name << " " << int(c);
    for (char32_t c : {U'\u00E9', U'\u00FC'}) EXPECT_NE(f->frame_for(c), nullptr);
    // Every glyph lies inside the page.
    for (const auto& fr : f->frames) {
      EXPECT_LE(fr.x + fr.width, f->scaleW);
      EXPECT_LE(fr.y + fr.height, f->scaleH);
    }
    // A kerned pair of the face narrows the text by its amount.
    ASSERT_LT(f->kerning('A', 'V'), 0) << name;
    auto av = layout_bmfont(*f, "AV");
    EXPECT_EQ(av.width, f->frame_for('A')->xadvance + f->frame_for('V')->xadvance + f->kerning('A', 'V'));
    auto two = layout_bmfont(*f, "Hi\nthere");
    EXPECT_EQ(two.height, 2 * f->lineHeight);
  }
}

}  // namespace
