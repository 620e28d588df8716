/*
 * Makes the level files and the stage catalogue from a plan, a word list and a seed. For each
 * level make_level picks words that can stand together, and make_record places them, solves the
 * board and replays the answer before it is accepted. A failed placement is tried again with
 * another seed, and a variant that uses up its attempts sends the whole level back for a new word
 * pick. Random numbers are seeded through mix from the plan's seed, so the same input gives the
 * same bytes. Starter words have to be set before levels are made, and stats_ adds up over the
 * calls.
 */
#include "content.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/random.h"
#include "game/obj_map.h"
#include "replay.h"

namespace levelgen {

namespace om = game::obj_map;

namespace {

// The SplitMix64 step: inputs that differ by one, such as neighbouring levels, come out as
// unrelated seeds. The unsigned arithmetic is meant to wrap.
uint64_t splitmix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// One seed per (level, variant, try), independent of the order in which levels are made, so
// that one level file can be made again on its own.
uint64_t mix(uint64_t base, uint64_t a, uint64_t b = 0, uint64_t c = 0, uint64_t d = 0) {
  uint64_t h = splitmix(base);
  // Folding the values in one after another makes their position count, so level 1 variant 2 and
  // level 2 variant 1 get different seeds.
  for (uint64_t v : {a, b, c, d}) h = splitmix(h ^ v);
  return h;
}

std::string reversed(std::string s) {
  std::reverse(s.begin(), s.end());
  return s;
}

// Two words of one level where one is part of the other, read either way, can never both be
// cleared one at a time; such picks are skipped rather than left to the solver.
bool clash(const std::string& a, const std::string& b) {
  // Equal words clash too, which keeps a level free of duplicates. "art" and "trap" clash because
  // "art" backwards, "tra", begins "trap".
  const std::string& shorter = a.size() <= b.size() ? a : b;
  const std::string& longer = a.size() <= b.size() ? b : a;
  return longer.find(shorter) != std::string::npos || longer.find(reversed(shorter)) != std::string::npos;
}

const char* kStageTitles[] = {"Sprout", "Meadow", "Brook",  "Grove",  "Ridge",
                              "Canyon", "Tundra", "Summit", "Aurora", "Horizon"};

std::string stage_title(int s) {
  if (s >= 1 && s <= 10) return kStageTitles[s - 1];
  return "Stage " + std::to_string(s);
}

// How many stars of difficulty the stage list shows for a stage.
int stage_stars(int s) {
  return s <= 3 ? 1 : (s <= 7 ? 2 : 3);
}

}  // namespace

// Gives the file layout of a game type, or nothing for an unknown one. Both layouts come to 100
// records in a full file, 10 x 10 or 50 x 2. The seed and the number of stages are not set here.
std::optional<Plan> plan_for(const std::string& app) {
  Plan p;
  p.app = app;
  if (app == "stonebloom" || app == "bellpath") {
    p.levels_per_file = 10;
    p.variants = 10;
  } else if (app == "rainglass" || app == "shellcove") {
    p.levels_per_file = 50;
    p.variants = 2;
  } else {
    return std::nullopt;
  }
  return p;
}

// Keeps the order of the list and the first of any duplicates. The order matters, because
// make_level picks by position.
std::vector<std::string> usable_words(const std::vector<std::string>& list,
                                      const std::vector<std::string>& blocked) {
  std::set<std::string> block(blocked.begin(), blocked.end());
  std::set<std::string> seen;
  std::vector<std::string> out;
  for (const auto& w : list) {
    if (w.size() < 3 || w.size() > 7) continue;
    if (!std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; })) continue;
    if (block.count(w)) continue;
    // A word that reads the same backwards can be traced from either end, which the solver
    // always takes for two ways to go on.
    if (w == reversed(w)) continue;
    // A word that holds a blocked word would show it on the board.
    bool holds = false;
    // Blocked words of one or two letters are matched only as whole words, by the count test
    // above; looking for them inside others would throw out a large part of the list.
    for (const auto& b : block)
      if (b.size() >= 3 && (w.find(b) != std::string::npos || w.find(reversed(b)) != std::string::npos))
        holds = true;
    if (holds) continue;
    if (seen.insert(w).second) out.push_back(w);
  }
  return out;
}

// Nothing means the file could not be opened; a file without usable lines gives an empty list. A
// '#' marks a comment only as the first character of a line.
std::optional<std::vector<std::string>> read_lines(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    out.push_back(line);
  }
  return out;
}

// Takes several words from one line. A '#' further along a line is not a comment here and comes
// through as part of a word.
std::optional<std::vector<std::string>> read_words(const std::string& path) {
  auto lines = read_lines(path);
  if (!lines) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& l : *lines) {
    std::istringstream in(l);
    for (std::string w; in >> w;) out.push_back(w);
  }
  return out;
}

// Replaces any earlier starter list. A word stays only if it passes the same filter as the main
// list and also occurs in that list, so the words have to be loaded first.
void Content::set_starter_words(const std::vector<std::string>& words) {
  std::set<std::string> usable(words_.begin(), words_.end());
  starter_.clear();
  for (const auto& w : usable_words(words, blocked_))
    if (usable.count(w)) starter_.push_back(w);
}

