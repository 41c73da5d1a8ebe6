/*
 * Judges content paths by their text alone and joins the good ones to a content folder. Resolve
 * first asks RelativePathProblem, then checks that a folder is set, and builds the file path after
 * both; a failure comes back as a message with the path quoted. The functions at the end find
 * which folder applies to a component: its world's, as that world's content source gives it, or an
 * empty one that refuses every path.
 */
#include "engine/content/ContentPaths.h"

#include "platform/Assets.h"
#include "platform/World.h"

#include <fmt/format.h>

namespace hw {

std::string_view RelativePathProblem(std::string_view path) {
  if (path.empty()) return "it is empty";
  // Checked before the parts: a NUL would cut the path short where the system reads it,
  // and a backslash is a folder separator on one system and a plain byte on another.
  if (path.find('\0') != std::string_view::npos) return "it holds a NUL byte";
  if (path.find('\\') != std::string_view::npos) return "it holds a backslash (folders are separated by '/')";
  if (path.front() == '/') return "it starts with '/' (an absolute path)";
  std::string_view last;
  // The "<=" lets a trailing slash produce one last empty part: "a/" gives "a", then "" at start
  // 2, which the test after the loop refuses. An empty part in the middle, as in "a//b", passes.
  for (size_t start = 0; start <= path.size();) {
    const size_t slash = std::min(path.find('/', start), path.size());
    last = path.substr(start, slash - start);
    if (last == "..") return "it goes up a folder (\"..\")";
    start = slash + 1;
  }
  if (last.empty() || last == ".") return "it names a folder, not a file";
  return {};
}

std::string QuotePath(std::string_view path) {
  std::string out = "\"";
  for (const char c : path) {
    // As a signed char, a UTF-8 byte would be negative and pass for a control byte below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\0') {
      out += "\\0";
    } else if (byte < 0x20 || byte == 0x7f) {
      out += fmt::format("\\x{:02x}", byte);
    } else {
      out += c;
    }
  }
  return out + '"';
}

ResolvedPath ContentRoot::Resolve(std::string_view relativePath) const {
  if (const std::string_view problem = RelativePathProblem(relativePath); !problem.empty()) {
    return {{},
            fmt::format("content path {} is not a path inside the content folder: {}", QuotePath(relativePath),
                        problem)};
  }
  if (folder_.empty()) return {{}, fmt::format("content path {}: no content folder is set", QuotePath(relativePath))};
  return {folder_ / std::filesystem::path(relativePath).lexically_normal(), {}};
}

// ---- how a world's assets find their folder ------------------------------------------

namespace {
const ContentRoot kNoFolder;
}  // namespace

const ContentRoot& SceneSource::contentRoot() const { return kNoFolder; }

const ContentRoot& World::contentRoot() const { return content() ? content()->contentRoot() : kNoFolder; }

const ContentRoot& ContentRootOf(const Component& owner) {
  // A component not yet on an object has no world to ask, so its paths are refused with a message.
  return owner.gameObject_ ? owner.world().contentRoot() : kNoFolder;
}

}  // namespace hw
