#pragma once
// Runs the game for a parsed command line: the one place that wires the engine's
// backends together and owns them for the length of the run.
#include "app/CommandLine.h"

#include <filesystem>

namespace hw {

/// The content folder: --content, else content/ beside the executable (the build tree
/// links it there), else the install prefix's share/hellwave/content.
std::filesystem::path FindContentDir(const Options& options, const std::filesystem::path& executable);

/// Runs the game; returns the process exit code (ExitCode).
int RunGame(const Options& options, const std::filesystem::path& executable);

}  // namespace hw
