// The game with a damaged progress store, end to end through the `hellwave`
// executable: every kind of damage stops it with exit 3 and a message naming the file
// and the way back; `--restore-progress` then puts the last good copy in place, keeps
// the damaged file aside, and the game plays on with the copy's progress.
#include "engine/store/StoreFiles.h"
#include "engine/store/StoreFixture.h"
#include "support/Process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace hw {
namespace {

using namespace storetest;
using test::ProcessResult;
using test::RunProcess;

const std::string Fixture = std::string(HELLWAVE_TEST_FIXTURES) + "/two_scenes";

/// The game headless on the store in `dir`, in the two-scene fixture; with a script
/// when one is given, else for one frame.
ProcessResult Play(const TempDir& dir, const std::string& script = {}) {
  std::vector<std::string> args = {HELLWAVE_EXE, "--headless", "--store", dir.File(), "--content", Fixture,
                                   "--scene", "First"};
  if (script.empty()) {
    args.insert(args.end(), {"--frames", "1"});
  } else {
    WriteBytes(dir.File("play.hws"), script);
    args.insert(args.end(), {"--script", dir.File("play.hws")});
  }
  return RunProcess(args);
}

ProcessResult Restore(const TempDir& dir) {
  return RunProcess({HELLWAVE_EXE, "--restore-progress", "--store", dir.File()});
}

/// Progress made in two sessions of play: the second one's start (its first scene)
/// keeps the last good copy with Gold 1500 and LevelUnlock 3; it then earns more.
void PlayTwoSessions(const TempDir& dir) {
  ASSERT_EQ(Play(dir, "set-pref Gold 1500\nset-pref LevelUnlock 3\n").exitCode, 0);
  ASSERT_EQ(Play(dir, "set-pref Gold 2000\n").exitCode, 0);
}

std::vector<fs::path> KeptAside(const TempDir& dir) {
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("progress.db.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm")) {
      kept.push_back(entry.path());
    }
  }
  return kept;
}

/// What a file or folder holds, to see it was kept as it was; an unreadable file is
/// made readable for the look and put back as it was.
std::string Contents(const fs::path& path) {
  if (fs::is_directory(path)) return "a folder";
  const fs::perms perms = fs::status(path).permissions();
  fs::permissions(path, fs::perms::owner_read, fs::perm_options::add);
  std::string bytes = ReadBytes(path.string());
  fs::permissions(path, perms);
  return bytes;
}

struct Damage {
  const char* name;
  std::function<void(const TempDir&)> make;  // turns the good store in dir.File() bad
  const char* says;                          // part of the message
};

const Damage Damages[] = {
    {"Truncated", PrepareTruncatedStore, "is damaged"},
    {"GarbledHeader", PrepareGarbledHeader, "is damaged"},
    {"GarbledPages", PrepareGarbledTablePage, "is damaged"},
    {"GarbledLog", PrepareGarbledLogFrame, "write-ahead log"},
    {"OrphanedLog",
     [](const TempDir& dir) {
       StoreLeftInItsLog(dir);
       fs::remove(dir.File());
     },
     "is missing but its write-ahead log"},
    {"ZeroLength", [](const TempDir& dir) { fs::resize_file(dir.File(), 0); }, "is empty"},
    {"Directory",
     [](const TempDir& dir) {
       fs::remove(dir.File());
       fs::create_directory(dir.File());
     },
     "is a folder"},
    {"ForeignDatabase",
     [](const TempDir& dir) {
       fs::remove(dir.File());
       RunSql(dir.File(), "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);");
     },
     "not the game's progress"},
    {"UnknownSchemaVersion", [](const TempDir& dir) { RunSql(dir.File(), "PRAGMA user_version=9"); },
     "schema version 9"},
    {"Unreadable", [](const TempDir& dir) { ::chmod(dir.File().c_str(), 0); }, "Permission denied"},
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedStore : public ::testing::TestWithParam<Damage> {
 protected:
  void SetUp() override {
    if (std::string(GetParam().name) == "Unreadable" && ::geteuid() == 0) {
      GTEST_SKIP() << "root can read any file";
    }
  }
  TempDir dir;
};

TEST_P(DamagedStore, StopsTheGameWithExit3AndIsRestoredFromTheLastGoodCopy) {
  PlayTwoSessions(dir);
  GetParam().make(dir);
  const bool fileThere = fs::exists(fs::symlink_status(dir.File()));
  const std::string before = fileThere ? Contents(dir.File()) : std::string();

  const ProcessResult refused = Play(dir);
  EXPECT_EQ(refused.exitCode, 3) << refused.err;
  EXPECT_NE(refused.err.find("'" + dir.File() + "'"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find(GetParam().says), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("hellwave --restore-progress --store " + dir.File()), std::string::npos)
      << "tells the player the way back: " << refused.err;
  if (fileThere) {
    EXPECT_EQ(Contents(dir.File()), before) << "never touched";
  }

  const ProcessResult restored = Restore(dir);
  ASSERT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_NE(restored.out.find("restored progress store '" + dir.File() + "'"), std::string::npos) << restored.out;
  if (fileThere) {
    const std::vector<fs::path> kept = KeptAside(dir);
    ASSERT_EQ(kept.size(), 1u) << restored.out;
    EXPECT_EQ(Contents(kept[0]), before) << "kept aside as it was";
    EXPECT_NE(restored.out.find(kept[0].string()), std::string::npos) << restored.out;
  }

  // The game plays on with the copy's progress, and what it writes now is kept.
  const ProcessResult played = Play(dir,
                                    "expect-pref Gold 1500\n"
                                    "expect-pref LevelUnlock 3\n"
                                    "click Go\n"
                                    "expect-scene Second\n"
                                    "expect-pref Visited 7\n");
  EXPECT_EQ(played.exitCode, 0) << played.err;
  const ProcessResult again = Play(dir, "expect-pref Visited 7\nexpect-pref Gold 1500\n");
  EXPECT_EQ(again.exitCode, 0) << again.err;
}

TEST_P(DamagedStore, WithoutALastGoodCopyIsRefusedAndRestoreChangesNothing) {
  PlayTwoSessions(dir);
  fs::remove(BackupPathOf(dir.File()));
  GetParam().make(dir);
  const bool fileThere = fs::exists(fs::symlink_status(dir.File()));
  const std::string before = fileThere ? Contents(dir.File()) : std::string();

  const ProcessResult refused = Play(dir);
  EXPECT_EQ(refused.exitCode, 3) << refused.err;
  EXPECT_NE(refused.err.find("no last good copy"), std::string::npos) << refused.err;

  const ProcessResult restored = Restore(dir);
  EXPECT_EQ(restored.exitCode, 3) << restored.out;
  EXPECT_NE(restored.err.find("nothing was changed"), std::string::npos) << restored.err;
  if (fileThere) {
    EXPECT_EQ(Contents(dir.File()), before);
  }
  EXPECT_TRUE(KeptAside(dir).empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedStore, ::testing::ValuesIn(Damages),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(RestoreProgressCommand, AGoodStoreIsPutBackToItsCopyAndKeptAsideToo) {
  TempDir dir;
  PlayTwoSessions(dir);
  const ProcessResult restored = Restore(dir);
  ASSERT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_EQ(KeptAside(dir).size(), 1u);
  EXPECT_EQ(Play(dir, "expect-pref Gold 1500\n").exitCode, 0);
}

TEST(RestoreProgressCommand, AStoreInMemoryHasNoCopy) {
  const ProcessResult r = RunProcess({HELLWAVE_EXE, "--restore-progress", "--store", ":memory:"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.err.find("no last good copy"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace hw
