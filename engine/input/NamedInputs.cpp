#include "platform/Input.h"

#include <algorithm>
#include <array>

namespace hw {

namespace {
// The names the player's input reader asks for; bindings and scripts may use no others.
constexpr auto kButtons = std::to_array<std::string_view>({
    "Fire", "Zoom", "Reload", "Fire Mode", "Jump", "Crouch", "Prone", "Sprint", "Lean Left", "Lean Right",
    "Use", "Toggle Camera", "Throw Grenade", "Melee Attack", "Toggle Flashlight", "Holster Weapon",
    "Drop Weapon", "Bullet Time", "Toggle Deadzone Aiming", "Help", "Main Menu", "Pause",
    "Select Next Weapon", "Select Previous Weapon", "Select Next Grenade",
    "Select Weapon 1", "Select Weapon 2", "Select Weapon 3", "Select Weapon 4", "Select Weapon 5",
    "Select Weapon 6", "Select Weapon 7", "Select Weapon 8", "Select Weapon 9", "Select Weapon 0",
    "Left", "Right", "Forward", "Back",
    // The menus' press of the focused button (with "Jump"; see engine/ui/UIFocus.h).
    "Submit",
    // The menus' way back: the shown screen's cancel button (engine/ui/UIFocus.h).
    "Cancel",
    // The menus' focus moves (the arrow keys), whatever movement is bound to.
    "Menu Up", "Menu Down", "Menu Left", "Menu Right",
});
constexpr auto kAxes = std::to_array<std::string_view>({
    "Xbox R Trigger", "Xbox L Trigger", "Xbox Dpad X", "Xbox Dpad Y", "Mouse Scroll Wheel",
    "Joystick Move X", "Joystick Move Y", "Joystick Look X", "Joystick Look Y", "Mouse X", "Mouse Y",
});
}  // namespace

std::span<const std::string_view> NamedButtons() { return kButtons; }
std::span<const std::string_view> NamedAxes() { return kAxes; }
bool IsNamedButton(std::string_view name) { return std::find(kButtons.begin(), kButtons.end(), name) != kButtons.end(); }
bool IsNamedAxis(std::string_view name) { return std::find(kAxes.begin(), kAxes.end(), name) != kAxes.end(); }

}  // namespace hw
