/*
 * Covers text labels from their outline description to the drawn pixels. A label is built from
 * JSON options. It keeps its main text in real_label and places label_obj, which is that same text
 * or, with an outline, a group holding the text and its copies. The older newLabel0 form has its
 * own alignment values and its own handling of empty text. Expected positions are centres, worked
 * out from the box and, where the font decides the size, from the measured text.
 */
#include "tiltmoss/ui/ui_label.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "engine/backend.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/image.h"
#include "support/harness.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_res.h"
#include "tiltmoss/ui/mod_bmflabel.h"

namespace {

using engine::json;
namespace ui = tiltmoss::ui_label;

// Groups are split by "|", and each is a colour, a colon and offset pairs split by ";". Numbers
// may be joined by "," or "x". "stroke_2" stands for the eight offsets around the text at distance
// 2. A colour without four components drops its whole group, while a malformed pair drops only
// itself.
TEST(LabelStroke, Grammar) {
  struct Case {
    std::string spec;
    std::vector<std::array<double, 6>> want;  // dx, dy, r, g, b, a (0..255)
  };
  const double N = 2;
  for (const Case& c : std::vector<Case>{
           {"0,0,0,255:stroke_2",
            {{0, N, 0, 0, 0, 255},
             {N, N, 0, 0, 0, 255},
             {-N, N, 0, 0, 0, 255},
             {N, 0, 0, 0, 0, 255},
             {-N, 0, 0, 0, 0, 255},
             {0, -N, 0, 0, 0, 255},
             {N, -N, 0, 0, 0, 255},
             {-N, -N, 0, 0, 0, 255}}},
           {"255,0,0,255:1x1;-1x-1|0,0,255,255:0,2",
            {{1, 1, 255, 0, 0, 255}, {-1, -1, 255, 0, 0, 255}, {0, 2, 0, 0, 255, 255}}},
           {"10x20x30x40:3,4", {{3, 4, 10, 20, 30, 40}}},
           {"", {}},
           {"garbage", {}},
           {"1,2,3:1,1|0,0,0,128:1,2,3;4,5", {{4, 5, 0, 0, 0, 128}}},  // bad colour, bad pair skipped
       }) {
    auto got = ui::parse_stroke(c.spec);
    ASSERT_EQ(got.size(), c.want.size()) << c.spec;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].dx, c.want[i][0]) << c.spec << " #" << i;
      EXPECT_EQ(got[i].dy, c.want[i][1]) << c.spec << " #" << i;
      // Components are stored as 0..1, so they are scaled back to compare with the 0..255 values
      // of the description.
      EXPECT_DOUBLE_EQ(got[i].color.r * 255, c.want[i][2]) << c.spec;
      EXPECT_DOUBLE_EQ(got[i].color.g * 255, c.want[i][3]) << c.spec;
      EXPECT_DOUBLE_EQ(got[i].color.b * 255, c.want[i][4]) << c.spec;
      EXPECT_DOUBLE_EQ(got[i].color.a * 255, c.want[i][5]) << c.spec;
    }
  }
}

// Gives each label test a fresh harness. The grammar test above needs none.
class LabelTest : public ::testing::Test {
 protected:
  harness::Harness h;
};

TEST_F(LabelTest, OutlineCopiesLieBeneathTheMainText) {
  auto l =
      ui::newLabel({{"text", "Hi"}, {"stroke", "255,0,0,255:1x1;-1x-1|0,0,255,255:0,2"}, {"embossed", true}});
  auto group = std::dynamic_pointer_cast<engine::Group>(l->label_obj());
  ASSERT_NE(group, nullptr);  // the outline form wins over embossing
  ASSERT_EQ(group->numChildren(), 4);
  // Later children are drawn over earlier ones, so the main text has to come after its three
  // copies.
  EXPECT_EQ(group->child(3), l->real_label());
  EXPECT_FALSE(l->real_label()->embossed());
  ASSERT_EQ(l->strokes().size(), 3u);
  EXPECT_EQ(l->strokes()[2].obj->x(), 0);
  EXPECT_EQ(l->strokes()[2].obj->y(), 2);
  EXPECT_DOUBLE_EQ(l->strokes()[0].obj->fillColor().r, 1);
  EXPECT_DOUBLE_EQ(l->real_label()->fillColor().g, 1);  // white by default
  // A new text must reach every copy, or the outline would still spell the old word behind the new
  // one.
  l->setText("Bye");
  for (const auto& s : l->strokes()) EXPECT_EQ(s.obj->text(), "Bye");
  EXPECT_EQ(l->getText(), "Bye");
  l->setText(std::nullopt);
  EXPECT_EQ(l->getText(), "");
}