// One word more every two stages: 3 in stages 1 and 2, 4 in stages 3 and 4, and so on up to the
// cap.
int words_for_stage(int stage) {
  return std::min(3 + (stage - 1) / 2, kMaxWordsPerLevel);
}
// 4 letters in stages 1 and 2, one more every two stages, and 7 from stage 7 on, the longest that
// usable_words lets through.
int longest_word_for_stage(int stage) {
  return std::min(4 + (stage - 1) / 2, 7);
}

// One attempt for one order of words and one seed. A failure is tallied by its reason and returns
// nothing so the caller can try the next seed; running out of time throws instead, since moving on
// to another seed would make the output depend on the machine's speed.
std::optional<engine::json> Content::make_record(const std::vector<std::string>& words, uint64_t seed) {
  ++stats_.attempts;
  auto items = om::make_word_items(words);
  if (!items) {
    ++stats_.failures["bad input"];
    return std::nullopt;
  }
  om::Outcome o = om::Outcome::OK;
  om::Budget budget{200'000, 20'000};
  // The generator reseeds itself once its words are placed; from the record's own seed rather
  // than the clock, so that a run of the tool writes the same files again.
  auto m = om::ObjMap::create(*items, seed, budget, &o, [seed] { return seed; });
  if (m) stats_.search_steps += m->steps();
  if (!m) {
    ++stats_.failures[om::outcome_name(o)];
    if (o == om::Outcome::TIME_BUDGET)
      throw std::runtime_error("the generator ran out of time; the result would depend on the machine");
    return std::nullopt;
  }
  std::string unwanted;
  for (const auto& b : blocked_) unwanted += (unwanted.empty() ? "" : ",") + b;
  auto ans = m->getAns(unwanted, budget, &o);
  if (!ans) {
    ++stats_.failures[std::string("solver ") + om::outcome_name(o)];
    if (o == om::Outcome::TIME_BUDGET)
      throw std::runtime_error("the solver ran out of time; the result would depend on the machine");
    return std::nullopt;
  }
  engine::json record = om::make_record(*m, *ans);
  std::string why = replay_record(record);
  if (!why.empty()) {
    // Keeps only the text after the last ": ", so failures that differ just in where they happened
    // are counted under one reason.
    ++stats_.failures["replay: " + why.substr(why.rfind(':') == std::string::npos ? 0 : why.rfind(':') + 2)];
    return std::nullopt;
  }
  return record;
}

std::optional<Content::Level> Content::make_level(int level, bool first_run, std::string* error) {
  const int stage = (level - 1) / plan_.levels_per_stage + 1;
  // The tour leads through its level one word a step, so that level takes its word count from the
  // tour and not from its stage.
  const int count = level == plan_.tour_level ? plan_.tour_steps : words_for_stage(stage);
  if (count > kMaxWordsPerLevel) {
    if (error)
      *error = "level " + std::to_string(level) + " asks for " + std::to_string(count) +
               " words; the generator serves at most " + std::to_string(kMaxWordsPerLevel) + " a level";
    return std::nullopt;
  }
  const size_t longest = static_cast<size_t>(longest_word_for_stage(stage));
  // Points into starter_ or words_, so neither list may change while the level is being made.
  std::vector<const std::string*> pool;
  for (const auto& w : stage == 1 && !starter_.empty() ? starter_ : words_)
    if (w.size() <= longest) pool.push_back(&w);
  // Wants four candidates for each word, 12 for a level of 3, to leave room for picks that clash.
  if (static_cast<int>(pool.size()) < count * 4) {
    if (error) *error = "too few words for level " + std::to_string(level);
    return std::nullopt;
  }
  for (int round = 0; round < plan_.word_rounds; ++round) {
    // The last number keeps the random streams apart: 1 for the word pick, 2 for the shuffle, 3
    // and up for the placement attempts. The round is mixed in so that a new round picks other
    // words.
    engine::Random pick(mix(plan_.seed, level, 0, round, 1));
    std::vector<std::string> words;
    while (static_cast<int>(words.size()) < count) {
      const std::string& w = *pool[pick.range(0, static_cast<int64_t>(pool.size()) - 1)];
      bool bad = false;
      for (const auto& o : words) bad |= clash(o, w);
      if (!bad) words.push_back(w);
    }
    Level out;
    out.words = words;
    bool ok = true;
    // Variant 0 is the first-run record, kept apart from the numbered variants, so variant v is
    // always found at index v - 1.
    const int first = first_run ? 0 : 1;
    for (int v = first; v <= plan_.variants && ok; ++v) {
      // Each variant places the level's words in an order of its own.
      std::vector<std::string> order = words;
      // The way numbers are drawn here is part of the output: another shuffle, even from the same
      // seed, changes the generated files.
      engine::Random shuffle(mix(plan_.seed, level, v, round, 2));
      for (size_t i = 0; i < order.size(); ++i)
        std::swap(order[i], order[shuffle.range(0, static_cast<int64_t>(order.size()) - 1)]);
      std::optional<engine::json> rec;
      for (int a = 0; a < plan_.attempts_per_variant && !rec; ++a)
        rec = make_record(order, mix(plan_.seed, level, v, round, 3 + a));
      if (!rec) {
        // The variants of a level share one set of words, so a single failure drops those already
        // made and the next round starts with new words.
        ok = false;
        break;
      }
      // Counts records as they are made, including those of a round that is dropped later.
      ++stats_.records;
      if (v == 0)
        out.first_run = *rec;
      else
        out.variants.push_back(*rec);
    }
    if (ok) return out;
  }
  if (error) *error = "no word pick gives every variant of level " + std::to_string(level);
  return std::nullopt;
}

