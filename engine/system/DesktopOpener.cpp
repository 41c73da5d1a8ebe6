/*
 * Starts xdg-open without waiting for it to end. Each call first clears finished openers from a
 * static list of process ids, then spawns a new one and adds its id to that list.
 */
#include "engine/system/DesktopOpener.h"

#include "platform/Log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace hw {

namespace {
// Openers still running; reaped without waiting so none stays a zombie for long.
std::vector<pid_t>& Children() {
  static std::vector<pid_t> children;
  return children;
}

void ReapFinished() {
  // With WNOHANG, waitpid returns 0 while the process still runs, so that id stays. A reaped id,
  // or an error such as ECHILD, drops it.
  std::erase_if(Children(), [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}
}  // namespace

void OpenWithDesktop(std::string_view url) {
  ReapFinished();
  std::string program = "xdg-open";
  std::string address(url);
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    log::Error("could not start xdg-open for \"{}\": {}", url, std::strerror(rc));
    return;
  }
  Children().push_back(pid);
}

}  // namespace hw
