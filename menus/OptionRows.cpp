/*
 * Builds the table of option rows, each pairing a function that shows a value as text with one
 * that changes it by a step in a given direction. Number, Switch, Choice and TouchMove make the
 * common kinds of row, and MakeRows lists them in order. Steps write into the GameSettings they
 * are handed; applying and storing the result is left to the caller. The touch rows that move or
 * resize act on the control currently chosen in the OptionsMenu.
 */
#include "menus/OptionRows.h"

#include "menus/OptionsMenu.h"
#include "platform/Render.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace hw {

namespace {

// Snapped to whole steps, so repeated steps never drift (0.1 + 0.1 + 0.1 is 0.3).
float Stepped(float value, float step, int direction) {
  // Also brings an off-step value onto the grid: 72 with step 5 and direction +1 gives round(14.4
  // + 1) * 5 = 75. No range is enforced here.
  return std::round(value / step + static_cast<float>(direction)) * step;
}

// Rounded, because a float product can land just under the whole number and a plain cast would
// then show one less.
std::string Percent(float v) { return fmt::format("{} %", static_cast<int>(std::lround(v * 100))); }
std::string Times(float v) { return fmt::format("{:.1f}\u00d7", v); }
std::string Degrees(float v) { return fmt::format("{}\u00b0", static_cast<int>(std::lround(v))); }

// The member pointer says which float the row edits, so one builder serves all such rows. `step`
// has to be non-zero, since Stepped divides by it.
OptionRow Number(std::string name, std::string label, OptionPage page, float GameSettings::*field, float step,
                 std::string (*format)(float)) {
  return {std::move(name), std::move(label), page,
          [field, format](const OptionsMenu&, const GameSettings& s) { return format(s.*field); },
          [field, step](OptionsMenu&, GameSettings& s, int d) { s.*field = Stepped(s.*field, step, d); }};
}

OptionRow Switch(std::string name, std::string label, OptionPage page, bool GameSettings::*field) {
  // The direction is ignored: a press either way flips the value.
  return {std::move(name), std::move(label), page,
          [field](const OptionsMenu&, const GameSettings& s) { return std::string(s.*field ? "On" : "Off"); },
          [field](OptionsMenu&, GameSettings& s, int) { s.*field = !(s.*field); }};
}

// One of `names`, by the index `get` reads; a step goes round them.
OptionRow Choice(std::string name, std::string label, OptionPage page, std::vector<std::string> names,
                 std::function<int(const OptionsMenu&, const GameSettings&)> get,
                 std::function<void(OptionsMenu&, GameSettings&, int)> set) {
  // `names` must not be empty, as a step takes a remainder by this count. Steps clamp the index
  // first and then wrap: of three names, 2 and +1 gives 3 % 3 = 0, while 0 and -1 gives (-1 + 3) %
  // 3 = 2. The added count is needed because the remainder of a negative number is negative in
  // C++.
  const int count = static_cast<int>(names.size());
  return {std::move(name), std::move(label), page,
          [names, get](const OptionsMenu& m, const GameSettings& s) {
            const int i = get(m, s);
            // An index without a name shows as "?" instead of reading past the list, for example
            // preset 3 with three names.
            return i >= 0 && i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)] : std::string("?");
          },
          [count, get, set](OptionsMenu& m, GameSettings& s, int d) {
            set(m, s, ((std::clamp(get(m, s), 0, count - 1) + d) % count + count) % count);
          }};
}

// Matched by position with the names of the "FrameRateCap" row, so the two lists must change
// together; 0 is shown as "Off".
constexpr int kFrameCaps[] = {0, 30, 60, 120, 144, 240};

// For changing a place: the subscript adds a default entry when the control has none yet, and the
// reference points into `s`. The clamp keeps a stray touchControl within the names.
TouchControlPlace& ChosenPlace(const OptionsMenu& m, GameSettings& s) {
  const auto& names = TouchControlNames();
  return s.touchLayout[names[static_cast<size_t>(std::clamp(m.touchControl, 0, static_cast<int>(names.size()) - 1))]];
}
// For display: looks the control up without adding it, so showing a row leaves the layout
// untouched. A control with no entry reads as a default place.
TouchControlPlace ChosenPlace(const OptionsMenu& m, const GameSettings& s) {
  const auto& names = TouchControlNames();
  const auto it = s.touchLayout.find(names[static_cast<size_t>(std::clamp(m.touchControl, 0, static_cast<int>(names.size()) - 1))]);
  return it == s.touchLayout.end() ? TouchControlPlace{} : it->second;
}

// How far one press moves a touch control. [Units: UI units]
constexpr float kTouchMove = 10;

// `axis` picks the component of the offset: 0 is across, 1 is up.
OptionRow TouchMove(std::string name, std::string label, int axis) {
  return {std::move(name), std::move(label), OptionPage::Touch,
          [axis](const OptionsMenu& m, const GameSettings& s) {
            // The sign is always shown, so 10 reads "+10" and 0 reads "+0".
            return fmt::format("{:+d}", static_cast<int>(std::lround(ChosenPlace(m, s).offset[axis])));
          },
          [axis](OptionsMenu& m, GameSettings& s, int d) {
            // Adds to the offset without a limit: two presses up from 0 give 20.
            ChosenPlace(m, s).offset[axis] += kTouchMove * static_cast<float>(d);
          }};
}

