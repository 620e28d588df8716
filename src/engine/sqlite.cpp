#include "engine/sqlite.h"

#include <sqlite3.h>

namespace engine {

SqliteReader::~SqliteReader() {
  close();
}

bool SqliteReader::open(const std::string& path) {
  close();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  if (rc != SQLITE_OK) {
    last_error_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return false;
  }
  // Nothing writes the file while it is read: holding the read lock from the first query on
  // spares every later query the lock and change check. Opening is lazy, so reading the
  // schema is also what tells a database from any other file.
  rc = sqlite3_exec(db, "pragma locking_mode = exclusive; select count(*) from sqlite_master", nullptr,
                    nullptr, nullptr);
  if (rc != SQLITE_OK) {
    last_error_ = sqlite3_errmsg(db);
    sqlite3_close(db);
    return false;
  }
  db_ = db;
  return true;
}

void SqliteReader::close() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  statements_.clear();
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

sqlite3_stmt* SqliteReader::statement(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    last_error_ = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    return nullptr;
  }
  statements_.emplace(sql, stmt);
  return stmt;
}

bool SqliteReader::has_row(const std::string& sql, std::string_view text) {
  if (!db_) return false;
  sqlite3_stmt* stmt = statement(sql);
  if (!stmt) return false;
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (sqlite3_bind_text(stmt, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
    last_error_ = sqlite3_errmsg(db_);
    return false;
  }
  int rc = sqlite3_step(stmt);
  bool found = rc == SQLITE_ROW;
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) last_error_ = sqlite3_errmsg(db_);
  sqlite3_reset(stmt);
  return found;
}

}  // namespace engine
