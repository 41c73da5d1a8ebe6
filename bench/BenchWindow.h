#pragma once
// What the benchmarks that draw in a real window share: the one window of the run
// (opening one is slow and not what is measured) and the calling thread's processor time.
#include "engine/window/Window.h"

#include <fmt/format.h>

#include <ctime>
#include <memory>
#include <string>

namespace hw::bench {

inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// Null without a display (the benchmark then skips itself).
inline Window* TheWindow() {
  static std::unique_ptr<Window> window = [] {
    std::string error;
    auto w = Window::Open({.width = 1280, .height = 720, .vsync = false, .title = "Hellwave bench"}, error);
    if (!w) fmt::print(stderr, "no window: {}\n", error);
    return w;
  }();
  return window.get();
}

}  // namespace hw::bench
