/*
 * Exercises a store of whole numbers under text keys, kept in an SQLite file, from opening through
 * writing and closing to recovery from damage. The usual path is to open a store, write, destroy
 * it and open the same path again, so that the values read come from disk and not from the first
 * object. Where the write-ahead log has to stay unfolded, a child process writes and dies, because
 * closing the last connection normally folds the log into the file. Refused files are compared
 * byte for byte before and after the attempt. Files live in temporary folders of their own, while
 * the working directory and the environment belong to the process and are put back after use.
 */
#include "engine/store/SqlitePrefStore.h"

#include "engine/store/StoreFixture.h"
#include "engine/store/StoreFiles.h"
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
#include <algorithm>
#include <functional>
#include <map>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace hw {
namespace {

using namespace storetest;

// Turns a refusal into a test failure carrying the message and returns null. The failure does not
// stop the caller, which has to check the pointer before using it.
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
    // The returned store is a temporary, so a file that does open is closed again at once.
    // Exceptions other than StoreError pass through to the test.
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
  // The parameter is true for memory, matching the names given where the suite is instantiated.
  std::string Location() const { return GetParam() ? std::string(":memory:") : dir.File(); }
  TempDir dir;
};

// A missing key reads as 0, so a caller cannot tell it from a stored 0. The empty key is a key
// like the others.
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
  // The read happens before the write: 1000 - 250 leaves 750.
  store->SetInt("Gold", store->GetInt("Gold") - 250);
  EXPECT_EQ(store->GetInt("Gold"), 750);
  // A key that merely begins with a written one must not match it.
  EXPECT_EQ(store->GetInt("GoldLevel"), 0);
}

// A memory database has no log file to fold, yet a checkpoint there must pass without an error
// line too.
TEST_P(PrefStoreReadWrite, CheckpointKeepsEveryValueAndReportsNothing) {
  auto store = OpenOrFail(Location());
  ASSERT_TRUE(store);
  test::ErrorLines errors;
  store->SetInt("Level", 7);
  store->Checkpoint();
  store->SetInt("Map", 2);
  EXPECT_EQ(store->GetInt("Level"), 7);
  EXPECT_EQ(store->GetInt("Map"), 2);
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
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
      // The inner block destroys this store before the file is opened again; otherwise two
      // connections would overlap and nothing would be shown about closing. Values are written in
      // the order given, so a repeated key ends with its last value.
      auto store = OpenOrFail(dir.File());
      if (!store) return nullptr;
      for (const auto& [key, value] : values) store->SetInt(key, value);
    }
    return OpenOrFail(dir.File());
  }
  TempDir dir;
};

TEST_F(PrefStoreReopen, LastWrittenValueOfEachKeySurvives) {
  // Gold is written twice, 1000 and then 1500, to show that a second write replaces the row and
  // does not fail on the key or leave the old value.
  auto store = WriteThenReopen({{"Gold", 1000}, {"LevelUnlock", 1}, {"Gold", 1500}, {"FirstRun", 1}});
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("Gold"), 1500);
  EXPECT_EQ(store->GetInt("LevelUnlock"), 1);
  EXPECT_EQ(store->GetInt("FirstRun"), 1);
  EXPECT_EQ(store->GetInt("Weapon"), 0);
}

TEST_F(PrefStoreReopen, ExtremeAndNegativeValuesSurviveExactly) {
  // The ends of the int range and their neighbours. The refusal table below takes the first values
  // beyond it, 2147483648 and -2147483649.
  const std::vector<std::pair<std::string, int>> values = {
      {"Min", INT_MIN}, {"MinPlusOne", INT_MIN + 1}, {"MinusOne", -1}, {"Zero", 0},
      {"One", 1},       {"MaxMinusOne", INT_MAX - 1}, {"Max", INT_MAX}};
  auto store = WriteThenReopen(values);
  ASSERT_TRUE(store);
  for (const auto& [key, value] : values) EXPECT_EQ(store->GetInt(key), value) << key;
}

