#pragma once
// Files the game writes for the player (the bindings, settings, the progress store's
// last good copy, the navigation mesh cache) written so that a crash or a power cut at
// any moment leaves either the old file or the new one, whole; and files found damaged
// moved aside, never deleted, so nothing the player had is lost by the game.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace hw {

/// Flushes the file's data and size to the disk (fsync). False, with `error` naming
/// the file, when it cannot be opened or flushed.
bool SyncFile(const std::filesystem::path& file, std::string& error);

/// Flushes a folder's entries (a rename or a new file in it) to the disk.
bool SyncFolder(const std::filesystem::path& folder, std::string& error);

/// Writes `bytes` as the whole of `file`: to a temporary file beside it, synced, renamed
/// over `file`, the folder synced. A reader, or the next run after a crash, sees the
/// old contents or the new, never a mix. The folder must exist. False, with `error`
/// naming the file, when it cannot; `file` is then as it was. Slow: two disk flushes.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& error);

/// Replaces `file` by the finished file `ready` (beside it, already synced): renamed
/// over it, the folder synced. False, with `error` set, when the rename fails.
bool RenameIntoPlace(const std::filesystem::path& ready, const std::filesystem::path& file, std::string& error);

/// Reads the whole of `file`; none, with `error` naming the file and the reason, when it
/// cannot (missing, a folder, no permission, an I/O error).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::string& error);

/// The name `file` would be kept aside under: "NAME.damaged-YYYYMMDD-HHMMSS" in local time
/// beside it, with "-2", "-3", ... added when that name is taken.
std::filesystem::path AsideName(const std::filesystem::path& file);

/// Moves `file` (a file or a folder) to AsideName(file). Nothing is ever replaced: a name
/// taken meanwhile makes it try the next. Returns the new path; empty, with `error`
/// naming the file, when it cannot be moved.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string& error);

/// Renames `from` to `to` only when `to` does not exist. False with errno-style `error`
/// text otherwise; `taken` is set when `to` existed.
bool RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to, bool& taken,
                            std::string& error);

/// A player's file read at start (bindings, settings): what was read and what was done.
struct PlayerFile {
  /// The file's text when it was read and accepted; else the defaults' text.
  std::string text;
  /// Empty when the file was good or missing; else one line naming the file and what
  /// was wrong, and where the original was kept.
  std::string problem;
  /// Where the damaged original now is (empty when nothing was moved).
  std::filesystem::path keptAside;
  /// The defaults were written to the file (it was missing or damaged).
  bool wroteDefaults = false;
};

/// Reads a file the player may edit. `check` returns an empty string for text it
/// accepts, else one line naming the file and what is wrong with it. A missing file is
/// created with `defaults` (its folder too). A damaged one (unreadable, or refused by
/// `check`) is reported naming the file and `what` ("input bindings"), moved aside
/// with MoveAside (never deleted), and the defaults are written in its place and used.
/// Every write goes through WriteFileAtomically. An empty path gives the defaults and
/// touches nothing. The problem is also logged as an error; the writing of defaults as
/// info.
PlayerFile LoadPlayerFile(const std::filesystem::path& file, std::string_view what,
                          const std::function<std::string(const std::string& text)>& check,
                          const std::string& defaults);

}  // namespace hw