TEST_F(LabelTest, EmbossedTextAndColours) {
  auto l = ui::newLabel({{"text", "E"}, {"embossed", true}, {"color", {51, 102, 153}}});
  EXPECT_TRUE(l->real_label()->embossed());
  // Without an outline there is no group: the placed object is the text itself.
  EXPECT_EQ(l->label_obj(), l->real_label());
  EXPECT_DOUBLE_EQ(l->real_label()->embossColor().highlight.b, 1);
  EXPECT_DOUBLE_EQ(l->real_label()->embossColor().shadow.r, 0);
  const auto& c = l->real_label()->fillColor();
  // 51 / 255 = 0.2, and blue is 153 / 255 = 0.6.
  EXPECT_DOUBLE_EQ(c.r, 0.2);
  EXPECT_DOUBLE_EQ(c.b, 0.6);
  EXPECT_DOUBLE_EQ(c.a, 1);  // a missing component counts as 255
}

TEST_F(LabelTest, PlacementInBoxes) {
  auto wide = ui::newLabel({{"text", "abc"}, {"width", 100}});
  EXPECT_TRUE(wide->has_box());
  // The centre of a box 100 wide.
  EXPECT_EQ(wide->label_obj()->x(), 50);
  EXPECT_EQ(wide->label_obj()->y(), 0);  // no box height: no vertical placement

  auto centre = ui::newLabel({{"text", "abc"}, {"width", 120}, {"height", 80}, {"valign", "center"}});
  // Measured, because centre and bottom placement keep the text's own height: bottom puts the
  // centre half that height above 80.
  double natural = centre->real_label()->height();
  EXPECT_LT(natural, 80);
  EXPECT_EQ(centre->label_obj()->y(), 40);
  centre->setVAlign("bottom");
  EXPECT_DOUBLE_EQ(centre->label_obj()->y(), 80 - natural / 2);

  // Without a valign the text goes to the top. Its y is 40 as for the centred label, but here
  // because the object fills the whole 80.
  auto top = ui::newLabel({{"text", "abc"}, {"width", 120}, {"height", 80}});
  EXPECT_EQ(top->real_label()->height(), 80);  // made as high as the box
  EXPECT_EQ(top->label_obj()->y(), 40);

  auto bare = ui::newLabel({{"text", "abc"}});
  EXPECT_FALSE(bare->has_box());
  EXPECT_EQ(bare->label_obj()->x(), 0);
}

// A font name loses its folder and extension, then _font.jsn may replace it. The replacement
// applies on Android only: ios keeps "Title" with the same file present, and a name not in the
// file stays as it is.
TEST_F(LabelTest, FontNames) {
  EXPECT_EQ(ui::label_font("fonts/Title.ttf"), "Title");
  EXPECT_EQ(ui::label_font("Plain"), "Plain");
  harness::TempDir res;
  engine::Files::write_atomic(res.path() + "/_font.jsn", R"({"Title":"DroidTitle"})");
  harness::Options o;
  o.resource_dir = res.path();
  {
    harness::Harness android(o);
    EXPECT_EQ(ui::label_font("fonts/Title.ttf"), "DroidTitle");
    EXPECT_EQ(ui::label_font("Other"), "Other");
  }
  o.profile = "ios";
  harness::Harness ios(o);
  EXPECT_EQ(ui::label_font("fonts/Title.ttf"), "Title");
}

TEST_F(LabelTest, LegacyLabels) {
  auto empty = ui::newLabel0({{"text", ""}});
  // Creation turns an empty text into one space, but a later setText without a value leaves it
  // truly empty.
  EXPECT_EQ(empty->getText(), " ");
  empty->setText(std::nullopt);
  EXPECT_EQ(empty->getText(), "");

  // Alignments may be words or numbers: a valign of 2 is the bottom, and a halign of 0 further
  // down is the left.
  auto l = ui::newLabel0({{"text", "wwww"}, {"boxsize", {300, 100}}, {"halign", "right"}, {"valign", 2}});
  double w = l->label_obj()->width(), hgt = l->label_obj()->height();
  EXPECT_DOUBLE_EQ(l->label_obj()->x(), 300 - w / 2);
  EXPECT_DOUBLE_EQ(l->label_obj()->y(), 100 - hgt / 2);
  l->setHAlgin(0);
  l->setVAlgin("top");
  EXPECT_DOUBLE_EQ(l->label_obj()->x(), w / 2);
  EXPECT_DOUBLE_EQ(l->label_obj()->y(), hgt / 2);
  l->setHAlgin("middle");
  // A null alignment means the centre: 100 / 2 = 50.
  l->setVAlgin(nullptr);
  EXPECT_DOUBLE_EQ(l->label_obj()->x(), 150);
  EXPECT_DOUBLE_EQ(l->label_obj()->y(), 50);
  // The layout width is that of the box, not of the text.
  EXPECT_EQ(l->tui_content_width(), 300);

  auto wrapped =
      ui::newLabel0({{"text", "one two three four five six"}, {"boxsize", {80, 200}}, {"wrap", true}});
  EXPECT_EQ(wrapped->label_obj()->align(), engine::font::Align::Center);
  EXPECT_GT(wrapped->label_obj()->layout().lines.size(), 1u);
  // A component that isn't a number comes out at full strength, 1, and the call still sets the
  // others.
  wrapped->setFillColor(0.5, "x", nullptr, 1);
  EXPECT_DOUBLE_EQ(wrapped->label_obj()->fillColor().r, 0.5);
  EXPECT_DOUBLE_EQ(wrapped->label_obj()->fillColor().g, 1);
}

