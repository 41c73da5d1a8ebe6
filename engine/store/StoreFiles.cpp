#include "engine/store/StoreFiles.h"

#include "engine/store/SqlitePrefStore.h"
#include "engine/system/SafeFile.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>
#include <vector>

namespace hw {

namespace {

namespace fs = std::filesystem;

// The write-ahead log's layout, as SQLite documents it (fileformat2.html, "WAL file format").
constexpr std::size_t WalHeaderSize = 32;
constexpr std::size_t FrameHeaderSize = 24;
constexpr uint32_t WalMagicLittle = 0x377f0682;
constexpr uint32_t WalMagicBig = 0x377f0683;
constexpr uint32_t WalVersion = 3007000;

uint32_t Big32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint32_t Little32(const unsigned char* p) {
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | uint32_t{p[0]};
}

/// SQLite's running checksum over 32-bit words, in the byte order the log's magic says.
struct WalChecksum {
  bool bigEndian = false;
  uint32_t s0 = 0, s1 = 0;
  void Add(const unsigned char* data, std::size_t size) {
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
      const uint32_t x0 = bigEndian ? Big32(data + i) : Little32(data + i);
      const uint32_t x1 = bigEndian ? Big32(data + i + 4) : Little32(data + i + 4);
      s0 += x0 + s1;
      s1 += x1 + s0;
    }
  }
  bool Matches(const unsigned char* stored) const { return Big32(stored) == s0 && Big32(stored + 4) == s1; }
};


std::string LocalTime(fs::file_time_type when) {
  const auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      when - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
  const std::time_t t = std::chrono::system_clock::to_time_t(system);
  std::tm local{};
  ::localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

/// Runs SQL on a connection of our own, returning the first column of the first row.
bool Exec(sqlite3* db, const char* sql, std::string& firstValue, std::string& error) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  SqliteStatement stmt(raw);
  if (rc == SQLITE_OK) rc = SQLITE_ROW;
  while (rc == SQLITE_ROW && (rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)); text && firstValue.empty()) {
      firstValue = text;
    }
  }
  if (rc != SQLITE_DONE) {
    error = fmt::format("{} failed: {}", sql, sqlite3_errmsg(db));
    return false;
  }
  return true;
}

}  // namespace

std::string BackupPathOf(const std::string& storePath) { return storePath + ".backup"; }

std::string SqliteFileName(const std::string& path) { return path.rfind("file:", 0) == 0 ? "./" + path : path; }

std::string CheckWriteAheadLog(const fs::path& wal) {
  std::ifstream in(wal, std::ios::binary);
  if (!in) return {};  // no log: nothing to lose
  std::array<unsigned char, WalHeaderSize> header{};
  in.read(reinterpret_cast<char*>(header.data()), header.size());
  const auto headerBytes = static_cast<std::size_t>(in.gcount());
  if (headerBytes == 0) return {};
  if (headerBytes < WalHeaderSize) return "its header is cut short";

  const uint32_t magic = Big32(&header[0]);
  const uint32_t pageSize = Big32(&header[8]);
  WalChecksum sum{magic == WalMagicBig};
  sum.Add(header.data(), 24);
  const bool pageSizeValid = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
  if ((magic != WalMagicLittle && magic != WalMagicBig) || Big32(&header[4]) != WalVersion || !pageSizeValid ||
      !sum.Matches(&header[24])) {
    return "its header is not valid";
  }

  // SQLite reads frames while each carries the header's salts and continues the
  // checksum, and stops at the first that does not. A kill between writing a frame's
  // header and its page leaves exactly one such frame, the last of its round of the
  // log; frames after it are from earlier rounds and carry other salts. A frame of the
  // current round after a broken one means written frames would be skipped.
  const std::size_t frameSize = FrameHeaderSize + pageSize;
  std::vector<unsigned char> frame(frameSize);
  long frames = 0, validFrames = 0, brokenAt = -1;
  bool chainIntact = true;
  while (in.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frameSize))) {
    ++frames;
    const bool currentRound = std::equal(&frame[8], &frame[16], &header[16]);
    if (chainIntact) {
      WalChecksum next = sum;
      next.Add(frame.data(), 8);
      next.Add(frame.data() + FrameHeaderSize, pageSize);
      if (currentRound && Big32(&frame[0]) != 0 && next.Matches(&frame[16])) {
        sum = next;
        ++validFrames;
        continue;
      }
      chainIntact = false;
      if (currentRound) brokenAt = frames;
      continue;
    }
    if (currentRound) {
      return fmt::format("frame {} does not check out but frame {} after it belongs with it, so written "
                         "frames would be skipped",
                         brokenAt > 0 ? brokenAt : validFrames + 1, frames);
    }
  }
  return {};
}

