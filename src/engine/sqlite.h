// A read-only SQLite database: opened once, queried through statements prepared once, with every
// outside value bound as a parameter and never pasted into the query text.
#pragma once

#include <map>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteReader {
 public:
  SqliteReader() = default;
  ~SqliteReader();
  SqliteReader(const SqliteReader&) = delete;
  SqliteReader& operator=(const SqliteReader&) = delete;

  // Opens the file read-only (never creating it). False when it is missing or not a database.
  bool open(const std::string& path);
  bool is_open() const { return db_ != nullptr; }
  void close();

  // Runs sql with text bound to its first parameter; true as soon as it yields a row. False on
  // any error (the error text is kept in last_error).
  bool has_row(const std::string& sql, std::string_view text);
  const std::string& last_error() const { return last_error_; }

 private:
  sqlite3_stmt* statement(const std::string& sql);

  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> statements_;
  std::string last_error_;
};

}  // namespace engine
