/*
 * Sends log lines to stderr and, after OpenLogFile, to a rotating file too, through one logger
 * made on first use. Write also hands each line to the callback from SetSink, even when quiet.
 * OpenLogFile first closes the file opened before, so at most one file sink is attached.
 */
#include "platform/Log.h"

#include "engine/log/LogFile.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace hw::log {

namespace {
struct LogState {
  std::shared_ptr<spdlog::logger> logger;
  std::shared_ptr<spdlog::sinks::rotating_file_sink_mt> file;
  std::function<void(LogLevel, std::string_view)> sink;
  bool quiet = false;
  LogState() {
    // Everything to stderr, so stdout stays for the automation script's own output.
    logger = spdlog::stderr_color_mt("hellwave");
    logger->set_pattern("%^[%l]%$ %v");
    logger->set_level(spdlog::level::info);
  }
};
// Must be made only once: spdlog throws when a logger name is registered twice.
LogState& State() {
  static LogState state;
  return state;
}
}  // namespace

void Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  // Quiet holds back info lines from terminal and file alike; errors still get through.
  if (level == LogLevel::Error) {
    s.logger->error("{}", message);
  } else if (!s.quiet) {
    s.logger->info("{}", message);
  }
  if (s.sink) s.sink(level, message);
}

void SetSink(std::function<void(LogLevel, std::string_view)> sink) { State().sink = std::move(sink); }

void SetQuiet(bool quiet) { State().quiet = quiet; }

std::filesystem::path DefaultLogFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // The XDG rules say that a relative path is to be ignored.
  if (state && *state && std::filesystem::path(state).is_absolute()) return std::filesystem::path(state) / "hellwave";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "state" / "hellwave";
  return {};
}

bool OpenLogFile(const std::filesystem::path& folder) {
  LogState& s = State();
  CloseLogFile();
  try {
    std::filesystem::create_directories(folder);
    s.file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>((folder / "hellwave.log").string(), kLogFileBytes,
                                                                    kKeptLogs, /*rotate_on_open=*/true);
    s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    s.logger->sinks().push_back(s.file);
    // Lines are few (scene changes, errors): each is on the disk at once, also before a crash.
    s.logger->flush_on(spdlog::level::info);
  } catch (const std::exception& e) {
    // Leaves file null after a failure, so a later CloseLogFile does nothing.
    s.file.reset();
    s.logger->error("the log file in {} cannot be opened ({}); logging to the terminal only", folder.string(), e.what());
    return false;
  }
  return true;
}

void CloseLogFile() {
  LogState& s = State();
  if (!s.file) return;
  s.file->flush();
  auto& sinks = s.logger->sinks();
  // The logger shares ownership of the sink, so it has to leave this list before the reset can
  // close the file.
  sinks.erase(std::remove(sinks.begin(), sinks.end(), s.file), sinks.end());
  s.file.reset();
}

}  // namespace hw::log
