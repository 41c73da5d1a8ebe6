#pragma once
// The Error lines the game logs while a test looks, for checking what a content author
// or a user would be told.
#include "platform/Log.h"

#include <string>
#include <string_view>
#include <vector>

namespace hw::test {

/// Every Error line logged while it lives (other levels are let through unseen).
struct ErrorLines {
  std::vector<std::string> lines;
  ErrorLines() {
    log::SetSink([this](LogLevel level, std::string_view line) {
      if (level == LogLevel::Error) lines.emplace_back(line);
    });
  }
  ~ErrorLines() { log::SetSink({}); }
  ErrorLines(const ErrorLines&) = delete;
  ErrorLines& operator=(const ErrorLines&) = delete;
};

}  // namespace hw::test
