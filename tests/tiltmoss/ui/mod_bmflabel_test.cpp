/*
 * Builds labels from small bitmap fonts written to a temporary resource folder and checks where
 * the glyph images land, when a label lays itself out again, and how keyboard input reaches it.
 * The fixture writes a font and its page, starts a harness on that folder and loads the font,
 * which its tests then share. Typed text goes to the engine's text input and shows up in the label
 * once a frame has run, so the editing tests advance a frame before they look. The later tests lay
 * out a shipped font and load fonts whose page names vary.
 */
#include "tiltmoss/ui/mod_bmflabel.h"

#include <gtest/gtest.h>

#include "engine/display.h"
#include "engine/display_image.h"
#include "engine/files.h"
#include "engine/image.h"
#include "support/harness.h"

namespace {

namespace bmf = tiltmoss::mod_bmflabel;

// The hand-made font of the layout tests, with a page to cut.
constexpr const char* kTiny = R"(info face="Tiny" size=16
common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1
page id=0 file="tiny.png"
char id=65 x=0  y=0 width=10 height=12 xoffset=1 yoffset=4 xadvance=12
char id=86 x=10 y=0 width=10 height=12 xoffset=0 yoffset=4 xadvance=11
char id=66 x=20 y=0 width=10 height=12 xoffset=2 yoffset=3 xadvance=13
char id=32 x=0  y=0 width=0  height=0  xoffset=0 yoffset=0 xadvance=5
char id=233 x=30 y=0 width=10 height=12 xoffset=0 yoffset=0 xadvance=10
kerning first=65 second=86 amount=-3
)";

class BMFLabelTest : public ::testing::Test {
 protected:
  // The order matters: font text and page image must be on disk, and the harness running with its
  // resource folder set, before the font is loaded by its relative name.
  void SetUp() override {
    engine::Files::make_dirs(res.path() + "/res/fonts");
    engine::Files::write_atomic(res.path() + "/res/fonts/tiny.fnt", kTiny);
    // Nothing is drawn into the page, because the tests check frames and positions rather than
    // pixels. Its 64 by 64 size agrees with scaleW and scaleH in the font text.
    auto page = engine::image::make_bitmap(64, 64);
    engine::image::save_png(*page, res.path() + "/res/fonts/tiny.png");
    harness::Options o;
    o.resource_dir = res.path();
    h = std::make_unique<harness::Harness>(o);
    font = bmf::loadBMFFont("res/fonts/tiny.fnt");
  }
  // Positions are relative to the content group, so they show the layout alone; alignment moves
  // the group and leaves these numbers as they are.
  std::vector<std::pair<double, double>> glyphs(const bmf::BMFLabelPtr& l) {
    std::vector<std::pair<double, double>> out;
    for (const auto& c : l->content_text()->children()) out.push_back({c->x(), c->y()});
    return out;
  }
  // Members are destroyed in reverse order: the font goes first, then the harness, and the folder
  // object last, so it outlives everything that was loaded through it.
  harness::TempDir res;
  std::unique_ptr<harness::Harness> h;
  bmf::FontPtr font;
};

TEST_F(BMFLabelTest, FontsAreCachedAndCutIntoFrames) {
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(bmf::loadBMFFont("res/fonts/tiny.fnt"), font);
  ASSERT_NE(font->sheet, nullptr);
  EXPECT_EQ(font->sheet->frame_count(), 5);
  // Frames count from 1 in the order of the char lines: the third line is "B", cut at x=20. The
  // space has no size but still takes a frame, which makes five.
  EXPECT_EQ(font->sheet->frame(3)->x, 20);
  EXPECT_EQ(bmf::loadBMFFont("res/fonts/none.fnt"), nullptr);
}