TEST_F(PrefStoreReopen, KeysAreCaseSensitiveAndStoredExactlyAsGiven) {
  // Keys differing only in case or in a trailing space are separate rows, and quotes or SQL inside
  // a key stay plain text. The key with a zero byte is given its length, 3 + 1 + 6 = 10, because a
  // string built from the bare literal would end at that byte.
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
  // Reads 0 because the longer key was stored whole and not cut at its zero byte; a cut key would
  // give 12 here.
  EXPECT_EQ(store->GetInt("nul"), 0);
}

TEST_F(PrefStoreReopen, KeyWithoutCharactersIsSavedWhateverItsPointer) {
  {
    auto store = OpenOrFail(dir.File());
    ASSERT_TRUE(store);
    test::ErrorLines errors;
    // SQLite binds a null text pointer as NULL, which a NOT NULL key column refuses, so the store
    // has to turn it into an empty text first. Reading "" after reopening shows that the row was
    // really saved.
    store->SetInt(std::string_view(), 9);  // a null data pointer
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
  }
  auto store = OpenOrFail(dir.File());
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt(""), 9);
}

TEST_F(PrefStoreReopen, ANewFileIsMadeWholeUnderATemporaryNameAndMarkedAsTheGames) {
  auto store = WriteThenReopen({{"FirstRun", 1}});
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("FirstRun"), 1);
  EXPECT_FALSE(fs::exists(dir.File("progress.db.new")));
  // The two marks are read through a query of their own, not through the store, so they are known
  // to be in the database.
  EXPECT_EQ(QueryText(dir.File(), "PRAGMA application_id"), std::to_string(SqlitePrefStore::ApplicationId));
  EXPECT_EQ(QueryText(dir.File(), "PRAGMA user_version"), std::to_string(SqlitePrefStore::SchemaVersion));
}

TEST_F(PrefStoreReopen, AStoreFromBeforeTheFileWasMarkedOpensWithItsKeysAndIsMarked) {
  // SQLite gives a database 0 for both marks when nobody sets them, so this file has the right
  // table but no mark. It must be accepted on its layout, in contrast to the foreign tables
  // refused below.
  RunSql(dir.File(), "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                     "INSERT INTO prefs VALUES('Gold', 1500), ('LevelUnlock', 4);");
  auto store = OpenOrFail(dir.File());
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("Gold"), 1500);
  EXPECT_EQ(store->GetInt("LevelUnlock"), 4);
  // Closes the store before the file is queried. Nothing was written through SetInt, so the mark
  // comes from opening and closing alone.
  store.reset();
  EXPECT_EQ(QueryText(dir.File(), "PRAGMA user_version"), std::to_string(SqlitePrefStore::SchemaVersion));
}

TEST_F(PrefStoreReopen, ALeftoverOfACreationCutShortIsNeverTakenForTheStore) {
  // Stands where the creation of a new file does its work. The store must replace it, and the last
  // check shows that the name is free again afterwards.
  WriteBytes(dir.File("progress.db.new"), Garbage(4096));
  auto store = WriteThenReopen({{"Map", 2}});
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("Map"), 2);
  EXPECT_FALSE(fs::exists(dir.File("progress.db.new")));
}

TEST_F(PrefStoreReopen, PathStartingWithFileIsAPlainFileNotAUri) {
  // Read as a URI this would be a memory database and nothing would reach the disk.
  const fs::path before = fs::current_path();
  // The name has to begin with "file:", so it cannot be given a folder in front; the working
  // directory is moved instead.
  fs::current_path(dir.Path());
  const std::string name = "file:progress.db?mode=memory";
  {
    auto store = OpenOrFail(name);
    // A plain check and not an ASSERT, which would leave the test before the working directory is
    // put back.
    if (store) store->SetInt("Gold", 5);
  }
  auto again = OpenOrFail(name);
  // Comes before the ASSERT for the same reason: an early return would leave later tests in a
  // folder that is about to go.
  fs::current_path(before);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetInt("Gold"), 5);
  EXPECT_TRUE(fs::exists(dir.Path() / name));
}

