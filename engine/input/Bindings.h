#pragma once
// The player's input bindings: which key, mouse button, mouse axis, controller button or
// controller axis feeds which named input (platform/Input.h).
//
// Kept as JSON in the bindings file (DefaultBindingsPath), which the player may edit:
//
//   {
//     "keyboard": { "W": "Forward", "Space": "Jump", ... },
//     "mouse":    { "Left": "Fire", "X": "Mouse X", "Y": "-Mouse Y", "Wheel": "Mouse Scroll Wheel" },
//     "gamepad":  { "a": "Jump", "righttrigger": ["Xbox R Trigger", "Fire"], "lefty": "-Joystick Move Y" },
//     "mouseSensitivity": 0.1
//   }
//
// - keyboard: SDL scancode names (the key's place on the keyboard, so WASD stays under
//   the left hand on any layout): "W", "Space", "Left Shift", "Escape", "F1", "1", ...
// - mouse: the buttons "Left", "Middle", "Right", "X1", "X2"; the axes "X", "Y"
//   (motion in pixels × mouseSensitivity) and "Wheel" (notches).
// - gamepad: SDL game-controller names: buttons "a", "b", "x", "y", "back", "guide",
//   "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder", "dpup",
//   "dpdown", "dpleft", "dpright"; axes "leftx", "lefty", "rightx", "righty",
//   "lefttrigger", "righttrigger" (sticks in [-1, 1], y down; triggers in [0, 1]).
// A control feeds one target or a list of them. A target is a named button (held while
// the control is above kAxisHeldThreshold) or a named axis, optionally with a leading
// "-" to turn it round (the control's value is added to the axis).
// A section left out of the file keeps its default bindings; a section given replaces
// that device's defaults entirely.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace hw {

/// A control at or below this value does not hold a button bound to it (so a trigger
/// counts as held above 0.1). [Limit: 0 to 1]
inline constexpr float kAxisHeldThreshold = 0.1f;

/// The highest mouse sensitivity a bindings file may set: a thousand times the default,
/// far past any use, and well inside the float range.
inline constexpr double kMaxMouseSensitivity = 100;

struct BindingTarget {
  std::string name;     // a named button or axis
  bool axis = false;    // false: a button
  float scale = 1;      // axes only: 1 or -1

  bool operator==(const BindingTarget&) const = default;
};

struct InputBindings {
  /// "key:W", "mouse:Left", "mouse:X", "pad:a", "pad:lefttrigger" -> what it feeds.
  std::map<std::string, std::vector<BindingTarget>, std::less<>> controls;
  /// "Mouse X"/"Mouse Y" units per pixel of motion. [Limit: 0 to kMaxMouseSensitivity]
  float mouseSensitivity = 0.1f;

  bool operator==(const InputBindings&) const = default;
};

/// Keyboard and mouse, and gamepad bindings that work without editing anything.
InputBindings DefaultBindings();

/// Whether `name` is a keyboard key of the bindings file ("W", "Left Shift", "Space").
bool IsKeyName(const std::string& name);

/// $XDG_CONFIG_HOME/hellwave/bindings.json, else ~/.config/hellwave/bindings.json;
/// empty when neither variable is set.
std::filesystem::path DefaultBindingsPath();

struct LoadedBindings {
  InputBindings bindings;
  /// Empty when the file was good or missing; else one message naming the file, the key
  /// that was wrong and where the file was kept (the bindings are then the defaults).
  std::string error;
  /// The defaults were written to the file (it was missing, or damaged and kept aside).
  bool wroteDefaults = false;
};

/// Reads the bindings file. A missing file is created with the defaults (its folder
/// too). A bad file (unreadable, not JSON, an unknown control or target, a wrong type)
/// is reported in `error` and logged, moved aside whole ("bindings.json.damaged-<date>"),
/// and the defaults are written in its place and used. Files are written by temporary
/// file, sync and rename (LoadPlayerFile). An empty path gives the defaults and touches
/// nothing.
LoadedBindings LoadBindings(const std::filesystem::path& file);

/// Parses bindings from JSON text; `fileName` names the source in errors. On error the
/// result holds the defaults and `error` says what was wrong. Logs nothing.
LoadedBindings ParseBindings(const std::string& text, const std::string& fileName);

/// The bindings as the file's JSON (pretty-printed, sections in a fixed order).
std::string BindingsToJson(const InputBindings& bindings);

}  // namespace hw
