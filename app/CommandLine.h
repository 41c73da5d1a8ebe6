#pragma once
// The `hellwave` command line.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace hw {

struct Options {
  bool headless = false;
  double fps = 60;
  std::optional<unsigned> seed;
  std::string scene = "Main";
  std::string store;  // empty: the default file under the XDG data home
  std::optional<long> frames;
  std::optional<double> seconds;
  std::string script;
  std::string content;  // empty: found beside the executable
  bool checkContent = false;
  bool restoreProgress = false;  // put the store's last good copy back, then exit
  long writePrefs = 0;           // developer: that many store writes, then exit (kill test)
  bool help = false;
  bool version = false;  // print the version and exit
  // The window (ignored headless).
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  std::string screenshot;  // empty: none; else a PNG written at exit
  bool debugView = false;  // start with the debug view on (F3 switches it)
  bool touch = false;      // show the on-screen touch controls from the start
};

/// Exit codes of the executable.
enum ExitCode : int {
  ExitOk = 0,
  ExitFailed = 1,      // a script expectation failed
  ExitUsage = 2,       // a bad command line, a malformed script, an unknown name in a script
  ExitBadData = 3,     // bad content, or a store file that cannot be used
};

/// Parses the arguments (without the program name). Returns false, after writing one
/// line naming the bad argument to `err`, when they do not make sense.
bool ParseCommandLine(const std::vector<std::string>& args, Options& options, std::ostream& err);

/// The usage text printed by --help.
std::string UsageText();

/// "hellwave VERSION", the line printed by --version.
std::string VersionText();

}  // namespace hw
