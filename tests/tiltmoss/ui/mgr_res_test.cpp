/*
 * Checks how resource names become file paths, and how the text, JSON, sounds, image sheets,
 * images and sprites behind those names are obtained. Each test starts with a small resource tree
 * written to a temporary folder, and only then is a harness created on that folder. A test that
 * wants the game folder's copies selects it through set_priority_path. The lookups that follow are
 * judged by the returned path, by pointer identity where sharing matters, and by the error log
 * where a failure should leave a line.
 */
#include "tiltmoss/ui/mgr_res.h"

#include <gtest/gtest.h>

#include "engine/files.h"
#include "engine/png_fixture.h"
#include "support/harness.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/ui/mod_imagesheet.h"

namespace {

using engine::Files;
using engine::Folder;
namespace mgr_res = tiltmoss::mgr_res;

// A resource folder with a game folder "game" holding its own copy of one image.
class ResFixture : public ::testing::Test {
 protected:
  // The two copies of bg.png differ in size, 8 x 4 shared and 16 x 8 in the game folder, so a
  // loaded width tells which one was found. noimage.jsn has no picture beside it on purpose. Keep
  // the harness last, so that it starts on a complete folder.
  void SetUp() override {
    put("res/images/bg.png", fixture::solid_png(8, 4, 0x336699FF));
    put("res/images/only_shared.png", fixture::solid_png(2, 2, 0xFFFFFFFF));
    put("game/res/images/bg.png", fixture::solid_png(16, 8, 0x993366FF));
    put("tiltmoss_app/level/stages.jsn", "{}");
    put("res/dat/blocks.jsn", sheet_descriptor());
    put("res/dat/blocks.png", fixture::solid_png(40, 20, 0xFFD166FF));
    put("res/dat/keys.jsn", sheet_descriptor());
    put("res/dat/keys.png", fixture::solid_png(40, 20, 0x06D6A0FF));
    put("res/dat/icons.jsn", sheet_descriptor());
    put("res/dat/icons.png", fixture::solid_png(40, 20, 0x118AB2FF));
    put("res/dat/noimage.jsn", sheet_descriptor());
    put("res/dat.v2/plain", sheet_descriptor());  // a descriptor named without an extension
    put("res/dat.v2/plain.png", fixture::solid_png(40, 20, 0xEF476FFF));
    // The hex escape \xBF ends only because '{' is not a hex digit; a letter from a to f directly
    // after it would be read as part of the escape.
    put("res/data.jsn", "\xEF\xBB\xBF{\"a\": 1}");
    put("res/bad.jsn", "{not json");
    put("res/audio/s_click.mp3", "x");
    put("tiltmoss/audio/s_click.mp3", "x");
    put("tiltmoss/audio/s_tick.mp3", "x");
    put("game/res/audio/s_tick.mp3", "x");
    harness::Options o;
    o.resource_dir = res_.path();
    h_ = std::make_unique<harness::Harness>(o);
  }
  // The joined path contains at least the '/' added here, so find_last_of has a match and substr
  // gives the parent folder. A failed ASSERT returns from put alone; the rest of SetUp still runs.
  void put(const std::string& name, const std::string& bytes) {
    std::string p = res_.path() + "/" + name;
    Files::make_dirs(p.substr(0, p.find_last_of('/')));
    ASSERT_TRUE(Files::write_atomic(p, bytes));
  }
  // Two 20 x 20 frames side by side fill the 40 x 20 pictures written in SetUp. Names map to frame
  // numbers counted from 1, so "blue" is the right half, starting at x = 20.
  static std::string sheet_descriptor() {
    return R"({"options": {"frames": [{"x": 0, "y": 0, "width": 20, "height": 20},
                                      {"x": 20, "y": 0, "width": 20, "height": 20}],
                           "sheetContentWidth": 40, "sheetContentHeight": 20},
               "names": {"red": 1, "blue": 2}})";
  }

  // A log that cannot be read becomes an empty string, so a search in it fails the expectation
  // instead of reading an empty optional.
  static std::string error_log() { return Files::read(tiltmoss::log::_getErrorLogFile()).value_or(""); }

  // Declared before the harness, so it is destroyed after it: the folder object outlives the
  // harness that was given its path.
  harness::TempDir res_;
  std::unique_ptr<harness::Harness> h_;
};

