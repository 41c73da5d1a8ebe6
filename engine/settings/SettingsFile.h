#pragma once
// The settings file: $XDG_CONFIG_HOME/hellwave/settings.json (platform/Settings.h), one
// flat JSON object whose keys are GameSettings' field names:
//
//   { "mouseSensitivity": 1, "gamepadSensitivity": 1, "touchSensitivity": 1,
//     "invertLook": false, "fieldOfView": 75, "masterVolume": 1, "musicVolume": 0.5,
//     "effectsVolume": 1, "displayMode": "borderless", "renderScale": 1, "vsync": true,
//     "frameRateCap": 0, "qualityLevel": 2, "touchOpacity": 0.6, "touchAutoFire": false,
//     "touchLayout": { "Fire": { "offset": [-20, 10], "scale": 1.2 } },
//     "colours": "colour-blind-safe" }
//
// displayMode is "windowed", "fullscreen" or "borderless"; colours "standard" or
// "colour-blind-safe". A key left out keeps its default; a value outside its limits is
// brought within them; an unknown key is logged and ignored (a newer game's file still
// loads). A file that is not JSON, not an object, or holds a value of the wrong kind is
// damaged: it is moved aside (never deleted), the defaults are written in its place and
// used, and one message names the file, the key and where the original went.
#include "platform/Settings.h"

#include <filesystem>
#include <string>

namespace hw {

/// $XDG_CONFIG_HOME/hellwave/settings.json, else ~/.config/hellwave/settings.json; empty
/// when neither variable is set.
std::filesystem::path DefaultSettingsPath();

/// The settings as the file's JSON (pretty-printed, keys in a fixed order).
std::string SettingsToJson(const GameSettings& settings);

/// Parses settings from JSON text; `fileName` names the source in errors. False, with
/// `error` naming the file and the key, when the text is damaged (then `out` is untouched).
bool ParseSettings(const std::string& text, const std::string& fileName, GameSettings& out, std::string& error);

struct LoadedSettings {
  GameSettings settings;
  /// Empty when the file was good or missing; else one line naming the file, what was
  /// wrong and where the original was kept.
  std::string problem;
  /// Where a damaged original now is (empty when nothing was moved).
  std::filesystem::path keptAside;
  /// The defaults were written (the file was missing or damaged).
  bool wroteDefaults = false;
};

/// Reads the settings file as the header comment says (its folder made when missing). An
/// empty path gives the defaults and touches nothing.
LoadedSettings LoadSettings(const std::filesystem::path& file);

/// Writes `text` as the whole of `file` with WriteFileAtomically (engine/system/SafeFile.h),
/// so that a crash at any moment leaves the old file or the new one; the folder is made
/// when missing. False, with `error` "FILE: cannot be written (why)", when it cannot
/// (`file` is then as it was). Slow: two disk flushes. The one way the settings and the
/// bindings files are written.
bool WritePlayerFileText(const std::filesystem::path& file, const std::string& text, std::string& error);

/// Moves a damaged player file aside with MoveAside, as "NAME.damaged-YYYYMMDD-HHMMSS"
/// (with "-2", "-3", ... when that is taken), never replacing anything. The new path;
/// empty, with `error` "FILE: cannot be kept aside (why)", when it cannot be moved.
std::filesystem::path KeepDamagedFileAside(const std::filesystem::path& file, std::string& error);

}  // namespace hw