bool WriteBackupCopy(sqlite3* source, const std::string& storePath, std::string& error) {
  const std::string backup = BackupPathOf(storePath);
  const std::string temporary = backup + ".new";
  // What a crash in an earlier copy left: never read, so simply gone.
  for (const std::string& leftover : {temporary, temporary + "-journal", temporary + "-wal", temporary + "-shm"}) {
    ::unlink(leftover.c_str());
  }
  auto fail = [&](std::string why) {
    error = fmt::format("the last good copy '{}' cannot be written: {}", backup, why);
    for (const std::string& leftover : {temporary, temporary + "-journal", temporary + "-wal", temporary + "-shm"}) {
      ::unlink(leftover.c_str());
    }
    return false;
  };

  sqlite3* raw = nullptr;
  const int openRc = sqlite3_open_v2(SqliteFileName(temporary).c_str(), &raw,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
  SqliteDb copy(raw);
  if (openRc != SQLITE_OK) return fail(copy ? sqlite3_errmsg(copy.get()) : "out of memory");

  sqlite3_backup* job = sqlite3_backup_init(copy.get(), "main", source, "main");
  if (!job) return fail(sqlite3_errmsg(copy.get()));
  const int stepRc = sqlite3_backup_step(job, -1);
  const int finishRc = sqlite3_backup_finish(job);
  if (stepRc != SQLITE_DONE || finishRc != SQLITE_OK) return fail(sqlite3_errmsg(copy.get()));

  // The copy carries the store's write-ahead-log mode in its header; a plain rollback
  // journal makes it one file that is whole on its own, readable without a log.
  std::string mode, check, why;
  if (!Exec(copy.get(), "PRAGMA journal_mode=DELETE", mode, why)) return fail(why);
  if (mode != "delete") return fail("its journal mode stays '" + mode + "'");
  if (!Exec(copy.get(), "PRAGMA quick_check(1)", check, why)) return fail(why);
  if (check != "ok") return fail("it does not pass its integrity check (" + check + ")");
  if (sqlite3_close(copy.release()) != SQLITE_OK) return fail("it cannot be closed");

  if (!SyncFile(temporary, why) || !RenameIntoPlace(temporary, backup, why)) return fail(why);
  return true;
}

RestoreReport RestoreProgress(const std::string& storePath) {
  RestoreReport report;
  const std::string backup = BackupPathOf(storePath);
  auto line = [&](std::string text) { report.lines += text + "\n"; };

  std::error_code ec;
  if (!fs::is_regular_file(backup, ec)) {
    report.outcome = RestoreReport::Outcome::NoBackup;
    line(fmt::format("progress store '{}' has no last good copy ('{}' does not exist); nothing was changed",
                     storePath, backup));
    return report;
  }
  std::size_t keys = 0;
  try {
    keys = SqlitePrefStore::ReadValues(backup).size();
  } catch (const StoreError& e) {
    report.outcome = RestoreReport::Outcome::BackupDamaged;
    line(fmt::format("the last good copy cannot be used either: {}; nothing was changed", e.what()));
    return report;
  }
  const std::string saved = LocalTime(fs::last_write_time(backup, ec));

  // The store and what belongs to it go aside under one name; the log must never be
  // applied to the copy put back.
  const std::string aside = AsideName(storePath).string();
  std::vector<std::string> moved;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::string from = storePath + suffix;
    if (!Exists(from)) continue;
    bool taken = false;
    std::string why;
    if (!RenameWithoutReplacing(from, aside + suffix, taken, why)) {
      report.outcome = RestoreReport::Outcome::Failed;
      line(fmt::format("'{}' cannot be moved aside to '{}': {}", from, aside + suffix, why));
      return report;
    }
    moved.push_back(aside + suffix);
  }
  std::string why;
  SyncFolder(fs::path(storePath).parent_path().empty() ? fs::path(".") : fs::path(storePath).parent_path(), why);
  if (moved.empty()) {
    line(fmt::format("progress store '{}' did not exist", storePath));
  } else {
    line(fmt::format("moved progress store '{}' aside: kept as {}", storePath,
                     fmt::format("'{}'", fmt::join(moved, "', '"))));
  }

  const auto bytes = ReadWholeFile(backup, why);
  if (!bytes || !WriteFileAtomically(storePath, *bytes, why)) {
    report.outcome = RestoreReport::Outcome::Failed;
    line(fmt::format("the last good copy cannot be put in place: {}", why));
    return report;
  }
  report.outcome = RestoreReport::Outcome::Restored;
  line(fmt::format("restored progress store '{}' from its last good copy '{}' (saved {}, {} keys)", storePath,
                   backup, saved, keys));
  return report;
}

}  // namespace hw