// The second argument is the fallback, used when the key is absent or its entry isn't a plain
// text.
TEST_F(LabelTest, LayoutTextComesFromTheLanguageWhenItIsAText) {
  tiltmoss::mgr_lang::init();
  EXPECT_EQ(ui::layout_text("setLeveupTitle", "node"), "Level Clear!");
  EXPECT_EQ(ui::layout_text("rate_button_normal", "node"), "node");  // store-keyed: not a text
  EXPECT_EQ(ui::layout_text("no_such_key", "node"), "node");
}

// Labels of every form on one screen, kept as a picture for a person to look at.
TEST_F(LabelTest, ScreenshotShowsStrokesAndText) {
  auto root = engine::display::getCurrentStage().root();
  auto bg = engine::Rect::create(2000, 2000);
  // About 245, 240, 227 in bytes: too much green for the outline count and too bright for the text
  // count, so the background adds to neither.
  bg->setFillColor(0.96, 0.94, 0.89);
  root->insert(bg);
  auto outlined = ui::newLabel({{"text", "OUTLINE"},
                                {"fontsize", 40},
                                {"color", {255, 255, 255, 255}},
                                {"stroke", "239,71,111,255:stroke_3"},
                                {"width", 300},
                                {"height", 60},
                                {"halign", "center"},
                                {"valign", "center"}});
  outlined->set_x(10);
  outlined->set_y(40);
  root->insert(outlined);
  auto plain = ui::newLabel({{"text", "Plain label"}, {"fontsize", 28}, {"color", {61, 44, 30}}});
  plain->set_x(160);
  plain->set_y(160);
  root->insert(plain);
  auto legacy = ui::newLabel0(
      {{"text", "Legacy, right"}, {"color", {17, 138, 178}}, {"boxsize", {300, 50}}, {"halign", "right"}});
  legacy->set_x(10);
  legacy->set_y(220);
  root->insert(legacy);

  // The two bitmap font labels are here for the eye: no check below is aimed at them.
  auto bmf = tiltmoss::mod_bmflabel::newBMFLabel(
      "Bitmap AV!", tiltmoss::mgr_res::getFileNameArray("fonts/bmf_title.fnt"), "left", "bottom");
  bmf->set_x(10);
  bmf->set_y(300);
  root->insert(bmf);
  auto white = tiltmoss::mod_bmflabel::newBMFLabel(
      "Level 12", tiltmoss::mgr_res::getFileNameArray("fonts/bmf_white.fnt"), "center", "middle");
  white->set_x(180);
  white->set_y(420);
  root->insert(white);

  std::string dir = std::string(TILTMOSS_BUILD_DIR) + "/screenshots";
  std::filesystem::create_directories(dir);
  std::string png = dir + "/labels.png";
  // Drops a picture remembered under this path, so that load reads the file about to be written
  // and not an earlier one.
  engine::image::forget(png);
  ASSERT_TRUE(engine::save_screenshot(h.rt(), png));
  auto bmp = engine::image::load(png);
  ASSERT_NE(bmp, nullptr);
  int stroke_px = 0, text_px = 0;
  // Steps through whole pixels of four bytes and leaves alpha unread.
  for (size_t i = 0; i + 3 < bmp->rgba.size(); i += 4) {
    int r = bmp->rgba[i], g = bmp->rgba[i + 1], b = bmp->rgba[i + 2];
    // A band around the outline's 239, 71, 111, with room for blended edges.
    if (r > 200 && g < 110 && b > 80 && b < 150) ++stroke_px;
    // The same for the plain label's 61, 44, 30.
    if (r < 90 && g < 70 && b < 50) ++text_px;
  }
  // Low limits: they show that outline and text were drawn, not that the letters look right.
  EXPECT_GT(stroke_px, 50);
  EXPECT_GT(text_px, 20);
}

}  // namespace
