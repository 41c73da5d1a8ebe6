// The log file: every line lands in it at once, each start begins a fresh file, and only
// the last runs are kept.
#include "engine/log/LogFile.h"
#include "platform/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace hw::test {
namespace {

// Runs the log file through repeated open, write and close cycles in a temporary folder, then
// reads back what is left on disk; a second test makes opening fail.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LogFile, EachRunStartsAFreshFileAndOnlyTheLastRunsAreKept) {
  TempDir dir("hellwave-log");
  const std::filesystem::path folder = dir.Path() / "state" / "hellwave";
  // Three runs more than are kept, so the oldest must go: if kKeptLogs were 3, runs 0 to 5 leave
  // run 5 in hellwave.log, run 4 in hellwave.1.log and four files in all.
  for (int run = 0; run < log::kKeptLogs + 3; ++run) {
    ASSERT_TRUE(log::OpenLogFile(folder));
    log::Error("run {} went wrong", run);
    log::CloseLogFile();
  }
  const std::string last = Read(folder / "hellwave.log");
  EXPECT_NE(last.find("[error] run " + std::to_string(log::kKeptLogs + 2) + " went wrong"), std::string::npos) << last;
  EXPECT_EQ(last.find("run 0 "), std::string::npos) << "an earlier run's lines are not in the new file";
  EXPECT_NE(Read(folder / "hellwave.1.log").find("run " + std::to_string(log::kKeptLogs + 1)), std::string::npos);
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, log::kKeptLogs + 1) << "the newest and the kept ones, no more";
}

TEST(LogFile, AFolderThatCannotBeMadeLeavesTheTerminalLogAlone) {
  TempDir dir("hellwave-log");
  // The temporary stream closes at the semicolon, so a regular file already blocks the path when a
  // folder is asked for beneath it.
  std::ofstream(dir.Path() / "file") << "not a folder";
  EXPECT_FALSE(log::OpenLogFile(dir.Path() / "file" / "hellwave"));
  log::Info("still logged to the terminal");
}

}  // namespace
}  // namespace hw::test