// Names beginning with tiltmoss_app/ or tiltmoss/ come back unchanged, even when no such file
// exists. Other names get "res/" in front, or "game/res/" when a priority folder is set and holds
// that file. An unknown folder such as "other", or a file found in neither place, falls back to
// the plain "res/" path.
TEST_F(ResFixture, PathRulesWithAndWithoutTheGameFolder) {
  struct Case {
    std::optional<std::string> priority;
    std::string name, path;
  } cases[] = {
      {std::nullopt, "images/bg.png", "res/images/bg.png"},
      {std::nullopt, "tiltmoss_app/level/stages.jsn", "tiltmoss_app/level/stages.jsn"},
      {"game", "tiltmoss_app/level/stages.jsn", "tiltmoss_app/level/stages.jsn"},
      {"game", "tiltmoss/images/x.png", "tiltmoss/images/x.png"},
      {"game", "images/bg.png", "game/res/images/bg.png"},
      {"game", "images/only_shared.png", "res/images/only_shared.png"},
      {"game", "images/missing.png", "res/images/missing.png"},
      {"other", "images/bg.png", "res/images/bg.png"},
  };
  for (const auto& c : cases) {
    mgr_res::set_priority_path(c.priority);
    EXPECT_EQ(mgr_res::getFileName(c.name), c.path) << c.name << " in " << c.priority.value_or("(none)");
    // Documents is passed in, yet the record names Resource as its folder for every case.
    auto rec = mgr_res::getFileNameArray(c.name, Folder::Documents);
    EXPECT_EQ(rec.dir, Folder::Resource);
  }
  // The folder argument steers only the existence test of the game folder's copy.
  mgr_res::set_priority_path("game");
  EXPECT_EQ(mgr_res::getFileNameArray("images/bg.png", Folder::Documents).fn, "res/images/bg.png");
}

// With the third argument true, callers receive one shared, mutable object, so a change made by
// one holder is seen by the next. Without it each read decodes the file again.
TEST_F(ResFixture, DecodedFilesAreSharedOnlyWhenCached) {
  auto a = mgr_res::readObjfromFile("res/data.jsn", std::nullopt, true);
  auto b = mgr_res::readObjfromFile("res/data.jsn", std::nullopt, true);
  ASSERT_TRUE(a);
  EXPECT_EQ(a.get(), b.get());
  (*a)["changed"] = true;
  EXPECT_TRUE((*mgr_res::readObjfromFile("res/data.jsn", std::nullopt, true)).contains("changed"));
  auto c = mgr_res::readObjfromFile("res/data.jsn");
  auto d = mgr_res::readObjfromFile("res/data.jsn");
  ASSERT_TRUE(c);
  EXPECT_NE(c.get(), d.get());
  // The cached object was changed above. Its absence here shows that an uncached read does not
  // take its content from the cache.
  EXPECT_FALSE(c->contains("changed"));
  EXPECT_EQ((*c)["a"], 1);  // the byte-order mark is skipped

  // A missing file and one that is not valid JSON both give an empty pointer. getResString does
  // not decode, so it still returns the broken file's text.
  EXPECT_FALSE(mgr_res::readObjfromFile("res/missing.jsn", std::nullopt, true));
  EXPECT_FALSE(mgr_res::readObjfromFile("res/bad.jsn", std::nullopt, true));
  EXPECT_FALSE(mgr_res::getResString("res/missing.jsn"));
  EXPECT_EQ(mgr_res::getResString("res/bad.jsn"), "{not json");
}

// s_click exists under res/ and tiltmoss/, and res/ wins. s_tick exists under tiltmoss/ and in the
// game folder, and the game folder is passed over although it is the priority path.
TEST_F(ResFixture, AudioComesFromTheSharedFoldersInOrder) {
  mgr_res::set_priority_path("game");
  EXPECT_EQ(mgr_res::get_audio_path("audio/s_click.mp3"), "res/audio/s_click.mp3");
  EXPECT_EQ(mgr_res::get_audio_path("audio/s_tick.mp3"), "tiltmoss/audio/s_tick.mp3");  // never the game copy
  EXPECT_FALSE(mgr_res::get_audio_path("audio/s_none.mp3"));
  EXPECT_NE(error_log().find("get audio path error not found\taudio/s_none.mp3"), std::string::npos)
      << error_log();
  EXPECT_FALSE(mgr_res::loadSound("audio/s_none.mp3"));
  EXPECT_FALSE(mgr_res::loadStream("audio/s_none.mp3"));
}

