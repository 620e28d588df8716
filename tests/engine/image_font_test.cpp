/*
 * Checks how image sizes are read from file headers, how sheets are cut into frames, and how font
 * names turn into face files and measured text. The image tests write small fixtures into a
 * temporary folder and read them back through the engine. The font tests go from name to face and
 * then to layout, and one of them scans the resource and source folders for font names, so it
 * depends on those trees being present. The record of unmapped names outlives a single call, which
 * is why the reporting test uses a name of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include "engine/files.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/image_sheet.h"
#include "png_fixture.h"
#include "support/harness.h"

namespace {

using engine::Files;

// The header of a baseline JPEG up to its frame: SOI, an APP0 segment, SOF0 with the size.
std::string jpeg_header(int w, int h) {
  std::string s = "\xFF\xD8";
  // The explicit lengths keep the zero bytes: built from the bare literal, the string would end at
  // the first of them. The segment length 0x10 is 16, the 18 bytes less the two of the marker.
  s += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
  s += std::string("\xFF\xC0\x00\x11\x08", 5);
  // SOF0 stores the height before the width, each with the high byte first. For 640 x 1136 the
  // bytes are 04 70 and then 02 80.
  s.push_back(static_cast<char>(h >> 8));
  s.push_back(static_cast<char>(h & 0xFF));
  s.push_back(static_cast<char>(w >> 8));
  s.push_back(static_cast<char>(w & 0xFF));
  // Three components of three bytes follow their count. With the length, precision and size fields
  // that makes the 17 bytes declared as 0x11.
  s += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
  return s;
}

TEST(ImageSize, ReadsRealSizesFromTheFiles) {
  harness::TempDir dir;
  struct Case {
    std::string name, bytes;
    std::optional<std::pair<int, int>> size;
  } cases[] = {
      {"a.png", fixture::solid_png(37, 5, 0xFF0000FF), std::make_pair(37, 5)},
      {"b.jpg", jpeg_header(640, 1136), std::make_pair(640, 1136)},
      {"c.png", "not an image", std::nullopt},
      {"d.png", std::string("\x89PNG\r\n\x1a\n", 8), std::nullopt},  // cut short
      {"e.jpg", "\xFF\xD8\xFF", std::nullopt},
  };
  for (const auto& c : cases) {
    std::string p = dir.path() + "/" + c.name;
    ASSERT_TRUE(Files::write_atomic(p, c.bytes));
    auto s = engine::image::read_size(p);
    // Comparing presence first, and stopping on a mismatch, makes it valid to dereference c.size
    // below.
    ASSERT_EQ(s.has_value(), c.size.has_value()) << c.name;
    if (s) {
      EXPECT_EQ(std::make_pair(s->width, s->height), *c.size) << c.name;
    }
  }
  EXPECT_FALSE(engine::image::read_size(dir.path() + "/missing.png"));
}

TEST(ImageSheet, FramesFromATableOrAGrid) {
  harness::TempDir dir;
  std::string p = dir.path() + "/s.png";
  ASSERT_TRUE(Files::write_atomic(p, fixture::solid_png(40, 20, 0xFFFFFFFF)));
  // The second frame is a trimmed one: 10 x 8 pixels stored in the sheet stand for a 20 x 20
  // source, set 5 in from the left.
  auto sheet = engine::ImageSheet::create(p, {{"frames",
                                               {{{"x", 0}, {"y", 0}, {"width", 20}, {"height", 20}},
                                                {{"x", 20},
                                                 {"y", 2},
                                                 {"width", 10},
                                                 {"height", 8},
                                                 {"sourceX", 5},
                                                 {"sourceWidth", 20},
                                                 {"sourceHeight", 20}}}},
                                              {"sheetContentWidth", 40},
                                              {"sheetContentHeight", 20}});
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->frame_count(), 2);
  // Frames are numbered from 1, so with two frames both 0 and 3 are out of range and give null.
  EXPECT_EQ(sheet->frame(0), nullptr);
  EXPECT_EQ(sheet->frame(3), nullptr);
  // The first frame names no source size and takes its own width, 20.
  EXPECT_EQ(sheet->frame(1)->sourceWidth, 20);
  EXPECT_EQ(sheet->frame(2)->x, 20);
  EXPECT_EQ(sheet->frame(2)->sourceX, 5);
  EXPECT_EQ(sheet->frame(2)->sourceHeight, 20);

  auto grid = engine::ImageSheet::create(p, {{"width", 10}, {"height", 10}, {"numFrames", 6}});
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->frame_count(), 6);
  // The sheet is 40 wide, so a row holds four cells of 10. Frame 6 is the second cell of the
  // second row, at 10, 10.
  EXPECT_EQ(grid->frame(6)->x, 10);
  EXPECT_EQ(grid->frame(6)->y, 10);

  EXPECT_FALSE(engine::ImageSheet::create(dir.path() + "/missing.png", {{"width", 10}, {"height", 10}}));
  // A table without frames is refused even though the image itself is readable.
  EXPECT_FALSE(engine::ImageSheet::create(p, {{"frames", engine::json::array()}}));
}

TEST(Font, PlatformNamesMapToDejaVuFaces) {
  // Names without a face of their own fall back by their text: SomethingBold gets the bold sans
  // face, while Title and the empty name get the regular one.
  struct Case {
    std::string name, face;
  } cases[] = {{engine::font::kSystemFont, "DejaVuSans.ttf"},
               {engine::font::kSystemFontBold, "DejaVuSans-Bold.ttf"},
               {"HelveticaNeue-Bold", "DejaVuSans-Bold.ttf"},
               {"AmericanTypewriter-Bold", "DejaVuSerif-Bold.ttf"},
               {"SomethingBold", "DejaVuSans-Bold.ttf"},
               {"Title", "DejaVuSans.ttf"},
               {"", "DejaVuSans.ttf"}};
  for (const auto& c : cases) {
    std::string path = engine::font::face_path(c.name);
    // The leading slash makes the whole file name count, not just its ending.
    EXPECT_TRUE(path.ends_with("/" + c.face)) << c.name << " -> " << path;
    EXPECT_TRUE(Files::exists(path)) << path;
  }
}

// Every font name that a shipped layout or resource file, or the code, asks for has a face of
// its own, and every face is installed.
TEST(Font, EveryNameAskedForIsMappedToAnInstalledFace) {
  namespace fs = std::filesystem;
  std::set<std::string> names;
  // Both patterns capture the name between the quotes and need at least one character, so an empty
  // font name is not collected.
  const std::regex in_data(R"re("font"\s*:\s*"([^"]+)")re");
  // In code a name is found after an assignment to font, in a setFont call, or as the fallback
  // given to font.value_or. A name passed in another way escapes this scan.
  const std::regex in_code(R"re((?:font\s*=|setFont\(|font\.value_or\()\s*"([^"]+)")re");
  auto collect = [&](const fs::path& root, const std::regex& re, std::initializer_list<const char*> exts) {
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (!e.is_regular_file()) continue;
      std::string ext = e.path().extension().string();
      if (std::find(exts.begin(), exts.end(), ext) == exts.end()) continue;
      auto text = Files::read(e.path().string());
      if (!text) continue;
      // The matches point into text, so each name is copied into the set before text goes out of
      // scope.
      for (std::sregex_iterator it(text->begin(), text->end(), re), end; it != end; ++it)
        names.insert((*it)[1]);
    }
  };
  collect(harness::resource_dir(), in_data, {".tui", ".ccb", ".jsn", ".json"});
  collect(harness::source_dir() + "/src", in_code, {".cpp", ".h"});
  // Without this check, a wrong folder or a broken pattern would leave the set empty and the loop
  // below would pass without testing a name.
  ASSERT_FALSE(names.empty());
  for (const auto& n : names) EXPECT_TRUE(engine::font::is_mapped(n)) << n;
  for (const auto& f : engine::font::mapped_faces()) EXPECT_TRUE(Files::exists(f)) << f;
}

TEST(Font, ANameWithoutAFaceIsReportedOnce) {
  const std::string name = "NoSuchFace-Bold-for-the-report-test";
  EXPECT_FALSE(engine::font::is_mapped(name));
  // Asking is_mapped() does not record the name; face_path() does.
  EXPECT_EQ(engine::font::unmapped_names().count(name), 0u);
  testing::internal::CaptureStderr();
  engine::font::face_path(name);
  engine::font::face_path(name);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(engine::font::unmapped_names().count(name), 1u);
  // The second search starts just past the first hit, so a repeated report from the second call
  // would be found.
  size_t first = err.find(name);
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find(name, first + name.size()), std::string::npos) << err;
  testing::internal::CaptureStderr();
  engine::font::face_path(engine::font::kSystemFont);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Font, LayoutMeasuresLinesAndWrapsToTheBox) {
  using engine::font::layout;
  auto one = layout(engine::font::kSystemFont, 20, "Hello");
  ASSERT_EQ(one.lines.size(), 1u);
  EXPECT_GT(one.width, 20);
  EXPECT_GT(one.height, 15);
  EXPECT_EQ(one.height, one.line_height);

  auto bold = layout(engine::font::kSystemFontBold, 20, "Hello");
  EXPECT_GT(bold.width, one.width);
  auto big = layout(engine::font::kSystemFont, 40, "Hello");
  // Doubling the size doubles the width only roughly, hence the tolerance of 3.
  EXPECT_NEAR(big.width, 2 * one.width, 3);

  auto two = layout(engine::font::kSystemFont, 20, "Hello\nworld");
  EXPECT_EQ(two.lines, (std::vector<std::string>{"Hello", "world"}));
  EXPECT_DOUBLE_EQ(two.height, 2 * two.line_height);

  auto wrapped = layout(engine::font::kSystemFont, 20, "one two three four five six", 90);
  EXPECT_GT(wrapped.lines.size(), 2u);
  // Once a box width is given, the result reports that width, not the width of the longest line.
  // The lines themselves must each fit in it.
  EXPECT_EQ(wrapped.width, 90);
  for (size_t i = 0; i < wrapped.lines.size(); ++i) EXPECT_LE(wrapped.line_widths[i], 90) << wrapped.lines[i];

  auto boxed = layout(engine::font::kSystemFont, 20, "x", 100, 80);
  EXPECT_EQ(boxed.width, 100);
  // A box height larger than the text is likewise reported as given.
  EXPECT_EQ(boxed.height, 80);

  auto lone = layout(engine::font::kSystemFont, 20, "Incomprehensibilities", 30);
  EXPECT_EQ(lone.lines.size(), 1u);  // a word wider than the box stands alone
}

}  // namespace
