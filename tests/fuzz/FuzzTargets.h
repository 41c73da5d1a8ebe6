#pragma once
// The fuzz targets: one function per reader of data that comes from outside the game
// (content files, the player's files, the store, the cache, scripts). Each takes any
// bytes and must neither crash nor trip a sanitizer; what it returns is libFuzzer's (0).
//
// The same functions run in two places: in the libFuzzer executables of the clang
// fuzz build (tests/fuzz/CMakeLists.txt, `scripts/hellwave-dev fuzz`), and in the
// normal tests, which feed them every input kept under tests/fuzz/regressions/NAME/
// (each crash fuzzing ever found, so it stays fixed).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace hw::fuzz {

struct Target {
  /// The executable is fuzz_NAME; its kept inputs are under tests/fuzz/regressions/NAME/.
  std::string_view name;
  int (*run)(const uint8_t* data, size_t size);
  /// What it reads, for the README and the fuzz command's figures.
  std::string_view reads;
};

std::span<const Target> Targets();
/// Null when there is no target of that name.
const Target* FindTarget(std::string_view name);

/// The picture beside the glTF target's model (in its content folder's models/), which a
/// seed's image names.
inline constexpr const char* kGltfPicture = "skin.png";

/// Makes the log print nothing: fuzzed input makes every reader report errors, and the
/// lines would only slow the run down. Lines still reach a sink.
void SilenceLog();

}  // namespace hw::fuzz
