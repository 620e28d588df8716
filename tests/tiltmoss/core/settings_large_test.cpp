// A section whose file holds a large value: the file is checked whole at load, the value is
// parsed when first read, and writes keep its text while nobody changes it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tiltmoss/core/c_settings.h"
#include "tiltmoss/fw_data_support.h"

namespace {

using engine::json;
namespace mod_data = tiltmoss::mod_data;

// Records with escapes, characters of each UTF-8 length and numbers of each kind; well over
// the size at which a value waits for its first read.
json large_value(int seed, int records = 150) {
  json v = json::array();
  for (int i = 0; i < records; ++i)
    v.push_back({{"id", i + seed},
                 {"t", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"\\/\n" + std::to_string(i)},
                 {"x", 1.5e-3 * i},
                 {"n", -i},
                 {"b", i % 2 == 0},
                 {"z", nullptr}});
  return v;
}

struct LargeValueTest : ::testing::Test {
  fw_data_test::Resources res;
  std::unique_ptr<harness::Harness> h;
  tiltmoss::c_settings* app = nullptr;
  void SetUp() override {
    h = std::make_unique<harness::Harness>(fw_data_test::options("android", res.path()));
    fw_data_test::start_core();
    app = mod_data::section("app");
  }
  // The file's JSON text, unscrambled.
  std::string plain(const std::string& name = "app.jsn") {
    auto bytes = h->read_document(name);
    if (!bytes || bytes->rfind("zzz", 0) != 0) return bytes.value_or("");
    return tiltmoss::mod_tkext::string_decode(bytes->substr(3)).value_or("");
  }
  void load(const std::string& text) {
    h->write_document("app.jsn", "zzz" + *tiltmoss::mod_tkext::string_encode(text));
    app->load();
  }
  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

TEST_F(LargeValueTest, ALargeValueIsReadOnItsFirstUseAndEqualsTheOriginal) {
  const json big = large_value(0);
  ASSERT_GE(big.dump().size(), tiltmoss::c_settings::kUnreadValueBytes);
  load(R"({"a": 1, "big": )" + big.dump(2) + R"(, "z": "q"})");
  EXPECT_TRUE(app->unread("big"));
  EXPECT_FALSE(app->unread("a"));
  EXPECT_EQ(mod_data::get("app", "a"), 1);
  EXPECT_EQ(app->get_all_keys(), (std::vector<std::string>{"a", "big", "z"}));
  EXPECT_TRUE(app->unread("big"));
  EXPECT_EQ(mod_data::get("app", "big"), big);
  EXPECT_FALSE(app->unread("big"));

  const json table = {{"a", 1}, {"big", big}, {"z", "q"}};
  app->load();
  EXPECT_EQ(mod_data::get_all("app"), table);
  app->load();
  EXPECT_EQ(app->_settings(), table);
}

// Whatever rule a large value breaks, and wherever in it, the file is damaged at load: set aside
// whole, and the section starts from its defaults, as for any damaged file.
TEST_F(LargeValueTest, ADamagedLargeValueInTheMiddleIsFoundAtLoad) {
  std::string deep;
  for (int i = 0; i < engine::kMaxJsonDepth - 1; ++i) deep += '[';
  std::string deep_end(engine::kMaxJsonDepth - 1, ']');
  struct Case {
    const char* name;
    std::string inserted;  // one more element in the middle of the large list
    bool damaged;
  } cases[] = {
      {"nothing wrong", R"("fine")", false},
      {"deepest nesting allowed", deep.substr(1) + deep_end.substr(1), false},
      {"an unknown escape", R"("\q")", true},
      {"a byte that is not UTF-8", "\"\xC0\x80\"", true},
      {"an encoded surrogate", "\"\xED\xA0\x80\"", true},
      {"a lone low surrogate", R"("\udc00")", true},
      {"a high surrogate without its low one", R"("\ud800x")", true},
      {"a control character", "\"\x01\"", true},
      {"a number past a double", "1e999", true},
      {"a number cut short", "1.", true},
      {"a missing comma", "1 2", true},
      {"a stray closer", "]", true},
      {"a word that is not a literal", "nul", true},
      {"nesting past the limit", deep + deep_end, true},
  };
  const std::string half = large_value(0, 80).dump();
  const std::string rest = large_value(100, 80).dump();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(h->path_in(engine::Folder::Documents, "app.jsn.damaged"));
    const std::string text = R"({"a":1,"big":)" + half.substr(0, half.size() - 1) + "," + c.inserted + "," +
                             rest.substr(1) + R"(,"z":2})";
    load(text);
    EXPECT_EQ(h->read_document("app.jsn.damaged").has_value(), c.damaged);
    if (c.damaged) {
      EXPECT_EQ(app->get_all_keys(), std::vector<std::string>{});
      EXPECT_EQ(tiltmoss::mod_tkext::string_decode(h->read_document("app.jsn.damaged")->substr(3)), text);
    } else {
      EXPECT_TRUE(app->unread("big"));
      EXPECT_EQ(mod_data::get("app", "big"), json::parse(text)["big"]);
    }
  }
  EXPECT_NE(fw_data_test::read_or_empty(tiltmoss::log::_getErrorLogFile())
                .find("damaged file kept as app.jsn.damaged"),
            std::string::npos);
}

// A save that changes nothing writes the file as it was; a change of a small value writes the
// large one's text as the file held it, without reading it.
TEST_F(LargeValueTest, WritesKeepTheTextOfALargeValueNobodyChanged) {
  const json big = large_value(0);
  const json table = {{"a", 1}, {"big", big}, {"z", "q"}};
  load(table.dump());
  const auto before = h->read_document("app.jsn");
  ASSERT_TRUE(app->save());
  EXPECT_EQ(h->read_document("app.jsn"), before);
  EXPECT_TRUE(app->unread("big"));

  // Another layout: the large value's own spacing stays.
  const std::string spaced = big.dump(1);
  load("{ \"a\" : 1 ,\n \"big\" : " + spaced + " }");
  ASSERT_TRUE(mod_data::set("app", "a", 2));
  EXPECT_TRUE(app->unread("big"));
  EXPECT_EQ(plain(), R"({"a":2,"big":)" + spaced + "}");
  EXPECT_EQ(json::parse(plain()), (json{{"a", 2}, {"big", big}}));
}

// Each change of a large value unread so far starts from its stored value.
TEST_F(LargeValueTest, ChangingALargeValueStartsFromItsStoredValue) {
  json big = {{"list", large_value(0)}, {"count", 7}};
  const std::string file = json{{"a", 1}, {"big", big}}.dump();
  struct Case {
    const char* name;
    std::function<void()> change;
    std::function<void(json&)> expect;
  } cases[] = {
      {"set_sub", [] { mod_data::set_sub("app", "big", "extra", 1); }, [](json& b) { b["extra"] = 1; }},
      {"inc_sub", [] { mod_data::inc_sub("app", "big", "count", 2); }, [](json& b) { b["count"] = 9; }},
      {"set to itself", [&] { mod_data::set("app", "big", big); }, [](json&) {}},
      {"changed in place",
       [&] {
         app->_settings()["big"]["count"] = 8;
         app->save();
       },
       [](json& b) { b["count"] = 8; }},
      {"removed", [] { mod_data::set("app", "big", nullptr); }, [](json& b) { b = nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(file);
    ASSERT_TRUE(app->unread("big"));
    c.change();
    json want = big;
    c.expect(want);
    json saved = json::parse(plain());
    EXPECT_EQ(engine::field(saved, "big"), want);
    EXPECT_EQ(saved["a"], 1);
    app->load();
    EXPECT_EQ(mod_data::get("app", "big"), want);
  }
}

// The last of a key's values wins, as the parser has it, whichever of them is large.
TEST_F(LargeValueTest, AKeyGivenTwiceKeepsItsLastValue) {
  const json first = large_value(0);
  const json last = large_value(500);
  struct Case {
    const char* name;
    std::string file;
    json want;
  } cases[] = {
      {"large then large", R"({"big":)" + first.dump() + R"(,"k":1,"big":)" + last.dump() + "}", last},
      {"large then small", R"({"big":)" + first.dump() + R"(,"k":1,"big":5})", 5},
      {"small then large", R"({"big":5,"k":1,"big":)" + last.dump() + "}", last},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.file);
    EXPECT_EQ(json::parse(c.file)["big"], c.want);
    ASSERT_TRUE(mod_data::set("app", "k", 2));
    EXPECT_EQ(count(plain(), "\"big\""), 1u);
    EXPECT_EQ(json::parse(plain()), (json{{"big", c.want}, {"k", 2}}));
    EXPECT_EQ(mod_data::get("app", "big"), c.want);
  }
}

}  // namespace
