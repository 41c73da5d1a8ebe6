#pragma once
// The one rule for file paths that content and scripts write, and the content folder
// that every asset path is relative to.
//
// A path keeps the rule when it stays inside the folder it is relative to and names a
// file there: not empty, folders separated by '/', no NUL byte, no backslash, no
// leading '/', no ".." part, and not ending in '/' or in a "." part. "./a.wav" and
// "audio//a.wav" are plain spellings of "a.wav" and "audio/a.wav".
//
// Every loader gets its ContentRoot handed to it (asset handles through the world their
// component is in, the content library and the content check by construction): there
// is no process-wide content folder, so a test's folder can never be half in use.
#include <filesystem>
#include <string>
#include <string_view>

namespace hw {

/// Why `path` breaks the rule above ("it goes up a folder (\"..\")"); empty when it
/// keeps it. The reason does not name the path: the caller says what the path was for.
std::string_view RelativePathProblem(std::string_view path);

/// `path` in double quotes, with '"', '\\' and control bytes escaped ("\0", "\x1b"), so
/// a message shows exactly what a bad path held.
std::string QuotePath(std::string_view path);

/// Where a content path leads: the file, or why there is none.
struct ResolvedPath {
  std::filesystem::path file;
  /// Empty when `file` is set; else one sentence naming the path and what is wrong.
  std::string error;
  explicit operator bool() const { return error.empty(); }
};

/// A content folder: the game's content/ (found by the executable), or a test's own.
/// A small value; copies name the same folder.
class ContentRoot {
 public:
  /// No folder: every path is refused with a message saying so.
  ContentRoot() = default;
  explicit ContentRoot(std::filesystem::path folder) : folder_(std::move(folder)) {}

  const std::filesystem::path& folder() const { return folder_; }
  bool empty() const { return folder_.empty(); }

  /// The file `relativePath` names inside the folder (lexically normal, so two
  /// spellings of one file give one path), or an error naming the path:
  /// `content path "../x.wav" is not a path inside the content folder: it goes up a folder ("..")`.
  /// Whether the file exists is the caller's question.
  ResolvedPath Resolve(std::string_view relativePath) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace hw
