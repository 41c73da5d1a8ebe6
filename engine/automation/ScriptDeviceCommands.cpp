// The script commands that put a real device's input in: key, mouse-move, the gamepad-*
// and touch-* commands. Each reads its words into a DeviceAction for the host, which in
// a window makes it SDL events (keys and mouse motion through the window's event queue,
// a virtual game controller, finger events); headless there is no device and each one
// is a failed expectation. Their rows end the command table (ScriptCommands.cpp).
#include "engine/automation/ScriptCommand.h"
#include "engine/automation/ScriptTargets.h"
#include "engine/automation/ScriptWords.h"

#include "engine/input/Bindings.h"
#include "platform/Object.h"
#include "platform/Screen.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace hw::script {
namespace {

// SDL's game-controller names, the same the bindings file uses.
constexpr std::string_view kGamepadSticks[] = {"leftx", "lefty", "rightx", "righty"};
constexpr std::string_view kGamepadAxes[] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};
constexpr std::string_view kGamepadButtons[] = {
    "a",         "b",          "x",            "y",             "back",   "guide",  "start",
    "leftstick", "rightstick", "leftshoulder", "rightshoulder", "dpup",   "dpdown", "dpleft",
    "dpright",   "misc1",      "paddle1",      "paddle2",       "paddle3", "paddle4",
};
// Fingers a script may put on the screen: one hand's worth and the other's.
constexpr int kMaxFinger = 10;
constexpr int kMaxMouseMove = 10000;

using Kind = DeviceAction::Kind;

