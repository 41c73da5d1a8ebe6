/*
 * Carries out the store commands that need no scene, and words the advice given when a store
 * cannot be opened. Restoring hands the file work to RestoreProgress and only routes its report to
 * the right stream. The write loop numbers its writes onward from the highest value already
 * stored, so repeated runs on one store form a single sequence that a reader can check against the
 * printed lines.
 */
#include "app/ProgressCommands.h"

#include "app/CommandLine.h"
#include "engine/store/SqlitePrefStore.h"
#include "engine/store/StoreFiles.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string_view>

namespace hw {

namespace {

namespace fs = std::filesystem;

// The write loop's keys: few enough that every one is written again and again, so a
// lost write shows as an older value of a key that was written later.
constexpr int WriteKeys = 61;
constexpr long WritesPerBackup = 25;

// The keys go round: 60 gives "Write 60", 61 gives "Write 0" again.
std::string WriteKey(long i) { return fmt::format("Write {}", i % WriteKeys); }

// A write may take only part of the line, so the loop sends the rest, and it retries when a signal
// interrupts. Any other failure drops what is left without telling the caller.
void WriteLine(int fd, std::string_view line) {
  while (!line.empty()) {
    const ssize_t n = ::write(fd, line.data(), line.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    line.remove_prefix(static_cast<size_t>(n));
  }
}

// The link itself is examined, not its target, so a dangling symlink counts as existing. So does a
// path whose status cannot be read for a reason other than absence.
bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

/// A word for a shell command line: as it is when it holds nothing a shell reads.
std::string ShellWord(const std::string& word) {
  // An empty word needs quotes or the shell would lose it. The cast matters because std::isalnum
  // is undefined for negative char values.
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("/._-+,:=@").find(c) != std::string_view::npos;
  });
  if (plain) return word;
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // reopens them: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

int RestoreProgressCommand(const std::string& storePath, std::ostream& out, std::ostream& err) {
  if (storePath == ":memory:") {
    err << "hellwave: --restore-progress: a store in memory (\":memory:\") has no last good copy\n";
    return ExitBadData;
  }
  const RestoreReport report = RestoreProgress(storePath);
  if (report.outcome == RestoreReport::Outcome::Restored) {
    out << report.lines;
    return ExitOk;
  }
  // Split so that each line gets the program's prefix. A last line without a newline is still
  // printed, and a trailing newline adds no empty one.
  std::string_view lines = report.lines;
  while (!lines.empty()) {
    const size_t end = lines.find('\n');
    err << "hellwave: " << lines.substr(0, end) << "\n";
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
  }
  return ExitBadData;
}

std::string RecoveryAdvice(const std::string& storePath, const std::string& storeOption) {
  // SQLite's write-ahead log is checked too, since it can be left behind without the main file.
  if (storePath == ":memory:" || (!Exists(storePath) && !Exists(storePath + "-wal"))) return {};
  const std::string command =
      "hellwave --restore-progress" + (storeOption.empty() ? std::string() : " --store " + ShellWord(storeOption));
  const std::string backup = BackupPathOf(storePath);
  std::error_code ec;
  if (!fs::is_regular_file(backup, ec)) {
    return fmt::format("there is no last good copy of it ('{}'); to start again with no progress, move the file "
                       "away (the game never deletes it)",
                       backup);
  }
  return fmt::format("a last good copy of it from the last scene change is kept as '{}'; run `{}` to put it back "
                     "(the damaged file is moved aside, not deleted)",
                     backup, command);
}

int WritePrefsCommand(SqlitePrefStore& store, long count, int fd) {
  long last = 0;
  // With 130 as the highest stored value, this run starts at 131, under "Write 9".
  for (int k = 0; k < WriteKeys; ++k) last = std::max<long>(last, store.GetInt(WriteKey(k)));
  int rc = ExitOk;
  for (long n = 1; n <= count; ++n) {
    const long i = last + n;
    const std::string key = WriteKey(i);
    WriteLine(fd, fmt::format("write {} {} = {}\n", i, key, i));
    // A failed write gets no ack and the loop moves on to the next number, but the exit code stays
    // ExitFailed.
    if (store.Write(key, static_cast<int>(i))) {
      WriteLine(fd, fmt::format("ack {}\n", i));
    } else {
      rc = ExitFailed;
    }
    // Counted by this run's writes, not by the stored number: 60 writes give backups after the
    // 25th and 50th.
    if (n % WritesPerBackup == 0) {
      store.Checkpoint();
      WriteLine(fd, fmt::format("backup {}\n", i));
    }
  }
  return rc;
}

}  // namespace hw