TEST_F(PrefStoreReopen, CheckpointFoldsTheLogIntoTheFileItself) {
  auto store = OpenOrFail(dir.File());
  ASSERT_TRUE(store);
  // The store stays open from here on, since closing it would fold the log and spoil the first
  // half of the test.
  store->SetInt("Gold", 4321);
  // The file on its own, without its log, does not hold the value yet ...
  fs::copy_file(dir.File(), dir.File("before.db"));
  // SQLite looks for a log named after the file it opens, so the copy does not find the one
  // belonging to the original and reads 0 for Gold.
  auto before = OpenOrFail(dir.File("before.db"));
  ASSERT_TRUE(before);
  EXPECT_EQ(before->GetInt("Gold"), 0);
  // ... and does once the log has been folded in.
  store->Checkpoint();
  // This copy has no log beside it either, so 4321 can only come from the file itself.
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

// The writing is done in a child because a store destroyed in this process would close its
// connection and fold the log. The suite runs it for an ordinary exit and for a kill.
TEST_P(PrefStoreCrash, WritesOfAProcessThatDiedAreReadBack) {
  const std::string path = dir.File();
  const bool childDone = RunInChildThatDies(
      [&] {
        auto store = SqlitePrefStore::Open(path);
        store->SetInt("Gold", 1000);
        store->SetInt("Game Type", 2);
        // Gold is written a second time so that recovery has to replay the log in order: 1250 is
        // right and 1000 would mean that the last commit was lost.
        store->SetInt("Gold", 1250);
        (void)store.release();  // never closed: the connection dies with the process
        // Reported back to the parent as childDone, so a child that failed before its writes
        // cannot pass for one that died after them.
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
  // Called with the test's own folder, so each entry builds its file anew when its test runs.
  std::function<void(const TempDir&)> make;  // writes dir.File()
  const char* expected;                      // part of the message
};

// The entries go from files that are no database, through damaged ones, to sound databases with
// the wrong owner, layout or values. Strings holding zero bytes are given their length: the 18
// bytes of HeaderCutShort are the 16 of the SQLite signature and 2 more, far short of the 100-byte
// header, and 16 + 4080 fills 4096. An INTEGER column still keeps 'City' as text and 1.5 as a
// fraction, so the layout alone proves nothing and the rows have to be checked too.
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

// GoogleTest finds this by the argument's type and prints the name; otherwise it would show the
// raw bytes of the struct.
void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }

class PrefStoreRefusal : public ::testing::TestWithParam<BadFile> {
 protected:
  TempDir dir;
};

TEST_P(PrefStoreRefusal, IsRefusedByNameAndLeftByteForByte) {
  const std::string path = dir.File();
  GetParam().make(dir);
  // Guards against a preparation that made nothing, since a missing path would be created and not
  // refused.
  ASSERT_TRUE(fs::exists(path));
  const std::string before = ReadBytes(path);
  // The log is compared as well, because SQLite may fold or remove it merely by opening and
  // closing a database.
  const std::string logBefore = ReadBytes(path + "-wal");

  const auto refusal = RefusalOf(path);
  ASSERT_TRUE(refusal) << "opened a bad file";
  // The path is expected in quotes, the form the other refusal and error messages here use as
  // well.
  EXPECT_NE(refusal->find("'" + path + "'"), std::string::npos) << *refusal;
  EXPECT_NE(refusal->find(GetParam().expected), std::string::npos) << *refusal;
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(ReadBytes(path + "-wal"), logBefore);
  // A second try sees the same file and says the same.
  EXPECT_EQ(RefusalOf(path), refusal);
}

// The names become part of the test names, so they have to be unique and made of letters and
// digits.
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
        // The connection is deliberately left open, so the child's death leaves the log behind.
        // The table is created after the switch to WAL, which puts it in the log and not yet in
        // the file.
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
  // The name 'scores' is known only from the log, so the refusal rests on having read file and log
  // together.
  EXPECT_NE(refusal->find("table 'scores'"), std::string::npos) << *refusal;
  EXPECT_EQ(ReadBytes(path), fileBefore);
  EXPECT_EQ(ReadBytes(path + "-wal"), logBefore);
}

TEST(PrefStoreRefusalOfLog, LogWithoutItsFileIsKeptAndRefused) {
  TempDir dir;
  const std::string path = dir.File();
  WriteBytes(path + "-wal", Garbage(8192));
  // First the log lies there alone, then beside an empty file. Either way a fresh store must not
  // be made over it, as the log may be the last trace of the player's values. The second pass also
  // needs the log to have survived the first.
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
  // One path is a folder and the other lies in folders that do not exist; both messages share the
  // words "cannot be".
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
  // File permissions do not hold root back, so the open would succeed and the check would mean
  // nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write a read-only file";
  TempDir dir;
  // Makes a valid store and closes it at once, so the missing write permission is the one thing
  // left to refuse.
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
  // Committed before the lock is taken; this is the value the file must still hold at the end.
  store->SetInt("Gold", 10);

  // Another connection holds the write lock past the store's patience.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File().c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first statement and
  // block nobody.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    test::ErrorLines errors;
    store->SetInt("Gold", 20);
    // The store answers 20 from what it remembers, although the file still has 10. Play goes on
    // with the new value until the store is closed.
    EXPECT_EQ(store->GetInt("Gold"), 20);
    // Exactly one line: a failed write is neither silent nor reported over and over.
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("'" + dir.File() + "'"), std::string::npos) << errors.lines[0];
    EXPECT_NE(errors.lines[0].find("'Gold'"), std::string::npos) << errors.lines[0];
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // The store still works once the lock is gone, and the lost write stayed lost.
  store->SetInt("LevelUnlock", 2);
  // Drops the remembered values with the store, so what follows is read from the file.
  store.reset();
  auto again = OpenOrFail(dir.File());
  ASSERT_TRUE(again);
  // 10 and not 20: writing LevelUnlock later does not carry the failed write along or try it
  // again.
  EXPECT_EQ(again->GetInt("Gold"), 10);
  EXPECT_EQ(again->GetInt("LevelUnlock"), 2);
}

