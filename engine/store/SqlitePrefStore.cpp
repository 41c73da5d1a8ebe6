#include "engine/store/SqlitePrefStore.h"

#include "engine/store/StoreFiles.h"
#include "engine/system/SafeFile.h"
#include "platform/Log.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

namespace hw {

void SqliteRelease::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
void SqliteRelease::operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }

namespace {

constexpr std::string_view MemoryPath = ":memory:";
// A second process on the same file (two copies of the game) holds its write lock
// for one short commit; wait that long rather than drop a write, but never stall
// a frame for long.
constexpr int BusyTimeoutMs = 250;
// Every SQLite database file begins with these 16 bytes, the last one a NUL.
constexpr char SqliteMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                  'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
constexpr std::size_t SqliteHeaderSize = 100;
constexpr std::string_view LeftAlone = "; it was left as it is";

using ValueMap = std::map<std::string, int, std::less<>>;

[[noreturn]] void Refuse(const std::string& path, std::string_view what) {
  throw StoreError(fmt::format("progress store '{}' {}", path, what));
}

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

std::string SqliteText(sqlite3* db) {
  std::string text = db ? sqlite3_errmsg(db) : "out of memory";
  if (int error = db ? sqlite3_system_errno(db) : 0; error != 0) text += " (" + ErrnoText(error) + ")";
  return text;
}

/// Turns a failed SQLite call during open into the message that fits it: a file that
/// is not a database or is damaged is the player's problem to know about, anything
/// else is an I/O failure.
[[noreturn]] void RefuseSqlite(const std::string& path, sqlite3* db, int rc, std::string_view doing) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
      // The first bytes were SQLite's (checked before opening), so the rest of the
      // header is what is wrong.
      Refuse(path, fmt::format("is damaged or is not a SQLite database ({}){}", SqliteText(db), LeftAlone));
    case SQLITE_CORRUPT:
      Refuse(path, fmt::format("is damaged ({}){}", SqliteText(db), LeftAlone));
    default:
      Refuse(path, fmt::format("cannot be {}: {}", doing, SqliteText(db)));
  }
}

bool HoldsData(const std::string& file) {
  std::error_code error;
  return std::filesystem::is_regular_file(file, error) && std::filesystem::file_size(file, error) > 0 && !error;
}

/// Looks at the file and its write-ahead log before SQLite may touch them. Returns
/// true when the file is missing (a fresh store is to be made). Refuses anything
/// whose first bytes are not a SQLite header, so SQLite never opens a file that is
/// not its own, and a log SQLite would silently cut short.
bool CheckFileBeforeOpen(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error && error != std::errc::no_such_file_or_directory) {
    Refuse(path, fmt::format("cannot be opened: {}", error.message()));
  }
  const bool missing = !std::filesystem::exists(status);
  if (!missing && std::filesystem::is_directory(status)) {
    Refuse(path, fmt::format("cannot be opened: it is a folder, not a file{}", LeftAlone));
  }
  if (!missing && !std::filesystem::is_regular_file(status)) {
    Refuse(path, "cannot be opened: it is not a regular file");
  }

  std::size_t headerBytes = 0;
  char header[SqliteHeaderSize] = {};
  if (!missing) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) Refuse(path, fmt::format("cannot be read: {}{}", ErrnoText(errno), LeftAlone));
    headerBytes = std::fread(header, 1, sizeof header, file);
    const bool readFailed = std::ferror(file) != 0;
    const int readError = errno;
    std::fclose(file);
    if (readFailed) Refuse(path, fmt::format("cannot be read: {}{}", ErrnoText(readError), LeftAlone));
  }

  if (headerBytes == 0) {
    // SQLite treats a missing or empty database as new and deletes a write-ahead log
    // it finds beside it. Such a log is what is left of a store whose file was lost
    // or moved after a crash: keep it for the player rather than lose it.
    if (HoldsData(path + "-wal")) {
      Refuse(path, fmt::format("is {} but its write-ahead log '{}-wal' holds data; move that file "
                               "away to start a fresh store",
                               missing ? "missing" : "empty", path));
    }
    // The game never leaves an empty store (a new one is linked into place whole), so
    // an empty file is one whose contents were lost.
    if (!missing) Refuse(path, fmt::format("is empty (0 bytes): whatever progress it held is lost{}", LeftAlone));
    return true;
  }
  if (headerBytes < sizeof SqliteMagic || std::memcmp(header, SqliteMagic, sizeof SqliteMagic) != 0) {
    Refuse(path, fmt::format("is not a SQLite database (it does not begin with the SQLite header){}",
                             LeftAlone));
  }
  if (headerBytes < SqliteHeaderSize) {
    Refuse(path, fmt::format("is damaged (cut short inside its header){}", LeftAlone));
  }
  if (const std::string problem = CheckWriteAheadLog(path + "-wal"); !problem.empty()) {
    Refuse(path, fmt::format("is damaged: its write-ahead log '{}-wal' is ({}); both files were left as they are",
                             path, problem));
  }
  return false;
}

