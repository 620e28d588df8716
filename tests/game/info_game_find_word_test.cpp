/*
 * Checks ig::find_word, which tells whether a text is a word of the dictionary in
 * res/dat/dict.sqlite. A harness is built first and the progress sections are added to it before
 * any lookup, because the harness options decide which resource folder the lookup reads. The tests
 * differ mainly in that folder: a small fixture, the default resources, and temporary folders
 * whose dictionary is absent or unreadable.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/files.h"
#include "game/info_game.h"
#include "support/harness.h"
#include "tiltmoss/progress_sections.h"

namespace {

namespace ig = game::info_game;

harness::Options words_options() {
  harness::Options o;
  o.resource_dir = harness::source_dir() + "/tests/game/fixtures/words";
  return o;
}

TEST(InfoGameFindWord, TrimsLowerCasesAndBindsTheWord) {
  harness::Harness h(words_options());
  progress_test::add_sections();
  struct Row {
    const char* text;
    bool found;
  };
  // Only the ends are trimmed: "  Apple\t" is looked up as "apple", while "a p p l e" keeps its
  // inner spaces and is not found. Quotes count as ordinary letters of the word, so "o'clock"
  // matches and "apple' --" does not.
  for (const Row& r : std::vector<Row>{{"apple", true},
                                       {"  Apple\t", true},
                                       {"STONE\n", true},
                                       {"appl", false},
                                       {"", false},
                                       {"   ", false},
                                       {"o'clock", true},
                                       {"say \"hi\"", true},
                                       {"' or '1'='1", false},
                                       {"apple' --", false},
                                       {"a p p l e", false}}) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(ig::find_word(r.text), r.found);
  }
}

TEST(InfoGameFindWord, ShippedDictionaryKnowsRealWords) {
  harness::Harness h;
  progress_test::add_sections();
  for (const char* word : {"apple", " Garden ", "stone", "river"}) EXPECT_TRUE(ig::find_word(word)) << word;
  for (const char* text : {"qzxvk", "tsone", "apple'", "apples are"})
    EXPECT_FALSE(ig::find_word(text)) << text;
}

TEST(InfoGameFindWord, MissingOrDamagedDictionaryFindsNothing) {
  {
    // Declared before the harness so that the folder is deleted after the harness is gone.
    harness::TempDir empty;
    harness::Options o;
    o.resource_dir = empty.path();
    harness::Harness h(o);
    progress_test::add_sections();
    EXPECT_FALSE(ig::find_word("apple"));
    EXPECT_FALSE(std::filesystem::exists(empty.path() + "/res/dat/dict.sqlite"));  // never created
  }
  {
    harness::TempDir damaged;
    std::filesystem::create_directories(damaged.path() + "/res/dat");
    // The text contains "apple", so a false result cannot come from the word simply being absent
    // from the file.
    engine::Files::write_atomic(damaged.path() + "/res/dat/dict.sqlite", "this is not a database, apple");
    harness::Options o;
    o.resource_dir = damaged.path();
    harness::Harness h(o);
    progress_test::add_sections();
    EXPECT_FALSE(ig::find_word("apple"));
    // Asked twice because a failed first lookup must not change the next answer.
    EXPECT_FALSE(ig::find_word("apple"));
  }
}

}  // namespace
