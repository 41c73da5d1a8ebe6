#pragma once
// Store files for the store's tests: real files in a fresh folder, written by the
// store, by a plain SQLite connection as another program would, or by a game that
// died, and damaged in the ways disks, crashes and people damage them.
#include "engine/store/SqlitePrefStore.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

namespace hw::storetest {

namespace fs = std::filesystem;

/// The store tests' folder: one store file name by default.
class TempDir : public test::TempDir {
 public:
  TempDir() : test::TempDir("hellwave-store") {}
  std::string File(std::string_view name = "progress.db") const { return test::TempDir::File(name); }
};

inline std::string ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Garbage(std::size_t size) {
  std::string bytes(size, '\0');
  unsigned state = 12345;
  for (char& byte : bytes) byte = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
  return bytes;
}

/// Runs SQL on a file through a plain SQLite connection, the way another program would.
inline void RunSql(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

enum class ChildEnd { Exit, Kill };

/// Runs `work` in a child process that then dies without closing anything, as a
/// crashed or killed game would. Returns true when `work` returned true.
inline bool RunInChildThatDies(const std::function<bool()>& work, ChildEnd end) {
  const pid_t child = ::fork();
  if (child == 0) {
    bool ok = false;
    try {
      ok = work();
    } catch (...) {
    }
    if (end == ChildEnd::Kill && ok) ::kill(::getpid(), SIGKILL);
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return end == ChildEnd::Kill ? WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL
                               : WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// The first column of the first row of `sql` on `file`, through a plain connection.
inline std::string QueryText(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  std::string text;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return text;
}

/// A store of several pages, written and closed by the store itself.
inline void FillStore(const TempDir& dir) {
  auto store = SqlitePrefStore::Open(dir.File());
  for (int i = 0; i < 400; ++i) store->SetInt(fmt::format("Key number {:04} with some length", i), i);
}

inline void PrepareTruncatedStore(const TempDir& dir) {
  FillStore(dir);
  const auto size = fs::file_size(dir.File());
  ASSERT_GE(size, 4u * 4096u) << "needs several pages to cut";
  fs::resize_file(dir.File(), size / 2);
}

/// Overwrites the key index's first page: reading the table alone would not notice.
inline void PrepareDamagedIndex(const TempDir& dir) {
  FillStore(dir);
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT pageno, pgsize FROM dbstat WHERE name = 'sqlite_autoindex_prefs_1' AND path = '/'",
                               -1, &stmt, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  const auto page = sqlite3_column_int64(stmt, 0), pageSize = sqlite3_column_int64(stmt, 1);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  std::fstream file(dir.File(), std::ios::binary | std::ios::in | std::ios::out);
  file.seekp((page - 1) * pageSize);
  const std::string garbage = Garbage(static_cast<std::size_t>(pageSize));
  file.write(garbage.data(), pageSize);
}

/// Overwrites `size` bytes of `file` from `offset` with garbage.
inline void Garble(const std::string& file, std::streamoff offset, std::size_t size) {
  ASSERT_GE(fs::file_size(file), static_cast<std::uintmax_t>(offset) + size) << file;
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(offset);
  const std::string garbage = Garbage(size);
  out.write(garbage.data(), static_cast<std::streamsize>(size));
}

/// The header after SQLite's first 16 bytes: page size, format numbers, counters.
inline void PrepareGarbledHeader(const TempDir& dir) {
  FillStore(dir);
  Garble(dir.File(), 16, 84);
}

/// Overwrites the first leaf page of the key table.
inline void PrepareGarbledTablePage(const TempDir& dir) {
  FillStore(dir);
  const std::string page = QueryText(dir.File(), "SELECT pageno FROM dbstat WHERE name = 'prefs' AND pagetype = 'leaf'");
  ASSERT_FALSE(page.empty());
  Garble(dir.File(), (std::stoll(page) - 1) * 4096, 4096);
}

/// A store whose last writes are only in its write-ahead log: the game was killed.
inline void StoreLeftInItsLog(const TempDir& dir) {
  ASSERT_TRUE(RunInChildThatDies(
      [&] {
        auto store = SqlitePrefStore::Open(dir.File());
        for (int i = 0; i < 50; ++i) store->SetInt(fmt::format("Key {}", i % 7), i);
        (void)store.release();
        return true;
      },
      ChildEnd::Kill));
  ASSERT_GT(fs::file_size(dir.File() + "-wal"), 10u * 4096u);
}

inline void PrepareGarbledLogHeader(const TempDir& dir) {
  StoreLeftInItsLog(dir);
  Garble(dir.File() + "-wal", 8, 24);
}

/// Garbage inside the third frame's page: SQLite would stop reading there and drop the
/// writes after it.
inline void PrepareGarbledLogFrame(const TempDir& dir) {
  StoreLeftInItsLog(dir);
  Garble(dir.File() + "-wal", 32 + 2 * (24 + 4096) + 24 + 1000, 100);
}

inline std::function<void(const TempDir&)> Sql(std::string sql) {
  return [sql](const TempDir& dir) { RunSql(dir.File(), sql); };
}
inline std::function<void(const TempDir&)> Bytes(std::string bytes) {
  return [bytes](const TempDir& dir) { WriteBytes(dir.File(), bytes); };
}

inline const std::string PrefsTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);";

}  // namespace hw::storetest
