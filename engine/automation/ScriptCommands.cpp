// The commands of the automation script: each one's arguments, its parse function (run
// when the script is read, before anything moves) and its run function, and at the end
// the table that names them. docs/automation.md describes every command; keep it in step.
#include "engine/content/ContentPaths.h"
#include "engine/automation/ScriptCommand.h"
#include "engine/automation/ScriptTargets.h"
#include "engine/automation/ScriptWords.h"

#include "engine/input/InputState.h"
#include "engine/ui/UIPointer.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/PrefStore.h"
#include "platform/Registry.h"
#include "platform/UI.h"
#include "platform/World.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <optional>

namespace hw::script {
namespace {

// Above this a run would take hours headless; a larger count is a typo, not a test.
constexpr double kMaxFrames = 1e9;

// Checks several parse functions share: seconds as frames at the host's fps, scene
// names, the names of inputs and axes.

bool FramesFor(const ParseState& state, std::string_view secondsText, long long& frames, double& seconds,
               std::string& error) {
  if (!ParseDouble(secondsText, seconds) || !std::isfinite(seconds) || seconds < 0) {
    error = fmt::format("expected seconds (a number >= 0), got {}", QuoteWord(secondsText));
    return false;
  }
  double count = std::round(seconds * state.host.fps);
  if (count > kMaxFrames) {
    error = fmt::format("{} s is too long (more than {} frames)", secondsText, kMaxFrames);
    return false;
  }
  frames = static_cast<long long>(count);
  return true;
}

bool CheckScene(const ParseState& state, std::string_view name, std::string& error) {
  SceneSource* content = state.host.world.content();
  if (content && content->HasScene(name)) return true;
  error = fmt::format("unknown scene {}", QuoteWord(name));
  return false;
}

bool CheckInput(std::string_view name, bool axis, std::string& error) {
  if (axis ? IsNamedAxis(name) : IsNamedButton(name)) return true;
  error = UnknownName(axis ? "axis" : "input", name, axis ? NamedAxes() : NamedButtons());
  return false;
}

struct NoArgs {};

bool ParseNoArgs(ParseState&, Words, NoArgs&, std::string&) { return true; }

// ---- buttons: click, click-at ----------------------------------------------------------

struct ButtonArgs {
  std::string object;
};

bool ParseButton(ParseState&, Words words, ButtonArgs& args, std::string& error) {
  args.object = words[0].text;
  return CheckObjectName(args.object, error);
}

ScriptResult RunClick(RunState& run, const ButtonArgs& args) {
  GameObject* object = nullptr;
  Button* button = nullptr;
  if (ScriptResult r = ResolveButton(run, args.object, object, button); r != ScriptResult::Passed) return r;
  std::string_view why = !object->activeInHierarchy() ? "it is inactive"
                         : !button->enabled()          ? "its Button is disabled"
                         : !button->interactable       ? "it is not interactable"
                                                       : "";
  if (!why.empty()) return run.Fail(fmt::format("button {} cannot be pressed: {}", QuoteWord(args.object), why));
  if (!button->Press()) {
    return run.Fail(fmt::format("button {}: its handler failed (see the log above)", QuoteWord(args.object)));
  }
  // As a press seen in a frame's input sampling: the handler has run, the frame runs,
  // and a scene change the handler asked for has happened when the next command starts.
  return run.RunFrames(1);
}

// A player's click: the pointer goes down at the middle of the button's drawn rectangle
// in one frame and up in the next, through the same path as the mouse (in a window, real
// mouse events through the window's queue). Whatever is drawn on top there gets it.
ScriptResult RunClickAt(RunState& run, const ButtonArgs& args) {
  GameObject* object = nullptr;
  Button* button = nullptr;
  if (ScriptResult r = ResolveButton(run, args.object, object, button); r != ScriptResult::Passed) return r;
  Vec2 at{0};
  if (ScriptResult r = ScreenPointOf(run, *object, "button", args.object, "clicked", at); r != ScriptResult::Passed) {
    return r;
  }
  ui::InjectPointerEvent({ui::PointerEvent::Type::Down, 0, at});
  run.RunFrames(1);
  ui::InjectPointerEvent({ui::PointerEvent::Type::Up, 0, at});
  return run.RunFrames(1);
}

// ---- named inputs: press, release, tap, axis -------------------------------------------
// The script is the input source "script", one among the devices.

struct InputArgs {
  std::string input;
};

bool ParseInput(ParseState&, Words words, InputArgs& args, std::string& error) {
  args.input = words[0].text;
  return CheckInput(args.input, false, error);
}

ScriptResult RunPress(RunState& run, const InputArgs& args) {
  run.host().input.SetButton("script", args.input, true);
  return ScriptResult::Passed;
}

ScriptResult RunRelease(RunState& run, const InputArgs& args) {
  run.host().input.SetButton("script", args.input, false);
  return ScriptResult::Passed;
}

ScriptResult RunTap(RunState& run, const InputArgs& args) {
  // Held for exactly the next frame: down there, let go for the frame after.
  run.host().input.SetButton("script", args.input, true);
  run.RunFrames(1);
  run.host().input.SetButton("script", args.input, false);
  return ScriptResult::Passed;
}

struct AxisArgs {
  std::string axis;
  double value = 0;
};

bool ParseAxis(ParseState&, Words words, AxisArgs& args, std::string& error) {
  args.axis = words[0].text;
  if (!CheckInput(args.axis, true, error)) return false;
  if (!ParseFloatValue(words[1].text, args.value, error) || !std::isfinite(args.value)) {
    error = fmt::format("expected an axis value (a finite number), got {}", QuoteWord(words[1].text));
    return false;
  }
  return true;
}

ScriptResult RunAxis(RunState& run, const AxisArgs& args) {
  run.host().input.SetAxis("script", args.axis, static_cast<float>(args.value));
  return ScriptResult::Passed;
}

// ---- frames and scenes: wait, frames, wait-scene, expect-scene ------------------------

struct FrameArgs {
  long long frames = 0;
};

bool ParseWait(ParseState& state, Words words, FrameArgs& args, std::string& error) {
  double seconds = 0;
  return FramesFor(state, words[0].text, args.frames, seconds, error);
}

bool ParseFrames(ParseState&, Words words, FrameArgs& args, std::string& error) {
  int n = 0;
  if (!ParseIntValue(words[0].text, n, error) || n < 0) {
    error = fmt::format("expected a frame count (an integer >= 0), got {}", QuoteWord(words[0].text));
    return false;
  }
  args.frames = n;
  return true;
}

ScriptResult RunFrameCount(RunState& run, const FrameArgs& args) { return run.RunFrames(args.frames); }

struct WaitSceneArgs {
  std::string scene;
  long long frames = 0;  // the limit
  double seconds = 0;    // the limit as written
};

bool ParseWaitScene(ParseState& state, Words words, WaitSceneArgs& args, std::string& error) {
  if (!FramesFor(state, words.size() > 1 ? words[1].text : "30", args.frames, args.seconds, error)) return false;
  args.scene = words[0].text;
  return CheckScene(state, args.scene, error);
}

ScriptResult RunWaitScene(RunState& run, const WaitSceneArgs& args) {
  for (long long i = 0;; ++i) {
    if (run.world().ActiveScene() == args.scene) return ScriptResult::Passed;
    if (i == args.frames) break;
    run.Frame();
    if (run.quit()) return ScriptResult::Passed;
  }
  return run.Fail(fmt::format("expected scene {} within {} s, got {}", QuoteWord(args.scene),
                              FormatNumber(args.seconds), QuoteWord(run.world().ActiveScene())));
}

struct SceneArgs {
  std::string scene;
};

bool ParseExpectScene(ParseState& state, Words words, SceneArgs& args, std::string& error) {
  args.scene = words[0].text;
  return CheckScene(state, args.scene, error);
}

ScriptResult RunExpectScene(RunState& run, const SceneArgs& args) {
  const std::string& active = run.world().ActiveScene();
  if (active == args.scene) return ScriptResult::Passed;
  return run.Fail(fmt::format("expected scene {}, got {}", QuoteWord(args.scene), QuoteWord(active)));
}

// ---- progress keys: set-pref, expect-pref, print-pref, print-prefs --------------------

bool ParsePrefKey(ParseState& state, const Word& word, std::string& key, std::string& error) {
  if (word.text.empty()) {
    error = "empty pref key";
    return false;
  }
  key = word.text;
  state.NoteKey(key);
  return true;
}

struct PrefArgs {
  std::string key;
  int value = 0;
};

bool ParsePrefValue(ParseState& state, Words words, PrefArgs& args, std::string& error) {
  if (!ParseIntValue(words[1].text, args.value, error)) return false;
  return ParsePrefKey(state, words[0], args.key, error);
}

ScriptResult RunSetPref(RunState& run, const PrefArgs& args) {
  run.host().prefs.SetInt(args.key, args.value);
  return ScriptResult::Passed;
}

ScriptResult RunExpectPref(RunState& run, const PrefArgs& args) {
  int actual = run.host().prefs.GetInt(args.key);
  if (actual == args.value) return ScriptResult::Passed;
  return run.Fail(fmt::format("expected pref {} = {}, got {}", QuoteWord(args.key), args.value, actual));
}

struct PrefKeyArgs {
  std::string key;
};

bool ParsePrintPref(ParseState& state, Words words, PrefKeyArgs& args, std::string& error) {
  return ParsePrefKey(state, words[0], args.key, error);
}

ScriptResult RunPrintPref(RunState& run, const PrefKeyArgs& args) {
  run.host().out << QuoteWord(args.key) << " = " << run.host().prefs.GetInt(args.key) << '\n';
  return ScriptResult::Passed;
}

// The store has no list of its keys: these are the keys the script names, wherever in the file.
ScriptResult RunPrintPrefs(RunState& run, const NoArgs&) {
  for (const std::string& key : run.prefKeys()) {
    run.host().out << QuoteWord(key) << " = " << run.host().prefs.GetInt(key) << '\n';
  }
  return ScriptResult::Passed;
}

// ---- fields and operations: get, set, expect, expect-active, expect-text, call, send --

// A value that does not need the scene is checked when the script is read; the rest
// when the command runs.
bool CheckValueText(const MemberRef& ref, std::string_view text, std::string& error) {
  Value value;
  if (NeedsScene(ref.type()) || ParseValue(text, ref.type(), nullptr, value, error)) return true;
  error = fmt::format("{}: {}", ref.Label(), error);
  return false;
}

struct GetArgs {
  MemberRef member;
};

bool ParseGet(ParseState&, Words words, GetArgs& args, std::string& error) {
  return ParseMember(words[0].text, false, args.member, error);
}

ScriptResult RunGet(RunState& run, const GetArgs& args) {
  Value value;
  if (ScriptResult r = ReadMember(run, args.member, value); r != ScriptResult::Passed) return r;
  run.host().out << QuoteWord(args.member.Label()) << " = " << QuoteWord(FormatValue(value)) << '\n';
  return ScriptResult::Passed;
}

struct SetArgs {
  MemberRef member;
  std::string value;
};

bool ParseSet(ParseState&, Words words, SetArgs& args, std::string& error) {
  if (!ParseMember(words[0].text, false, args.member, error)) return false;
  if (!args.member.writable()) {
    error = fmt::format("{}.{} is read-only", args.member.component, args.member.member);
    return false;
  }
  args.value = words[1].text;
  return CheckValueText(args.member, args.value, error);
}

ScriptResult RunSet(RunState& run, const SetArgs& args) {
  const MemberRef& ref = args.member;
  GameObject* object = nullptr;
  Component* component = nullptr;
  if (ScriptResult r = ResolveComponent(run, ref, object, component); r != ScriptResult::Passed) return r;
  Value value;
  std::string error;
  if (!ParseValue(args.value, ref.type(), &run.world(), value, error)) {
    return run.Bad(fmt::format("{}: {}", ref.Label(), error));
  }
  ref.Write(*object, component, value);
  return ScriptResult::Passed;
}

struct ExpectArgs {
  MemberRef member;
  std::string value;
  double tolerance = 1e-4;
  bool tolerant = false;  // an explicit ~TOLERANCE
};

bool ParseExpect(ParseState&, Words words, ExpectArgs& args, std::string& error) {
  if (!ParseMember(words[0].text, false, args.member, error)) return false;
  if (words.size() == 3) {
    const Word& w = words[2];
    if (w.quoted || !w.text.starts_with('~') || !ParseDouble(std::string_view(w.text).substr(1), args.tolerance) ||
        !(args.tolerance >= 0) || !std::isfinite(args.tolerance)) {
      error = fmt::format("expected a tolerance ~NUMBER (>= 0), got {}", QuoteWord(w.text));
      return false;
    }
    if (FieldType type = args.member.type(); !ToleranceApplies(type)) {
      error = fmt::format("a tolerance applies only to numbers and vectors, not to {}", type.Describe());
      return false;
    }
    args.tolerant = true;
  }
  args.value = words[1].text;
  return CheckValueText(args.member, args.value, error);
}

ScriptResult RunExpect(RunState& run, const ExpectArgs& args) {
  const MemberRef& ref = args.member;
  Value actual;
  if (ScriptResult r = ReadMember(run, ref, actual); r != ScriptResult::Passed) return r;
  Value expected;
  std::string error;
  if (!ParseValue(args.value, ref.type(), &run.world(), expected, error)) {
    return run.Bad(fmt::format("{}: {}", ref.Label(), error));
  }
  if (Matches(expected, actual, args.tolerance)) return ScriptResult::Passed;
  std::string within = args.tolerant ? fmt::format(" (within {})", FormatNumber(args.tolerance)) : "";
  return run.Fail(fmt::format("expected {} = {}{}, got {}", QuoteWord(ref.Label()), QuoteWord(FormatValue(expected)),
                              within, QuoteWord(FormatValue(actual))));
}

struct ExpectActiveArgs {
  ObjectOperand object;
  bool active = false;
};

bool ParseExpectActive(ParseState&, Words words, ExpectActiveArgs& args, std::string& error) {
  const std::string& flag = words[1].text;
  if (flag != "true" && flag != "false") {
    error = fmt::format("expected true or false, got {}", QuoteWord(flag));
    return false;
  }
  args.active = flag == "true";
  return ParseObjectOperand(words[0].text, args.object, error);
}

ScriptResult RunExpectActive(RunState& run, const ExpectActiveArgs& args) {
  GameObject* object = nullptr;
  if (ScriptResult r = ResolveObjectOperand(run, args.object, object); r != ScriptResult::Passed) return r;
  bool active = object->activeInHierarchy();
  if (active == args.active) return ScriptResult::Passed;
  return run.Fail(fmt::format("expected {} {}, got {}", QuoteWord(args.object.text),
                              args.active ? "active" : "inactive", active ? "active" : "inactive"));
}

struct ExpectTextArgs {
  ObjectOperand object;
  std::string text;
};

bool ParseExpectText(ParseState&, Words words, ExpectTextArgs& args, std::string& error) {
  args.text = words[1].text;
  return ParseObjectOperand(words[0].text, args.object, error);
}

ScriptResult RunExpectText(RunState& run, const ExpectTextArgs& args) {
  GameObject* object = nullptr;
  if (ScriptResult r = ResolveObjectOperand(run, args.object, object); r != ScriptResult::Passed) return r;
  for (const auto& component : object->components()) {
    const ComponentTypeInfo* type = component->typeInfo();
    const FieldInfo* field = type ? type->FindField("text") : nullptr;
    if (!field || field->type.kind != ValueKind::String) continue;
    Value value = field->get(*component);
    if (*value.get<std::string>() == args.text) return ScriptResult::Passed;
    return run.Fail(fmt::format("expected {}:{}.text = {}, got {}", FormatObject(object), type->name,
                                QuoteWord(args.text), QuoteWord(*value.get<std::string>())));
  }
  return run.Bad(fmt::format("object {} has no component with a text field", QuoteWord(FormatObject(object))));
}

struct CallArgs {
  MemberRef member;
  std::vector<std::string> args;  // one per parameter of the operation
};

bool ParseCall(ParseState&, Words words, CallArgs& args, std::string& error) {
  if (!ParseMember(words[0].text, true, args.member, error)) return false;
  const OpInfo& op = *args.member.op;
  if (words.size() - 1 != op.params.size()) {
    error = fmt::format("{}.{} takes {} argument(s) ({}), got {}", args.member.component, op.name, op.params.size(),
                        JoinNames(op.params, [](const FieldType& t) { return t.Describe(); }), words.size() - 1);
    return false;
  }
  for (size_t i = 0; i < op.params.size(); ++i) {
    const std::string& text = words[i + 1].text;
    Value v;
    if (!NeedsScene(op.params[i]) && !ParseValue(text, op.params[i], nullptr, v, error)) {
      error = fmt::format("argument {} of {}.{}: {}", i + 1, args.member.component, op.name, error);
      return false;
    }
    args.args.push_back(text);
  }
  return true;
}

ScriptResult RunCall(RunState& run, const CallArgs& args) {
  const MemberRef& ref = args.member;
  GameObject* object = nullptr;
  Component* component = nullptr;
  if (ScriptResult r = ResolveComponent(run, ref, object, component); r != ScriptResult::Passed) return r;
  std::vector<Value> values;
  for (size_t i = 0; i < ref.op->params.size(); ++i) {
    Value arg;
    std::string error;
    if (!ParseValue(args.args[i], ref.op->params[i], &run.world(), arg, error)) {
      return run.Bad(fmt::format("argument {} of {}.{}: {}", i + 1, ref.component, ref.member, error));
    }
    values.push_back(std::move(arg));
  }
  if (CallOperation(*component, *ref.op, values)) return ScriptResult::Passed;
  return run.Bad(fmt::format("the arguments do not fit {}.{}", ref.component, ref.member));
}

struct SendArgs {
  std::string object;
  std::string message;
  std::optional<Word> arg;  // no declared type: guessed from the word when it runs
};

bool ParseSend(ParseState&, Words words, SendArgs& args, std::string& error) {
  if (words[1].text.empty()) {
    error = "empty message name";
    return false;
  }
  args.object = words[0].text;
  args.message = words[1].text;
  if (words.size() > 2) args.arg = words[2];
  return CheckObjectName(args.object, error);
}

ScriptResult RunSend(RunState& run, const SendArgs& args) {
  GameObject* object = nullptr;
  if (ScriptResult r = ResolveObject(run, args.object, object); r != ScriptResult::Passed) return r;
  Value arg;
  std::string error;
  if (args.arg && !ParseUntypedValue(*args.arg, &run.world(), arg, error)) return run.Bad(error);
  // No receiver is fine, as for the game's own messages.
  object->SendMessage(args.message, arg);
  return ScriptResult::Passed;
}

ScriptResult RunTree(RunState& run, const NoArgs&) {
  std::ostream& out = run.host().out;
  out << "scene " << QuoteWord(run.world().ActiveScene()) << '\n';
  VisitObjects(run.world(), [&](GameObject& o, int depth) {
    out << std::string(static_cast<size_t>(depth) * 2 + 2, ' ') << QuoteWord(o.name())
        << (o.activeSelf() ? " (active)" : " (inactive)");
    const char* separator = ": ";
    for (const auto& component : o.components()) {
      out << separator << component->typeName() << (component->enabled() ? "" : " (disabled)");
      separator = ", ";
    }
    out << '\n';
    return false;
  });
  return ScriptResult::Passed;
}

// ---- screenshot --------------------------------------------------------------------------

struct ScreenshotArgs {
  std::string file;
};

bool ParseScreenshot(ParseState&, Words words, ScreenshotArgs& args, std::string& error) {
  args.file = words[0].text;
  // Relative to the working folder, by the rule content paths keep.
  const std::string_view problem = RelativePathProblem(args.file);
  if (problem.empty()) return true;
  error = fmt::format("screenshot file {} must be a relative path inside the working folder: {}",
                      QuoteWord(args.file), problem);
  return false;
}

ScriptResult RunScreenshot(RunState& run, const ScreenshotArgs& args) {
  const ScriptHost& host = run.host();
  if (!host.screenshot) {
    run.Note(fmt::format("screenshot {} skipped: no renderer (headless)", QuoteWord(args.file)));
    return ScriptResult::Passed;
  }
  if (host.screenshot(args.file)) return ScriptResult::Passed;
  return run.Fail(fmt::format("could not write screenshot {}", QuoteWord(args.file)));
}

// ---- the command table -------------------------------------------------------------------
// Where a new command goes: one row here, and above it its argument struct, its parse
// function and its run function. The parse function checks and keeps everything that
// can be known without the running scene (a bad word is exit 2 before anything runs);
// the run function does the command between frames, reports through RunState::Fail
// (exit 1) or RunState::Bad (exit 2), and runs frames only if the command is one that
// does. A command that puts a real device's input in goes in ScriptDeviceCommands.cpp,
// whose rows follow these. Describe it in docs/automation.md and test it in
// tests/engine/automation/ScriptTest.cpp.
constexpr Command kCommands[] = {
    Row<ParseButton, RunClick>("click", 1, 1, "click NAME"),
    Row<ParseInput, RunPress>("press", 1, 1, "press INPUT"),
    Row<ParseInput, RunRelease>("release", 1, 1, "release INPUT"),
    Row<ParseInput, RunTap>("tap", 1, 1, "tap INPUT"),
    Row<ParseAxis, RunAxis>("axis", 2, 2, "axis NAME VALUE"),
    Row<ParseWait, RunFrameCount>("wait", 1, 1, "wait SECONDS"),
    Row<ParseFrames, RunFrameCount>("frames", 1, 1, "frames N"),
    Row<ParseWaitScene, RunWaitScene>("wait-scene", 1, 2, "wait-scene NAME [SECONDS]"),
    Row<ParseExpectScene, RunExpectScene>("expect-scene", 1, 1, "expect-scene NAME"),
    Row<ParsePrefValue, RunSetPref>("set-pref", 2, 2, "set-pref KEY VALUE"),
    Row<ParsePrefValue, RunExpectPref>("expect-pref", 2, 2, "expect-pref KEY VALUE"),
    Row<ParsePrintPref, RunPrintPref>("print-pref", 1, 1, "print-pref KEY"),
    Row<ParseNoArgs, RunPrintPrefs>("print-prefs", 0, 0, "print-prefs"),
    Row<ParseGet, RunGet>("get", 1, 1, "get OBJECT:Component.field"),
    Row<ParseSet, RunSet>("set", 2, 2, "set OBJECT:Component.field VALUE"),
    Row<ParseExpect, RunExpect>("expect", 2, 3, "expect OBJECT:Component.field VALUE [~TOLERANCE]"),
    Row<ParseExpectActive, RunExpectActive>("expect-active", 2, 2, "expect-active OBJECT true|false"),
    Row<ParseExpectText, RunExpectText>("expect-text", 2, 2, "expect-text OBJECT TEXT"),
    Row<ParseCall, RunCall>("call", 1, kAnyWords, "call OBJECT:Component.Operation [ARG ...]"),
    Row<ParseSend, RunSend>("send", 2, 3, "send OBJECT MESSAGE [ARG]"),
    Row<ParseNoArgs, RunTree>("tree", 0, 0, "tree"),
    Row<ParseScreenshot, RunScreenshot>("screenshot", 1, 1, "screenshot FILE"),
    Row<ParseButton, RunClickAt>("click-at", 1, 1, "click-at NAME"),
};

}  // namespace

const Command* FindCommand(std::string_view name) {
  for (std::span<const Command> table : {std::span<const Command>(kCommands), DeviceCommands()}) {
    for (const Command& c : table) {
      if (c.name == name) return &c;
    }
  }
  return nullptr;
}

}  // namespace hw::script
