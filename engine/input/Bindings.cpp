/*
 * Translates the player's bindings between JSON text and a map from prefixed control names to
 * targets. Reading lays the file over the built-in defaults, section by section, and one error
 * anywhere drops the whole result for the defaults. Control names pass through SDL on the way in,
 * so that the map holds the same spelling the device events look up. Writing is the reverse and
 * must keep to forms the parser accepts, since the defaults file it produces is read back on the
 * next start.
 */
#include "engine/input/Bindings.h"

#include "engine/content/JsonText.h"
#include "engine/system/SafeFile.h"
#include "platform/Input.h"

#include <SDL.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace hw {

namespace {

struct Section {
  const char* name;    // the JSON key
  const char* prefix;  // of the control names inside InputBindings
};
// The prefix keeps equal names of two devices apart: the arrow key is "key:Left", the button
// "mouse:Left". BindingsToJson writes the sections in this order.
constexpr std::array<Section, 3> kSections{{{"keyboard", "key:"}, {"mouse", "mouse:"}, {"gamepad", "pad:"}}};
constexpr std::array<std::string_view, 8> kMouseControls{"Left", "Middle", "Right", "X1", "X2", "X", "Y", "Wheel"};

// The control's name as the bindings keep it, or empty when the section has no such control.
std::string CanonicalControl(std::string_view section, const std::string& name) {
  if (section == "keyboard") {
    // Going to the scancode and back turns "left shift" into SDL's own "Left Shift". Key events
    // build their names with the same SDL call, so another spelling in the map would not be found.
    const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
    return code == SDL_SCANCODE_UNKNOWN ? std::string() : SDL_GetScancodeName(code);
  }
  if (section == "mouse") {
    for (std::string_view m : kMouseControls) {
      // Comparing lengths first also refuses a name with a NUL inside, where the C comparison
      // would stop early and see just "X".
      if (m.size() == name.size() && SDL_strcasecmp(std::string(m).c_str(), name.c_str()) == 0) return std::string(m);
    }
    return {};
  }
  // What is left is the gamepad section. Buttons and axes share one list of names there, so a name
  // that is no button is tried as an axis.
  const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
  if (button != SDL_CONTROLLER_BUTTON_INVALID) return SDL_GameControllerGetStringForButton(button);
  const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
  if (axis != SDL_CONTROLLER_AXIS_INVALID) return SDL_GameControllerGetStringForAxis(axis);
  return {};
}

// "Fire", "Mouse X", "-Joystick Move Y"; an error message when it names nothing.
std::optional<BindingTarget> ParseTarget(const std::string& text, std::string& error) {
  // One dash is taken off: "-Mouse Y" becomes the axis "Mouse Y" with scale -1. Without it the
  // scale is 1.
  const bool inverted = !text.empty() && text[0] == '-';
  const std::string name = inverted ? text.substr(1) : text;
  if (IsNamedAxis(name)) return BindingTarget{name, true, inverted ? -1.0f : 1.0f};
  if (IsNamedButton(name)) {
    if (inverted) {
      error = fmt::format("\"{}\": a button cannot be turned round with '-'", text);
      return std::nullopt;
    }
    return BindingTarget{name, false, 1};
  }
  error = fmt::format("\"{}\" is not a named button or axis", text);
  return std::nullopt;
}

// The reverse of ParseTarget. Just the sign of the scale is written, so a scale other than 1 or -1
// would not survive saving and loading.
std::string TargetText(const BindingTarget& t) { return (t.axis && t.scale < 0 ? "-" : "") + t.name; }

// Appends to what the control already feeds, so several calls for one control add up. The control
// name is stored as given, without CanonicalControl, so callers must write SDL's exact spelling.
void Bind(InputBindings& b, const std::string& control, std::initializer_list<const char*> targets) {
  auto& list = b.controls[control];
  for (const char* t : targets) {
    std::string ignored;
    if (auto target = ParseTarget(t, ignored)) list.push_back(*target);
  }
}

// Returns the full defaults, so a caller gets a usable set of bindings along with the error and
// not a half-read one.
LoadedBindings Failed(std::string error) { return {DefaultBindings(), std::move(error), false}; }

}  // namespace

bool IsKeyName(const std::string& name) { return !CanonicalControl("keyboard", name).empty(); }

