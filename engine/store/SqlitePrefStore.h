#pragma once
// The progress store kept in one SQLite file.
//
// Durability model: one connection, write-ahead log, full synchronous commits.
// Every SetInt is its own committed transaction, so a value that SetInt has
// returned from survives a kill of the process and a power cut. All keys are
// read into memory on open; GetInt never touches the file. A new store file is
// made under a temporary name and linked into place whole, so a crash never
// leaves an empty or half-made one.
//
// A file that is damaged, is not a database, belongs to something else or comes
// from a newer game is refused and left exactly as it was (its write-ahead log
// too): Open throws StoreError and the game stops. At each scene change the store
// keeps a last good copy beside the file ("PATH.backup", engine/store/StoreFiles.h),
// which `hellwave --restore-progress` puts back.
#include "platform/PrefStore.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace hw {

/// Why a store file cannot be used. The message names the file and says what is
/// wrong with it, in one line fit to show the player.
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Owning handles for a SQLite connection and a prepared statement.
struct SqliteRelease {
  void operator()(sqlite3* db) const noexcept;
  void operator()(sqlite3_stmt* stmt) const noexcept;
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteRelease>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteRelease>;

/// The store file used when no other is given:
/// $XDG_DATA_HOME/hellwave/progress.db, or ~/.local/share/hellwave/progress.db when
/// XDG_DATA_HOME is unset, empty or not an absolute path.
/// Throws StoreError when no home folder can be found either.
std::string DefaultStorePath();

class SqlitePrefStore final : public PrefStore {
 public:
  /// Written in the file's header (PRAGMA application_id): the file is the game's.
  static constexpr int ApplicationId = 0x48575053;  // "HWPS"
  /// The layout of the file (PRAGMA user_version). Files from before it was kept hold
  /// 0 and the same layout; a higher number is a newer game's and is refused.
  static constexpr int SchemaVersion = 1;

  /// Opens the store at `path`, creating a fresh one when the file is missing or
  /// empty. ":memory:" gives a store that lasts only as long as the object. When
  /// `path` is DefaultStorePath(), its folder is created (with parents, mode 0700).
  /// Throws StoreError, naming the file, when the file cannot be opened or created,
  /// is empty, is not a SQLite database, is damaged (or its write-ahead log is), has
  /// tables other than the game's, another program's application id or an unknown
  /// schema version, or holds a value that is not a 32-bit integer. A refused file
  /// is not modified. Slow: reads and checks the whole file; call once at start.
  static std::unique_ptr<SqlitePrefStore> Open(const std::string& path);

  /// The keys of a store file in a plain rollback journal (a last good copy), read
  /// through a read-only connection with every check of Open. Throws StoreError as
  /// Open does; never writes anything.
  static std::map<std::string, int, std::less<>> ReadValues(const std::string& path);

  ~SqlitePrefStore() override;
  SqlitePrefStore(const SqlitePrefStore&) = delete;
  SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

  int GetInt(std::string_view key) const override;
  /// Slow: one synchronous commit (milliseconds on a disk); fine a few times a frame.
  void SetInt(std::string_view key, int value) override;
  /// SetInt that says whether the write was committed (false: it was logged and holds
  /// only in memory).
  bool Write(std::string_view key, int value);
  /// At a scene change: a passive checkpoint, which folds what it can of the
  /// write-ahead log into the file without waiting for anyone, then WriteBackup.
  /// Failures are logged; nothing is lost by one.
  void Checkpoint() override;
  /// Writes the last good copy now (WriteBackupCopy); nothing for ":memory:". False,
  /// with `error` set, when it cannot; the previous copy then stays.
  bool WriteBackup(std::string& error);

  /// The path the store was opened with, as given.
  const std::string& path() const { return storePath; }

 private:
  using ValueMap = std::map<std::string, int, std::less<>>;

  SqlitePrefStore(std::string path, SqliteDb db, SqliteStatement upsert, ValueMap values);

  std::string storePath;
  // Declared before `upsert` so the statement is finalized before the connection closes.
  SqliteDb db;
  SqliteStatement upsert;
  ValueMap values;
};

}  // namespace hw
