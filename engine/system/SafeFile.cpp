/*
 * Reads, flushes, replaces and moves files so that a crash midway does not leave a half-written
 * file under the final name. New contents go to a temporary file beside the target, are flushed,
 * renamed over it, and then the folder is flushed. Moving a file aside picks a free name and tries
 * again if that name gets taken. LoadPlayerFile joins these: a file it cannot read or accept is
 * moved aside before the defaults are written in its place.
 */
#include "engine/system/SafeFile.h"

#include "platform/Log.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

namespace hw {

namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

/// An open file descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  /// Closes now, reporting the error a deferred write may only show here.
  bool Close() {
    // The number is given up before close runs, so the destructor cannot close it a second time,
    // even when this close fails. By then the system may have handed the same number to another
    // open.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// write may accept fewer bytes than it was given, so the accepted part is cut off and the rest is
// sent again: if 4096 of 10000 bytes go out, the next call gets the remaining 5904. A call
// interrupted by a signal is simply repeated.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

fs::path FolderOf(const fs::path& file) {
  // A bare file name has an empty parent path, which cannot be opened as a folder, so "." stands
  // for the current one.
  const fs::path parent = file.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

bool SyncFile(const fs::path& file, std::string& error) {
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    error = fmt::format("'{}' cannot be opened to flush it: {}", file.string(), ErrnoText(errno));
    return false;
  }
  if (::fsync(fd.get()) != 0) {
    error = fmt::format("'{}' cannot be flushed to the disk: {}", file.string(), ErrnoText(errno));
    return false;
  }
  return true;
}

bool SyncFolder(const fs::path& folder, std::string& error) {
  Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Some file systems cannot flush a folder (EINVAL); their renames are then as safe
  // as they can make them, and nothing better can be done here.
  if (fd.get() < 0 || (::fsync(fd.get()) != 0 && errno != EINVAL)) {
    error = fmt::format("folder '{}' cannot be flushed to the disk: {}", folder.string(), ErrnoText(errno));
    return false;
  }
  return true;
}

// The rename replaces the target in one step, but only within one file system, so the ready file
// belongs beside it. False can also mean that the rename was done and only the folder flush
// failed.
bool RenameIntoPlace(const fs::path& ready, const fs::path& file, std::string& error) {
  if (::rename(ready.c_str(), file.c_str()) != 0) {
    error = fmt::format("'{}' cannot be moved into place as '{}': {}", ready.string(), file.string(),
                        ErrnoText(errno));
    return false;
  }
  return SyncFolder(FolderOf(file), error);
}

bool WriteFileAtomically(const fs::path& file, std::string_view bytes, std::string& error) {
  // One temporary name per process: two games writing at once never share one.
  const fs::path temporary = file.string() + fmt::format(".new-{}", static_cast<long>(::getpid()));
  auto fail = [&](std::string why) {
    error = std::move(why);
    ::unlink(temporary.c_str());
    return false;
  };
  // O_TRUNC clears what an earlier process with the same id may have left under this name.
  Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return fail(fmt::format("'{}' cannot be written: {}", temporary.string(), ErrnoText(errno)));
  if (!WriteAll(fd.get(), bytes)) {
    return fail(fmt::format("'{}' cannot be written: {}", temporary.string(), ErrnoText(errno)));
  }
  // The contents must be on the disk before the rename. Otherwise a power cut could leave the
  // final name on an empty or partial file.
  if (::fsync(fd.get()) != 0 || !fd.Close()) {
    return fail(fmt::format("'{}' cannot be flushed to the disk: {}", temporary.string(), ErrnoText(errno)));
  }
  std::string renameError;
  if (!RenameIntoPlace(temporary, file, renameError)) return fail(renameError);
  return true;
}

// An empty file gives an empty string; nullopt means that opening or reading failed. A folder
// opens but fails at the first read, so it ends as nullopt too.
std::optional<std::string> ReadWholeFile(const fs::path& file, std::string& error) {
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    error = fmt::format("'{}' cannot be read: {}", file.string(), ErrnoText(errno));
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = fmt::format("'{}' cannot be read: {}", file.string(), ErrnoText(errno));
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

fs::path AsideName(const fs::path& file) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = file.string() + ".damaged-" + stamp;
  std::error_code ec;
  fs::path candidate = base;
  // symlink_status does not follow links, so a dangling link also counts as a used name. The first
  // candidate has no number; later ones end in "-2", "-3" and so on.
  for (int n = 2; fs::symlink_status(candidate, ec).type() != fs::file_type::not_found; ++n) {
    candidate = base + "-" + std::to_string(n);
  }
  return candidate;
}

bool RenameWithoutReplacing(const fs::path& from, const fs::path& to, bool& taken, std::string& error) {
  taken = false;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  int why = errno;
  if (why == EINVAL || why == ENOSYS) {
    // A file system without the no-replace rename: look first. Only another program
    // racing for the same new name could slip in between.
    std::error_code ec;
    if (fs::symlink_status(to, ec).type() != fs::file_type::not_found) {
      why = EEXIST;
    } else if (::rename(from.c_str(), to.c_str()) == 0) {
      return true;
    } else {
      why = errno;
    }
  }
  // Tells the caller whether another name could help. Other errors, such as a missing permission,
  // leave it false.
  taken = why == EEXIST;
  error = ErrnoText(why);
  return false;
}

fs::path MoveAside(const fs::path& file, std::string& error) {
  // Another program can take the name between AsideName finding it free and the rename, so a taken
  // name leads to a fresh one. Any other error ends the loop at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path aside = AsideName(file);
    bool taken = false;
    std::string why;
    if (RenameWithoutReplacing(file, aside, taken, why)) {
      std::string ignored;
      SyncFolder(FolderOf(file), ignored);
      return aside;
    }
    if (!taken) {
      error = fmt::format("'{}' cannot be moved aside to '{}': {}", file.string(), aside.string(), why);
      return {};
    }
  }
  error = fmt::format("'{}' cannot be moved aside: no free name beside it", file.string());
  return {};
}

PlayerFile LoadPlayerFile(const fs::path& file, std::string_view what,
                          const std::function<std::string(const std::string& text)>& check,
                          const std::string& defaults) {
  // Starts from the defaults, so every return except the one after a passed check hands them out.
  // An empty path means no file at all, and the disk is not touched.
  PlayerFile result{defaults, {}, {}, false};
  if (file.empty()) return result;

  std::error_code ec;
  const fs::file_status status = fs::symlink_status(file, ec);
  const bool missing = status.type() == fs::file_type::not_found;
  if (!missing) {
    std::string problem;
    if (const auto text = ReadWholeFile(file, problem)) {
      // An empty answer from check accepts the text; anything else is the reason for refusing it.
      problem = check(*text);
      if (problem.empty()) {
        result.text = *text;
        return result;
      }
    } else {
      problem = fmt::format("{} {}", what, problem);
    }
    std::string moveError;
    // The move must succeed before the defaults are written, because that write replaces whatever
    // has the file's name and would destroy the player's own text.
    result.keptAside = MoveAside(file, moveError);
    if (result.keptAside.empty()) {
      // It stays where it is: the defaults hold for this run only, and the file is
      // looked at again next time.
      result.problem = fmt::format("{}; using the defaults ({})", problem, moveError);
      log::Error("{}", result.problem);
      return result;
    }
    result.problem =
        fmt::format("{}; using the defaults (the file was kept as '{}')", problem, result.keptAside.string());
    log::Error("{}", result.problem);
  }

  // The error code is not looked at here: without the folder, the write below fails and reports
  // it.
  fs::create_directories(FolderOf(file), ec);
  std::string writeError;
  if (!WriteFileAtomically(file, defaults, writeError)) {
    log::Error("{}: the default {} cannot be written ({}); using them without a file", file.string(), what,
               writeError);
    return result;
  }
  // Logged only for a file that was missing, since a refused one has already been reported as an
  // error.
  if (missing) log::Info("wrote the default {} to {}", what, file.string());
  result.wroteDefaults = true;
  return result;
}

}  // namespace hw