/// Creates the folders of `folder` that do not exist yet, private to the user.
void CreateFolders(const std::filesystem::path& folder, const std::string& storePath) {
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
    const int error = errno;
    std::error_code ignored;
    if (std::filesystem::is_directory(partial, ignored)) continue;
    Refuse(storePath, fmt::format("cannot be created: folder '{}': {}", partial.string(), ErrnoText(error)));
  }
}

bool IsDefaultPath(const std::string& path) {
  try {
    return path == DefaultStorePath();
  } catch (const StoreError&) {
    return false;  // no home folder: nothing can be the default path
  }
}

SqliteStatement Prepare(sqlite3* db, const std::string& path, std::string_view sql, unsigned flags = 0) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags, &raw, nullptr);
  SqliteStatement stmt(raw);
  if (rc != SQLITE_OK) RefuseSqlite(path, db, rc, "read");
  return stmt;
}

/// Runs a statement to its end, returning the first column of each row as text.
std::vector<std::string> RunForText(sqlite3* db, const std::string& path, std::string_view sql,
                                    std::string_view doing) {
  SqliteStatement stmt = Prepare(db, path, sql);
  std::vector<std::string> rows;
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    rows.emplace_back(text ? text : "");
  }
  if (rc != SQLITE_DONE) RefuseSqlite(path, db, rc, doing);
  return rows;
}

void CheckIntegrity(sqlite3* db, const std::string& path) {
  const auto rows = RunForText(db, path, "PRAGMA quick_check(1)", "read");
  if (rows.size() != 1 || rows[0] != "ok") {
    Refuse(path, fmt::format("is damaged ({}){}", rows.empty() ? "no integrity report" : rows[0], LeftAlone));
  }
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(a.size())) == 0;
}