// ---------------------------------------------------------------------------
// The last good copy kept at scene changes, and putting it back.

using Values = std::map<std::string, int, std::less<>>;

TEST(PrefStoreBackup, ACheckpointKeepsALastGoodCopyThatIsWholeOnItsOwn) {
  TempDir dir;
  auto store = OpenOrFail(dir.File());
  ASSERT_TRUE(store);
  store->SetInt("Gold", 1000);
  store->SetInt("Map", 2);
  test::ErrorLines errors;
  // Besides folding the log, a checkpoint writes the last good copy.
  store->Checkpoint();
  store->SetInt("Gold", 5);  // after the copy: not in it
  EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();

  const std::string backup = BackupPathOf(dir.File());
  EXPECT_EQ(SqlitePrefStore::ReadValues(backup), (Values{{"Gold", 1000}, {"Map", 2}}));
  // The WAL setting is stored in the database file, so a copy still marked with it would get a log
  // beside it when opened. "delete" is SQLite's ordinary mode.
  EXPECT_EQ(QueryText(backup, "PRAGMA journal_mode"), "delete") << "one file, no log beside it";
  for (const char* leftover : {".new", ".new-journal", "-wal"}) EXPECT_FALSE(fs::exists(backup + leftover)) << leftover;
}

TEST(PrefStoreBackup, ACopyThatCannotBeWrittenLeavesThePreviousOneWhole) {
  TempDir dir;
  auto store = OpenOrFail(dir.File());
  ASSERT_TRUE(store);
  store->SetInt("LevelUnlock", 4);
  store->Checkpoint();
  const std::string backup = BackupPathOf(dir.File());
  const std::string before = ReadBytes(backup);

  // Something that is not ours where the new copy is written.
  fs::create_directories(backup + ".new/in-the-way");
  // Gives the copy new contents, so that a failed backup (still 4) can be told from a finished one
  // (5). The obstacle is a folder with another inside it, which can neither be opened as a file
  // nor removed as an empty folder.
  store->SetInt("LevelUnlock", 5);
  std::string error;
  EXPECT_FALSE(store->WriteBackup(error));
  // Names the copy itself, not the temporary file next to it that could not be written.
  EXPECT_NE(error.find("'" + backup + "'"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(backup), before);
  EXPECT_EQ(SqlitePrefStore::ReadValues(backup), (Values{{"LevelUnlock", 4}}));
  {
    test::ErrorLines errors;
    // WriteBackup returns false with a message, while Checkpoint turns the same failure into one
    // log line and does not throw.
    store->Checkpoint();
    EXPECT_EQ(errors.lines.size(), 1u) << "logged, and the game goes on";
  }

  // What a crash in the middle of a copy leaves is simply written over next time.
  fs::remove_all(backup + ".new");
  WriteBytes(backup + ".new", Garbage(8192));
  // The journal has to go with the half-made copy, because SQLite looks for a journal of that name
  // when it opens the new file.
  WriteBytes(backup + ".new-journal", Garbage(512));
  EXPECT_TRUE(store->WriteBackup(error)) << error;
  EXPECT_EQ(SqlitePrefStore::ReadValues(backup), (Values{{"LevelUnlock", 5}}));
  EXPECT_FALSE(fs::exists(backup + ".new-journal"));
}

/// A store with a last good copy (Gold 1500, LevelUnlock 3) and later writes (Gold 2000)
/// only in its write-ahead log, as a killed game leaves it.
void StoreWithBackupAndLaterWrites(const TempDir& dir) {
  // An ASSERT needs a function returning void, and when it fails it leaves only this helper, not
  // the test that called it.
  ASSERT_TRUE(RunInChildThatDies(
      [&] {
        auto store = SqlitePrefStore::Open(dir.File());
        store->SetInt("Gold", 1500);
        store->SetInt("LevelUnlock", 3);
        std::string error;
        // A failed copy is passed to the parent as false, so no test goes on without the backup it
        // relies on.
        if (!store->WriteBackup(error)) return false;
        // Written after the copy, so the values tell the sources apart: Gold 1500 comes from the
        // copy and 2000 from the log.
        store->SetInt("Gold", 2000);
        (void)store.release();
        return true;
      },
      ChildEnd::Kill));
}

TEST(PrefStoreRestore, PutsTheCopyBackAndKeepsTheStoreAndItsLogAsideUnderOneName) {
  TempDir dir;
  StoreWithBackupAndLaterWrites(dir);
  Garble(dir.File(), 16, 84);
  // Read after the damage is done, because the damaged bytes are what must be found under the new
  // name.
  const std::string file = ReadBytes(dir.File()), log = ReadBytes(dir.File() + "-wal");
  ASSERT_FALSE(log.empty());

  const RestoreReport report = RestoreProgress(dir.File());
  ASSERT_EQ(report.outcome, RestoreReport::Outcome::Restored) << report.lines;
  EXPECT_NE(report.lines.find("(saved "), std::string::npos) << report.lines;
  // The two keys in the copy are Gold and LevelUnlock.
  EXPECT_NE(report.lines.find("2 keys"), std::string::npos) << report.lines;
  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    if (entry.path().filename().string().starts_with("progress.db.damaged-")) aside.push_back(entry.path());
  }
  // The three names share their beginning, so sorting puts the bare file first, then "-shm", then
  // "-wal". The indices 0 and 2 below depend on this.
  std::sort(aside.begin(), aside.end());
  ASSERT_EQ(aside.size(), 3u) << report.lines;  // the file, its index (-shm) and its log
  EXPECT_EQ(ReadBytes(aside[0].string()), file);
  EXPECT_EQ(aside[2].string(), aside[0].string() + "-wal");
  EXPECT_EQ(ReadBytes(aside[2].string()), log) << "the log goes with its file, never onto the copy";
  EXPECT_NE(report.lines.find(aside[0].string()), std::string::npos) << report.lines;

  auto store = OpenOrFail(dir.File());
  ASSERT_TRUE(store);
  // 1500 is the copy's value. Had the old log stayed under the store's name, its later 2000 would
  // belong to a different file than the one now in place.
  EXPECT_EQ(store->GetInt("Gold"), 1500);
  EXPECT_EQ(store->GetInt("LevelUnlock"), 3);
  EXPECT_TRUE(fs::exists(BackupPathOf(dir.File()))) << "the copy stays";
}

