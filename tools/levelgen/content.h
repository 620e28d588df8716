// The game's level content for one game type: the level files, the first-run level and the
// catalogue, made by the level generator from a word list and a seed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"

namespace levelgen {

struct Plan {
  std::string app;
  uint64_t seed = 1;
  int stages = 10;
  int levels_per_stage = 10;
  int levels_per_file = 10;  // `index` of the game type's level files
  int variants = 10;         // `tail`: variants of every level
  int tour_level = 1;        // the tour leads through every word of this level
  int tour_steps = 3;
  int attempts_per_variant = 400;
  int word_rounds = 20;  // fresh word picks for a level before giving up
};

// The level file layout of a game type; nullopt for a type the game does not fully serve.
std::optional<Plan> plan_for(const std::string& app);

// Words of the word list fit for levels: lower-case a-z only, lengths 3..7, no palindromes,
// none holding a blocked word (read either way), each once, in the list's order.
std::vector<std::string> usable_words(const std::vector<std::string>& list,
                                      const std::vector<std::string>& blocked);
// Lines of a text file, without comments ("#") and blank lines; nullopt when unreadable.
// read_words splits the lines at spaces as well.
std::optional<std::vector<std::string>> read_lines(const std::string& path);
std::optional<std::vector<std::string>> read_words(const std::string& path);

// The most words a level may have. The generator's search grows exponentially with the word
// count (about 7 ms a level at 12 words, 150 ms at 14): past this the tool refuses a level
// instead of running for minutes.
inline constexpr int kMaxWordsPerLevel = 8;

// How many words a level of a stage has (at most kMaxWordsPerLevel), and the longest word it
// may use.
int words_for_stage(int stage);
int longest_word_for_stage(int stage);

struct Stats {
  int64_t records = 0;
  int64_t attempts = 0;
  std::map<std::string, int64_t> failures;  // by outcome of the generator, solver or replay
  int64_t search_steps = 0;
};

class Content {
 public:
  Content(Plan plan, std::vector<std::string> words, std::vector<std::string> blocked)
      : plan_(std::move(plan)), words_(std::move(words)), blocked_(std::move(blocked)) {}
  // Everyday words for stage 1, taken only where they are also usable words; without them
  // stage 1 draws from all usable words like every other stage.
  void set_starter_words(const std::vector<std::string>& words);

  // The records of one level, variants 1..tail, and (for the tour level 1) the first-run
  // record. nullopt with *error when no word pick gives every variant.
  struct Level {
    std::vector<engine::json> variants;
    engine::json first_run;  // null unless asked for
    std::vector<std::string> words;
  };
  std::optional<Level> make_level(int level, bool first_run, std::string* error);

  // Writes level file n (levels (n - 1) x index + 1 .. n x index) into out_dir/res/level/.
  bool write_level_file(int n, const std::string& out_dir, std::string* error);
  // Everything: every level file, "level/level_1.jsn" and the catalogue.
  bool write_all(const std::string& out_dir, std::string* error);

  const Stats& stats() const { return stats_; }
  int level_count() const { return plan_.stages * plan_.levels_per_stage; }

  // The texts of the catalogue files.
  std::string stages_text() const;
  std::string levels_text() const;

 private:
  std::optional<engine::json> make_record(const std::vector<std::string>& words, uint64_t seed);
  std::string level_file_text(int n, std::map<int, Level>* keep, std::string* error);

  Plan plan_;
  std::vector<std::string> words_;
  std::vector<std::string> starter_;
  std::vector<std::string> blocked_;
  Stats stats_;
};

// Writes bytes to path through a temporary file and a rename; false on failure.
bool write_file(const std::string& path, const std::string& bytes);

}  // namespace levelgen
