#include "replay.h"

#include <sstream>

namespace levelgen {

bool ReplayBoard::load(const std::string& map) {
  if (map.size() != static_cast<size_t>(kWidth * kHeight)) return false;
  for (int x = 1; x <= kWidth; ++x)
    for (int y = 1; y <= kHeight; ++y) {
      char c = map[(x - 1) * kHeight + (y - 1)];
      put(x, y, c == '@' ? 0 : c);
    }
  rebuild();
  return true;
}

char ReplayBoard::at(int x, int y) const {
  if (x < 1 || x > kWidth || y < 1 || y > kHeight) return 0;
  return cells_[x - 1][y - 1];
}

bool ReplayBoard::empty() const {
  for (int x = 1; x <= kWidth; ++x)
    if (!column_empty(x)) return false;
  return true;
}

bool ReplayBoard::column_empty(int x) const {
  if (x < 1 || x > kWidth) return false;
  for (int y = 1; y <= kHeight; ++y)
    if (at(x, y)) return false;
  return true;
}

std::vector<std::pair<int, int>> ReplayBoard::run(int hx, int hy, int tx, int ty) const {
  std::vector<std::pair<int, int>> out;
  if (!at(hx, hy)) return out;
  bool vertical;
  if (tx == hx) vertical = true;
  else if (ty == hy) vertical = false;
  else vertical = std::abs(ty - hy) > std::abs(tx - hx);
  if (vertical) {
    int step = ty >= hy ? 1 : -1;
    for (int y = hy;; y += step) {
      if (!at(hx, y)) break;
      out.push_back({hx, y});
      if (y == ty) break;
    }
  } else {
    int step = tx >= hx ? 1 : -1;
    for (int x = hx;; x += step) {
      if (!at(x, hy)) break;
      out.push_back({x, hy});
      if (x == tx) break;
    }
  }
  return out;
}

std::string ReplayBoard::text(const std::vector<std::pair<int, int>>& run) const {
  std::string s;
  for (auto [x, y] : run) s += at(x, y);
  return s;
}

void ReplayBoard::clear(const std::vector<std::pair<int, int>>& run) {
  for (auto [x, y] : run) put(x, y, 0);
  for (size_t i = 0; i < run.size(); ++i) rebuild();
}

void ReplayBoard::rebuild() {
  // Fall: lower blocks first, so one pass settles every column.
  for (int x = 1; x <= kWidth; ++x)
    for (int y = 2; y <= kHeight; ++y) {
      char c = at(x, y);
      if (!c || at(x, y - 1)) continue;
      int to = y - 1;
      while (to > 1 && !at(x, to - 1)) --to;
      put(x, to, c);
      put(x, y, 0);
    }
  // Close: a block whose left neighbour column is empty moves, with every column from its own
  // rightward, as many columns left as there are empty ones directly left of it.
  for (int x = 1; x <= kWidth; ++x)
    for (int y = 1; y <= kHeight; ++y) {
      if (!at(x, y) || !column_empty(x - 1)) continue;
      int n = 0;
      while (column_empty(x - 1 - n)) ++n;
      for (int cx = x; cx <= kWidth; ++cx)
        for (int cy = 1; cy <= kHeight; ++cy) {
          char c = at(cx, cy);
          if (!c) continue;
          put(cx - n, cy, c);
          put(cx, cy, 0);
        }
    }
}

std::vector<std::string> record_words(const engine::json& record) {
  std::vector<std::string> out;
  const auto& w = engine::field(record, "words");
  if (!w.is_string()) return out;
  std::string s = w.get<std::string>();
  size_t start = 0;
  while (true) {
    size_t comma = s.find(',', start);
    out.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

namespace {

struct Walker {
  const std::vector<std::string>& words;
  std::string error;
  int paths = 0;

  bool fail(const std::string& e) {
    error = e;
    return false;
  }

  bool walk(const ReplayBoard& board, const engine::json& list, int depth, const std::string& trail) {
    if (!list.is_array() || list.empty()) return fail(trail + ": an empty or missing list");
    for (const auto& node : list) {
      const auto& dat = engine::field(node, "dat");
      if (!dat.is_string()) return fail(trail + ": a node without dat");
      std::vector<int> f;
      std::stringstream ss(dat.get<std::string>());
      for (std::string piece; std::getline(ss, piece, ',');) {
        try {
          size_t used = 0;
          f.push_back(std::stoi(piece, &used));
          if (used != piece.size()) return fail(trail + ": bad dat " + dat.get<std::string>());
        } catch (...) {
          return fail(trail + ": bad dat " + dat.get<std::string>());
        }
      }
      if (f.size() != 5) return fail(trail + ": bad dat " + dat.get<std::string>());
      const int d = f[0], x = f[1], y = f[2], dir = f[3], index = f[4];
      const int count = static_cast<int>(words.size());
      if (d != depth) return fail(trail + ": depth " + std::to_string(d) + " at " + std::to_string(depth));
      if (index < 1 || index > count) return fail(trail + ": index out of range");
      const std::string& word = words[count - index];
      // The finger goes down on the first letter and moves to the last.
      int n = static_cast<int>(word.size());
      int tx = x, ty = y;
      switch (dir) {
        case 1: ty = y + n - 1; break;
        case 2: tx = x - n + 1; break;
        case 3: tx = x + n - 1; break;
        case 4: ty = y - n + 1; break;
        default: return fail(trail + ": direction " + std::to_string(dir));
      }
      auto run = board.run(x, y, tx, ty);
      std::string traced = board.text(run);
      const std::string here = trail + "/" + word;
      if (traced != word) return fail(here + ": traced \"" + traced + "\"");
      ReplayBoard next = board;
      next.clear(run);
      const auto& children = engine::field(node, "ans");
      if (depth == count) {
        if (!engine::is_absent(children)) return fail(here + ": the last word has children");
        if (!next.empty()) return fail(here + ": the board is not empty at the end");
        ++paths;
        continue;
      }
      if (!walk(next, children, depth + 1, here)) return false;
    }
    return true;
  }
};

}  // namespace

std::string replay_record(const engine::json& record) {
  const auto& map = engine::field(record, "map");
  if (!map.is_string()) return "no map";
  for (char c : map.get<std::string>())
    if (c != '@' && (c < 'a' || c > 'z')) return "a map character that is no letter";
  ReplayBoard board;
  if (!board.load(map.get<std::string>())) return "a map not 88 characters long";
  std::vector<std::string> words = record_words(record);
  if (words.empty() || words[0].empty()) return "no words";
  for (const auto& w : words)
    if (w.empty()) return "an empty word";
  Walker walker{words, "", 0};
  if (!walker.walk(board, engine::field(record, "ans"), 1, "")) return walker.error;
  return "";
}

}  // namespace levelgen