std::vector<OptionRow> MakeRows() {
  using P = OptionPage;
  // Where a row casts the chosen index to an enum, as "DisplayMode" and "Colours" do, its names
  // must stand in the order of the enum's values. "Quality" shows the engine's current level but
  // writes to the settings, so its text follows only once they are applied.
  std::vector<OptionRow> rows = {
      Number("MouseSensitivity", "Mouse sensitivity", P::Look, &GameSettings::mouseSensitivity, 0.1f, Times),
      Number("GamepadSensitivity", "Gamepad sensitivity", P::Look, &GameSettings::gamepadSensitivity, 0.1f, Times),
      Number("TouchSensitivity", "Touch sensitivity", P::Look, &GameSettings::touchSensitivity, 0.1f, Times),
      Switch("InvertLook", "Invert vertical look", P::Look, &GameSettings::invertLook),
      Number("FieldOfView", "Field of view", P::Look, &GameSettings::fieldOfView, 5, Degrees),

      Number("MasterVolume", "Master volume", P::Sound, &GameSettings::masterVolume, 0.1f, Percent),
      Number("MusicVolume", "Music volume", P::Sound, &GameSettings::musicVolume, 0.1f, Percent),
      Number("EffectsVolume", "Effects volume", P::Sound, &GameSettings::effectsVolume, 0.1f, Percent),

      Choice("DisplayMode", "Display mode", P::Display, {"Windowed", "Fullscreen", "Borderless"},
             [](const OptionsMenu&, const GameSettings& s) { return static_cast<int>(s.displayMode); },
             [](OptionsMenu&, GameSettings& s, int i) { s.displayMode = static_cast<DisplayMode>(i); }),
      Number("RenderScale", "Render scale", P::Display, &GameSettings::renderScale, 0.05f, Percent),
      Switch("VerticalSync", "Vertical sync", P::Display, &GameSettings::vsync),
      Choice("FrameRateCap", "Frame-rate cap", P::Display, {"Off", "30 fps", "60 fps", "120 fps", "144 fps", "240 fps"},
             [](const OptionsMenu&, const GameSettings& s) {
               // A cap that is not in the list, such as 75, counts as index 0: it shows "Off", and
               // a step up from it gives 30.
               const auto* at = std::find(std::begin(kFrameCaps), std::end(kFrameCaps), s.frameRateCap);
               return at == std::end(kFrameCaps) ? 0 : static_cast<int>(at - std::begin(kFrameCaps));
             },
             [](OptionsMenu&, GameSettings& s, int i) { s.frameRateCap = kFrameCaps[i]; }),
      // The engine's preset, which the pause panel also sets.
      Choice("Quality", "Graphics quality", P::Display, {"Low", "Medium", "High"},
             [](const OptionsMenu&, const GameSettings&) { return QualitySettings::GetQualityLevel(); },
             [](OptionsMenu&, GameSettings& s, int i) { s.qualityLevel = i; }),
      Choice("Colours", "Hit marker and health colours", P::Display, {"Standard", "Colour-blind safe"},
             [](const OptionsMenu&, const GameSettings& s) { return static_cast<int>(s.colours); },
             [](OptionsMenu&, GameSettings& s, int i) { s.colours = static_cast<ColourScheme>(i); }),

      Number("TouchOpacity", "Touch controls opacity", P::Touch, &GameSettings::touchOpacity, 0.1f, Percent),
      Switch("TouchAutoFire", "Touch auto-fire", P::Touch, &GameSettings::touchAutoFire),
      Choice("TouchControl", "Touch control to place", P::Touch, TouchControlNames(),
             [](const OptionsMenu& m, const GameSettings&) { return m.touchControl; },
             [](OptionsMenu& m, GameSettings&, int i) { m.touchControl = i; }),
      TouchMove("TouchMoveAcross", "Move left or right", 0),
      TouchMove("TouchMoveUp", "Move down or up", 1),
      {"TouchSize", "Size", OptionPage::Touch,
       [](const OptionsMenu& m, const GameSettings& s) { return Percent(ChosenPlace(m, s).scale); },
       [](OptionsMenu& m, GameSettings& s, int d) {
         // A reference into `s`, so the assignment below changes the settings themselves and not a
         // copy.
         TouchControlPlace& place = ChosenPlace(m, s);
         place.scale = Stepped(place.scale, 0.1f, d);
       }},
  };
  return rows;
}

}  // namespace

const std::vector<OptionRow>& OptionRows() {
  // Built at the first call and kept until the program ends, so callers may hold on to the
  // reference. The rows hold no settings, only functions that are given them.
  static const std::vector<OptionRow> rows = MakeRows();
  return rows;
}

}  // namespace hw
