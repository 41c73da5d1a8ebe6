#include "engine/store/SqlitePrefStore.h"

#include "platform/Log.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include "support/TempDir.h"
#include "support/ErrorLines.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace hw {
namespace {

namespace fs = std::filesystem;

/// The store tests' folder: one store file name by default.
class TempDir : public test::TempDir {
 public:
  TempDir() : test::TempDir("hellwave-store") {}
  std::string File(std::string_view name = "progress.db") const { return test::TempDir::File(name); }
};

std::string ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Garbage(std::size_t size) {
  std::string bytes(size, '\0');
  unsigned state = 12345;
  for (char& byte : bytes) byte = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
  return bytes;
}

/// Runs SQL on a file through a plain SQLite connection, the way another program would.
void RunSql(const std::string& file, const std::string& sql) {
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
bool RunInChildThatDies(const std::function<bool()>& work, ChildEnd end) {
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

std::unique_ptr<SqlitePrefStore> OpenOrFail(const std::string& path) {
  try {
    return SqlitePrefStore::Open(path);
  } catch (const StoreError& error) {
    ADD_FAILURE() << error.what();
    return nullptr;
  }
}

/// The message Open refused `path` with, or nothing when it opened.
std::optional<std::string> RefusalOf(const std::string& path) {
  try {
    SqlitePrefStore::Open(path);
  } catch (const StoreError& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Reading and writing, on a file and in memory.

class PrefStoreReadWrite : public ::testing::TestWithParam<bool> {
 protected:
  std::string Location() const { return GetParam() ? std::string(":memory:") : dir.File(); }
  TempDir dir;
};

TEST_P(PrefStoreReadWrite, FreshStoreReadsZeroForEveryKey) {
  auto store = OpenOrFail(Location());
  ASSERT_TRUE(store);
  for (const char* key : {"Gold", "LevelUnlock", "FirstRun", "Game Type", ""}) {
    EXPECT_EQ(store->GetInt(key), 0) << key;
  }
  EXPECT_EQ(store->path(), Location());
}

TEST_P(PrefStoreReadWrite, ReadRightAfterWriteReturnsTheLatestValue) {
  auto store = OpenOrFail(Location());
  ASSERT_TRUE(store);
  store->SetInt("Gold", 1000);
  EXPECT_EQ(store->GetInt("Gold"), 1000);
  store->SetInt("Gold", store->GetInt("Gold") - 250);
  EXPECT_EQ(store->GetInt("Gold"), 750);
  EXPECT_EQ(store->GetInt("GoldLevel"), 0);
}

TEST_P(PrefStoreReadWrite, CheckpointKeepsEveryValueAndReportsNothing) {
  auto store = OpenOrFail(Location());
  ASSERT_TRUE(store);
  test::ErrorLines errors;
  store->SetInt("Level", 7);
  store->Checkpoint();
  store->SetInt("Map", 2);
  EXPECT_EQ(store->GetInt("Level"), 7);
  EXPECT_EQ(store->GetInt("Map"), 2);
  EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, PrefStoreReadWrite, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Memory" : "File"; });

// ---------------------------------------------------------------------------
// What survives closing and opening the file again.

class PrefStoreReopen : public ::testing::Test {
 protected:
  /// Writes `values` in one session, then opens the file again and returns the store.
  std::unique_ptr<SqlitePrefStore> WriteThenReopen(const std::vector<std::pair<std::string, int>>& values) {
    {
      auto store = OpenOrFail(dir.File());
      if (!store) return nullptr;
      for (const auto& [key, value] : values) store->SetInt(key, value);
    }
    return OpenOrFail(dir.File());
  }
  TempDir dir;
};

TEST_F(PrefStoreReopen, LastWrittenValueOfEachKeySurvives) {
  auto store = WriteThenReopen({{"Gold", 1000}, {"LevelUnlock", 1}, {"Gold", 1500}, {"FirstRun", 1}});
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("Gold"), 1500);
  EXPECT_EQ(store->GetInt("LevelUnlock"), 1);
  EXPECT_EQ(store->GetInt("FirstRun"), 1);
  EXPECT_EQ(store->GetInt("Weapon"), 0);
}

TEST_F(PrefStoreReopen, ExtremeAndNegativeValuesSurviveExactly) {
  const std::vector<std::pair<std::string, int>> values = {
      {"Min", INT_MIN}, {"MinPlusOne", INT_MIN + 1}, {"MinusOne", -1}, {"Zero", 0},
      {"One", 1},       {"MaxMinusOne", INT_MAX - 1}, {"Max", INT_MAX}};
  auto store = WriteThenReopen(values);
  ASSERT_TRUE(store);
  for (const auto& [key, value] : values) EXPECT_EQ(store->GetInt(key), value) << key;
}

TEST_F(PrefStoreReopen, KeysAreCaseSensitiveAndStoredExactlyAsGiven) {
  const std::vector<std::pair<std::string, int>> values = {
      {"Gold", 1},
      {"gold", 2},
      {"GOLD", 3},
      {"Game Type", 2},
      {"GameType", 7},
      {"Game Type ", 8},
      {"", 9},
      {"it's", 10},
      {"x'); DROP TABLE prefs; --", 11},
      {std::string("nul\0inside", 10), 12},
      {"Zombie \xc3\xa9", 13}};
  auto store = WriteThenReopen(values);
  ASSERT_TRUE(store);
  for (const auto& [key, value] : values) EXPECT_EQ(store->GetInt(key), value) << key;
  EXPECT_EQ(store->GetInt("nul"), 0);
}

TEST_F(PrefStoreReopen, KeyWithoutCharactersIsSavedWhateverItsPointer) {
  {
    auto store = OpenOrFail(dir.File());
    ASSERT_TRUE(store);
    test::ErrorLines errors;
    store->SetInt(std::string_view(), 9);  // a null data pointer
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
  }
  auto store = OpenOrFail(dir.File());
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt(""), 9);
}

/// The first column of the first row of `sql` on `file`, through a plain connection.
std::string QueryText(const std::string& file, const std::string& sql) {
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

TEST_F(PrefStoreReopen, ANewFileIsMadeWholeUnderATemporaryNameAndMarkedAsTheGames) {
  auto store = WriteThenReopen({{"FirstRun", 1}});
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("FirstRun"), 1);
  EXPECT_FALSE(fs::exists(dir.File("progress.db.new")));
  EXPECT_EQ(QueryText(dir.File(), "PRAGMA application_id"), std::to_string(SqlitePrefStore::ApplicationId));
  EXPECT_EQ(QueryText(dir.File(), "PRAGMA user_version"), std::to_string(SqlitePrefStore::SchemaVersion));
}

TEST_F(PrefStoreReopen, AStoreFromBeforeTheFileWasMarkedOpensWithItsKeysAndIsMarked) {
  RunSql(dir.File(), "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                     "INSERT INTO prefs VALUES('Gold', 1500), ('LevelUnlock', 4);");
  auto store = OpenOrFail(dir.File());
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("Gold"), 1500);
  EXPECT_EQ(store->GetInt("LevelUnlock"), 4);
  store.reset();
  EXPECT_EQ(QueryText(dir.File(), "PRAGMA user_version"), std::to_string(SqlitePrefStore::SchemaVersion));
}

TEST_F(PrefStoreReopen, ALeftoverOfACreationCutShortIsNeverTakenForTheStore) {
  WriteBytes(dir.File("progress.db.new"), Garbage(4096));
  auto store = WriteThenReopen({{"Map", 2}});
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("Map"), 2);
  EXPECT_FALSE(fs::exists(dir.File("progress.db.new")));
}

TEST_F(PrefStoreReopen, PathStartingWithFileIsAPlainFileNotAUri) {
  // Read as a URI this would be a memory database and nothing would reach the disk.
  const fs::path before = fs::current_path();
  fs::current_path(dir.Path());
  const std::string name = "file:progress.db?mode=memory";
  {
    auto store = OpenOrFail(name);
    if (store) store->SetInt("Gold", 5);
  }
  auto again = OpenOrFail(name);
  fs::current_path(before);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetInt("Gold"), 5);
  EXPECT_TRUE(fs::exists(dir.Path() / name));
}

TEST_F(PrefStoreReopen, CheckpointFoldsTheLogIntoTheFileItself) {
  auto store = OpenOrFail(dir.File());
  ASSERT_TRUE(store);
  store->SetInt("Gold", 4321);
  // The file on its own, without its log, does not hold the value yet ...
  fs::copy_file(dir.File(), dir.File("before.db"));
  auto before = OpenOrFail(dir.File("before.db"));
  ASSERT_TRUE(before);
  EXPECT_EQ(before->GetInt("Gold"), 0);
  // ... and does once the log has been folded in.
  store->Checkpoint();
  fs::copy_file(dir.File(), dir.File("after.db"));
  auto after = OpenOrFail(dir.File("after.db"));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->GetInt("Gold"), 4321);
}

// ---------------------------------------------------------------------------
// A process that dies without closing the store loses no committed write.

class PrefStoreCrash : public ::testing::TestWithParam<ChildEnd> {
 protected:
  TempDir dir;
};

TEST_P(PrefStoreCrash, WritesOfAProcessThatDiedAreReadBack) {
  const std::string path = dir.File();
  const bool childDone = RunInChildThatDies(
      [&] {
        auto store = SqlitePrefStore::Open(path);
        store->SetInt("Gold", 1000);
        store->SetInt("Game Type", 2);
        store->SetInt("Gold", 1250);
        (void)store.release();  // never closed: the connection dies with the process
        return true;
      },
      GetParam());
  ASSERT_TRUE(childDone);
  // The values are only in the write-ahead log, so reading them back means SQLite
  // recovered that log on open.
  ASSERT_GT(fs::file_size(path + "-wal"), 0u);

  auto store = OpenOrFail(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("Gold"), 1250);
  EXPECT_EQ(store->GetInt("Game Type"), 2);
}

INSTANTIATE_TEST_SUITE_P(ExitAndKill, PrefStoreCrash, ::testing::Values(ChildEnd::Exit, ChildEnd::Kill),
                         [](const auto& param) { return param.param == ChildEnd::Exit ? "Exit" : "Kill"; });

// ---------------------------------------------------------------------------
// Files that are not a usable store are refused by name and left untouched.

struct BadFile {
  const char* name;
  std::function<void(const TempDir&)> make;  // writes dir.File()
  const char* expected;                      // part of the message
};

/// A store of several pages, written and closed by the store itself.
void FillStore(const TempDir& dir) {
  auto store = SqlitePrefStore::Open(dir.File());
  for (int i = 0; i < 400; ++i) store->SetInt(fmt::format("Key number {:04} with some length", i), i);
}

void PrepareTruncatedStore(const TempDir& dir) {
  FillStore(dir);
  const auto size = fs::file_size(dir.File());
  ASSERT_GE(size, 4u * 4096u) << "needs several pages to cut";
  fs::resize_file(dir.File(), size / 2);
}

/// Overwrites the key index's first page: reading the table alone would not notice.
void PrepareDamagedIndex(const TempDir& dir) {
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
void Garble(const std::string& file, std::streamoff offset, std::size_t size) {
  ASSERT_GE(fs::file_size(file), static_cast<std::uintmax_t>(offset) + size) << file;
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(offset);
  const std::string garbage = Garbage(size);
  out.write(garbage.data(), static_cast<std::streamsize>(size));
}

/// The header after SQLite's first 16 bytes: page size, format numbers, counters.
void PrepareGarbledHeader(const TempDir& dir) {
  FillStore(dir);
  Garble(dir.File(), 16, 84);
}

/// Overwrites the first leaf page of the key table.
void PrepareGarbledTablePage(const TempDir& dir) {
  FillStore(dir);
  const std::string page = QueryText(dir.File(), "SELECT pageno FROM dbstat WHERE name = 'prefs' AND pagetype = 'leaf'");
  ASSERT_FALSE(page.empty());
  Garble(dir.File(), (std::stoll(page) - 1) * 4096, 4096);
}

/// A store whose last writes are only in its write-ahead log: the game was killed.
void StoreLeftInItsLog(const TempDir& dir) {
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

void PrepareGarbledLogHeader(const TempDir& dir) {
  StoreLeftInItsLog(dir);
  Garble(dir.File() + "-wal", 8, 24);
}

/// Garbage inside the third frame's page: SQLite would stop reading there and drop the
/// writes after it.
void PrepareGarbledLogFrame(const TempDir& dir) {
  StoreLeftInItsLog(dir);
  Garble(dir.File() + "-wal", 32 + 2 * (24 + 4096) + 24 + 1000, 100);
}

std::function<void(const TempDir&)> Sql(std::string sql) {
  return [sql](const TempDir& dir) { RunSql(dir.File(), sql); };
}
std::function<void(const TempDir&)> Bytes(std::string bytes) {
  return [bytes](const TempDir& dir) { WriteBytes(dir.File(), bytes); };
}

const std::string PrefsTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);";

const BadFile BadFiles[] = {
    {"Garbage", Bytes(Garbage(4096)), "is not a SQLite database"},
    {"TextFile", Bytes("Gold=1000\nLevelUnlock=3\n"), "is not a SQLite database"},
    {"HeaderCutShort", Bytes(std::string("SQLite format 3\0\x10\x00", 18)), "cut short"},
    {"HeaderThenGarbage", Bytes(std::string("SQLite format 3\0", 16) + Garbage(4080)), "is not a SQLite database"},
    {"Empty", Bytes(""), "is empty (0 bytes)"},
    {"TruncatedStore", PrepareTruncatedStore, "is damaged"},
    {"GarbledHeader", PrepareGarbledHeader, "is damaged"},
    {"GarbledTablePage", PrepareGarbledTablePage, "is damaged"},
    {"DamagedIndex", PrepareDamagedIndex, "is damaged"},
    {"GarbledLogHeader", PrepareGarbledLogHeader, "write-ahead log"},
    {"GarbledLogFrame", PrepareGarbledLogFrame, "frame 3 does not check out"},
    {"ForeignApplicationId", Sql(PrefsTable + "PRAGMA application_id=1234;"), "belongs to another program"},
    {"NewerSchemaVersion", Sql(PrefsTable + "PRAGMA user_version=2;"), "schema version 2"},
    {"ForeignTable", Sql("CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);"),
     "table 'scores'"},
    {"PrefsBesideForeignTable", Sql(PrefsTable + "CREATE TABLE saves(slot INTEGER);"), "table 'saves'"},
    {"PrefsWithTrigger",
     Sql(PrefsTable + "CREATE TRIGGER t AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;"), "trigger 't'"},
    {"PrefsIsAView", Sql("CREATE TABLE t(k, v); CREATE VIEW prefs AS SELECT k AS key, v AS value FROM t;"),
     "view 'prefs'"},
    {"PrefsValueIsText", Sql("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"),
     "another layout"},
    {"PrefsWithoutNotNull", Sql("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER);"), "another layout"},
    {"PrefsExtraColumn", Sql("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL, x);"),
     "another layout"},
    {"ValueAboveInt32", Sql(PrefsTable + "INSERT INTO prefs VALUES('Gold', 2147483648);"),
     "holds 2147483648 for key 'Gold', outside the 32-bit range"},
    {"ValueBelowInt32", Sql(PrefsTable + "INSERT INTO prefs VALUES('Level', -2147483649);"),
     "holds -2147483649 for key 'Level'"},
    {"ValueIsText", Sql(PrefsTable + "INSERT INTO prefs VALUES('Map', 'City');"), "key 'Map' that is not a whole"},
    {"ValueIsFraction", Sql(PrefsTable + "INSERT INTO prefs VALUES('Map', 1.5);"), "key 'Map' that is not a whole"},
    {"KeyIsBlob", Sql(PrefsTable + "INSERT INTO prefs VALUES(X'00ff', 1);"), "key that is not text"},
};

void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }

class PrefStoreRefusal : public ::testing::TestWithParam<BadFile> {
 protected:
  TempDir dir;
};

TEST_P(PrefStoreRefusal, IsRefusedByNameAndLeftByteForByte) {
  const std::string path = dir.File();
  GetParam().make(dir);
  ASSERT_TRUE(fs::exists(path));
  const std::string before = ReadBytes(path);
  const std::string logBefore = ReadBytes(path + "-wal");

  const auto refusal = RefusalOf(path);
  ASSERT_TRUE(refusal) << "opened a bad file";
  EXPECT_NE(refusal->find("'" + path + "'"), std::string::npos) << *refusal;
  EXPECT_NE(refusal->find(GetParam().expected), std::string::npos) << *refusal;
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(ReadBytes(path + "-wal"), logBefore);
  // A second try sees the same file and says the same.
  EXPECT_EQ(RefusalOf(path), refusal);
}

INSTANTIATE_TEST_SUITE_P(BadFiles, PrefStoreRefusal, ::testing::ValuesIn(BadFiles),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(PrefStoreRefusalOfLog, ForeignDatabaseWithAnUnfoldedLogKeepsFileAndLog) {
  // Another program's database whose last writes are still only in its log. Closing
  // our connection must not fold that log into the file or delete it.
  TempDir dir;
  const std::string path = dir.File();
  ASSERT_TRUE(RunInChildThatDies(
      [&] {
        sqlite3* db = nullptr;
        return sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
               sqlite3_exec(db,
                            "PRAGMA journal_mode=WAL; CREATE TABLE scores(name TEXT, points INTEGER);"
                            "INSERT INTO scores VALUES('a', 1);",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
      },
      ChildEnd::Exit));
  const std::string fileBefore = ReadBytes(path);
  const std::string logBefore = ReadBytes(path + "-wal");
  ASSERT_FALSE(logBefore.empty());

  const auto refusal = RefusalOf(path);
  ASSERT_TRUE(refusal);
  EXPECT_NE(refusal->find("table 'scores'"), std::string::npos) << *refusal;
  EXPECT_EQ(ReadBytes(path), fileBefore);
  EXPECT_EQ(ReadBytes(path + "-wal"), logBefore);
}

TEST(PrefStoreRefusalOfLog, LogWithoutItsFileIsKeptAndRefused) {
  TempDir dir;
  const std::string path = dir.File();
  WriteBytes(path + "-wal", Garbage(8192));
  for (bool emptyFileBeside : {false, true}) {
    if (emptyFileBeside) WriteBytes(path, "");
    const auto refusal = RefusalOf(path);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find(path + "-wal"), std::string::npos) << *refusal;
    EXPECT_EQ(ReadBytes(path + "-wal"), Garbage(8192));
  }
}

TEST(PrefStoreOpenFailure, UnopenablePathsAreRefusedByName) {
  TempDir dir;
  fs::create_directory(dir.File("folder.db"));
  for (const std::string& path : {dir.File("folder.db"), dir.File("no/such/folder/progress.db")}) {
    const auto refusal = RefusalOf(path);
    ASSERT_TRUE(refusal) << path;
    EXPECT_NE(refusal->find("'" + path + "'"), std::string::npos) << *refusal;
    EXPECT_NE(refusal->find("cannot be"), std::string::npos) << *refusal;
  }
  // A path given by hand does not get its folders made: a typo must not create them.
  EXPECT_FALSE(fs::exists(dir.File("no")));
}

TEST(PrefStoreOpenFailure, ReadOnlyFileIsRefusedRatherThanLosingWrites) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write a read-only file";
  TempDir dir;
  OpenOrFail(dir.File());
  fs::permissions(dir.File(), fs::perms::owner_read);
  const auto refusal = RefusalOf(dir.File());
  ASSERT_TRUE(refusal);
  EXPECT_NE(refusal->find("read-only"), std::string::npos) << *refusal;
}

// ---------------------------------------------------------------------------
// A write that cannot be committed.

TEST(PrefStoreWriteFailure, IsLoggedWithFileAndKeyAndStillReadBackInThisRun) {
  TempDir dir;
  auto store = OpenOrFail(dir.File());
  ASSERT_TRUE(store);
  store->SetInt("Gold", 10);

  // Another connection holds the write lock past the store's patience.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    test::ErrorLines errors;
    store->SetInt("Gold", 20);
    EXPECT_EQ(store->GetInt("Gold"), 20);
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("'" + dir.File() + "'"), std::string::npos) << errors.lines[0];
    EXPECT_NE(errors.lines[0].find("'Gold'"), std::string::npos) << errors.lines[0];
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // The store still works once the lock is gone, and the lost write stayed lost.
  store->SetInt("LevelUnlock", 2);
  store.reset();
  auto again = OpenOrFail(dir.File());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetInt("Gold"), 10);
  EXPECT_EQ(again->GetInt("LevelUnlock"), 2);
}

