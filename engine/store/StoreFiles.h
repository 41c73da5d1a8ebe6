#pragma once
// The files that go with a progress store beside its database: the write-ahead log
// ("-wal"), checked before SQLite may read it, and the last good copy (".backup"),
// written at each scene change and put back by `hellwave --restore-progress`.
#include <filesystem>
#include <string>

struct sqlite3;

namespace hw {

/// The last good copy of the store at `storePath`: "PATH.backup" beside it.
std::string BackupPathOf(const std::string& storePath);

/// The name SQLite is given for `path`: this SQLite build reads "file:..." names as
/// URIs, whose parameters could turn a store path into another file, mode or VFS; a
/// path is only ever a path.
std::string SqliteFileName(const std::string& path);

/// Looks at a write-ahead log before SQLite reads it. SQLite silently ignores a log
/// whose header does not check out, and every frame after the first that does not:
/// committed writes would then be lost without a word. Returns what is wrong ("its
/// header is not valid", "frame 3 of 9 is damaged ..."), or empty when the log is
/// missing, empty, or holds only what a crash or a kill can leave (its last frame cut
/// short; frames of an earlier round of the log after the current ones).
/// Cost: reads the whole log once.
std::string CheckWriteAheadLog(const std::filesystem::path& wal);

/// Writes a copy of the open database `source` as the store's last good copy:
/// SQLite's backup into "PATH.backup.new", switched to a plain rollback journal (so it
/// is one self-contained file), checked, synced, then renamed over "PATH.backup" and
/// the folder synced. A crash at any moment leaves the previous copy whole. False, with
/// `error` saying why, when the copy cannot be made; the previous copy then stays.
/// Slow: copies the whole database and flushes the disk twice.
bool WriteBackupCopy(sqlite3* source, const std::string& storePath, std::string& error);

/// What RestoreProgress did.
struct RestoreReport {
  enum class Outcome {
    Restored,       // the backup is in place; the old files were moved aside
    NoBackup,       // there is no last good copy: nothing was changed
    BackupDamaged,  // the last good copy cannot be used either: nothing was changed
    Failed,         // a file could not be moved or written (see the lines)
  };
  Outcome outcome = Outcome::Failed;
  /// What was done or found, one line each, naming every file, fit to show the player.
  std::string lines;
};

/// Puts the last good copy back in place of the store at `storePath`: checks the copy,
/// moves the store file (whatever it is: damaged, foreign, a folder) and its log and
/// index files aside ("PATH.damaged-<date>", "...-wal"; never deleted), then writes
/// the copy as the store by temporary file, sync and rename. The copy itself stays.
RestoreReport RestoreProgress(const std::string& storePath);

}  // namespace hw
