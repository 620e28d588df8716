/*
 * Checks how language files are merged and how texts are looked up in the result. Tests write
 * small files into a temporary resource folder and then start a harness, whose profile picks the
 * store; init merges the files at that moment, with later ones overriding earlier ones key by key.
 * Lookups then fill placeholders, pick the value for the store, or mark a missing key. The last
 * test runs the same lookups on the shipped files for several stores.
 */
#include "tiltmoss/ui/mgr_lang.h"

#include <gtest/gtest.h>

#include "engine/files.h"
#include "support/harness.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_data.h"

namespace {

using engine::json;
namespace lang = tiltmoss::mgr_lang;

// Each test first puts its files and then calls start, because init reads them there and files
// written later would not be in the merge.
class MgrLangTest : public ::testing::Test {
 protected:
  void put(const std::string& name, const std::string& text) {
    engine::Files::make_dirs(res.path() + "/" + name.substr(0, name.rfind('/')));
    engine::Files::write_atomic(res.path() + "/" + name, text);
  }
  // The caller has to keep the returned harness for as long as it uses the language module;
  // dropping it would end the runtime underneath.
  std::unique_ptr<harness::Harness> start(const std::string& profile = "android") {
    harness::Options o;
    o.profile = profile;
    o.resource_dir = res.path();
    auto h = std::make_unique<harness::Harness>(o);
    lang::init();
    return h;
  }
  harness::TempDir res;
};

TEST_F(MgrLangTest, FilesMergeInOrderLaterFilesWiningKeyByKey) {
  // Each file overrides one key fewer than the one before, so the value of a key names the last
  // file that held it: "b" stops at app-c, "e" goes on to english.
  put("tiltmoss/lang/clang.jsn", R"({"a":"fw","b":"fw","c":"fw","d":"fw","e":"fw","only_fw":"x"})");
  put("tiltmoss_app/lang/clang.jsn", R"({"b":"app-c","c":"app-c","d":"app-c","e":"app-c"})");
  // Starts with a UTF-8 byte order mark, which must not keep the file from being parsed.
  put("tiltmoss_app/lang/lang.jsn", "\xEF\xBB\xBF{\"c\":\"lang\",\"d\":\"lang\",\"e\":\"lang\"}");
  put("tiltmoss_app/lang/lang_google.jsn", R"({"d":"google","e":"google"})");
  put("tiltmoss_app/lang/lang_en.jsn", R"({"e":"english"})");
  // Belongs to the other store. If it were merged on the android profile, "d" would read apple.
  put("tiltmoss_app/lang/lang_apple.jsn", R"({"d":"apple"})");
  auto h = start();
  EXPECT_EQ(lang::getLang(), "en");
  for (auto [key, want] : std::vector<std::pair<std::string, std::string>>{
           {"a", "fw"}, {"b", "app-c"}, {"c", "lang"}, {"d", "google"}, {"e", "english"}, {"only_fw", "x"}})
    EXPECT_EQ(lang::getString(key), want) << key;
  EXPECT_EQ(lang::files().back(), "tiltmoss_app/lang/lang_en.jsn");
}

TEST_F(MgrLangTest, BrokenFilesAreSkipped) {
  put("tiltmoss/lang/clang.jsn", R"({"a":"fw"})");
  // One file that does not parse and one that parses to something other than an object; neither
  // may disturb the keys merged before.
  put("tiltmoss_app/lang/clang.jsn", "{not json");
  put("tiltmoss_app/lang/lang.jsn", R"(["an", "array"])");
  auto h = start();
  EXPECT_EQ(lang::getString("a"), "fw");
}

TEST_F(MgrLangTest, StoreKeyedValuesFollowTheStoreTarget) {
  put("tiltmoss_app/lang/lang.jsn",
      R"({"rate":{"apple":"App Store","google":"Google Play","amazon":"Amazon"},"half":{"apple":"A"}})");
  {
    // The braces end this harness before the next one starts with another profile.
    auto h = start("android");
    EXPECT_EQ(lang::getString("rate"), "Google Play");
    // The key exists but has no entry for this store, which gives an empty text, not the missing
    // mark.
    EXPECT_EQ(lang::getString("half"), "");
  }
  {
    auto h = start("ios");
    EXPECT_EQ(lang::getString("rate"), "App Store");
  }
}

TEST_F(MgrLangTest, Placeholders) {
  // The raw string needs its own delimiter, since the text for getVer contains a closing
  // parenthesis followed by a quote, which would end a plain raw string there.
  put("tiltmoss_app/lang/lang.jsn", R"J({
    "getVer":"v{1} ({1})",
    "two":"{2}-{1}-{3}",
    "reward":"{reward_count} {reward_name} {1}",
    "pct":"{1}"})J");
  auto h = start();
  struct Case {
    std::string key;
    json values;
    std::string want;
  };
  // Array values fill {1}, {2} and so on, counted from 1, and object values fill by name. A
  // placeholder whose value is absent or null stays as written: "a" and 7 turn {2}-{1}-{3} into
  // 7-a-{3}. Text put in is not scanned again, so the {2} inside a value survives.
  for (const Case& c : std::vector<Case>{
           {"getVer", json::array({"1.2"}), "v1.2 (1.2)"},
           {"two", json::array({"a", 7}), "7-a-{3}"},
           {"two", json::array({nullptr, "b"}), "b-{1}-{3}"},
           {"reward", json{{"reward_count", 3}, {"reward_name", "Hints"}}, "3 Hints {1}"},
           {"pct", json::array({"100% -{2}"}), "100% -{2}"},
           {"getVer", json::array(), "v{1} ({1})"},
       })
    EXPECT_EQ(lang::getString(c.key, c.values), c.want) << c.key << " " << c.values.dump();
}

