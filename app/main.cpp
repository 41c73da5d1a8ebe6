// hellwave: the game's executable.
#include "app/CommandLine.h"
#include "app/Game.h"

#include <iostream>

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  hw::Options options;
  if (!hw::ParseCommandLine(args, options, std::cerr)) return hw::ExitUsage;
  if (options.help) {
    std::cout << hw::UsageText();
    return hw::ExitOk;
  }
  return hw::RunGame(options, argv[0]);
}
