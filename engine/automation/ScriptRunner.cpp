// The runner of the automation script: reads every line into a step before anything
// runs (so a malformed line anywhere stops the script before the game has moved), then
// runs the steps in order between frames, stopping at the first that fails or when the
// game quits. Messages name the line as `FILE:LINE: message`.
#include "engine/automation/Script.h"
#include "engine/automation/ScriptCommand.h"
#include "engine/automation/ScriptWords.h"

#include "platform/System.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

namespace hw {
namespace script {

void ParseState::NoteKey(const std::string& key) {
  if (std::find(prefKeys.begin(), prefKeys.end(), key) == prefKeys.end()) prefKeys.push_back(key);
}

void RunState::Frame() {
  host_.runFrame();
  quit_ = QuitRequested();
}

ScriptResult RunState::RunFrames(long long count) {
  for (long long i = 0; i < count && !quit_; ++i) Frame();
  return ScriptResult::Passed;
}

ScriptResult RunState::Fail(std::string_view message) const {
  host_.err << file_ << ':' << line_ << ": " << message << '\n';
  return ScriptResult::Failed;
}

ScriptResult RunState::Bad(std::string_view message) const {
  host_.err << file_ << ':' << line_ << ": " << message << '\n';
  return ScriptResult::Malformed;
}

void RunState::Note(std::string_view message) const { host_.out << file_ << ':' << line_ << ": " << message << '\n'; }

namespace {

struct ScriptLine {
  int number = 0;
  const Command* command = nullptr;
  std::unique_ptr<Step> step;
};

/// Reads the script: the steps of its commands, or null after printing every malformed
/// line. `state` ends as the last line left it (the pref keys it named).
std::optional<std::vector<ScriptLine>> ReadScript(std::string_view text, std::string_view file, ParseState& state) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 byte order mark
  std::ostream& err = state.host.err;
  std::vector<ScriptLine> lines;
  bool ok = true;
  int number = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view lineText = text.substr(start, end - start);
    start = end + 1;
    ++number;
    std::string error;
    std::vector<Word> words;
    if (!SplitLine(lineText, words, error)) {
      err << file << ':' << number << ": " << error << '\n';
      ok = false;
      continue;
    }
    if (words.empty()) continue;
    const Command* command = FindCommand(words.front().text);
    if (!command) {
      err << file << ':' << number << ": unknown command " << QuoteWord(words.front().text) << '\n';
      ok = false;
      continue;
    }
    const Words args = std::span(words).subspan(1);
    if (args.size() < command->minWords || args.size() > command->maxWords) {
      err << file << ':' << number << ": usage: " << command->usage << '\n';
      ok = false;
      continue;
    }
    std::unique_ptr<Step> step = command->read(state, args, error);
    if (!step) {
      err << file << ':' << number << ": " << error << '\n';
      ok = false;
      continue;
    }
    lines.push_back({number, command, std::move(step)});
  }
  if (!ok) return std::nullopt;
  return lines;
}

ScriptResult RunLines(const std::vector<ScriptLine>& lines, RunState& run) {
  for (const ScriptLine& line : lines) {
    run.Begin(line.number, line.command->name);
    ScriptResult result = ScriptResult::Passed;
    try {
      result = line.step->Run(run);
    } catch (const std::exception& e) {
      result = run.Fail(fmt::format("the game failed: {}", e.what()));
    } catch (...) {
      result = run.Fail("the game failed with an unknown exception");
    }
    if (result != ScriptResult::Passed) return result;
    if (run.quit()) {
      // Quitting ends the game, and with it the script, as for a player.
      run.Note("the game quit; the rest of the script does not run");
      return ScriptResult::Passed;
    }
  }
  return ScriptResult::Passed;
}

}  // namespace
}  // namespace script

int RunScriptText(std::string_view text, std::string_view fileLabel, ScriptHost& host) {
  if (!host.runFrame || !std::isfinite(host.fps) || host.fps <= 0) {
    host.err << fileLabel << ": the script host has no frame runner or no positive fps\n";
    return static_cast<int>(ScriptResult::Malformed);
  }
  script::ParseState state{host};
  std::optional<std::vector<script::ScriptLine>> lines = script::ReadScript(text, fileLabel, state);
  if (!lines) return static_cast<int>(ScriptResult::Malformed);
  script::RunState run(host, fileLabel, std::move(state.prefKeys));
  return static_cast<int>(script::RunLines(*lines, run));
}

int CheckScriptText(std::string_view text, std::string_view fileLabel, ScriptHost& host) {
  script::ParseState state{host};
  return static_cast<int>(script::ReadScript(text, fileLabel, state) ? ScriptResult::Passed : ScriptResult::Malformed);
}

int RunScriptFile(const std::filesystem::path& file, ScriptHost& host) {
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) {
    host.err << file.string() << ": cannot open the script\n";
    return static_cast<int>(ScriptResult::Malformed);
  }
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    host.err << file.string() << ": cannot read the script\n";
    return static_cast<int>(ScriptResult::Malformed);
  }
  return RunScriptText(text, file.string(), host);
}

}  // namespace hw