TEST_F(MgrLangTest, MissingKeysAndKeyLists) {
  put("tiltmoss_app/lang/lang.jsn", R"({"b":"B"})");
  auto h = start();
  auto log_text = [] { return engine::Files::read(tiltmoss::log::_getErrorLogFile()).value_or(""); };
  EXPECT_EQ(lang::getString("nope"), "!!MISSING!![nope]");
  EXPECT_NE(log_text().find("mgr_lang  !!MISSING!![nope]"), std::string::npos);
  // Taken after the first lookup has logged its missing key, so that any further line would show
  // as a difference.
  std::string before = log_text();
  EXPECT_EQ(lang::getString(std::vector<std::string>{"x", "y"}), "");
  EXPECT_EQ(log_text(), before);  // a list of keys logs nothing
  // The first key of the list that exists supplies the text.
  EXPECT_EQ(lang::getString(std::vector<std::string>{"x", "b"}), "B");
  EXPECT_TRUE(lang::stringExists("b"));
  EXPECT_FALSE(lang::stringExists("nope"));
}

TEST_F(MgrLangTest, AppInfoLangWinsLowerCased) {
  put("tiltmoss_app/lang/lang_de.jsn", R"({"hello":"Hallo"})");
  put("tiltmoss_app/dat/appcfg_google.jsn", R"({"lang":"DE"})");
  // Built by hand because start would call init too soon: the setting has to be registered before
  // init asks for the language.
  harness::Options o;
  o.resource_dir = res.path();
  harness::Harness h(o);
  tiltmoss::mod_data::init();
  tiltmoss::mod_data::add_setting("appcfg", "appcfg_google.jsn", engine::Folder::Documents,
                                  "tiltmoss_app/dat/appcfg_google.jsn");
  lang::init();
  // The setting says DE, and the lower-cased code is what matches lang_de.jsn.
  EXPECT_EQ(lang::getLang(), "de");
  EXPECT_EQ(lang::getString("hello"), "Hallo");
}

