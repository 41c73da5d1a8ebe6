/*
 * Turns GameSettings into JSON text and back, and keeps that text in the player's settings file.
 * LoadSettings ties it together: a good file is parsed, a missing one is written with defaults,
 * and a damaged one is moved aside before defaults take its place. The key tables drive both
 * reading and writing, so the two directions stay in step. Parsing gathers values in a local copy,
 * which reaches the caller through ClampSettings only when every known key was well formed.
 */
#include "engine/settings/SettingsFile.h"
#include "engine/system/SafeFile.h"

#include "platform/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <system_error>

namespace hw {

namespace {

using Json = nlohmann::json;

// The file's keys: each a field of GameSettings, of one kind.
struct FloatKey {
  // The member pointer lets one loop read or write any field as s.*k.field. Its type includes the
  // field's type, hence one struct for each kind.
  const char* name;
  float GameSettings::*field;
};
struct BoolKey {
  const char* name;
  bool GameSettings::*field;
};
struct IntKey {
  const char* name;
  int GameSettings::*field;
};
// A row here is enough for a setting to be both read and written. Renaming a key makes existing
// files' values unknown, and they fall back to the default.
constexpr std::array kFloats{
    FloatKey{"mouseSensitivity", &GameSettings::mouseSensitivity},
    FloatKey{"gamepadSensitivity", &GameSettings::gamepadSensitivity},
    FloatKey{"touchSensitivity", &GameSettings::touchSensitivity},
    FloatKey{"fieldOfView", &GameSettings::fieldOfView},
    FloatKey{"masterVolume", &GameSettings::masterVolume},
    FloatKey{"musicVolume", &GameSettings::musicVolume},
    FloatKey{"effectsVolume", &GameSettings::effectsVolume},
    FloatKey{"renderScale", &GameSettings::renderScale},
    FloatKey{"touchOpacity", &GameSettings::touchOpacity},
};
constexpr std::array kBools{
    BoolKey{"invertLook", &GameSettings::invertLook},
    BoolKey{"vsync", &GameSettings::vsync},
    BoolKey{"touchAutoFire", &GameSettings::touchAutoFire},
};
constexpr std::array kInts{
    IntKey{"frameRateCap", &GameSettings::frameRateCap},
    IntKey{"qualityLevel", &GameSettings::qualityLevel},
};
// The position is the enum's value in both directions, so these names must follow the order of
// DisplayMode, counting from 0; the same goes for kColourSchemes and ColourScheme.
constexpr std::array<const char*, 3> kDisplayModes{"windowed", "fullscreen", "borderless"};
constexpr std::array<const char*, 2> kColourSchemes{"standard", "colour-blind-safe"};

template <size_t N>
int IndexOf(const std::array<const char*, N>& names, const std::string& name) {
  for (size_t i = 0; i < N; ++i) {
    if (name == names[i]) return static_cast<int>(i);
  }
  return -1;
}

template <size_t N>
std::string Choices(const std::array<const char*, N>& names) {
  std::string out;
  // Three names come out as "windowed", "fullscreen" or "borderless": nothing before the first, "
  // or " before the last, a comma before the others.
  for (size_t i = 0; i < N; ++i) out += fmt::format("{}\"{}\"", i == 0 ? "" : i + 1 == N ? " or " : ", ", names[i]);
  return out;
}

bool IsFiniteNumber(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// One entry of "touchLayout"; false with `error` set when it is of the wrong shape.
bool ParsePlace(const Json& v, TouchControlPlace& place, std::string& error) {
  if (!v.is_object()) {
    error = "must be an object with \"offset\" and \"scale\"";
    return false;
  }
  for (const auto& [key, value] : v.items()) {
    if (key == "offset") {
      if (!value.is_array() || value.size() != 2 || !IsFiniteNumber(value[0]) || !IsFiniteNumber(value[1])) {
        error = "\"offset\" must be two numbers";
        return false;
      }
      place.offset = {value[0].get<float>(), value[1].get<float>()};
    } else if (key == "scale") {
      if (!IsFiniteNumber(value)) {
        error = "\"scale\" must be a number";
        return false;
      }
      place.scale = value.get<float>();
    } else {
      // Stricter than the top level: an unknown key here fails the whole file, while ParseSettings
      // only logs one of its own.
      error = fmt::format("unknown key \"{}\" (expected offset or scale)", key);
      return false;
    }
  }
  return true;
}

// One key of the file into `s`: "" when taken, "unknown" when no such key, else what is wrong.
std::string ParseKey(const std::string& key, const Json& value, GameSettings& s) {
  for (const FloatKey& k : kFloats) {
    if (key != k.name) continue;
    if (!IsFiniteNumber(value)) return "must be a number";
    s.*k.field = value.get<float>();
    return {};
  }
  for (const BoolKey& k : kBools) {
    if (key != k.name) continue;
    if (!value.is_boolean()) return "must be true or false";
    s.*k.field = value.get<bool>();
    return {};
  }
  for (const IntKey& k : kInts) {
    if (key != k.name) continue;
    if (!value.is_number_integer()) return "must be a whole number";
    const auto v = value.get<long long>();
    // Read wide and limited before narrowing, so 5000000000 becomes 1000000 instead of wrapping
    // round in an int. The setting's real range is left to ClampSettings.
    s.*k.field = static_cast<int>(std::clamp<long long>(v, -1000000, 1000000));
    return {};
  }
  if (key == "displayMode" || key == "colours") {
    const bool mode = key == "displayMode";
    const int index = value.is_string() ? (mode ? IndexOf(kDisplayModes, value.get<std::string>())
                                                : IndexOf(kColourSchemes, value.get<std::string>()))
                                        : -1;
    if (index < 0) return "must be " + (mode ? Choices(kDisplayModes) : Choices(kColourSchemes));
    if (mode) {
      s.displayMode = static_cast<DisplayMode>(index);
    } else {
      s.colours = static_cast<ColourScheme>(index);
    }
    return {};
  }
  if (key == "touchLayout") {
    if (!value.is_object()) return "must be an object of control names";
    // The file's layout replaces the one in s whole, so controls it does not name have no entry.
    s.touchLayout.clear();
    for (const auto& [control, place] : value.items()) {
      std::string error;
      TouchControlPlace p;
      if (!ParsePlace(place, p, error)) return fmt::format("\"{}\": {}", control, error);
      s.touchLayout[control] = p;
    }
    return {};
  }
  // ParseSettings compares with this exact word to tell a key to skip from a bad value, so no
  // other message may be "unknown".
  return "unknown";
}

// Failure shows in error, not in the returned text, which is then empty; LoadSettings therefore
// tests the error before parsing.
std::string ReadText(const std::filesystem::path& file, std::string& error) {
  std::string why;
  std::optional<std::string> text = ReadWholeFile(file, why);
  if (!text) error = fmt::format("{}: cannot be read", file.string());
  return text ? std::move(*text) : std::string();
}

}  // namespace

// A variable set to an empty string counts as unset. With neither usable the path is empty, and
// LoadSettings then gives defaults without touching the disk.
std::filesystem::path DefaultSettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config) return std::filesystem::path(config) / "hellwave" / "settings.json";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".config" / "hellwave" / "settings.json";
  return {};
}

