#include "platform/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <memory>

namespace hw::log {

namespace {
struct LogState {
  std::shared_ptr<spdlog::logger> logger;
  std::function<void(LogLevel, std::string_view)> sink;
  bool quiet = false;
  LogState() {
    // Everything to stderr, so stdout stays for the automation script's own output.
    logger = spdlog::stderr_color_mt("hellwave");
    logger->set_pattern("%^[%l]%$ %v");
    logger->set_level(spdlog::level::info);
  }
};
LogState& State() {
  static LogState state;
  return state;
}
}  // namespace

void Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  if (level == LogLevel::Error) {
    s.logger->error("{}", message);
  } else if (!s.quiet) {
    s.logger->info("{}", message);
  }
  if (s.sink) s.sink(level, message);
}

void SetSink(std::function<void(LogLevel, std::string_view)> sink) { State().sink = std::move(sink); }

void SetQuiet(bool quiet) { State().quiet = quiet; }

}  // namespace hw::log