// ---------------------------------------------------------------------------
// Where the store lives by default.

class PrefStoreDefaultPath : public ::testing::Test {
 protected:
  PrefStoreDefaultPath() : savedData(Get("XDG_DATA_HOME")), savedHome(Get("HOME")) {}
  ~PrefStoreDefaultPath() override {
    Set("XDG_DATA_HOME", savedData);
    Set("HOME", savedHome);
  }
  static std::optional<std::string> Get(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::optional<std::string> savedData, savedHome;
};

TEST_F(PrefStoreDefaultPath, FollowsXdgDataHomeOnlyWhenItIsAnAbsolutePath) {
  struct Case {
    std::optional<std::string> data;
    std::string expected;
  };
  const Case cases[] = {
      {"/srv/data", "/srv/data/hellwave/progress.db"},
      {"/srv/data/", "/srv/data/hellwave/progress.db"},
      {std::nullopt, "/home/tester/.local/share/hellwave/progress.db"},
      {"", "/home/tester/.local/share/hellwave/progress.db"},
      {"relative/data", "/home/tester/.local/share/hellwave/progress.db"},
  };
  Set("HOME", "/home/tester");
  for (const Case& c : cases) {
    Set("XDG_DATA_HOME", c.data);
    EXPECT_EQ(DefaultStorePath(), c.expected) << "XDG_DATA_HOME=" << c.data.value_or("(unset)");
  }
}

TEST_F(PrefStoreDefaultPath, OpeningTheDefaultPathCreatesItsFolders) {
  TempDir dir;
  Set("XDG_DATA_HOME", (dir.Path() / "deep" / "data").string());
  const std::string path = DefaultStorePath();
  {
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    store->SetInt("FirstRun", 1);
  }
  EXPECT_TRUE(fs::is_regular_file(path));
  auto again = OpenOrFail(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetInt("FirstRun"), 1);
}

}  // namespace
}  // namespace hw