std::string SettingsToJson(const GameSettings& s) {
  // The ordered kind keeps keys as inserted, so the file follows the tables; plain json would sort
  // them by name.
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  for (const FloatKey& k : kFloats) doc[k.name] = s.*k.field;
  for (const BoolKey& k : kBools) doc[k.name] = s.*k.field;
  for (const IntKey& k : kInts) doc[k.name] = s.*k.field;
  doc["displayMode"] = kDisplayModes.at(static_cast<size_t>(s.displayMode));
  doc["colours"] = kColourSchemes.at(static_cast<size_t>(s.colours));
  // A reference into doc, whose ordered storage is a vector: adding another key to doc could move
  // the elements and leave it dangling, so the layout comes last.
  auto& layout = doc["touchLayout"] = nlohmann::ordered_json::object();
  for (const auto& [control, place] : s.touchLayout) {
    layout[control] = {{"offset", {place.offset.x, place.offset.y}}, {"scale", place.scale}};
  }
  return doc.dump(2) + "\n";
}

bool ParseSettings(const std::string& text, const std::string& fileName, GameSettings& out, std::string& error) {
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    error = fmt::format("{}: not valid JSON ({})", fileName, e.what());
    return false;
  }
  if (!doc.is_object()) {
    error = fmt::format("{}: the settings must be a JSON object", fileName);
    return false;
  }
  // Starts from defaults, which is what keys absent from the file keep. On failure it is dropped
  // and out stays untouched.
  GameSettings s;
  for (const auto& [key, value] : doc.items()) {
    const std::string problem = ParseKey(key, value, s);
    if (problem == "unknown") {
      log::Error("{}: unknown key \"{}\" ignored", fileName, key);
    } else if (!problem.empty()) {
      error = fmt::format("{}: \"{}\" {}", fileName, key, problem);
      return false;
    }
  }
  out = ClampSettings(s);
  return true;
}

