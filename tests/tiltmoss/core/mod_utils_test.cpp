// The toolbox: protected calls, files and paths, platform queries, texts, tables, time and the
// device id.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "engine/display.h"
#include "engine/native_ext.h"
#include "engine/png_fixture.h"
#include "engine/stage.h"
#include "tiltmoss/fw_data_support.h"

namespace {

using engine::json;
using fw_data_test::options;
using fw_data_test::read_or_empty;
using fw_data_test::Resources;
using fw_data_test::start_core;
namespace mod_utils = tiltmoss::mod_utils;
namespace mod_data = tiltmoss::mod_data;
using Pieces = std::vector<std::string>;

// Counts line ends, not lines: a last line without "\r\n" is not counted. The search goes on two
// characters later, past the pair just found.
size_t count_lines(const std::string& text) {
  size_t n = 0;
  for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++n;
  return n;
}

// ---------------------------------------------------------------- protected calls

TEST(ProtectedCalls, ScallGivesResultAndFlagAndLogsFailuresInTwoLines) {
  harness::Harness h(options("ios"));
  auto ok = mod_utils::scall([](int a, int b) { return a + b; }, 2, 3);
  EXPECT_TRUE(ok.ok);
  EXPECT_EQ(ok.value, 5);
  // An empty std::function and a null function pointer are both reported as a failed call without
  // being called.
  std::function<void()> none;
  auto absent = mod_utils::scall(none);
  EXPECT_FALSE(absent.ok);
  EXPECT_FALSE(absent.value);
  void (*null_fn)() = nullptr;
  EXPECT_FALSE(mod_utils::scall(null_fn).ok);
  // Calling nothing is no error worth a log entry; only a thrown exception writes one.
  EXPECT_EQ(read_or_empty(tiltmoss::log::_getErrorLogFile()), "");

  auto failed = mod_utils::scall([]() -> int { throw std::runtime_error("boom"); });
  EXPECT_FALSE(failed.ok);
  EXPECT_FALSE(failed.value);
  std::string log = read_or_empty(tiltmoss::log::_getErrorLogFile());
  // One line names the place of the failure and the next carries the exception's text.
  EXPECT_EQ(count_lines(log), 2u);
  EXPECT_NE(log.find("!!!error in scall : file: mod_utils.h line: "), std::string::npos);
  EXPECT_NE(log.find("boom\r\n"), std::string::npos);
  auto void_ok = mod_utils::scall([] {});
  EXPECT_TRUE(void_ok.ok);
}

TEST(ProtectedCalls, SafeCallLogsUnderItsNameThenRunsTheErrorCallback) {
  harness::Harness h(options("ios"));
  std::vector<std::string> seen;
  // The arguments are the name, the error callback, the function and then whatever the function
  // takes. A null callback is allowed, and the result is 1 + 2 + 3 + 4 + 5 + 6 = 21.
  auto r = mod_utils::safe_call(
      "sum", nullptr, [](int a, int b, int c, int d, int e, int f) { return a + b + c + d + e + f; }, 1, 2, 3,
      4, 5, 6);
  EXPECT_EQ(r, 21);
  auto failed = mod_utils::safe_call(
      "parse",
      [&] {
        // The callback counts the lines already in the log. Seeing 2 proves that the failure is
        // written before the callback runs, so a callback may rely on the log being complete.
        seen.push_back("callback after " +
                       std::to_string(count_lines(read_or_empty(tiltmoss::log::_getErrorLogFile()))));
      },
      [] { throw 7; });
  // The thrown value is a plain int, so the call catches more than the standard exception types.
  EXPECT_FALSE(failed);
  EXPECT_EQ(seen, Pieces{"callback after 2"});
  std::string log = read_or_empty(tiltmoss::log::_getErrorLogFile());
  EXPECT_NE(log.find("=================Error in safe_call :parse\r\n"), std::string::npos);
  // A failing error callback is caught too.
  EXPECT_FALSE(mod_utils::safe_call(
      "x", [] { throw 1; }, [] { throw 2; }));
}

TEST(ProtectedCalls, DelayScallRunsLaterWithTheArgumentsOfTheCall) {
  harness::Harness h(options("ios"));
  std::vector<int> got;
  int a = 1;
  std::string b = "2";
  // The arguments are copied at the call, so the later changes to a and b don't matter: 1 * 10 + 2
  // = 12, where the new values would give 59. The lambda holds got by reference, so got must still
  // exist when it runs.
  mod_utils::delay_scall([&](int x, const std::string& y) { got.push_back(x * 10 + std::stoi(y)); }, a, b);
  a = 5;
  b = "9";
  // A failure in a delayed call happens inside a later frame, where the caller can no longer catch
  // it. It ends in the log and doesn't stop the frames.
  mod_utils::delay_scall([] { throw std::runtime_error("late failure"); });
  h.frames(2);  // 67 ms
  EXPECT_TRUE(got.empty());
  h.frames(2);
  EXPECT_EQ(got, std::vector<int>{12});
  EXPECT_NE(read_or_empty(tiltmoss::log::_getErrorLogFile()).find("late failure"), std::string::npos);
}

// ---------------------------------------------------------------- files and paths

TEST(UtilFiles, PathTexts) {
  using Split = std::optional<std::pair<std::string, std::string>>;
  // One closing slash is removed before the split, so "a/b/" gives "a" and "b". "a//" still ends
  // in a slash after that and has no name left, so there is no result, as with "c", which has no
  // slash. "/c" does split, with an empty folder.
  struct Case {
    std::string path;
    Split split;
  } cases[] = {
      {"a/b/c", std::make_pair("a/b", "c")},
      {"a/b/", std::make_pair("a", "b")},
      {"/c", std::make_pair("", "c")},
      {"c", std::nullopt},
      {"a//", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(mod_utils::split_file_name(c.path), c.split);
    // get_path is the first half of the same split and is absent whenever the split is.
    EXPECT_EQ(mod_utils::get_path(c.path), c.split ? std::optional(c.split->first) : std::nullopt);
  }
  EXPECT_EQ(mod_utils::remove_last_slash("a/b/"), "a/b");
  // Only the last extension is replaced.
  EXPECT_EQ(mod_utils::change_file_ext("a.b.c", ".png"), "a.b.png");
  // A dot in a folder name is no extension, so the new one is added at the end instead of
  // replacing ".old/file".
  EXPECT_EQ(mod_utils::change_file_ext("dir.old/file", ".png"), "dir.old/file.png");
  EXPECT_EQ(mod_utils::get_file_ext("a.tar.gz"), ".gz");
  EXPECT_EQ(mod_utils::get_file_ext("a."), ".");
  EXPECT_EQ(mod_utils::get_file_ext("dir.d/a"), std::nullopt);
}

TEST(UtilFiles, WholeFileHelpers) {
  harness::Harness h(options("android"));
  std::string docs = h.documents();
  // An absent path is ignored silently, and loading from one gives no value.
  mod_utils::append_to_file(std::nullopt, "nothing");
  mod_utils::append_to_file(docs + "/lines.txt", "one");
  // Each call adds its own line end, so callers pass the text without one.
  mod_utils::append_to_file(docs + "/lines.txt", "two");
  EXPECT_EQ(mod_utils::load_string_from_file(docs + "/lines.txt"), "one\r\ntwo\r\n");
  EXPECT_EQ(mod_utils::load_string_from_file(docs + "/missing"), std::nullopt);
  EXPECT_EQ(mod_utils::load_string_from_file(std::nullopt), std::nullopt);

  h.write_document("dest.txt", "keep");
  // A missing source must be noticed before the destination is opened for writing, or the old
  // content would be lost. The "keep" read back below proves that it survives.
  EXPECT_FALSE(mod_utils::copy_file(docs + "/missing", docs + "/dest.txt"));
  EXPECT_EQ(h.read_document("dest.txt"), "keep");
  EXPECT_TRUE(mod_utils::copy_file(docs + "/lines.txt", docs + "/dest.txt"));
  EXPECT_EQ(h.read_document("dest.txt"), "one\r\ntwo\r\n");
  // Copying creates no folders; the destination folder must be there already.
  EXPECT_FALSE(mod_utils::copy_file(docs + "/lines.txt", docs + "/no/such/dir/x"));

  // The last part of the path is taken as a file name, so the folders x, y and z are made but not
  // file.txt. forcemkdir below makes every part a folder.
  mod_utils::forcemkfiledir(docs + "/x/y/z/file.txt");
  EXPECT_TRUE(std::filesystem::is_directory(docs + "/x/y/z"));
  EXPECT_FALSE(std::filesystem::exists(docs + "/x/y/z/file.txt"));
  mod_utils::forcemkdir(docs + "/p/q");
  EXPECT_TRUE(std::filesystem::is_directory(docs + "/p/q"));

  EXPECT_TRUE(mod_utils::file_exists("lines.txt", engine::Folder::Documents));
  // This is the folder made above: a folder counts as existing too.
  EXPECT_TRUE(mod_utils::file_exists("x", engine::Folder::Documents));
  EXPECT_FALSE(mod_utils::file_exists("nope", engine::Folder::Documents));
  EXPECT_FALSE(mod_utils::file_exists("../outside", engine::Folder::Documents));
  EXPECT_EQ(mod_utils::path_for_file_safe("a.jsn", engine::Folder::Documents), docs + "/a.jsn");
}

TEST(UtilFiles, AndroidResourcesAreLookedUpInTheShippedIndex) {
  Resources res;
  res.write("res/present.png", "x");
  res.write("res/listed_only.png", "x");
  harness::Harness plain(options("android", res.path()));
  // Without an index the resources are probed as files.
  EXPECT_TRUE(mod_utils::file_exists("res/present.png", engine::Folder::Resource));
  EXPECT_FALSE(mod_utils::file_exists("res/absent.png", engine::Folder::Resource));
  // The first harness is stopped before the index is written, so the second one finds the index
  // from its very start.
  plain.stop();

  res.write("index.jsn", R"({"res/listed_only.png": 1, "res/ghost.png": 1})");
  harness::Harness indexed(options("android", res.path()));
  // The index alone decides here: the ghost entry has no file behind it and is reported as
  // existing, while a real file that is not listed is reported as absent. A shipped index must
  // therefore match the resources.
  EXPECT_TRUE(mod_utils::file_exists("res/ghost.png", engine::Folder::Resource));
  EXPECT_FALSE(mod_utils::file_exists("res/present.png", engine::Folder::Resource));
  // An absent folder probes the resources without the index.
  EXPECT_TRUE(mod_utils::file_exists("res/present.png"));
  indexed.stop();

  // The same folder with its index still in place: on iOS the files themselves are probed, so both
  // answers turn round.
  harness::Harness ios(options("ios", res.path()));
  EXPECT_TRUE(mod_utils::file_exists("res/present.png", engine::Folder::Resource));
  EXPECT_FALSE(mod_utils::file_exists("res/ghost.png", engine::Folder::Resource));
}

TEST(UtilFiles, FrameworkPathsPreferTheAppsOwnFiles) {
  Resources res;
  res.write("res/both.tui", "{}");
  res.write("tiltmoss_app/tui/both.tui", "{}");
  res.write("tiltmoss_app/tui/app.tui", "{}");
  res.write("res/ccb/ccb.tui", "{}");
  res.write("tiltmoss_app/images/btn.png", "x");
  res.write("tiltmoss_app/images/dark/styled.png", "x");
  harness::Harness h(options("ios", res.path()));
  // A file in res wins over one of the same name under tiltmoss_app.
  EXPECT_EQ(mod_utils::get_tiltmoss_tui_path("both.tui"), "res/both.tui");
  EXPECT_EQ(mod_utils::get_tiltmoss_tui_path("app.tui"), "tiltmoss_app/tui/app.tui");
  EXPECT_EQ(mod_utils::get_tiltmoss_tui_path("ccb.tui"), "res/ccb/ccb.tui");
  // The last choice is the framework's own folder, returned without a check that the file exists.
  // A caller gets a path in any case and can't use it as proof of a file.
  EXPECT_EQ(mod_utils::get_tiltmoss_tui_path("none.tui"), "tiltmoss/tui/none.tui");
  EXPECT_EQ(mod_utils::get_tiltmoss_image_path("btn.png"), "tiltmoss_app/images/btn.png");
  // With a style the style's folder is tried first. There is no dark/btn.png, so the plain image
  // is used.
  EXPECT_EQ(mod_utils::get_tiltmoss_image_path("btn.png", "dark"), "tiltmoss_app/images/btn.png");
  EXPECT_EQ(mod_utils::get_tiltmoss_image_path("styled.png", "dark"), "tiltmoss_app/images/dark/styled.png");
  EXPECT_EQ(mod_utils::get_tiltmoss_image_path("fw.png"), "tiltmoss/images/fw.png");
}

TEST(UtilFiles, SavedFileReaderAndWriter) {
  harness::Harness h(options("android"));
  start_core();
  EXPECT_TRUE(mod_utils::write_file_jsnobj("gta_params.jsn", engine::Folder::Documents, {{"a", 1}}));
  // The saved text is not plain JSON: it starts with the mark "zzz" and has to be read back
  // through the matching reader.
  EXPECT_EQ(h.read_document("gta_params.jsn")->substr(0, 3), "zzz");
  EXPECT_EQ(mod_utils::read_file_jsnobj("gta_params.jsn", engine::Folder::Documents), (json{{"a", 1}}));
  EXPECT_TRUE(mod_utils::read_file_jsnobj("missing.jsn", engine::Folder::Documents).is_null());
  // A folder that doesn't exist is not created, and the failure comes back as false instead of an
  // exception. A name that leads out of the folder fails in the same way.
  EXPECT_FALSE(mod_utils::write_file_jsnobj("no/dir/x.jsn", engine::Folder::Documents, {{"a", 1}}));
  EXPECT_FALSE(mod_utils::write_file_jsnobj("../x.jsn", engine::Folder::Documents, {{"a", 1}}));
  // A UTF-8 byte order mark in front of the text is skipped; the JSON parser is given only what
  // follows.
  EXPECT_EQ(mod_utils::safe_jsn_decode(std::string_view("\xEF\xBB\xBF[1]")), json::array({1}));
  // Decoding runs inside safe_call, so broken text gives null and leaves a log entry under the
  // name safeJsnDecode.
  EXPECT_TRUE(mod_utils::safe_jsn_decode(std::string_view("{bad")).is_null());
  EXPECT_NE(read_or_empty(tiltmoss::log::_getErrorLogFile()).find("Error in safe_call :safeJsnDecode"),
            std::string::npos);
  EXPECT_TRUE(mod_utils::jsn_zzz_decode(std::nullopt).is_null());
}

// ---------------------------------------------------------------- platform and device

TEST(Platform, StoreDeviceAndOrientationByProfile) {
  // The type is optional because a store outside the three known ones has no number.
  struct Case {
    const char* profile;
    const char* target;
    std::optional<int> type;
    const char* device;
  } cases[] = {
      {"simulator", "apple", 1, "mobile"},       {"ios", "apple", 1, "mobile"},
      {"tablet", "apple", 1, "tablet"},          {"android", "google", 2, "mobile"},
      {"android_tablet", "google", 2, "tablet"}, {"amazon", "amazon", 3, "tablet"},
      {"amazon_phone", "amazon", 3, "mobile"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    // The profile is fixed when a harness is built, so each row gets a fresh one.
    harness::Harness h(options(c.profile));
    EXPECT_EQ(mod_utils::get_target(), c.target);
    EXPECT_EQ(mod_utils::get_target_type(), c.type);
    EXPECT_EQ(mod_utils::get_device(), c.device);
    EXPECT_EQ(mod_utils::get_device_type(), std::string(c.device) == "tablet" ? 2 : 1);
    EXPECT_EQ(mod_utils::is_android(), h.rt().profile().platform == "android");
    EXPECT_EQ(mod_utils::is_apple(), h.rt().profile().platform == "ios");
    EXPECT_EQ(mod_utils::is_simulator(), std::string(c.profile) == "simulator");
    EXPECT_EQ(mod_utils::get_orientation_type(), 1);
  }
}

TEST(Platform, TabletRuleAtFiveInches) {
  harness::Harness h(options("android"));
  // The cases change the profile while one harness runs, so these queries must work from the
  // current values and not from an answer kept since the first call.
  auto& p = h.rt().mutable_profile();
  struct Case {
    std::optional<double> w, hgt;
    const char* device;
  } cases[] = {{2.8, 5.0, "mobile"},
               {2.8, 5.1, "tablet"},
               {5.1, 2.8, "tablet"},
               {std::nullopt, std::nullopt, "mobile"}};
  // The longer side decides, whichever way round it is given, and it must be more than 5 inches:
  // 5.0 is still a phone and 5.1 is a tablet. An unknown size counts as a phone.
  for (const auto& c : cases) {
    p.inches_width = c.w;
    p.inches_height = c.hgt;
    EXPECT_EQ(mod_utils::get_device(), c.device);
  }
  // An unknown store keeps its name but gets no type number.
  p.store_target = "other";
  EXPECT_EQ(mod_utils::get_target(), "other");
  EXPECT_EQ(mod_utils::get_target_type(), std::nullopt);
  // A square stage counts as type 2, whereas the starting stage of each profile above gave type 1.
  h.rt().service<engine::Stage>().set_content_size(480, 480);
  EXPECT_EQ(mod_utils::get_orientation_type(), 2);
}

TEST(Platform, DeviceIdFromTheExtension) {
  // On Android the answer is split at "|": the first piece is the id, the second the uuid, and
  // further pieces are ignored. iOS takes the whole answer as the id, even with a "|" in it. The
  // simulator ignores the answer and gives fixed texts.
  struct Case {
    const char* profile;
    std::optional<std::string> answer;
    std::string id, uuid;
  } cases[] = {
      {"simulator", "x|y", "simulator_device_id", "simulator_uuid"},
      {"android", "abc|def", "abc", "def"},
      {"android", "abc", "abc", ""},
      {"android", "abc|def|ghi", "abc", "def"},
      {"android", "", "a1b2c3d4e5f60718", ""},  // the platform's own id
      {"android", std::nullopt, "a1b2c3d4e5f60718", "38400000-8cf0-11bd-b23e-10b96e40000d"},
      {"ios", std::nullopt, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", ""},
      {"ios", "ifa|not split", "ifa|not split", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + c.answer.value_or("(profile)"));
    harness::Harness h(options(c.profile));
    // The answer has to be set before the first query, because it is asked for just once per run.
    // An absent answer leaves the extension with the one from the profile.
    engine::NativeExt::load(h.rt(), "plugin.tkext")->set_getifa(c.answer);
    EXPECT_EQ(mod_utils::get_device_id(), c.id);
    EXPECT_EQ(mod_utils::get_device_id(true), c.uuid);
  }
}

TEST(Platform, DeviceIdIsAskedForOncePerRun) {
  harness::Harness h(options("android"));
  auto* ext = engine::NativeExt::load(h.rt(), "plugin.tkext");
  ext->set_getifa("one|u");
  EXPECT_EQ(mod_utils::get_device_id(), "one");
  // The new answer goes unseen, since the first one is kept. The single recorded call below shows
  // that the extension was not asked again.
  ext->set_getifa("two|v");
  EXPECT_EQ(mod_utils::get_device_id(), "one");
  EXPECT_EQ(ext->calls_of("getifa").size(), 1u);
}

TEST(Platform, BannerHeight) {
  // The expected values are in content units. For "android", 100 device pixels on 1920 with a
  // content height of 960 give 100 * 960 / 1920 = 50. Where the content is as high as the screen,
  // as with 2560 on 2560, the table's value comes out unchanged.
  struct Case {
    const char* profile;
    double content_h;
    double expect;
  } cases[] = {
      {"simulator", 1136, 100},  // no store counts as apple; content units are pixels here
      {"android", 960, 50},      // 100 device pixels on a 1920-pixel screen
      {"android_tablet", 2560, 119},
      {"tablet", 2048, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    harness::Harness h(options(c.profile));
    start_core();
    auto& stage = h.rt().service<engine::Stage>();
    // The width is scaled by the same factor as the height, so the shape and with it the
    // orientation stay as they were.
    stage.set_content_size(stage.contentWidth() * c.content_h / stage.contentHeight(), c.content_h);
    EXPECT_DOUBLE_EQ(mod_utils::get_smartbanner_height(), c.expect);
    // A stored height of 0 counts as unknown and the table is used. Any real height, such as the
    // 120 below, wins and is returned as it stands, without conversion.
    mod_data::set("sys", "banner_height", 0);
    EXPECT_DOUBLE_EQ(mod_utils::get_smartbanner_height(), c.expect);
    mod_data::set("sys", "banner_height", 120);
    EXPECT_DOUBLE_EQ(mod_utils::get_smartbanner_height(), 120);
  }
  // A Google tablet in landscape: 66 device pixels.
  harness::Harness h(options("android_tablet"));
  start_core();
  h.rt().service<engine::Stage>().set_content_size(1024, 640);
  EXPECT_DOUBLE_EQ(mod_utils::get_smartbanner_height(), 66.0 * 640 / 2560);
}

TEST(Platform, BannerHeightInLandscapeByStoreAndDevice) {
  // The tables differ by store only for tablets: an Apple one has 90 in both orientations, while
  // Amazon and Google ones have 66 here and 119 in portrait. Phones of all three stores share 64
  // here and 100 in portrait.
  struct Case {
    const char* profile;
    double pixels;  // the table's height in device pixels
  } cases[] = {
      {"ios", 64},    {"amazon_phone", 64}, {"android", 64},
      {"tablet", 90}, {"amazon", 66},       {"android_tablet", 66},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    harness::Harness h(options(c.profile));
    start_core();
    auto& stage = h.rt().service<engine::Stage>();
    stage.set_content_size(1024, 640);
    EXPECT_DOUBLE_EQ(mod_utils::get_smartbanner_height(), c.pixels * 640 / stage.pixelHeight());
  }
}

TEST(Platform, BannerHeightInPortraitByStoreAndDevice) {
  struct Case {
    const char* profile;
    double pixels;  // the table's height in device pixels
  } cases[] = {
      {"ios", 100},   {"amazon_phone", 100}, {"android", 100},
      {"tablet", 90}, {"amazon", 119},       {"android_tablet", 119},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    harness::Harness h(options(c.profile));
    start_core();
    auto& stage = h.rt().service<engine::Stage>();
    stage.set_content_size(640, 1024);
    // Device pixels become content units through the ratio of the two heights. For
    // "android_tablet" with 2560 pixels this is 119 * 1024 / 2560 = 47.6.
    EXPECT_DOUBLE_EQ(mod_utils::get_smartbanner_height(), c.pixels * 1024 / stage.pixelHeight());
  }
}

// ---------------------------------------------------------------- texts

TEST(Texts, Split) {
  // Here max is the highest number of pieces and the last piece keeps the rest: "a,b,c" with 2
  // gives "a" and "b,c", while 1 and 0 both leave the text whole. An empty separator gives no
  // result at all, but an empty text gives one empty piece. A separator at the end adds an empty
  // piece.
  struct Case {
    std::string sep, text;
    std::optional<int> max;
    std::optional<Pieces> expect;
  } cases[] = {
      {",", "", {}, Pieces{""}},
      {"", "a,b", {}, std::nullopt},
      {",", "a,b,c", 2, Pieces{"a", "b,c"}},
      {",", "a,b,c", 1, Pieces{"a,b,c"}},
      {",", "a,b,c", 0, Pieces{"a,b,c"}},
      {",", "a,b,", {}, Pieces{"a", "b", ""}},
      {",", "a,,b", {}, Pieces{"a", "", "b"}},
      {"|", "abc", {}, Pieces{"abc"}},
      {".", "a.b", {}, Pieces{"a", "b"}},  // literal, not a pattern
      {"::", "a::b::", {}, Pieces{"a", "b", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sep + " / " + c.text);
    EXPECT_EQ(mod_utils::split(c.sep, c.text, c.max), c.expect);
  }
}

TEST(Texts, SplitString) {
  // Unlike split, the text comes first, the separator is a pattern in which a literal dot is
  // written "%.", and pieces beyond max are dropped: "a.b.c" with 2 gives "a" and "b" and loses
  // "c". A max of 0 means no limit, and an empty pattern cuts the text into characters.
  struct Case {
    std::string text, pattern;
    std::optional<int> max;
    Pieces expect;
  } cases[] = {
      {"a|b", "|", 1, {"a"}},
      {"ab", "", {}, {"a", "b"}},
      {"abc", "", 2, {"a", "b"}},
      {"a.b.c", "%.", {}, {"a", "b", "c"}},
      {"a.b.c", "%.", 2, {"a", "b"}},
      {"a-b", "-", 0, {"a", "b"}},
      {"abc", "|", {}, {"abc"}},
      {"a|", "|", {}, {"a", ""}},
      {"2013.2100", "%.", {}, {"2013", "2100"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.pattern);
    EXPECT_EQ(mod_utils::split_string(c.text, c.pattern, c.max), c.expect);
  }
}

TEST(Texts, PrefixesNamesAndForms) {
  EXPECT_TRUE(mod_utils::begin_with("abc", ""));
  EXPECT_TRUE(mod_utils::begin_with("abc", "ab"));
  EXPECT_FALSE(mod_utils::begin_with("ab", "abc"));
  // The prefix is not compared; as many characters as it has are cut off, so "abc" loses two.
  // Callers must test with begin_with first. A prefix longer than the text leaves nothing.
  EXPECT_EQ(mod_utils::rm_begin_with("abc", "xy"), "c");
  EXPECT_EQ(mod_utils::rm_begin_with("ab", "xyz"), "");
  // A name that is too long is first cut at " - ": "Word Game" has 9 characters and fits in 12. If
  // the rest is still too long, it keeps max - 2 characters and gets three dots, so a max of 10
  // leaves the 8 letters of "Wonderfu". A name that fits is returned whole.
  struct Case {
    std::string name;
    int max;
    std::string expect;
  } names[] = {
      {"Word Game - Puzzle Deluxe", 12, "Word Game"},
      {"Wonderful Words", 10, "Wonderfu..."},
      {"Short", 10, "Short"},
      {"Extremely Long Name - X", 8, "Extrem..."},
  };
  for (const auto& c : names) EXPECT_EQ(mod_utils::truncate_app_name(c.name, c.max), c.expect) << c.name;
  EXPECT_EQ(mod_utils::get_main_appname("Word Game - Free"), "Word Game");
  // Only a dash with spaces around it separates the main name, so a hyphenated name stays whole.
  EXPECT_EQ(mod_utils::get_main_appname("Word-Game"), "Word-Game");
  EXPECT_EQ(mod_utils::get_main_appname("Word Game"), "Word Game");
  // Names and values are both escaped, so the "&" and "=" inside a value can't be mistaken for
  // separators. A space becomes %20 and not "+", and the hex digits are in lower case.
  EXPECT_EQ(mod_utils::array_to_urlvaluepair({{"a b", "x&y=1"}, {"n", 12}}), "a%20b=x%26y%3d1&n=12");
  EXPECT_EQ(mod_utils::array_to_urlvaluepair(json::object()), "");
  EXPECT_EQ(mod_utils::url_escape("\xC3\xA9_Z9."), "%c3%a9_Z9%2e");
  // Empty entries are skipped, so no separator stands at the front. A value that is not a table,
  // like the text below, is returned unchanged.
  EXPECT_EQ(mod_utils::table2connectstr(json::array({"", "a", "b"})), "a,b");
  EXPECT_EQ(mod_utils::table2connectstr(json::array({1, 2}), "|"), "1|2");
  EXPECT_EQ(mod_utils::table2connectstr("text"), "text");
  // The separators are dropped, which gives the same 14-digit form as get_curr_utc_time.
  EXPECT_EQ(mod_utils::parse_php_date("2026-12-26 12:30:05"),
            std::make_pair(std::string("20261226123005"), 5));
}

// ---------------------------------------------------------------- tables

TEST(Tables, FindCopyRemoveAndOrder) {
  json list = {1, 2, 1};
  // Only the first match is removed; the second 1 stays in the list.
  EXPECT_TRUE(mod_utils::table_remove_value(list, 1));
  EXPECT_EQ(list, (json{2, 1}));
  EXPECT_FALSE(mod_utils::table_remove_value(list, 5));
  // Positions in a list count from 1, so the second entry gives 2. In an object the result is the
  // key, and null means not found.
  EXPECT_EQ(mod_utils::table_find(json{"a", "b"}, "b"), 2);
  EXPECT_EQ(mod_utils::table_find(json{{"k", 3}}, 3), "k");
  EXPECT_TRUE(mod_utils::table_find(json{{"k", 3}}, 4).is_null());
  EXPECT_EQ(mod_utils::table_size(json{{"a", 1}, {"b", 2}}), 2);
  EXPECT_EQ(mod_utils::table_size(json::array({1, 2, 3})), 3);
  json sub = {{"x", 1}};
  // The same table sits under two keys. Changing it under "p" in the copy must touch neither "q"
  // in the copy nor the source, so the copy has to go into nested tables.
  json src = {{"p", sub}, {"q", sub}};
  json copy = mod_utils::table_copy(src);
  copy["p"]["x"] = 9;
  EXPECT_EQ(copy["q"]["x"], 1);
  EXPECT_EQ(src["p"]["x"], 1);
  EXPECT_EQ(mod_utils::table_copy(json{{"a", 1}}, json{{"b", 2}}), (json{{"a", 1}, {"b", 2}}));
  json added = json::array({1});
  // The entries are appended one by one, not as a nested list.
  mod_utils::table_add(added, json{2, 3});
  EXPECT_EQ(added, (json{1, 2, 3}));
  // Keys are ordered as numbers: 10 comes before 2 in descending order, whereas as texts "2" would
  // come first. A key that is no number is left out.
  auto ordered = mod_utils::pairsByKeys(json{{"10", "c"}, {"2", "b"}, {"x", "skip"}}, "desc");
  ASSERT_EQ(ordered.size(), 2u);
  EXPECT_EQ(ordered[0].first, 10);
  EXPECT_EQ(ordered[1].second, "b");
  EXPECT_EQ(mod_utils::sort_table_by_key(json{{"b", 1}}), (json{{"b", 1}}));
}

TEST(Tables, AHookedEntryCallsItsWrapperWithThePreviousEntry) {
  std::map<std::string, std::function<int(int, int)>> table;
  table["add"] = [](int a, int b) { return a + b; };
  std::vector<std::string> calls;
  // The wrapper takes the place of the entry and gets the old one as its first argument. It alone
  // decides whether the old one runs: here (2 + 3) * 10 = 50.
  mod_utils::hook_func(table, "add", [&](const std::function<int(int, int)>& previous, int a, int b) {
    calls.push_back("outer");
    return previous(a, b) * 10;
  });
  EXPECT_EQ(table["add"](2, 3), 50);
  // A second hook wraps the first.
  mod_utils::hook_func(table, "add", [&](const std::function<int(int, int)>& previous, int a, int b) {
    calls.push_back("outermost");
    return previous(a, b) + 1;
  });
  // The latest hook runs first and calls inwards: (1 + 1) * 10 = 20 from the first hook, then + 1
  // gives 21.
  EXPECT_EQ(table["add"](1, 1), 21);
  EXPECT_EQ(calls, (std::vector<std::string>{"outer", "outermost", "outer"}));
  // No entry under the name: the wrapper gets an empty one.
  mod_utils::hook_func(table, "missing", [](const std::function<int(int, int)>& previous, int, int) {
    // The previous entry must be tested before it is called, since a hook may be set on a name
    // that has none.
    return previous ? 1 : -1;
  });
  EXPECT_EQ(table["missing"](0, 0), -1);
}

// ---------------------------------------------------------------- time and numbers

TEST(Time, PlaySecondsMaxLevelAndDates) {
  harness::Harness h(options("android"));
  start_core();
  EXPECT_EQ(mod_utils::get_play_seconds(), 0);
  mod_data::set("sys", "playseconds", 40);
  EXPECT_EQ(mod_utils::get_play_seconds(), 40);
  int64_t now = h.rt().clock().epoch_seconds();
  // The running session is added to the stored seconds: 40 + 15 = 55. Without a session start only
  // the stored part counts, as above.
  mod_data::set("sys", "time_session_start", now - 15);
  EXPECT_EQ(mod_utils::get_play_seconds(), 55);
  EXPECT_EQ(mod_utils::get_max_level(), 0);
  // A level stored as text is read as a number, and an absent one counts as 0.
  mod_data::set("sys", "max_level", "12");
  EXPECT_EQ(mod_utils::get_max_level(), 12);
  EXPECT_EQ(mod_utils::get_curr_utc_time(), "20261226120000");
  // The division cuts towards zero: -3.5 becomes -3, where rounding down would give -4.
  EXPECT_EQ(mod_utils::cdiv(-7, 2), -3);
  EXPECT_EQ(mod_utils::cdiv(7, 2), 3);
  EXPECT_EQ(mod_utils::cdiv(6, 3), 2);
}

}  // namespace

// ---------------------------------------------------------------- nine-slice box

namespace nine {

TEST(NineSlice, CornersKeepTheirSizeAndTheRestStretches) {
  Resources res;
  res.write("res/frame.png", fixture::solid_png(300, 300, 0xff0000ff));
  harness::Harness h(options("ios", res.path()));
  auto& stage = h.rt().service<engine::Stage>();
  auto parent = engine::display::newGroup(stage.root());
  // Without return_obj the result is null although the box is built, as the child count below
  // shows. A null here is therefore no sign of failure.
  EXPECT_EQ(mod_utils::create_9sprite(parent, "res/frame.png", 200, 100, 10, 20, 30, 40), nullptr);
  ASSERT_EQ(parent->numChildren(), 1);
  auto box =
      mod_utils::create_9sprite(parent, "res/frame.png", 200, 100, 10, 20, 30, 40, {{"return_obj", true}});
  ASSERT_TRUE(box);
  ASSERT_EQ(box->numChildren(), 9);
  // The box is centred on the stage, so its corner lies half of 200 to the left of the centre and
  // half of 100 above it.
  double left = stage.contentCenterX() - 100, top = stage.contentCenterY() - 50;
  // The four margins are passed as top 10, right 20, bottom 30 and left 40. The middle column is
  // 200 - 40 - 20 = 140 wide and the middle row 100 - 10 - 30 = 60 high.
  struct Cell {
    double x, y, w, h;
  } cells[] = {
      {0, 0, 40, 10},    {40, 0, 140, 10}, {180, 0, 20, 10},  {0, 10, 40, 60},   {40, 10, 140, 60},
      {180, 10, 20, 60}, {0, 70, 40, 30},  {40, 70, 140, 30}, {180, 70, 20, 30},
  };
  // The pieces are stored row by row from the top left, so code that picks out a piece by index
  // depends on this order.
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    auto b = box->child(i)->contentBounds();
    EXPECT_NEAR(b.xMin, left + cells[i].x, 1e-9);
    EXPECT_NEAR(b.yMin, top + cells[i].y, 1e-9);
    EXPECT_NEAR(b.width(), cells[i].w, 1e-9);
    EXPECT_NEAR(b.height(), cells[i].h, 1e-9);
  }
  // A missing image builds nothing.
  EXPECT_EQ(mod_utils::create_9sprite(parent, "res/none.png", 10, 10, 1, 1, 1, 1, {{"return_obj", true}}),
            nullptr);
  // Still just the two boxes from before: the failed call leaves no empty group behind in the
  // parent.
  EXPECT_EQ(parent->numChildren(), 2);
}

}  // namespace nine
