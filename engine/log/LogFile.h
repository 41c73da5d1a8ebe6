#pragma once
// The log also written to a file: $XDG_STATE_HOME/hellwave/hellwave.log
// (~/.local/state/hellwave/ when unset). Each start begins a fresh file; the last
// kKeptLogs runs are kept as hellwave.1.log ... (the oldest dropped), and a file past
// kLogFileBytes starts the next one, so the folder never grows without bound.
#include <filesystem>

namespace hw::log {

inline constexpr int kKeptLogs = 5;
inline constexpr size_t kLogFileBytes = 4 * 1024 * 1024;

/// $XDG_STATE_HOME/hellwave, else ~/.local/state/hellwave; empty when neither is set.
std::filesystem::path DefaultLogFolder();

/// From now on every line also goes to `folder`/hellwave.log (the folder is made). False,
/// with an error line on the terminal, when the file cannot be opened: the log then goes on
/// to the terminal only.
bool OpenLogFile(const std::filesystem::path& folder);
/// Back to the terminal only (tests).
void CloseLogFile();

}  // namespace hw::log
