// dictbuild: builds the word database the game looks words up in.
//
//   dictbuild WORD_LIST OUT.sqlite
//
// Keeps the words of WORD_LIST (one a line) made only of the letters a-z, as lower-case text,
// each once, in table `dictionary` (column `word`) with an index on the word. The database is
// built beside OUT and renamed over it, so a failed build never leaves a torn file behind.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

namespace {

bool plain_word(const std::string& w) {
  if (w.empty()) return false;
  for (char c : w)
    if (c < 'a' || c > 'z') return false;
  return true;
}

bool exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::cerr << "dictbuild: " << (err ? err : "sqlite error") << "\n";
    sqlite3_free(err);
    return false;
  }
  return true;
}

bool build(const std::set<std::string>& words, const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    std::cerr << "dictbuild: cannot open " << path << "\n";
    sqlite3_close(db);
    return false;
  }
  bool ok = exec(db, "PRAGMA journal_mode=OFF;") &&
            exec(db, "CREATE TABLE dictionary (word TEXT NOT NULL);") && exec(db, "BEGIN;");
  sqlite3_stmt* ins = nullptr;
  if (ok)
    ok = sqlite3_prepare_v2(db, "INSERT INTO dictionary (word) VALUES (?1);", -1, &ins, nullptr) == SQLITE_OK;
  for (const auto& w : words) {
    if (!ok) break;
    sqlite3_bind_text(ins, 1, w.c_str(), static_cast<int>(w.size()), SQLITE_TRANSIENT);
    ok = sqlite3_step(ins) == SQLITE_DONE;
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  ok = ok && exec(db, "CREATE UNIQUE INDEX dictionary_word ON dictionary (word);") && exec(db, "COMMIT;");
  if (sqlite3_close(db) != SQLITE_OK) ok = false;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: dictbuild WORD_LIST OUT.sqlite\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "dictbuild: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::set<std::string> words;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (plain_word(line)) words.insert(line);
  }
  if (words.empty()) {
    std::cerr << "dictbuild: no words in " << argv[1] << "\n";
    return 1;
  }
  const std::string out = argv[2];
  const std::string tmp = out + ".tmp";
  std::remove(tmp.c_str());
  if (!build(words, tmp)) {
    std::remove(tmp.c_str());
    return 1;
  }
  if (std::rename(tmp.c_str(), out.c_str()) != 0) {
    std::cerr << "dictbuild: cannot rename " << tmp << " to " << out << "\n";
    std::remove(tmp.c_str());
    return 1;
  }
  std::cout << "dictbuild: " << words.size() << " words in " << out << "\n";
  return 0;
}