/// Returns true when the database holds no tables at all (a fresh store). Refuses
/// any object beside the `prefs` table and SQLite's own, and a `prefs` table of
/// another layout: that file belongs to something else and must not be written.
bool CheckSchema(sqlite3* db, const std::string& path) {
  SqliteStatement objects = Prepare(db, path, "SELECT type, name, sql FROM sqlite_schema");
  bool hasPrefs = false;
  std::vector<std::string> foreign;
  int rc;
  while ((rc = sqlite3_step(objects.get())) == SQLITE_ROW) {
    auto column = [&](int i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(objects.get(), i));
      return std::string(text ? text : "");
    };
    const std::string type = column(0), name = column(1), sql = column(2);
    if (type == "table" && name == "prefs" && sql.rfind("CREATE TABLE", 0) == 0) {
      hasPrefs = true;
    } else if (name.rfind("sqlite_", 0) != 0) {
      foreign.push_back(type + " '" + name + "'");
    }
  }
  if (rc != SQLITE_DONE) RefuseSqlite(path, db, rc, "read");
  if (!foreign.empty()) {
    Refuse(path, fmt::format("holds data that is not the game's progress ({}){}", fmt::join(foreign, ", "),
                             LeftAlone));
  }
  if (!hasPrefs) return true;

  struct Column {
    std::string_view name, type;
    bool primaryKey;
  };
  constexpr Column Expected[] = {{"key", "TEXT", true}, {"value", "INTEGER", false}};
  SqliteStatement info = Prepare(db, path, "PRAGMA table_info(prefs)");
  std::size_t count = 0;
  bool same = true;
  while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
    auto text = [&](int i) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), i));
      return std::string_view(t ? t : "");
    };
    if (count < std::size(Expected)) {
      const Column& want = Expected[count];
      same = same && text(1) == want.name && EqualsNoCase(text(2), want.type) &&
             sqlite3_column_int(info.get(), 3) == 1 && (sqlite3_column_int(info.get(), 5) == 1) == want.primaryKey;
    }
    ++count;
  }
  if (rc != SQLITE_DONE) RefuseSqlite(path, db, rc, "read");
  if (!same || count != std::size(Expected)) {
    Refuse(path, fmt::format("has a 'prefs' table of another layout than (key TEXT PRIMARY KEY NOT NULL, "
                             "value INTEGER NOT NULL){}",
                             LeftAlone));
  }
  return false;
}

ValueMap LoadValues(sqlite3* db, const std::string& path) {
  SqliteStatement stmt = Prepare(db, path, "SELECT key, value FROM prefs");
  ValueMap values;
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    if (sqlite3_column_type(stmt.get(), 0) != SQLITE_TEXT) {
      Refuse(path, fmt::format("holds a key that is not text{}", LeftAlone));
    }
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), 0)));
    if (sqlite3_column_type(stmt.get(), 1) != SQLITE_INTEGER) {
      Refuse(path, fmt::format("holds a value for key '{}' that is not a whole number{}", key, LeftAlone));
    }
    const sqlite3_int64 value = sqlite3_column_int64(stmt.get(), 1);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
      Refuse(path, fmt::format("holds {} for key '{}', outside the 32-bit range{}", value, key, LeftAlone));
    }
    values.insert_or_assign(std::move(key), static_cast<int>(value));
  }
  if (rc != SQLITE_DONE) RefuseSqlite(path, db, rc, "read");
  return values;
}

void Execute(sqlite3* db, const std::string& path, std::string_view sql, std::string_view doing) {
  SqliteStatement stmt = Prepare(db, path, sql);
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) RefuseSqlite(path, db, rc, doing);
}

int PragmaInt(sqlite3* db, const std::string& path, std::string_view pragma) {
  const auto rows = RunForText(db, path, pragma, "read");
  return rows.empty() ? 0 : std::atoi(rows[0].c_str());
}

/// What CheckContents found in a file that passed.
struct Contents {
  ValueMap values;
  bool hasTable = false;  // false: no tables at all, a database to make the store in
  bool stamped = false;   // carries the game's application id and schema version
};

/// Every check of a file SQLite has opened, in the order that gives the clearest
/// message: damage first, then whose file it is, then its layout and values.
Contents CheckContents(sqlite3* db, const std::string& path) {
  CheckIntegrity(db, path);
  const int applicationId = PragmaInt(db, path, "PRAGMA application_id");
  if (applicationId != 0 && applicationId != SqlitePrefStore::ApplicationId) {
    Refuse(path, fmt::format("belongs to another program (its application id is {:#010x}){}",
                             static_cast<uint32_t>(applicationId), LeftAlone));
  }
  const int version = PragmaInt(db, path, "PRAGMA user_version");
  if (version < 0 || version > SqlitePrefStore::SchemaVersion) {
    Refuse(path, fmt::format("has schema version {}, which this game does not know (it knows {}): it may come "
                             "from a newer version of the game{}",
                             version, SqlitePrefStore::SchemaVersion, LeftAlone));
  }
  Contents contents;
  contents.hasTable = !CheckSchema(db, path);
  if (contents.hasTable) contents.values = LoadValues(db, path);
  contents.stamped = applicationId == SqlitePrefStore::ApplicationId && version == SqlitePrefStore::SchemaVersion;
  return contents;
}

