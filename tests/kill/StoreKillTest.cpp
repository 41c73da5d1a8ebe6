// The progress store's kill test: runs `hellwave --write-prefs`, which writes keys in a
// loop and acknowledges each commit, kills it with SIGKILL at a random moment (while it
// opens the store, in a commit, in a checkpoint, in the copy it keeps at scene changes),
// and checks that every acknowledged write is there, that the file passes SQLite's
// integrity check and opens as the game opens it, and that the last good copy is
// whole. Then the next game runs on what the killed one left.
//
//   hellwave_killtest --game PATH [--kills N] [--seed N]
//
// Prints the figures and exits 0 when nothing was lost or damaged, 1 otherwise.
#include "engine/store/SqlitePrefStore.h"
#include "engine/store/StoreFiles.h"
#include "platform/Log.h"
#include "support/Process.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>

namespace hw {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Figures {
  long kills = 0;
  long killedBeforeFirstAck = 0;
  long acknowledged = 0;
  long committedUnacknowledged = 0;  // the write in flight was found committed
  long backupsWritten = 0;
  long lost = 0;
  long integrityFailures = 0;
  long refused = 0;
  long backupsChecked = 0;
  long backupFailures = 0;
  long unexpectedEnds = 0;
};

struct Write {
  std::string key;
  int value = 0;
};

/// What one killed game said it did.
struct Session {
  std::map<long, Write> written;  // announced, by sequence number
  std::map<long, bool> acked;
  long backups = 0;
};

Session ReadSession(const std::string& out) {
  Session s;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    long i = 0;
    int value = 0;
    char key[64] = {};
    if (std::sscanf(line.c_str(), "write %ld %63[^=]= %d", &i, key, &value) == 3) {
      std::string k = key;
      while (!k.empty() && k.back() == ' ') k.pop_back();
      s.written[i] = {k, value};
    } else if (std::sscanf(line.c_str(), "ack %ld", &i) == 1) {
      s.acked[i] = true;
    } else if (line.rfind("backup ", 0) == 0) {
      ++s.backups;
    }
    // A line cut short by the kill is simply not a whole line: never acknowledged.
  }
  return s;
}

std::string IntegrityOf(const std::string& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot be opened";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return result;
}

void CopyIfThere(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::remove(to, ec);
  if (fs::exists(from)) fs::copy_file(from, to);
}

