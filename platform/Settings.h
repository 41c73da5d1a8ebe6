#pragma once
// The player's settings: look, field of view, sound, display, touch layout and colours,
// and the input bindings as the options screen changes them.
//
// The settings live in $XDG_CONFIG_HOME/hellwave/settings.json beside the bindings file
// (separate from progress). ApplySettings takes effect at once: the engine's backends
// (window, renderer, audio, input) follow it in the same call, and components that apply
// a setting themselves (the camera's field of view, the look's inversion) compare
// SettingsRevision() with the one they last applied. In a window every change is written
// to the file; headless the settings are the defaults and nothing is read or written, so
// headless runs never depend on a player's file.
#include "platform/Math.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

enum class DisplayMode { Windowed = 0, Fullscreen = 1, Borderless = 2 };
/// Colours of the hit marker and the health text: the standard red, yellow and white, or
/// a choice told apart without red and green (blue, orange and white).
enum class ColourScheme { Standard = 0, ColourBlindSafe = 1 };

/// Where one on-screen touch control sits, relative to the kit's own layout.
struct TouchControlPlace {
  /// Moved by this much from where the kit puts it. [Units: UI units of the kit's canvas]
  Vec2 offset{0, 0};
  /// Its size times this. [Limit: 0.5 to 2]
  float scale = 1;

  bool operator==(const TouchControlPlace&) const = default;
};

struct GameSettings {
  // ---- look ----
  /// Factors on the look speed of each device. [Limit: 0.1 to 5]
  float mouseSensitivity = 1;
  float gamepadSensitivity = 1;
  float touchSensitivity = 1;
  /// Looking up and down turned round.
  bool invertLook = false;
  /// The player's camera. [Units: degrees, vertical] [Limit: 60 to 110]
  float fieldOfView = 65;

  // ---- sound ---- [Limit: 0 to 1]
  float masterVolume = 1;
  float musicVolume = 1;
  float effectsVolume = 1;

  // ---- display ----
  DisplayMode displayMode = DisplayMode::Windowed;
  /// Share of the screen's pixels the 3D picture is drawn at, on top of the quality
  /// preset's own. [Limit: 0.5 to 1]
  float renderScale = 1;
  bool vsync = true;
  /// Frames per second at most; 0 for no cap. [Limit: 0, or 30 to 360]
  int frameRateCap = 0;
  /// The graphics quality preset (the one the pause panel sets). [Limit: 0 to 2]
  int qualityLevel = 2;

  // ---- touch ----
  /// Factor on the on-screen controls' own opacity. [Limit: 0.1 to 1]
  float touchOpacity = 1;
  /// With the touch controls in use, the weapon fires by itself while the crosshair is
  /// on an enemy.
  bool touchAutoFire = false;
  /// By touch control name ("Fire", "Move Stick", ...); controls not listed stay as the
  /// kit places them.
  std::map<std::string, TouchControlPlace, std::less<>> touchLayout;

  // ---- colours ----
  ColourScheme colours = ColourScheme::Standard;

  bool operator==(const GameSettings&) const = default;
};

/// Every value brought within its limits (a NaN to its default).
GameSettings ClampSettings(GameSettings settings);

/// The settings in force now.
const GameSettings& Settings();
/// Takes `settings` (clamped) at once and keeps them (written to the file in a window).
void ApplySettings(const GameSettings& settings);
/// Goes up by one with every ApplySettings, from 1. [Limit: >= 1]
int SettingsRevision();

/// For a component that applies a setting itself: true the first time it asks and after
/// every change of the settings since it last asked.
class SettingsWatch {
 public:
  bool Changed() {
    if (seen_ == SettingsRevision()) return false;
    seen_ = SettingsRevision();
    return true;
  }

 private:
  int seen_ = 0;
};

/// The colours the hit marker and the health display use under the chosen scheme.
struct HudColours {
  /// The hit marker's colour; none: the player's own `hitmarkerColor`.
  std::optional<Color> hitMarker;
  /// The health text at 40 hit points and below, and at 25 and below.
  Color healthLow;
  Color healthCritical;
};
HudColours HudColoursOf(ColourScheme scheme);

/// The player's input bindings as the options screen edits them. The bindings file is
/// rewritten at every change.
enum class InputDevice { Keyboard = 0, Gamepad = 1 };

class BindingEditor {
 public:
  virtual ~BindingEditor() = default;
  /// The game's actions a player can bind, in the order the options screen lists them.
  virtual std::vector<std::string> Actions() const = 0;
  /// The controls of `device` that feed `action`, as the bindings file names them ("W",
  /// "Left Shift", "mouse Left", "a", "righttrigger"); empty when none does.
  virtual std::vector<std::string> ControlsOf(std::string_view action, InputDevice device) const = 0;
  /// Other actions fed by the same controls of `device` as `action`: a conflict.
  virtual std::vector<std::string> ConflictsOf(std::string_view action, InputDevice device) const = 0;
  /// Waits for the next key or mouse button (keyboard) or gamepad button, then makes it
  /// the only control of `device` for `action`. Escape, or the gamepad's start button,
  /// gives up. The control taken does nothing else in that frame.
  virtual void Listen(std::string_view action, InputDevice device) = 0;
  virtual void StopListening() = 0;
  /// The action being listened for; empty when none.
  virtual std::string listening() const = 0;
  /// Every binding back to the defaults.
  virtual void ResetToDefaults() = 0;
};
/// The one editor of the running game (also headless, where nothing is written and no
/// device ever answers Listen).
BindingEditor& Bindings();

}  // namespace hw
