#pragma once
// What a script command is made of: a row of the command table (ScriptCommands.cpp)
// names it, says how many words it takes, and binds one parse function, which reads
// those words into the command's own argument struct when the script is read, to one
// run function, which does the command with them when its turn comes. The runner
// (ScriptRunner.cpp) reads every line into a Step first, then runs the steps in order.
#include "engine/automation/Script.h"

#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace hw::script {

/// The words of a line after its command name.
using Words = std::span<const Word>;

/// What a parse function sees besides its words: the host (its fps and scenes) and what
/// the lines above it left behind, so that a line using a gamepad or finger that is not
/// there is caught before the script runs.
struct ParseState {
  explicit ParseState(const ScriptHost& scriptHost) : host(scriptHost) {}

  const ScriptHost& host;
  /// The script's gamepad is plugged in after the lines read so far.
  bool gamepadConnected = false;
  /// Fingers on the screen after the lines read so far.
  std::set<int> fingersDown;
  /// Every key a pref command names, in order of first use: what print-prefs prints.
  std::vector<std::string> prefKeys;

  void NoteKey(const std::string& key);
};

/// What a run function sees: the host, the frame loop, and the messages, which name the
/// script line that is running.
class RunState {
 public:
  RunState(ScriptHost& host, std::string_view file, std::vector<std::string> prefKeys)
      : host_(host), file_(file), prefKeys_(std::move(prefKeys)) {}

  ScriptHost& host() const { return host_; }
  World& world() const { return host_.world; }
  const std::vector<std::string>& prefKeys() const { return prefKeys_; }

  /// Called by the runner before each step: the line and command messages name.
  void Begin(int line, std::string_view command) {
    line_ = line;
    command_ = command;
  }
  int line() const { return line_; }
  /// The name of the command running ("gamepad-axis").
  std::string_view command() const { return command_; }

  /// Runs one frame at the fixed step; afterwards quit() says whether the game asked to
  /// quit in it.
  void Frame();
  /// Runs `count` frames, fewer when the game quits in one. Always Passed.
  ScriptResult RunFrames(long long count);
  /// The game asked to quit during the last frame run: the script ends after this step.
  bool quit() const { return quit_; }

  /// `FILE:LINE: message` on the host's err; returns Failed (exit 1).
  ScriptResult Fail(std::string_view message) const;
  /// `FILE:LINE: message` on the host's err; returns Malformed (exit 2).
  ScriptResult Bad(std::string_view message) const;
  /// `FILE:LINE: message` on the host's out; the script goes on.
  void Note(std::string_view message) const;

 private:
  ScriptHost& host_;
  std::string file_;
  std::vector<std::string> prefKeys_;
  int line_ = 0;
  std::string_view command_;
  bool quit_ = false;
};

/// One line read: the command's own arguments, bound to its run function.
class Step {
 public:
  virtual ~Step() = default;
  virtual ScriptResult Run(RunState& run) const = 0;
};

/// Reads a command's words (their count already checked against its row) into its
/// arguments; false with `error` set when they do not fit. Runs before any line runs.
template <class Args>
using ParseFn = bool (*)(ParseState& state, Words words, Args& args, std::string& error);
/// Does the command; a failure is reported through `run` and returned.
template <class Args>
using RunFn = ScriptResult (*)(RunState& run, const Args& args);

/// A row of the command table.
struct Command {
  std::string_view name;
  size_t minWords;
  size_t maxWords;
  /// Printed as `usage: ...` when the count of words does not fit.
  std::string_view usage;
  /// The row's parse function bound to its run function: a step, or null with `error`.
  std::unique_ptr<Step> (*read)(ParseState& state, Words words, std::string& error);
};

/// Words of no upper limit (call's arguments).
constexpr size_t kAnyWords = static_cast<size_t>(-1);

namespace detail {

template <class F>
struct ArgsOf;
template <class Args>
struct ArgsOf<ScriptResult (*)(RunState&, const Args&)> {
  using type = Args;
};

template <class Args, RunFn<Args> RunArgs>
class BoundStep final : public Step {
 public:
  ScriptResult Run(RunState& run) const override { return RunArgs(run, args); }
  Args args{};
};

template <auto Parse, auto Run>
std::unique_ptr<Step> Read(ParseState& state, Words words, std::string& error) {
  using Args = typename ArgsOf<decltype(Run)>::type;
  static_assert(std::is_same_v<decltype(Parse), ParseFn<Args>>, "the parse and run functions take different Args");
  auto step = std::make_unique<BoundStep<Args, Run>>();
  if (!Parse(state, words, step->args, error)) return nullptr;
  return step;
}

}  // namespace detail

/// A row of the command table: NAME takes MIN to MAX words (`usage` says which), `Parse`
/// reads them into the command's argument struct and `Run` does the command with it.
template <auto Parse, auto Run>
constexpr Command Row(std::string_view name, size_t minWords, size_t maxWords, std::string_view usage) {
  return Command{name, minWords, maxWords, usage, &detail::Read<Parse, Run>};
}

/// The command of that name in the table; null when there is none.
const Command* FindCommand(std::string_view name);
/// The rows of the commands that put a real device's input in (ScriptDeviceCommands.cpp),
/// which FindCommand reads after its own.
std::span<const Command> DeviceCommands();

}  // namespace hw::script