InputBindings DefaultBindings() {
  InputBindings b;
  // Keyboard: the usual first-person layout around WASD, with the arrows as a second set.
  const std::pair<const char*, const char*> keys[] = {
      {"W", "Forward"}, {"S", "Back"}, {"A", "Left"}, {"D", "Right"},
      {"Up", "Forward"}, {"Down", "Back"}, {"Left", "Left"}, {"Right", "Right"},
      {"Space", "Jump"}, {"C", "Crouch"}, {"Left Ctrl", "Crouch"}, {"Z", "Prone"},
      {"Left Shift", "Sprint"}, {"Q", "Lean Left"}, {"E", "Lean Right"}, {"F", "Use"},
      {"R", "Reload"}, {"B", "Fire Mode"}, {"G", "Throw Grenade"}, {"V", "Melee Attack"},
      {"T", "Toggle Flashlight"}, {"H", "Holster Weapon"}, {"J", "Drop Weapon"}, {"X", "Bullet Time"},
      {"Y", "Toggle Deadzone Aiming"}, {"Tab", "Toggle Camera"}, {"F1", "Help"}, {"M", "Main Menu"},
      {"P", "Pause"}, {"]", "Select Next Weapon"}, {"[", "Select Previous Weapon"},
      {"N", "Select Next Grenade"}, {"1", "Select Weapon 1"}, {"2", "Select Weapon 2"}, {"3", "Select Weapon 3"},
      {"4", "Select Weapon 4"}, {"5", "Select Weapon 5"}, {"6", "Select Weapon 6"}, {"7", "Select Weapon 7"},
      {"8", "Select Weapon 8"}, {"9", "Select Weapon 9"}, {"0", "Select Weapon 0"},
      {"Return", "Submit"}, {"Keypad Enter", "Submit"},
  };
  for (const auto& [key, target] : keys) Bind(b, std::string("key:") + key, {target});
  // Escape pauses a level and is the menus' way back; so is the gamepad's B beside Crouch.
  // The arrows move the menus' focus whatever movement is bound to; Space and the
  // gamepad's A press the focused button as Return does.
  Bind(b, "key:Escape", {"Pause", "Cancel"});
  // These keys already have a movement target from the table; Bind adds a second, so "key:Up"
  // feeds both "Forward" and "Menu Up".
  Bind(b, "key:Up", {"Menu Up"});
  Bind(b, "key:Down", {"Menu Down"});
  Bind(b, "key:Left", {"Menu Left"});
  Bind(b, "key:Right", {"Menu Right"});
  Bind(b, "key:Space", {"Submit"});
  Bind(b, "mouse:Left", {"Fire"});
  Bind(b, "mouse:Right", {"Zoom"});
  Bind(b, "mouse:Middle", {"Melee Attack"});
  Bind(b, "mouse:X1", {"Select Previous Weapon"});
  Bind(b, "mouse:X2", {"Select Next Weapon"});
  Bind(b, "mouse:X", {"Mouse X"});
  Bind(b, "mouse:Y", {"-Mouse Y"});  // screen y grows downward; looking up is positive
  Bind(b, "mouse:Wheel", {"Mouse Scroll Wheel"});
  // Gamepad: the triggers feed their axes and also the buttons, so a pull is a press.
  Bind(b, "pad:leftx", {"Joystick Move X"});
  // A stick pushed up reports negative y; the dash makes up positive, as for the mouse.
  Bind(b, "pad:lefty", {"-Joystick Move Y"});
  Bind(b, "pad:rightx", {"Joystick Look X"});
  Bind(b, "pad:righty", {"-Joystick Look Y"});
  Bind(b, "pad:lefttrigger", {"Xbox L Trigger", "Zoom"});
  Bind(b, "pad:righttrigger", {"Xbox R Trigger", "Fire"});
  // Up and down feed the same axis with opposite signs, so both held together sum to 0.
  Bind(b, "pad:dpup", {"Xbox Dpad Y"});
  Bind(b, "pad:dpdown", {"-Xbox Dpad Y"});
  Bind(b, "pad:dpleft", {"-Xbox Dpad X"});
  Bind(b, "pad:dpright", {"Xbox Dpad X"});
  Bind(b, "pad:a", {"Jump", "Submit"});
  Bind(b, "pad:b", {"Crouch", "Cancel"});
  Bind(b, "pad:x", {"Reload"});
  Bind(b, "pad:y", {"Select Next Weapon"});
  Bind(b, "pad:leftshoulder", {"Throw Grenade"});
  Bind(b, "pad:rightshoulder", {"Use"});
  Bind(b, "pad:leftstick", {"Sprint"});
  Bind(b, "pad:rightstick", {"Melee Attack"});
  Bind(b, "pad:back", {"Toggle Flashlight"});
  Bind(b, "pad:start", {"Pause"});
  Bind(b, "pad:guide", {"Main Menu"});
  return b;
}

std::filesystem::path DefaultBindingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A variable set to nothing counts as unset; joined as it is, it would give a path relative to
  // the working directory.
  if (config && *config) return std::filesystem::path(config) / "hellwave" / "bindings.json";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".config" / "hellwave" / "bindings.json";
  return {};
}