TEST_F(BMFLabelTest, GlyphSpritesAndAlignment) {
  auto l = bmf::createLabel(font, "AV", "left", "bottom");
  // "A" sits at its xoffset of 1. "V" starts at A's advance of 12 less the kerning of 3, so at 9,
  // and the width is 9 plus V's advance of 11, or 20.
  EXPECT_EQ(glyphs(l), (std::vector<std::pair<double, double>>{{1, 4}, {9, 4}}));
  auto sprite = std::dynamic_pointer_cast<engine::Image>(l->content_text()->child(0));
  ASSERT_NE(sprite, nullptr);
  // With the anchor at the top-left corner, x and y are the corner of the glyph, just as the
  // font's offsets give it.
  EXPECT_EQ(sprite->anchorX(), 0);
  EXPECT_EQ(sprite->anchorY(), 0);
  EXPECT_EQ(l->text_width(), 20);
  EXPECT_EQ(l->content_text()->x(), 0);
  EXPECT_EQ(l->content_text()->y(), 0);

  struct Case {
    std::string align, valign;
    double x, y;
  };
  // "AB" is 12 + 13 = 25 wide and two lines of 20 make 40, so right and top shift the content by
  // the full -25 and -40, and the middle by half. Unknown words behave as center and middle.
  for (const Case& c : std::vector<Case>{{"right", "top", -25, -40},
                                         {"center", "middle", -12.5, -20},
                                         {"anything", "else", -12.5, -20},
                                         {"left", "bottom", 0, 0}}) {
    auto m = bmf::createLabel(font, "AB\nA", c.align, c.valign);
    EXPECT_EQ(m->content_text()->x(), c.x) << c.align;
    EXPECT_EQ(m->content_text()->y(), c.y) << c.valign;
  }
}

TEST_F(BMFLabelTest, SettersLayOutOnlyOnChange) {
  auto l = bmf::createLabel(font, "AB", "center", "middle");
  auto content = l->content_text();
  l->setText("AB");
  l->setAlign("center");
  l->setValign("middle");
  // The same content object means that no new layout was made, since a layout replaces the group.
  EXPECT_EQ(l->content_text(), content);
  l->setText(nullptr);
  EXPECT_EQ(l->text(), "");
  EXPECT_EQ(l->content_text()->numChildren(), 0);
  // The label still has a single child, so the new content took the place of the old instead of
  // being added to it.
  EXPECT_EQ(l->numChildren(), 1);
  l->setText(42);
  EXPECT_EQ(l->text(), "42");  // the font lacks digits: nothing drawn, nothing broken
  l->setText("A");
  content = l->content_text();
  // Setting a font lays the text out again even when it is the font already in use, unlike the
  // other setters.
  l->setFont(font);
  EXPECT_NE(l->content_text(), content);
  l->setAlign("left");
  EXPECT_EQ(l->content_text()->x(), 0);
}

// The options carry the font as a record with its name under "fn". The cache hands back the
// fixture's own font, and the valign left out becomes "middle".
TEST_F(BMFLabelTest, NewLabelFromOptions) {
  auto l = bmf::newBMFLabel(
      engine::json{{"text", "BA"}, {"fontFile", {{"fn", "res/fonts/tiny.fnt"}}}, {"align", "left"}});
  EXPECT_EQ(l->font(), font);
  EXPECT_EQ(l->align(), "left");
  EXPECT_EQ(l->valign(), "middle");
  EXPECT_EQ(glyphs(l).size(), 2u);
}

TEST_F(BMFLabelTest, KeyboardEditingThroughAHiddenField) {
  auto l = bmf::createLabel(font, "A", "left", "bottom");
  std::vector<std::string> done;
  l->input([&](const std::string& t) { done.push_back(t); },
           {[](const std::string& t) { return t + ""; }, 4});
  auto& kb = h->rt().service<engine::TextInput>();
  ASSERT_TRUE(l->editing());
  EXPECT_EQ(kb.focus(), l->input_field());
  EXPECT_FALSE(l->input_field()->isVisible());
  kb.type("B");
  kb.type("V");
  h->frames(1);
  EXPECT_EQ(l->text(), "ABV");
  // The typed letters are kept in the label; the hidden field itself is back at "--" after the
  // frame.
  EXPECT_EQ(l->input_field()->text(), "--");
  kb.type("\xC3\xA9\xC3\xA9");  // five bytes would pass max 4: cut before the é
  h->frames(1);
  EXPECT_EQ(l->text(), "ABV");
  kb.backspace();
  h->frames(1);
  EXPECT_EQ(l->text(), "AB");
  // "AB" and the two bytes of é make exactly 4, which the maximum still allows.
  kb.type("\xC3\xA9");
  h->frames(1);
  EXPECT_EQ(l->text(), "AB\xC3\xA9");
  kb.backspace();  // the whole é goes, not its last byte
  h->frames(1);
  EXPECT_EQ(l->text(), "AB");
  kb.submit();
  h->frames(1);
  EXPECT_EQ(done, std::vector<std::string>{"AB"});
  EXPECT_FALSE(l->editing());
  EXPECT_EQ(kb.focus(), nullptr);
  // Submitting ended the editing and released the focus, so later keys must leave the label alone.
  kb.type("x");
  h->frames(1);
  EXPECT_EQ(l->text(), "AB");
}