TEST_F(ResFixture, SheetsAreBuiltOnceAndMissingOnesStayEmpty) {
  auto a = mgr_res::newImagesheet("dat/blocks.jsn");
  ASSERT_TRUE(a.sheet);
  EXPECT_EQ(a.sheet->frame_count(), 2);
  EXPECT_EQ(a.names["blue"], 2);
  EXPECT_EQ(mgr_res::newImagesheet("dat/blocks.jsn").sheet.get(), a.sheet.get());
  // Naming the folder explicitly yields a different sheet object for the same name, so callers
  // that want to share a sheet must ask for it in the same way.
  EXPECT_NE(mgr_res::newImagesheet("dat/blocks.jsn", Folder::Resource).sheet.get(), a.sheet.get());

  EXPECT_FALSE(mgr_res::newImagesheet("dat/missing.jsn").sheet);
  auto no_image = mgr_res::newImagesheet("dat/noimage.jsn");
  EXPECT_FALSE(no_image.sheet);
  // The names are filled in even though the picture is missing. Test the sheet pointer, not the
  // names, to learn whether a sheet is usable.
  EXPECT_EQ(no_image.names["red"], 1);
}

TEST_F(ResFixture, TheSheetImageIsTheDescriptorWithItsExtensionMadePng) {
  struct Case {
    const char* descriptor;
    const char* image;
  } cases[] = {
      {"res/dat/blocks.jsn", "res/dat/blocks.png"},
      {"res/dat/blocks.v2.jsn", "res/dat/blocks.v2.png"},  // only the last extension
      {"res/dat/blocks", "res/dat/blocks.png"},            // none: appended
      {"res/dat.v2/blocks", "res/dat.v2/blocks.png"},      // a point in a folder is no extension
      {"blocks", "blocks.png"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tiltmoss::mod_imagesheet::sheet_image_name(c.descriptor), c.image) << c.descriptor;
  // The same rule through a real load: cutting "res/dat.v2/plain" at its last point would look for
  // "res/dat.png", which the fixture does not have.
  auto plain = mgr_res::newImagesheet("dat.v2/plain");
  ASSERT_TRUE(plain.sheet);
  EXPECT_EQ(plain.sheet->frame_count(), 2);
}

// Sheets of the wanted type load one per 50 ms step, and the callback runs one step after the
// last. Here blocks is ready at 50 ms, keys at 100 ms and the callback comes at 150 ms. The icons
// entry between them is of another type and costs no step.
TEST_F(ResFixture, PreloadPacesSheetsOfOneTypeAndUnloadsThem) {
  engine::json list = engine::json::array({{{"type", "game"}, {"fn", "dat/blocks.jsn"}},
                                           {{"type", "menu"}, {"fn", "dat/icons.jsn"}},
                                           {{"type", "game"}, {"fn", "dat/keys.jsn"}}});
  int called = 0;
  mgr_res::load_imagelist(
      "game", [&] { ++called; }, list);
  EXPECT_FALSE(mgr_res::sheet_cached("dat/blocks.jsn"));  // nothing in the calling frame
  h_->advance_ms(50);
  EXPECT_TRUE(mgr_res::sheet_cached("dat/blocks.jsn"));
  EXPECT_FALSE(mgr_res::sheet_cached("dat/keys.jsn"));
  h_->advance_ms(50);
  EXPECT_TRUE(mgr_res::sheet_cached("dat/keys.jsn"));
  EXPECT_EQ(called, 0);
  h_->advance_ms(50);
  EXPECT_EQ(called, 1);
  EXPECT_FALSE(mgr_res::sheet_cached("dat/icons.jsn"));
  // A long extra wait shows that the pacing stops after the callback and does not start over.
  h_->advance_ms(500);
  EXPECT_EQ(called, 1);

  // Unloading is given the type only, not the list.
  mgr_res::unload_imagelist("game");
  EXPECT_FALSE(mgr_res::sheet_cached("dat/blocks.jsn"));
  EXPECT_FALSE(mgr_res::sheet_cached("dat/keys.jsn"));

  // No list at all: nothing happens, the callback never runs.
  mgr_res::load_imagelist(std::nullopt, [&] { ++called; });
  h_->advance_ms(500);
  EXPECT_EQ(called, 1);

  mgr_res::load_imagelist(
      std::nullopt, [&] { ++called; }, list);
  // Without a type every entry is taken: three sheets and then the callback fit well within 1000
  // ms.
  h_->advance_ms(1000);
  EXPECT_EQ(called, 2);
  EXPECT_TRUE(mgr_res::sheet_cached("dat/icons.jsn"));
  mgr_res::unload_imagelist();
  EXPECT_FALSE(mgr_res::sheet_cached("dat/icons.jsn"));
}

}  // namespace