std::filesystem::path KeepDamagedFileAside(const std::filesystem::path& file, std::string& error) {
  std::string why;
  std::filesystem::path aside = MoveAside(file, why);
  if (aside.empty()) error = fmt::format("{}: cannot be kept aside ({})", file.string(), why);
  return aside;
}

bool WritePlayerFileText(const std::filesystem::path& file, const std::string& text, std::string& error) {
  // The folder's error is not looked at, because without the folder the write below fails and
  // reports it. A bare file name has no parent, so there is nothing to create.
  std::error_code ec;
  if (!file.parent_path().empty()) std::filesystem::create_directories(file.parent_path(), ec);
  std::string why;
  if (WriteFileAtomically(file, text, why)) return true;
  error = fmt::format("{}: cannot be written ({})", file.string(), why);
  return false;
}

LoadedSettings LoadSettings(const std::filesystem::path& file) {
  LoadedSettings result;
  if (file.empty()) return result;
  std::error_code ec;
  // With the error code there are three outcomes: there, not there (ec clear), or cannot tell (ec
  // set). In the last case nothing is written, since a player's file may be there after all.
  const bool exists = std::filesystem::exists(file, ec);
  std::string problem;
  if (exists) {
    const std::string text = ReadText(file, problem);
    if (problem.empty() && ParseSettings(text, file.string(), result.settings, problem)) return result;
    result.settings = GameSettings{};
    std::string asideError;
    result.keptAside = KeepDamagedFileAside(file, asideError);
    if (result.keptAside.empty()) {
      // Not moved: left exactly as it was, and not overwritten either.
      result.problem = fmt::format("{}; {}; using the default settings", problem, asideError);
      log::Error("{}", result.problem);
      return result;
    }
    // No return here: the damaged file has left its path, so control goes on to write defaults
    // there, and the result reports both.
    result.problem = fmt::format("{}; the file was kept as {} and the default settings are used", problem,
                                 result.keptAside.string());
    log::Error("{}", result.problem);
  } else if (ec) {
    result.problem = fmt::format("{}: cannot be read ({}); using the default settings", file.string(), ec.message());
    log::Error("{}", result.problem);
    return result;
  }
  std::string writeError;
  // Reached only when the path is free. A failed write still returns usable defaults, with
  // wroteDefaults left unset.
  if (WritePlayerFileText(file, SettingsToJson(result.settings), writeError)) {
    result.wroteDefaults = true;
    log::Info("wrote the default settings to {}", file.string());
  } else {
    log::Error("{}; using the default settings without a file", writeError);
  }
  return result;
}

}  // namespace hw