bool IsListed(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A button or key's state as 1 (down) or 0 (up).
bool ParseDownUp(const std::string& text, float& value, std::string& error) {
  if (text != "down" && text != "up") {
    error = fmt::format("expected down or up, got {}", QuoteWord(text));
    return false;
  }
  value = text == "down" ? 1.0f : 0.0f;
  return true;
}

bool RequireGamepad(const ParseState& state, std::string& error) {
  if (state.gamepadConnected) return true;
  error = "no gamepad is connected (gamepad-connect first)";
  return false;
}

struct DeviceArgs {
  DeviceAction action;
  /// touch-down, touch-move at the middle of this object instead of `action.at`.
  std::optional<std::string> atObject;
};

// Gamepad and touch commands: the host makes them a real device's input. The gamepad's
// arrival is seen in the frame gamepad-connect runs; everything else acts as press does,
// seen at the next frame's input sampling.
ScriptResult RunDevice(RunState& run, const DeviceArgs& args) {
  const ScriptHost& host = run.host();
  if (!host.devices) {
    return run.Fail(fmt::format(
        "{} needs a window: headless there is no keyboard, mouse, gamepad or touch screen", run.command()));
  }
  DeviceAction action = args.action;
  if (args.atObject) {
    GameObject* object = nullptr;
    if (ScriptResult r = ResolveObject(run, *args.atObject, object); r != ScriptResult::Passed) return r;
    Vec2 pixels{0};
    const ScriptResult r = ScreenPointOf(run, *object, "object", *args.atObject, "touched", pixels);
    if (r != ScriptResult::Passed) return r;
    // Pixels from the lower-left corner to fractions of the window from its top-left.
    action.at = {pixels.x / static_cast<float>(Screen::width()), 1 - pixels.y / static_cast<float>(Screen::height())};
  }
  std::string error;
  if (!host.devices(action, error)) return run.Fail(fmt::format("{}: {}", run.command(), error));
  return ScriptResult::Passed;
}

// ---- keyboard and mouse ----------------------------------------------------------------

bool ParseKey(ParseState&, Words words, DeviceArgs& args, std::string& error) {
  if (!IsKeyName(words[0].text)) {
    error = fmt::format("unknown key {} (keys are named as in the bindings file: W, Space, \"Left Shift\")",
                        QuoteWord(words[0].text));
    return false;
  }
  args.action.kind = Kind::Key;
  args.action.control = words[0].text;
  return ParseDownUp(words[1].text, args.action.value, error);
}

bool ParseMouseMove(ParseState&, Words words, DeviceArgs& args, std::string& error) {
  args.action.kind = Kind::MouseMove;
  for (int i = 0; i < 2; ++i) {
    double d = 0;
    const std::string& text = words[static_cast<size_t>(i)].text;
    // SDL reports motion in whole pixels of at most the 32-bit range; a few screens' worth is plenty.
    if (!ParseFloatValue(text, d, error) || !(std::fabs(d) <= kMaxMouseMove) || d != std::round(d)) {
      error = fmt::format("expected {} as whole pixels from -{} to {}, got {}", i == 0 ? "DX" : "DY", kMaxMouseMove,
                          kMaxMouseMove, QuoteWord(text));
      return false;
    }
    args.action.at[i] = static_cast<float>(d);
  }
  return true;
}

// The mouse's buttons by the names the bindings file gives them ("mouse:Left").
constexpr std::string_view kMouseButtons[] = {"Left", "Right", "Middle", "X1", "X2"};
// A few turns of a wheel at the most: more is a typing slip.
constexpr int kMaxWheelNotches = 100;

bool ParseMouseButton(ParseState&, Words words, DeviceArgs& args, std::string& error) {
  const std::string& name = words[0].text;
  if (std::find(std::begin(kMouseButtons), std::end(kMouseButtons), name) == std::end(kMouseButtons)) {
    error = fmt::format("unknown mouse button {} (Left, Right, Middle, X1 or X2)", QuoteWord(name));
    return false;
  }
  args.action.kind = Kind::MouseButton;
  args.action.control = name;
  return ParseDownUp(words[1].text, args.action.value, error);
}

bool ParseMouseWheel(ParseState&, Words words, DeviceArgs& args, std::string& error) {
  double d = 0;
  const std::string& text = words[0].text;
  if (!ParseFloatValue(text, d, error) || !(std::fabs(d) <= kMaxWheelNotches) || d != std::round(d) || d == 0) {
    error = fmt::format("expected NOTCHES as a whole number from -{} to {}, not 0, got {}", kMaxWheelNotches,
                        kMaxWheelNotches, QuoteWord(text));
    return false;
  }
  args.action.kind = Kind::MouseWheel;
  args.action.value = static_cast<float>(d);
  return true;
}

// ---- the gamepad -------------------------------------------------------------------------
// One script gamepad: which lines may use it is known from the lines above them.

bool ParseGamepadConnect(ParseState& state, Words, DeviceArgs& args, std::string& error) {
  if (state.gamepadConnected) {
    error = "the script's gamepad is connected already";
    return false;
  }
  state.gamepadConnected = true;
  args.action.kind = Kind::GamepadConnect;
  return true;
}

// The game sees the pad arrive, and opens it, in the frame this runs.
ScriptResult RunGamepadConnect(RunState& run, const DeviceArgs& args) {
  if (ScriptResult r = RunDevice(run, args); r != ScriptResult::Passed) return r;
  return run.RunFrames(1);
}

bool ParseGamepadDisconnect(ParseState& state, Words, DeviceArgs& args, std::string& error) {
  if (!RequireGamepad(state, error)) return false;
  state.gamepadConnected = false;
  args.action.kind = Kind::GamepadDisconnect;
  return true;
}

bool ParseGamepadAxis(ParseState& state, Words words, DeviceArgs& args, std::string& error) {
  if (!RequireGamepad(state, error)) return false;
  const std::string& axis = words[0].text;
  if (!IsListed(kGamepadAxes, axis)) {
    error = UnknownName("gamepad axis", axis, kGamepadAxes);
    return false;
  }
  // A stick reaches -1 to 1, a trigger 0 (let go) to 1 (pulled all the way).
  const double low = IsListed(kGamepadSticks, axis) ? -1 : 0;
  double value = 0;
  if (!ParseFloatValue(words[1].text, value, error) || !(value >= low && value <= 1)) {
    error = fmt::format("expected a value from {} to 1 for {}, got {}", low, axis, QuoteWord(words[1].text));
    return false;
  }
  args.action.kind = Kind::GamepadAxis;
  args.action.control = axis;
  args.action.value = static_cast<float>(value);
  return true;
}

bool ParseGamepadButton(ParseState& state, Words words, DeviceArgs& args, std::string& error) {
  if (!RequireGamepad(state, error)) return false;
  if (!IsListed(kGamepadButtons, words[0].text)) {
    error = UnknownName("gamepad button", words[0].text, kGamepadButtons);
    return false;
  }
  args.action.kind = Kind::GamepadButton;
  args.action.control = words[0].text;
  return ParseDownUp(words[1].text, args.action.value, error);
}

// ---- touch -------------------------------------------------------------------------------
// Which fingers are down is known from the lines above.

// FINGER, then for touch-down and touch-move either X Y or OBJECT.
bool ParseTouch(ParseState& state, Words words, Kind kind, DeviceArgs& args, std::string& error) {
  int& finger = args.action.finger;
  if (!ParseIntValue(words[0].text, finger, error) || finger < 1 || finger > kMaxFinger) {
    error = fmt::format("expected a finger from 1 to {}, got {}", kMaxFinger, QuoteWord(words[0].text));
    return false;
  }
  args.action.kind = kind;
  const bool down = state.fingersDown.contains(finger);
  if (kind == Kind::TouchDown && down) {
    error = fmt::format("finger {} is down already (touch-up first)", finger);
    return false;
  }
  if (kind != Kind::TouchDown && !down) {
    error = fmt::format("finger {} is not down (touch-down first)", finger);
    return false;
  }
  if (kind == Kind::TouchUp) {
    state.fingersDown.erase(finger);
    return true;
  }
  if (words.size() == 2) {
    args.atObject = words[1].text;
    if (!CheckObjectName(*args.atObject, error)) return false;
  } else {
    for (int i = 0; i < 2; ++i) {
      double d = 0;
      const std::string& text = words[static_cast<size_t>(i) + 1].text;
      if (!ParseFloatValue(text, d, error) || !(d >= 0 && d <= 1)) {
        error = fmt::format("expected {} as a fraction of the window (0 to 1), got {}", i == 0 ? "X" : "Y",
                            QuoteWord(text));
        return false;
      }
      args.action.at[i] = static_cast<float>(d);
    }
  }
  state.fingersDown.insert(finger);
  return true;
}

bool ParseTouchDown(ParseState& state, Words words, DeviceArgs& args, std::string& error) {
  return ParseTouch(state, words, Kind::TouchDown, args, error);
}

bool ParseTouchMove(ParseState& state, Words words, DeviceArgs& args, std::string& error) {
  return ParseTouch(state, words, Kind::TouchMove, args, error);
}

bool ParseTouchUp(ParseState& state, Words words, DeviceArgs& args, std::string& error) {
  return ParseTouch(state, words, Kind::TouchUp, args, error);
}

// The device commands' rows of the command table (see ScriptCommands.cpp for where a
// new command goes): a new device command is a row here and its parse function above;
// RunDevice serves as its run function unless it needs more.
constexpr Command kDeviceCommands[] = {
    Row<ParseGamepadConnect, RunGamepadConnect>("gamepad-connect", 0, 0, "gamepad-connect"),
    Row<ParseGamepadDisconnect, RunDevice>("gamepad-disconnect", 0, 0, "gamepad-disconnect"),
    Row<ParseGamepadAxis, RunDevice>("gamepad-axis", 2, 2, "gamepad-axis AXIS VALUE"),
    Row<ParseGamepadButton, RunDevice>("gamepad-button", 2, 2, "gamepad-button BUTTON down|up"),
    Row<ParseTouchDown, RunDevice>("touch-down", 2, 3, "touch-down FINGER X Y, or touch-down FINGER OBJECT"),
    Row<ParseTouchMove, RunDevice>("touch-move", 2, 3, "touch-move FINGER X Y, or touch-move FINGER OBJECT"),
    Row<ParseTouchUp, RunDevice>("touch-up", 1, 1, "touch-up FINGER"),
    Row<ParseKey, RunDevice>("key", 2, 2, "key KEY down|up"),
    Row<ParseMouseMove, RunDevice>("mouse-move", 2, 2, "mouse-move DX DY"),
    Row<ParseMouseButton, RunDevice>("mouse-button", 2, 2, "mouse-button BUTTON down|up"),
    Row<ParseMouseWheel, RunDevice>("mouse-wheel", 1, 1, "mouse-wheel NOTCHES"),
};

}  // namespace

std::span<const Command> DeviceCommands() { return kDeviceCommands; }

}  // namespace hw::script