const std::string CreateTable = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";

/// Makes the table and marks the file as the game's, in one transaction.
void MakeStore(sqlite3* db, const std::string& path) {
  Execute(db, path, "BEGIN IMMEDIATE", "created");
  Execute(db, path, CreateTable, "created");
  Execute(db, path, fmt::format("PRAGMA application_id={}", SqlitePrefStore::ApplicationId), "created");
  Execute(db, path, fmt::format("PRAGMA user_version={}", SqlitePrefStore::SchemaVersion), "created");
  Execute(db, path, "COMMIT", "created");
}

/// A connection to `file`; errors name `path`, the store it is for.
SqliteDb OpenConnection(const std::string& file, const std::string& path, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file == MemoryPath ? file.c_str() : SqliteFileName(file).c_str(), &raw,
                                 flags | SQLITE_OPEN_EXRESCODE, nullptr);
  SqliteDb db(raw);
  if (rc != SQLITE_OK) RefuseSqlite(path, db.get(), rc, "opened or created");
  // A foreign file must not run code of its own (triggers, views) while we look at it.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_busy_timeout(db.get(), BusyTimeoutMs);
  return db;
}

/// Makes a new store file under a temporary name, complete and synced, then links it
/// into place: a crash leaves no file or a whole one, never an empty one. Another game
/// that made it first wins; its file is then opened.
void CreateStoreFile(const std::string& path) {
  const std::string temporary = path + ".new";
  for (const std::string& leftover : {temporary, temporary + "-journal"}) ::unlink(leftover.c_str());
  {
    SqliteDb db = OpenConnection(temporary, path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    try {
      MakeStore(db.get(), path);
    } catch (const StoreError&) {
      db.reset();
      ::unlink(temporary.c_str());
      throw;
    }
  }
  std::string error;
  const bool synced = SyncFile(temporary, error);
  const bool linked = synced && (::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
  const int linkError = errno;
  ::unlink(temporary.c_str());
  if (!synced) Refuse(path, fmt::format("cannot be created: {}", error));
  if (!linked) Refuse(path, fmt::format("cannot be created: {}", ErrnoText(linkError)));
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  SyncFolder(folder.empty() ? std::filesystem::path(".") : folder, error);
}

}  // namespace

std::string DefaultStorePath() {
  namespace fs = std::filesystem;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
    return (fs::path(data) / "hellwave" / "progress.db").string();
  }
  std::string home;
  if (const char* env = std::getenv("HOME"); env && env[0] == '/') {
    home = env;
  } else {
    // No usable HOME (a service, a stripped environment): ask the user database.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/') {
      home = found->pw_dir;
    }
  }
  if (home.empty()) {
    throw StoreError(
        "no folder for the progress store: neither XDG_DATA_HOME nor HOME is an absolute path "
        "(give one with --store PATH)");
  }
  return (fs::path(home) / ".local" / "share" / "hellwave" / "progress.db").string();
}

SqlitePrefStore::SqlitePrefStore(std::string path, SqliteDb db_, SqliteStatement upsert_, ValueMap values_)
    : storePath(std::move(path)), db(std::move(db_)), upsert(std::move(upsert_)), values(std::move(values_)) {}

