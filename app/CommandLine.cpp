/*
 * Turns the argument list into an Options in one pass from left to right. Flags set a field, while
 * options with a value take the next argument through a small helper that moves the index on.
 * Numbers must also pass ParseNumber and a range check before the pass goes on. The first bad
 * argument writes its message and ends the pass, leaving in Options what was read before it. A
 * repeated option overwrites the earlier one.
 */
#include "app/CommandLine.h"

#include <charconv>

namespace hw {

namespace {
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  // The whole text has to be the number: "12x" stops short of the end and "" holds no digits, so
  // both fail, as does a value too large for T. std::from_chars skips no leading space, takes no
  // plus sign and ignores the locale. On failure `out` keeps its old value.
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}
}  // namespace

// The defaults and exit codes here are typed by hand, so a change to Options or ExitCode has to be
// repeated in this text.
std::string UsageText() {
  return R"(usage: hellwave [options]
  --headless          no window and no sound device; fixed frame step, as fast as possible
  --fps N             frames per second of the headless step (default 60)
  --seed N            seed of the random source
  --scene NAME        first scene (default "Main")
  --store PATH        progress store file (":memory:" for one that is not kept)
  --frames N          stop after N frames
  --seconds S         stop after S seconds of frames
  --script FILE       run an automation script (see docs/automation.md)
  --content DIR       content folder (default: content/ beside the executable)
  --check-content     load every scene and template, report the first error
  --restore-progress  put the progress store's last good copy back (with --store PATH for
                      another store): the store file is moved aside, never deleted
  --width N           window width in screen points (default 1280)
  --height N          window height in screen points (default 720)
  --fullscreen        start in fullscreen (F11 switches)
  --no-vsync          present frames as soon as they are drawn
  --screenshot FILE   write a PNG of the last frame at exit
  --debug-view        start with the debug view on (F3 switches it)
  --touch             show the on-screen touch controls before the first touch
  --version           print the version and exit
  --help              this text
developer options:
  --write-prefs N     write N progress keys, printing "write I KEY = VALUE" before and
                      "ack I" after each commit, then exit (the store's kill test)
exit codes: 0 done, 1 a script expectation failed, 2 bad usage or malformed script,
            3 bad content or an unusable store file (for --restore-progress: no usable
            last good copy)
)";
}

std::string VersionText() { return std::string("hellwave ") + HELLWAVE_VERSION + "\n"; }

bool ParseCommandLine(const std::vector<std::string>& args, Options& o, std::ostream& err) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // `a` stays bound to the option's own name after the index moves, so later messages can still
    // name it. The next argument is taken whatever it looks like: "--scene --headless" asks for a
    // scene called "--headless".
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        err << "hellwave: " << a << " needs a value\n";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--check-content") {
      o.checkContent = true;
    } else if (a == "--restore-progress") {
      o.restoreProgress = true;
    } else if (a == "--write-prefs") {
      if (!value(v)) return false;
      if (!ParseNumber(v, o.writePrefs) || o.writePrefs < 1) {
        err << "hellwave: --write-prefs wants a whole number of at least 1, not \"" << v << "\"\n";
        return false;
      }
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on after this flag, so "--help --bogus" still ends as a usage error.
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--fps") {
      if (!value(v)) return false;
      // The range test is written as a negation because "nan" parses as a double and fails both
      // comparisons. The lower bound also keeps RunGame's 1.0 / fps at one second or less.
      if (!ParseNumber(v, o.fps) || !(o.fps >= 1 && o.fps <= 1000)) {
        err << "hellwave: --fps wants a number from 1 to 1000, not \"" << v << "\"\n";
        return false;
      }
    } else if (a == "--seed") {
      // Parsed into a local so that the optional stays empty unless a seed was given; RunGame then
      // picks its own. Being unsigned, it refuses "-1".
      unsigned seed = 0;
      if (!value(v)) return false;
      if (!ParseNumber(v, seed)) {
        err << "hellwave: --seed wants a whole number from 0 to 4294967295, not \"" << v << "\"\n";
        return false;
      }
      o.seed = seed;
    } else if (a == "--frames") {
      // Zero is a real limit that runs no frames in the game loops, unlike an empty optional,
      // which sets none.
      long frames = 0;
      if (!value(v)) return false;
      if (!ParseNumber(v, frames) || frames < 0) {
        err << "hellwave: --frames wants a whole number of at least 0, not \"" << v << "\"\n";
        return false;
      }
      o.frames = frames;
    } else if (a == "--seconds") {
      // RunGame's loops turn this into a frame count, 2.5 seconds at 60 fps being 150 frames, and
      // it overrides --frames when both are given.
      double seconds = 0;
      if (!value(v)) return false;
      if (!ParseNumber(v, seconds) || !(seconds >= 0)) {
        err << "hellwave: --seconds wants a number of at least 0, not \"" << v << "\"\n";
        return false;
      }
      o.seconds = seconds;
    } else if (a == "--scene") {
      if (!value(o.scene)) return false;
    } else if (a == "--store") {
      if (!value(o.store)) return false;
    } else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--content") {
      if (!value(o.content)) return false;
    } else if (a == "--width" || a == "--height") {
      // Both sizes share this check; the name in `a` picks the message and the field to set.
      int size = 0;
      if (!value(v)) return false;
      if (!ParseNumber(v, size) || size < 64 || size > 16384) {
        err << "hellwave: " << a << " wants a whole number from 64 to 16384, not \"" << v << "\"\n";
        return false;
      }
      (a == "--width" ? o.width : o.height) = size;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--touch") {
      o.touch = true;
    } else if (a == "--debug-view") {
      o.debugView = true;
    } else if (a == "--no-vsync") {
      o.vsync = false;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return false;
      // An empty name means "no screenshot" in Options, so accepting it here would silently drop
      // the request.
      if (o.screenshot.empty()) {
        err << "hellwave: --screenshot needs a file name\n";
        return false;
      }
    } else {
      err << "hellwave: unknown option \"" << a << "\" (see --help)\n";
      return false;
    }
  }
  return true;
}

}  // namespace hw