TEST(PrefStoreRestore, WithoutAUsableCopyNothingIsChanged) {
  TempDir dir;
  StoreWithBackupAndLaterWrites(dir);
  Garble(dir.File(), 16, 84);
  const std::string file = ReadBytes(dir.File());
  const std::string backup = BackupPathOf(dir.File());
  struct Case {
    const char* name;
    std::function<void()> make;
    RestoreReport::Outcome outcome;
    const char* says;
  };
  // The entries run in this order in one folder, and each sets the copy's state afresh, so the
  // copy removed by the first is written again by the second. The lambdas hold references to
  // `backup`, which outlives the table.
  const Case cases[] = {
      {"no copy", [&] { fs::remove(backup); }, RestoreReport::Outcome::NoBackup, "has no last good copy"},
      {"a damaged copy", [&] { WriteBytes(backup, Garbage(4096)); }, RestoreReport::Outcome::BackupDamaged,
       "cannot be used either"},
      {"an empty copy", [&] { WriteBytes(backup, ""); }, RestoreReport::Outcome::BackupDamaged, "is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    const RestoreReport report = RestoreProgress(dir.File());
    EXPECT_EQ(report.outcome, c.outcome);
    EXPECT_NE(report.lines.find(c.says), std::string::npos) << report.lines;
    EXPECT_NE(report.lines.find("nothing was changed"), std::string::npos) << report.lines;
    // The damaged store must stay under its own name with its bytes unchanged. The count of folder
    // entries that follows would rise if anything had been put aside or a half-made file left
    // behind.
    EXPECT_EQ(ReadBytes(dir.File()), file);
    // The file, its log and index, and the copy when there is one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), c.outcome == RestoreReport::Outcome::NoBackup ? 3 : 4);
  }
}

// ---------------------------------------------------------------------------
// Where the store lives by default.

class PrefStoreDefaultPath : public ::testing::Test {
 protected:
  // Both variables are read before a test body can change them, and the destructor puts them back,
  // since they belong to the whole process.
  PrefStoreDefaultPath() : savedData(Get("XDG_DATA_HOME")), savedHome(Get("HOME")) {}
  ~PrefStoreDefaultPath() override {
    Set("XDG_DATA_HOME", savedData);
    Set("HOME", savedHome);
  }
  static std::optional<std::string> Get(const char* name) {
    // Copied into a string at once, because a later setenv or unsetenv may invalidate the pointer.
    // An unset variable stays distinct from an empty one, so each can be restored as it was.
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
  // A trailing slash must not give a double one. Unset, empty and relative values all fall back to
  // the folder under HOME, since a relative one would move the store with the working directory.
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
    // Only the path is worked out here and no store is opened, so the folders named in the table
    // need not exist.
    EXPECT_EQ(DefaultStorePath(), c.expected) << "XDG_DATA_HOME=" << c.data.value_or("(unset)");
  }
}

TEST_F(PrefStoreDefaultPath, OpeningTheDefaultPathCreatesItsFolders) {
  TempDir dir;
  // Neither "deep" nor "data" exists yet. The default location gets its missing folders made,
  // unlike a path given by hand, which is refused in the test further up.
  Set("XDG_DATA_HOME", (dir.Path() / "deep" / "data").string());
  const std::string path = DefaultStorePath();
  {
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    // Written inside the block, so the store is closed before the path is checked and opened a
    // second time.
    store->SetInt("FirstRun", 1);
  }
  EXPECT_TRUE(fs::is_regular_file(path));
  auto again = OpenOrFail(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetInt("FirstRun"), 1);
}

}  // namespace
}  // namespace hw