SqlitePrefStore::~SqlitePrefStore() = default;

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::Open(const std::string& path) {
  const bool inMemory = path == MemoryPath;
  if (!inMemory && IsDefaultPath(path)) CreateFolders(std::filesystem::path(path).parent_path(), path);
  if (!inMemory && CheckFileBeforeOpen(path)) CreateStoreFile(path);

  // A file that vanished since it was looked at is not silently made again.
  SqliteDb db = OpenConnection(path, path, SQLITE_OPEN_READWRITE | (inMemory ? SQLITE_OPEN_CREATE : 0));
  // Until the file has passed every check, closing must not checkpoint: that would
  // copy a write-ahead log into a file we are about to refuse and delete the log.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (sqlite3_db_readonly(db.get(), "main") == 1) {
    Refuse(path, fmt::format("cannot be written (it is read-only){}", LeftAlone));
  }

  // The first read lets SQLite recover from a crash by its own journal or log, as it
  // should. Nothing of ours writes before all checks have passed.
  Contents contents = inMemory ? Contents{} : CheckContents(db.get(), path);
  if (!contents.hasTable || !contents.stamped) {
    // A database with no tables yet, or a store from before the file was marked:
    // made or marked before the switch to the write-ahead log, so the table lives in
    // the main file and never only in a log that could be separated from it.
    MakeStore(db.get(), path);
  }
  if (!inMemory) {
    const auto mode = RunForText(db.get(), path, "PRAGMA journal_mode=WAL", "opened");
    if (mode.size() != 1 || !EqualsNoCase(mode[0], "wal")) {
      Refuse(path, fmt::format("cannot use a write-ahead log (journal mode stays '{}')",
                               mode.empty() ? "" : mode[0]));
    }
    Execute(db.get(), path, "PRAGMA synchronous=FULL", "opened");
  }
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  SqliteStatement upsert =
      Prepare(db.get(), path,
              "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
              SQLITE_PREPARE_PERSISTENT);

  log::Info("progress store '{}' opened with {} keys", path, contents.values.size());
  return std::unique_ptr<SqlitePrefStore>(
      new SqlitePrefStore(path, std::move(db), std::move(upsert), std::move(contents.values)));
}

std::map<std::string, int, std::less<>> SqlitePrefStore::ReadValues(const std::string& path) {
  if (CheckFileBeforeOpen(path)) Refuse(path, "does not exist");
  SqliteDb db = OpenConnection(path, path, SQLITE_OPEN_READONLY);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  return CheckContents(db.get(), path).values;
}

int SqlitePrefStore::GetInt(std::string_view key) const {
  const auto it = values.find(key);
  return it == values.end() ? 0 : it->second;
}

void SqlitePrefStore::SetInt(std::string_view key, int value) { Write(key, value); }

bool SqlitePrefStore::Write(std::string_view key, int value) {
  // Memory first: a write that fails still holds for the rest of this run.
  if (auto it = values.find(key); it != values.end()) {
    it->second = value;
  } else {
    values.emplace(key, value);
  }

  sqlite3_stmt* stmt = upsert.get();
  // An empty view may have a null data pointer, which SQLite would bind as NULL.
  const char* keyData = key.empty() ? "" : key.data();
  int rc = sqlite3_bind_text64(stmt, 1, keyData, key.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, value);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  const std::string failure = rc == SQLITE_DONE ? std::string() : SqliteText(db.get());
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);  // the key's bytes belong to the caller
  if (rc != SQLITE_DONE) {
    log::Error("progress store '{}': key '{}' = {} could not be saved ({}); it holds only until the game closes",
               storePath, key, value, failure);
    return false;
  }
  return true;
}

void SqlitePrefStore::Checkpoint() {
  const int rc = sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  // Busy only means another process is checkpointing this file right now.
  if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
    log::Error("progress store '{}': checkpoint failed ({})", storePath, SqliteText(db.get()));
  }
  std::string error;
  if (!WriteBackup(error)) log::Error("progress store '{}': {}", storePath, error);
}

bool SqlitePrefStore::WriteBackup(std::string& error) {
  if (storePath == MemoryPath) return true;
  return WriteBackupCopy(db.get(), storePath, error);
}

}  // namespace hw
