#pragma once
// The automation script: a small command language that drives the game headless for
// end-to-end tests and benchmarks. One command a line; the language is described in
// docs/automation.md, which end-to-end scripts rely on, so keep the two in step.
//
// A script is parsed and checked as a whole before its first command runs, so a
// malformed line anywhere stops it before the game has moved. Then the commands run
// in order, between frames; only click, click-at, tap, wait, frames, wait-scene and
// gamepad-connect run frames. When the game quits during a frame, the script ends there
// with exit 0.
//
// Inside: ScriptWords (words and values), ScriptTargets (objects and
// OBJECT:Component.member targets), ScriptCommands and ScriptDeviceCommands (the
// command table: each command's parse and run function) and ScriptRunner (reads the
// lines, then runs them frame by frame).
#include "platform/Math.h"
#include "platform/Registry.h"
#include "platform/Value.h"

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

class World;
class InputState;
class PrefStore;
class GameObject;

/// A gamepad or touch-screen action of a script (the gamepad-* and touch-* commands),
/// for a host that makes it a real device's input.
struct DeviceAction {
  enum class Kind {
    GamepadConnect, GamepadDisconnect, GamepadAxis, GamepadButton, TouchDown, TouchMove, TouchUp, Key, MouseMove,
    MouseButton, MouseWheel
  };
  Kind kind = Kind::GamepadConnect;
  /// GamepadAxis, GamepadButton: SDL's game-controller name of the axis or button
  /// ("leftx", "righttrigger", "a"); Key: the key's name ("W", "Left Shift"); as in the
  /// bindings file. MouseButton: "Left", "Right", "Middle", "X1" or "X2".
  std::string control;
  /// GamepadAxis: sticks -1 to 1 (y positive downward, as SDL reports them), triggers 0
  /// to 1. GamepadButton, Key, MouseButton: 1 down, 0 up. MouseWheel: whole notches,
  /// positive away from the user.
  float value = 0;
  /// Touch: the finger, 1 and up.
  int finger = 0;
  /// Touch: where, as fractions of the window from its top-left corner (TouchUp: where
  /// the finger was last). MouseMove: the motion in pixels, y growing downward.
  Vec2 at{0};
};

/// What a script drives. The host (the `hellwave` executable or a test) owns all of it.
struct ScriptHost {
  World& world;
  /// Script input goes in as the source "script".
  InputState& input;
  PrefStore& prefs;
  /// Runs one frame at the fixed step.
  std::function<void()> runFrame;
  /// Frames per second of the fixed step; turns `wait SECONDS` into frames. [Limit: > 0]
  double fps = 60;
  /// Writes a screenshot to the given file, false when it could not. [opt] Empty when
  /// there is no renderer: `screenshot` then prints a note and goes on.
  std::function<bool(const std::string&)> screenshot;
  /// Output of get, print-pref, print-prefs, tree and notes.
  std::ostream& out;
  /// Failed expectations and script errors, as `FILE:LINE: message`.
  std::ostream& err;
  /// Gamepad and touch input as a device's own (in a window: a virtual SDL gamepad and
  /// finger events through the window's event queue). False, with `error` saying why,
  /// when it could not be done. [opt] Empty headless: those commands then fail.
  std::function<bool(const DeviceAction&, std::string& error)> devices = {};
};

/// Exit codes of a script run.
enum class ScriptResult : int {
  Passed = 0,     // every command ran
  Failed = 1,     // an expectation failed (or a press or the game itself failed)
  Malformed = 2,  // a malformed line, or an unknown command, object, component, field,
                  // operation, input or scene name
};

/// Reads and runs a script file. Returns a ScriptResult as int; 2 when the file cannot be read.
int RunScriptFile(const std::filesystem::path& file, ScriptHost& host);
/// Runs script text; `fileLabel` names it in messages (`FILE:LINE: ...`).
int RunScriptText(std::string_view text, std::string_view fileLabel, ScriptHost& host);
/// Reads and checks script text as RunScriptText does before its first command, and
/// runs nothing: Passed, or Malformed after reporting every malformed line.
int CheckScriptText(std::string_view text, std::string_view fileLabel, ScriptHost& host);

namespace script {

/// One word of a script line, after quotes and escapes are resolved.
struct Word {
  std::string text;
  /// Some part of it was in double quotes: it is then always text, never a keyword,
  /// number, object path or tolerance.
  bool quoted = false;
  bool operator==(const Word&) const = default;
};

/// Splits one line into words: spaces and tabs separate words, double quotes keep
/// spaces (inside them `\n`, `\t`, `\r`, `\"` and `\\` are escapes), `#` outside
/// quotes starts a comment. Returns false with `error` set for an unterminated quote
/// or an unknown escape.
bool SplitLine(std::string_view line, std::vector<Word>& words, std::string& error);

/// A word as a script would write it: bare when it can be, else quoted and escaped.
std::string QuoteWord(std::string_view text);

/// The text form of a value, the one form get prints and set, expect and call read:
/// `true`/`false`, integers, floats (shortest form that reads back exactly), text as
/// is, vectors `x,y[,z[,w]]`, object and component references as the object's path
/// (`none` when unset), assets by content path (`none` when empty), handlers as
/// `PATH:Component.Operation` (arguments in parentheses), lists `[a,b,c]` with vector
/// elements in parentheses and text elements quoted when they need it.
std::string FormatValue(const Value& value);

/// Whether parsing a value of this type needs the scene (object and component
/// references, handlers, or lists of them).
bool NeedsScene(const FieldType& type);

/// Reads the text form of a value of the declared type. `world` resolves object
/// paths; with a null world, types that need the scene are refused. Returns false
/// with `error` set (naming what was expected) when the text does not fit.
bool ParseValue(std::string_view text, const FieldType& type, const World* world, Value& out, std::string& error);

/// Reads a value whose type nobody declares (the argument of `send`): quoted words are
/// text; otherwise `none` (an absent object), `true`/`false`, an integer, a float, a
/// vector, an object (a word starting with `/` or `@` or holding a `/`), else text.
bool ParseUntypedValue(const Word& word, const World* world, Value& out, std::string& error);

/// Finds an object: `A/B/C` is a path from the scene root by the rule of FindPath
/// (platform/Object.h) that scene files and game code keep too (a leading `/` is
/// allowed, `/Name` is the root object Name), a bare name is the first object of that
/// name in scene order, `@Component` the first object carrying a component of that
/// registered type. Inactive objects count. Null when there is none.
GameObject* FindObject(const World& world, std::string_view objectName);

}  // namespace script
}  // namespace hw