TEST_F(MgrLangTest, SetLangKeepsEarlierLanguagesBehindTheNewOne) {
  put("tiltmoss_app/lang/lang_en.jsn", R"({"hello":"Hello","bye":"Bye"})");
  put("tiltmoss_app/lang/lang_fr.jsn", R"({"hello":"Bonjour"})");
  auto h = start();
  lang::setLang("fr");
  EXPECT_EQ(lang::getLang(), "fr");
  EXPECT_EQ(lang::getString("hello"), "Bonjour");
  // The French file has no "bye", so the English text merged earlier shows through.
  EXPECT_EQ(lang::getString("bye"), "Bye");
}

TEST_F(MgrLangTest, ALanguageCodeNeverFormsAPathOutsideItsFolder) {
  put("tiltmoss_app/lang/lang_en.jsn", R"({"hello":"Hello"})");
  put("tiltmoss_app/secret.jsn", R"({"hello":"leaked"})");
  auto h = start();
  // Codes with slashes, dots or spaces, and the empty code. After each of them the text is still
  // the English one and no listed path climbs out of its folder.
  for (std::string code : {"/../secret", "../../x", "a b", "a/b", ""}) {
    lang::setLang(code);
    EXPECT_EQ(lang::getString("hello"), "Hello") << code;
    for (const auto& f : lang::files()) EXPECT_EQ(f.find(".."), std::string::npos) << f;
  }
  // Letters of both cases, hyphen and underscore are accepted, and the code goes into the file
  // name unchanged. The file is listed although this test has not written it.
  lang::setLang("pt-BR_x");
  EXPECT_EQ(lang::files().back(), "tiltmoss_app/lang/lang_pt-BR_x.jsn");
}

}  // namespace

namespace {

// The keys the framework and the game ask for exist in the shipped files, on every store.
TEST(ShippedLanguageFiles, HoldEveryKeyAskedFor) {
  const char* keys[] = {"setLevel",
                        "setLeveplayText",
                        "setLeveplayTextLv1",
                        "setLeveupTitle",
                        "setLeveupSubTitle",
                        "lbl_comp_title",
                        "setLevelFailTitle",
                        "setLevelFailSubTitle",
                        "text_stage_clear_title",
                        "text_stage_clear_subtitle",
                        "getVer",
                        "getVersion",
                        "reward_action_title",
                        "reward_action_content",
                        "rate_button_normal",
                        "rate_button_task",
                        "rateA_page1_desc",
                        "rateA_page5_desc2",
                        "rateA_page5_reward",
                        "lbl_task_title",
                        "share_title",
                        "share_message",
                        "share_app_message",
                        "email_noaccount_title",
                        "email_noaccount_message",
                        "email_noaccount_button",
                        "redeem_success_title",
                        "redeem_success_content",
                        "redeem_success_button",
                        "redeem_networkerror_title",
                        "redeem_networkerror_content",
                        "redeem_networkerror_button",
                        "redeem_error_title",
                        "redeem_error_content",
                        "redeem_error_button",
                        "lbl_redeem_title",
                        "lbl_support_title",
                        "adserror_title",
                        "adserror_message",
                        "adserror_button",
                        "lbl_complete_title",
                        "lbl_complete_desc1",
                        "lbl_complete_desc2",
                        "lbl_point_not_enough",
                        "txt_notif_full_lives",
                        "txt_notif_leave_2",
                        "txt_notif_leave_4",
                        "txt_notif_leave_8",
                        "share_facebook_unavailable_title",
                        "task_trw_title",
                        "task_trw_content_pl"};
  for (std::string profile : {"android", "ios", "amazon"}) {
    // A profile the engine does not know is passed over, so the test covers those that exist.
    if (!engine::DeviceProfile::named(profile)) continue;
    harness::Options o;
    o.profile = profile;
    harness::Harness h(o);
    lang::init();
    for (const char* k : keys) {
      EXPECT_TRUE(lang::stringExists(k)) << k;
      // Existence is not enough: a store-keyed value without an entry for this store reads as an
      // empty text, and this line catches it.
      EXPECT_NE(lang::getString(k), "") << profile << " " << k;
    }
    EXPECT_EQ(lang::getString("getVer", json::array({"1.4"})), "Version 1.4");
  }
}

}  // namespace