namespace {

// A reference is a plain name, a pair with an empty first part, which means the same as the plain
// name, or a descriptor with a frame name.
TEST_F(ResFixture, ImagesFromNamesPairsAndSheetFrames) {
  mgr_res::set_priority_path("game");
  auto plain = mgr_res::newImage("images/bg.png");
  ASSERT_TRUE(plain && plain->loaded());
  EXPECT_EQ(plain->width(), 16);  // the game folder's copy, at its real size
  auto paired = mgr_res::newImage(engine::json::array({"", "images/bg.png"}));
  ASSERT_TRUE(paired && paired->loaded());
  EXPECT_EQ(paired->path(), plain->path());
  EXPECT_EQ(paired->width(), plain->width());

  auto frame = mgr_res::newImage(engine::json::array({"dat/blocks.jsn", "blue"}));
  ASSERT_TRUE(frame && frame->loaded());
  EXPECT_EQ(frame->sheetFrame(), 2);
  // 20 is the frame's width; the whole sheet would be 40.
  EXPECT_EQ(frame->width(), 20);

  // Whatever is missing leaves an empty image, never a crash.
  for (const engine::json& ref :
       {engine::json("images/missing.png"), engine::json::array({"dat/blocks.jsn", "green"}),
        engine::json::array({"dat/missing.jsn", "red"}), engine::json::array({"dat/noimage.jsn", "red"}),
        engine::json(42)}) {
    auto img = mgr_res::newImage(ref);
    // Even the number 42, which is no reference at all, gives an object. Callers therefore test
    // loaded() rather than the pointer.
    ASSERT_TRUE(img) << ref.dump();
    EXPECT_FALSE(img->loaded()) << ref.dump();
    EXPECT_EQ(img->width(), 0) << ref.dump();
  }
  EXPECT_NE(error_log().find("cannot load image sheet\tres/dat/missing.jsn"), std::string::npos)
      << error_log();
  EXPECT_NE(error_log().find("no frame"), std::string::npos);
}

// The second part of the reference picks the starting frame, "blue" being 2, while the sprite
// still holds both frames of the sheet. The name table is kept in the sprite's fields.
TEST_F(ResFixture, SpritesRunAllNamedFramesAndSwitchByName) {
  engine::json options = {{"time", 0}};
  auto sprite = mgr_res::newSprite(engine::json::array({"dat/blocks.jsn", "blue"}), options);
  ASSERT_TRUE(sprite);
  EXPECT_EQ(options, (engine::json{{"time", 0}}));  // the caller's options are not changed
  EXPECT_EQ(sprite->numFrames(), 2);
  EXPECT_EQ(sprite->sheetFrame(), 2);
  EXPECT_EQ(sprite->fields["defaultFrameIndex"], 2);
  EXPECT_EQ(sprite->fields["_framenames"]["red"], 1);

  mgr_res::setFramebyName(sprite, "red");
  EXPECT_EQ(sprite->sheetFrame(), 1);
  mgr_res::setFramebyName(sprite, "green");  // unknown: logged, frame kept
  EXPECT_EQ(sprite->sheetFrame(), 1);
  EXPECT_NE(error_log().find("no frame named\tgreen"), std::string::npos) << error_log();

  // Played without options: frames 1 .. n, 100 ms each, for ever.
  sprite->play();
  int seen2 = 0, seen1 = 0;
  // Counts which frame shows over 30 engine frames. Both must appear more than five times, so a
  // sprite that stops on either one fails.
  for (int i = 0; i < 30; ++i) {
    h_->frames(1);
    (sprite->sheetFrame() == 2 ? seen2 : seen1)++;
  }
  EXPECT_GT(seen1, 5);
  EXPECT_GT(seen2, 5);

  // Unlike newImage, a missing sheet gives a null pointer here, so callers must check it.
  EXPECT_FALSE(mgr_res::newSprite(engine::json::array({"dat/missing.jsn", "red"})));
}

}  // namespace
