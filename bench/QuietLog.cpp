// The benchmarks print their table and nothing else: the engine's information lines
// (scene loads, navigation bakes, ...) would bury the figures. They go to the file named
// by HELLWAVE_BENCH_LOG when it is set, and nowhere otherwise; error lines still reach
// the console as well, since an error means a figure may not be what it claims.
#include "platform/Log.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string_view>

namespace {

struct QuietLog {
  QuietLog() {
    hw::log::SetQuiet(true);
    const char* path = std::getenv("HELLWAVE_BENCH_LOG");
    if (!path || !*path) return;
    auto file = std::make_shared<std::ofstream>(path, std::ios::trunc);
    if (!*file) {
      hw::log::Error("benchmarks: cannot write the engine log {}; its lines are dropped", path);
      return;
    }
    hw::log::SetSink([file](hw::LogLevel level, std::string_view line) {
      // Written out when the run ends: no flush inside the timed loops.
      *file << (level == hw::LogLevel::Error ? "[error] " : "[info] ") << line << '\n';
    });
  }
};

// Before main: every benchmark runs with it, including the ones a filter picks alone.
const QuietLog quietLog;

}  // namespace