int Run(const std::string& game, long kills, unsigned seed) {
  test::TempDir dir("hellwave-kill");
  const std::string store = (dir.Path() / "progress.db").string();
  const std::string check = (dir.Path() / "check.db").string();
  std::mt19937 random(seed);
  std::map<std::string, int> model;  // every acknowledged write's key and value
  Figures f;
  long startMicroseconds = 100000;  // from the start to the first acknowledgement, last seen

  for (long k = 1; k <= kills; ++k) {
    test::Process run({game, "--store", store, "--write-prefs", "100000000"});
    // One kill in ten lands anywhere between the start and the first write (opening,
    // recovering or making the store); the others somewhere in the stream of writes.
    const bool early = std::uniform_int_distribution<int>(0, 9)(random) == 0;
    auto delay = [&](long mostMicroseconds) {
      return std::chrono::microseconds(std::uniform_int_distribution<long>(0, mostMicroseconds)(random));
    };
    const Clock::time_point started = Clock::now();
    Clock::time_point deadline = started + delay(startMicroseconds);
    bool running = true;
    if (!early) {
      while (running && run.out().find("ack ") == std::string::npos) running = run.Read(100);
      startMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
      deadline = Clock::now() + delay(60000);
    }
    while (running && Clock::now() < deadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      running = run.Read(static_cast<int>(std::max<long>(0, left)));
    }
    run.Signal(SIGKILL);
    const test::ProcessResult result = run.Finish();
    ++f.kills;
    if (result.signal != SIGKILL) {
      ++f.unexpectedEnds;
      std::cout << fmt::format("kill {}: the game ended by itself (exit {}): {}\n", k, result.exitCode, result.err);
      break;
    }

    const Session s = ReadSession(result.out);
    if (s.acked.empty()) ++f.killedBeforeFirstAck;
    f.backupsWritten += s.backups;
    std::optional<Write> inFlight;
    for (const auto& [i, w] : s.written) {
      if (s.acked.count(i)) {
        model[w.key] = w.value;
        ++f.acknowledged;
      } else {
        inFlight = w;  // only the last announced write can be without its acknowledgement
      }
    }

    // Checked on a copy, so the next game recovers what this one left by itself.
    CopyIfThere(store, check);
    CopyIfThere(store + "-wal", check + "-wal");
    fs::remove(check + "-shm");
    if (const std::string integrity = IntegrityOf(check); integrity != "ok" && fs::exists(check)) {
      ++f.integrityFailures;
      std::cout << fmt::format("kill {}: integrity check: {}\n", k, integrity);
    }
    std::map<std::string, int, std::less<>> stored;
    if (fs::exists(check)) {
      try {
        auto opened = SqlitePrefStore::Open(check);
        for (const auto& [key, value] : model) stored[key] = opened->GetInt(key);
        if (inFlight) stored[inFlight->key] = opened->GetInt(inFlight->key);
      } catch (const StoreError& e) {
        ++f.refused;
        std::cout << fmt::format("kill {}: the game would refuse the store: {}\n", k, e.what());
        break;
      }
    }
    for (const auto& [key, value] : model) {
      const int found = stored.count(key) ? stored[key] : 0;
      if (found == value) continue;
      if (inFlight && inFlight->key == key && found == inFlight->value) continue;
      ++f.lost;
      std::cout << fmt::format("kill {}: '{}' holds {}, but {} was acknowledged\n", k, key, found, value);
    }
    if (inFlight && stored.count(inFlight->key) && stored[inFlight->key] == inFlight->value) {
      model[inFlight->key] = inFlight->value;
      ++f.committedUnacknowledged;
    }

    // The last good copy is always whole, and never ahead of the store.
    if (fs::exists(BackupPathOf(store))) {
      ++f.backupsChecked;
      try {
        for (const auto& [key, value] : SqlitePrefStore::ReadValues(BackupPathOf(store))) {
          if (!model.count(key) || value > model[key]) {
            ++f.backupFailures;
            std::cout << fmt::format("kill {}: the last good copy holds '{}' = {}, never acknowledged\n", k, key,
                                     value);
          }
        }
      } catch (const StoreError& e) {
        ++f.backupFailures;
        std::cout << fmt::format("kill {}: the last good copy cannot be used: {}\n", k, e.what());
      }
    }
  }

  std::cout << fmt::format(
      "store kill test: {} kills ({} before the first acknowledgement), {} writes acknowledged, {} committed "
      "when killed before their acknowledgement, {} last good copies written and {} checked after a kill; "
      "lost writes {}, integrity failures {}, stores refused {}, damaged copies {}\n",
      f.kills, f.killedBeforeFirstAck, f.acknowledged, f.committedUnacknowledged, f.backupsWritten, f.backupsChecked,
      f.lost, f.integrityFailures, f.refused, f.backupFailures);
  const bool passed = f.lost == 0 && f.integrityFailures == 0 && f.refused == 0 && f.backupFailures == 0 &&
                      f.unexpectedEnds == 0 && f.kills == kills;
  return passed ? 0 : 1;
}

}  // namespace
}  // namespace hw

int main(int argc, char** argv) {
  std::string game;
  long kills = 50;
  unsigned seed = std::random_device{}();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--game") {
      game = argv[i + 1];
    } else if (option == "--kills") {
      kills = std::stol(argv[i + 1]);
    } else if (option == "--seed") {
      seed = static_cast<unsigned>(std::stoul(argv[i + 1]));
    }
  }
  if (game.empty() || kills < 1) {
    std::cerr << "usage: hellwave_killtest --game PATH [--kills N] [--seed N]\n";
    return 2;
  }
  std::cout << "seed " << seed << "\n";
  hw::log::SetQuiet(true);  // the store's own lines about opening the copies checked
  return hw::Run(game, kills, seed);
}
