#pragma once
// The command-line commands that work on the progress store alone, without a scene:
// putting the last good copy back, and the developer's write loop the kill test drives.
#include <ostream>
#include <string>

namespace hw {

class SqlitePrefStore;

/// `hellwave --restore-progress [--store PATH]`: moves the store file aside and puts its
/// last good copy in its place, printing what it did to `out` (problems to `err`).
/// Returns ExitOk when restored, ExitBadData when there is no usable copy or a file
/// could not be moved or written.
int RestoreProgressCommand(const std::string& storePath, std::ostream& out, std::ostream& err);

/// What to tell the player after the store at `storePath` was refused: how to get the
/// last good copy back, or that there is none. `storeOption` is the --store argument as
/// given (empty for the default file). Empty when there is no file there to speak of.
std::string RecoveryAdvice(const std::string& storePath, const std::string& storeOption);

/// `hellwave --write-prefs N` (for the kill test): N writes, each announced before it
/// starts ("write I KEY = VALUE") and acknowledged once committed ("ack I"); every 25
/// writes a scene change's checkpoint and last good copy ("backup I" once written).
/// Each line reaches `fd` in one write call, unbuffered, so a reader sees exactly what
/// was done when the process is killed. Returns ExitOk, or ExitFailed when a write
/// could not be committed.
int WritePrefsCommand(SqlitePrefStore& store, long count, int fd);

}  // namespace hw
