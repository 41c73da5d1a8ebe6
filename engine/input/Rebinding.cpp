/*
 * Answers which controls feed an action and moves actions between controls, working on the
 * bindings' map from control name to targets. Keys and mouse buttons count as one device and the
 * gamepad as the other, so a change on one leaves the other alone. Menu inputs share that map but
 * are kept out of the actions, the conflicts and Rebind; AddMissingMenuInputs is what puts them
 * back.
 */
#include "engine/input/Rebinding.h"

#include "platform/Input.h"

#include <algorithm>
#include <array>

namespace hw {

namespace {

// The menus' inputs ride on controls the player binds for play; they are not actions of
// the options screen.
constexpr std::array<std::string_view, 6> kMenuInputs{"Submit",    "Cancel",    "Menu Up",
                                                       "Menu Down", "Menu Left", "Menu Right"};

bool IsMenuInput(std::string_view name) {
  return std::find(kMenuInputs.begin(), kMenuInputs.end(), name) != kMenuInputs.end();
}

bool OnDevice(std::string_view control, InputDevice device) {
  return device == InputDevice::Keyboard ? control.starts_with("key:") || control.starts_with("mouse:")
                                         : control.starts_with("pad:");
}

// Axis targets are skipped, so an axis with the same name as an action does not count as feeding
// it.
bool Feeds(const std::vector<BindingTarget>& targets, std::string_view action) {
  return std::any_of(targets.begin(), targets.end(), [&](const BindingTarget& t) { return !t.axis && t.name == action; });
}

bool IsRebindable(std::string_view action) { return IsNamedButton(action) && !IsMenuInput(action); }

}  // namespace

std::vector<std::string> RebindableActions() {
  std::vector<std::string> out;
  for (std::string_view name : NamedButtons()) {
    if (!IsMenuInput(name)) out.emplace_back(name);
  }
  return out;
}

// Accepts exact names only: the gamepad's triggers pass, but stick axes such as "pad:leftx" do
// not.
bool IsBindableControl(std::string_view control, InputDevice device) {
  if (!OnDevice(control, device)) return false;
  if (control.starts_with("key:")) return IsKeyName(std::string(control.substr(4)));
  if (control.starts_with("mouse:")) {
    const std::string_view m = control.substr(6);
    return m == "Left" || m == "Middle" || m == "Right" || m == "X1" || m == "X2";
  }
  // OnDevice let through three prefixes and two are handled above, so this is "pad:" and four
  // characters can be cut.
  const std::string_view p = control.substr(4);
  static constexpr std::array<std::string_view, 17> kPadButtons{
      "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
      "dpup", "dpdown", "dpleft", "dpright", "lefttrigger", "righttrigger"};
  return std::find(kPadButtons.begin(), kPadButtons.end(), p) != kPadButtons.end();
}

std::vector<std::string> ControlsFeeding(const InputBindings& bindings, std::string_view action, InputDevice device) {
  std::vector<std::string> out;
  for (const auto& [control, targets] : bindings.controls) {
    if (OnDevice(control, device) && Feeds(targets, action)) out.push_back(control);
  }
  return out;
}

std::vector<std::string> ConflictingActions(const InputBindings& bindings, std::string_view action,
                                            InputDevice device) {
  std::vector<std::string> out;
  for (const std::string& control : ControlsFeeding(bindings, action, device)) {
    // The controls were just read from this same map, so at() finds each of them.
    for (const BindingTarget& t : bindings.controls.at(control)) {
      if (t.axis || t.name == action || !IsRebindable(t.name)) continue;
      // Two actions may share several controls; each name is listed once.
      if (std::find(out.begin(), out.end(), t.name) == out.end()) out.push_back(t.name);
    }
  }
  return out;
}

// Moves the action to one control on that control's device. With Jump on "key:Space" and "pad:a",
// binding "key:F" empties "key:Space" of Jump and keeps "pad:a". Other actions already on "key:F"
// stay there and show up in ConflictingActions. Both checks come before the first change, so a
// false return leaves the bindings untouched.
bool Rebind(InputBindings& bindings, std::string_view action, const std::string& control) {
  if (!IsRebindable(action)) return false;
  const InputDevice device = control.starts_with("pad:") ? InputDevice::Gamepad : InputDevice::Keyboard;
  if (!IsBindableControl(control, device)) return false;
  for (auto& [name, targets] : bindings.controls) {
    if (!OnDevice(name, device)) continue;
    // Removes this action alone, so a menu input on the old control still works there. Removing
    // before adding also prevents a double entry when the same control is chosen again.
    std::erase_if(targets, [&](const BindingTarget& t) { return !t.axis && t.name == action; });
  }
  std::erase_if(bindings.controls, [](const auto& entry) { return entry.second.empty(); });
  bindings.controls[control].push_back(BindingTarget{std::string(action), false, 1});
  return true;
}

// An input fed by any control, on either device, is left as it is. Otherwise each default control
// for it gains the target beside whatever the player put there, so a second call adds nothing
// more.
void AddMissingMenuInputs(InputBindings& bindings) {
  const InputBindings defaults = DefaultBindings();
  for (std::string_view input : kMenuInputs) {
    const bool fed = std::any_of(bindings.controls.begin(), bindings.controls.end(),
                                 [&](const auto& entry) { return Feeds(entry.second, input); });
    if (fed) continue;
    for (const auto& [control, targets] : defaults.controls) {
      if (Feeds(targets, input)) bindings.controls[control].push_back(BindingTarget{std::string(input), false, 1});
    }
  }
}

// Cuts the prefix for display: "key:F" becomes "F" and "pad:a" becomes "Gamepad a". A name with no
// known prefix comes back whole.
std::string ControlLabel(std::string_view control) {
  if (control.starts_with("key:")) return std::string(control.substr(4));
  if (control.starts_with("mouse:")) return "Mouse " + std::string(control.substr(6));
  if (control.starts_with("pad:")) return "Gamepad " + std::string(control.substr(4));
  return std::string(control);
}

}  // namespace hw