// The defaults are the starting point, and each section in the text clears its device's entries
// before adding its own. A text with just "mouse" therefore keeps the default keyboard and
// gamepad. Every failure leaves through Failed, which discards what was gathered so far.
LoadedBindings ParseBindings(const std::string& text, const std::string& fileName) {
  std::string jsonError;
  const std::optional<nlohmann::json> parsed = ParseJsonText(text, jsonError);
  if (!parsed) return Failed(fmt::format("{}: not valid JSON ({})", fileName, jsonError));
  const nlohmann::json& doc = *parsed;
  if (!doc.is_object()) return Failed(fmt::format("{}: the bindings must be a JSON object", fileName));

  InputBindings result = DefaultBindings();
  for (const auto& [key, value] : doc.items()) {
    if (key == "mouseSensitivity") {
      // The range is tested as a double, before narrowing: 1e300 is refused here and does not
      // reach the float. Both ends, 0 and kMaxMouseSensitivity, are allowed.
      if (!value.is_number() || !(value.get<double>() >= 0 && value.get<double>() <= kMaxMouseSensitivity)) {
        return Failed(fmt::format("{}: \"mouseSensitivity\" must be a number from 0 to {}", fileName,
                                  kMaxMouseSensitivity));
      }
      result.mouseSensitivity = value.get<float>();
      continue;
    }
    const Section* section = nullptr;
    for (const Section& s : kSections) {
      if (key == s.name) section = &s;
    }
    if (!section) {
      return Failed(fmt::format("{}: unknown key \"{}\" (expected keyboard, mouse, gamepad or mouseSensitivity)",
                                fileName, key));
    }
    if (!value.is_object()) return Failed(fmt::format("{}: \"{}\" must be an object", fileName, key));
    // A section given replaces that device's defaults.
    std::erase_if(result.controls, [&](const auto& entry) { return entry.first.starts_with(section->prefix); });
    for (const auto& [control, targets] : value.items()) {
      const std::string canonical = CanonicalControl(section->name, control);
      if (canonical.empty()) {
        return Failed(fmt::format("{}: {}: \"{}\" is not a known control", fileName, key, control));
      }
      // A single name and a list of names are brought to one form, so the targets are checked in
      // one place below.
      std::vector<std::string> texts;
      if (targets.is_string()) {
        texts.push_back(targets.get<std::string>());
      } else if (targets.is_array()) {
        for (const auto& t : targets) {
          if (!t.is_string()) {
            return Failed(fmt::format("{}: {}.{}: every target must be a string", fileName, key, control));
          }
          texts.push_back(t.get<std::string>());
        }
      } else {
        return Failed(fmt::format("{}: {}.{}: expected a name or a list of names", fileName, key, control));
      }
      // An empty list binds nothing, as a control left out does.
      if (texts.empty()) continue;
      // Two spellings of one control, such as "w" and "W", are separate JSON keys but reach the
      // same list here, and their targets add up.
      auto& list = result.controls[section->prefix + canonical];
      for (const std::string& t : texts) {
        std::string error;
        const auto target = ParseTarget(t, error);
        // ParseTarget knows just the target's text; the file, section and control are put in front
        // here so the player can find the entry.
        if (!target) return Failed(fmt::format("{}: {}.{}: {}", fileName, key, control, error));
        list.push_back(*target);
      }
    }
  }
  return {std::move(result), {}, false};
}

std::string BindingsToJson(const InputBindings& bindings) {
  // The ordered kind keeps keys as they were added; plain nlohmann::json would sort the sections
  // by name.
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  for (const Section& s : kSections) {
    nlohmann::ordered_json section = nlohmann::ordered_json::object();
    for (const auto& [control, targets] : bindings.controls) {
      if (!control.starts_with(s.prefix) || targets.empty()) continue;
      // Cuts the prefix off again: "key:W" becomes "W", the form CanonicalControl expects on
      // reading.
      const std::string name = control.substr(std::string_view(s.prefix).size());
      // One target is written as a plain string and several as a list, the two forms ParseBindings
      // takes.
      if (targets.size() == 1) {
        section[name] = TargetText(targets.front());
      } else {
        auto& list = section[name] = nlohmann::ordered_json::array();
        for (const BindingTarget& t : targets) list.push_back(TargetText(t));
      }
    }
    // Written even when empty. If the section were left out, reading the file back would restore
    // that device's defaults, while an empty object keeps it unbound.
    doc[s.name] = std::move(section);
  }
  doc["mouseSensitivity"] = bindings.mouseSensitivity;
  return doc.dump(2) + "\n";
}

LoadedBindings LoadBindings(const std::filesystem::path& file) {
  // Holds the defaults until the callback replaces them, so they stand if no text is ever parsed.
  LoadedBindings parsed{DefaultBindings(), {}, false};
  const PlayerFile read = LoadPlayerFile(
      file, "input bindings",
      [&](const std::string& text) {
        // The full result is kept in the outer variable, and the returned error tells
        // LoadPlayerFile whether the text was good. Parsing thus happens once, inside the load.
        parsed = ParseBindings(text, file.string());
        return parsed.error;
      },
      BindingsToJson(DefaultBindings()));
  // A problem comes first, because defaults may have been written in that case as well and the
  // message must not be lost. Defaults written without a problem mean the file was missing. After
  // both tests, the parsed bindings are the answer.
  if (!read.problem.empty()) return {DefaultBindings(), read.problem, read.wroteDefaults};
  if (read.wroteDefaults) return {DefaultBindings(), {}, true};
  return parsed;
}

}  // namespace hw