// Writes one record a line under keys such as "12-3". An empty string means failure; a finished
// file has at least its braces, so the two cannot be confused.
std::string Content::level_file_text(int n, std::map<int, Level>* keep, std::string* error) {
  std::string text = "{\n";
  bool first_line = true;
  for (int level = (n - 1) * plan_.levels_per_file + 1; level <= n * plan_.levels_per_file; ++level) {
    // The last file may hold fewer levels than the others.
    if (level > level_count()) break;
    auto made = make_level(level, level == 1, error);
    if (!made) return "";
    for (int v = 1; v <= plan_.variants; ++v) {
      if (!first_line) text += ",\n";
      first_line = false;
      text += "\"" + std::to_string(level) + "-" + std::to_string(v) + "\":" + made->variants[v - 1].dump();
    }
    // Moved only after its variants are in the text. This is also how the first-run record reaches
    // write_level_file, since the text leaves it out.
    if (keep) (*keep)[level] = std::move(*made);
  }
  text += "\n}\n";
  return text;
}

bool Content::write_level_file(int n, const std::string& out_dir, std::string* error) {
  std::map<int, Level> levels;
  std::string text = level_file_text(n, &levels, error);
  if (text.empty()) return false;
  const std::string dir = out_dir + "/res/level";
  std::filesystem::create_directories(dir);
  if (!write_file(dir + "/levels-" + std::to_string(n) + ".jsn", text)) {
    if (error) *error = "cannot write level file " + std::to_string(n);
    return false;
  }
  // Only file 1 contains level 1. The count test comes first because levels[1] would otherwise add
  // an empty level.
  if (levels.count(1) && !levels[1].first_run.is_null()) {
    if (!write_file(dir + "/level_1.jsn", levels[1].first_run.dump() + "\n")) {
      if (error) *error = "cannot write level_1.jsn";
      return false;
    }
  }
  return true;
}

std::string Content::stages_text() const {
  // The ordered type keeps stages in the order they are added; sorted string keys would put "10"
  // before "2".
  nlohmann::ordered_json stages = nlohmann::ordered_json::object();
  for (int s = 1; s <= plan_.stages; ++s) {
    const int first = (s - 1) * plan_.levels_per_stage + 1;
    const int words = s == 1 && plan_.tour_level == 1 ? words_for_stage(1) : words_for_stage(s);
    stages[std::to_string(s)] = {
        {"stageid", s},
        {"title", stage_title(s)},
        {"levels", std::to_string(first) + "-" + std::to_string(first + plan_.levels_per_stage - 1)},
        {"unlocked", s == 1 ? 1 : 0},
        {"star", stage_stars(s)},
        {"size", std::to_string(words) + " words"}};
  }
  return stages.dump(2) + "\n";
}

std::string Content::levels_text() const {
  nlohmann::ordered_json levels = nlohmann::ordered_json::object();
  for (int l = 1; l <= level_count(); ++l)
    levels[std::to_string(l)] = {{"unlocked", l == 1 ? 1 : 0}, {"title", "Level " + std::to_string(l)}};
  return levels.dump(2) + "\n";
}

// Stops at the first failure and leaves the files already written in place. The catalogue comes
// last, so it is written only once the level files have succeeded.
bool Content::write_all(const std::string& out_dir, std::string* error) {
  const int files = (level_count() + plan_.levels_per_file - 1) / plan_.levels_per_file;
  for (int n = 1; n <= files; ++n)
    if (!write_level_file(n, out_dir, error)) return false;
  const std::string cat = out_dir + "/tiltmoss_app/level";
  std::filesystem::create_directories(cat);
  if (!write_file(cat + "/stages.jsn", stages_text()) || !write_file(cat + "/levels.jsn", levels_text()) ||
      !write_file(cat + "/params.jsn", "[]\n")) {
    if (error) *error = "cannot write the catalogue";
    return false;
  }
  return true;
}

bool write_file(const std::string& path, const std::string& bytes) {
  // Written beside the target, so the rename stays within one folder and a failed write leaves an
  // existing file as it was.
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Pushes buffered bytes out so that a write error, such as a full disk, shows in the check
    // below. The block then closes the stream before the rename.
    out.flush();
    if (!out) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace levelgen
