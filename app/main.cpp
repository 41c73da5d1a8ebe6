// hellwave: the game's executable.
#include "app/CommandLine.h"
#include "app/Game.h"

#include <filesystem>
#include <iostream>
#include <system_error>

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  hw::Options options;
  if (!hw::ParseCommandLine(args, options, std::cerr)) return hw::ExitUsage;
  if (options.help) {
    std::cout << hw::UsageText();
    return hw::ExitOk;
  }
  if (options.version) {
    std::cout << hw::VersionText();
    return hw::ExitOk;
  }
  // The executable's own path, also when it was started through PATH: the content is
  // found relative to it.
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) self = argv[0];
  return hw::RunGame(options, self);
}