TEST_F(BMFLabelTest, FilterRunsOnEveryChange) {
  auto l = bmf::createLabel(font, "", "left", "bottom");
  l->input(nullptr, {[](const std::string& t) {
                       std::string up = t;
                       // The cast keeps bytes above 127 from reaching toupper as negative values,
                       // for which its behaviour is undefined.
                       for (auto& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                       return up;
                     },
                     32});
  h->rt().service<engine::TextInput>().type("ab");
  h->frames(1);
  EXPECT_EQ(l->text(), "AB");
  // The font has "A" and "B" but no small letters, so two glyphs show that the filter ran before
  // the layout.
  EXPECT_EQ(l->content_text()->numChildren(), 2);
}

TEST(ShippedBMFont, LabelsMatchTheLayout) {
  harness::Harness h;
  auto rec = tiltmoss::mgr_res::getFileNameArray("fonts/bmf_title.fnt");
  auto l = bmf::newBMFLabel("AVe!", rec, "left", "bottom");
  ASSERT_NE(l->font(), nullptr);
  ASSERT_NE(l->font()->sheet, nullptr);
  // The expected values come from the layout function itself, so this test holds no numbers that
  // depend on the shipped font.
  auto layout = tiltmoss::layout_bmfont(*l->font()->desc, "AVe!");
  ASSERT_EQ(l->content_text()->numChildren(), static_cast<int>(layout.glyphs.size()));
  for (size_t i = 0; i < layout.glyphs.size(); ++i) {
    auto c = l->content_text()->child(static_cast<int>(i));
    EXPECT_EQ(c->x(), layout.glyphs[i].x);
    EXPECT_EQ(c->y(), layout.glyphs[i].y);
    const auto* f = l->font()->sheet->frame(layout.glyphs[i].frame);
    EXPECT_EQ(c->width(), f->width);
  }
  l->setAlign("right");
  EXPECT_EQ(l->content_text()->x(), -layout.width);
}

}  // namespace

namespace {

// A font file names its page; the name is a resource name like any other and cannot reach
// outside the resource folder.
TEST(BMFontPage, APageNameOutsideTheFolderIsRefused) {
  harness::TempDir res;
  harness::TempDir outside;
  engine::Files::make_dirs(res.path() + "/res/fonts");
  auto page = engine::image::make_bitmap(64, 64);
  engine::image::save_png(*page, outside.path() + "/secret.png");
  engine::image::save_png(*page, res.path() + "/res/fonts/ok.png");
  const std::string common = "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n";
  const std::string glyph = "char id=65 x=0 y=0 width=10 height=12 xoffset=0 yoffset=0 xadvance=12\n";
  // "../fonts/ok.png" would lead back to a page that exists, yet it is refused: the form of the
  // name decides, not only where it ends up.
  struct Case {
    std::string page;
    bool has_sheet;
  } cases[] = {
      {"ok.png", true},
      {"../../../" + outside.path().substr(1) + "/secret.png", false},
      {outside.path() + "/secret.png", false},
      {"../fonts/ok.png", false},
      {"", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    // Each case gets a file name of its own, so a font cached for an earlier case cannot answer
    // for this one.
    std::string name = "res/fonts/f" + std::to_string(n++) + ".fnt";
    engine::Files::write_atomic(res.path() + "/" + name,
                                common + "page id=0 file=\"" + c.page + "\"\n" + glyph);
    harness::Options o;
    o.resource_dir = res.path();
    harness::Harness h(o);
    auto font = bmf::loadBMFFont(name);
    ASSERT_NE(font, nullptr);
    // A refused page costs the font its sheet only; the font still loads with its glyph metrics.
    EXPECT_EQ(font->sheet != nullptr, c.has_sheet);
    // A label of a font without a page lays out without glyph images and without a crash.
    auto label = bmf::createLabel(font, "AA", "left", "bottom");
    EXPECT_NE(label, nullptr);
  }
}

}  // namespace
