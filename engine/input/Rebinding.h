#pragma once
// Changing the player's bindings one action at a time (the options screen): which controls
// feed an action, which other actions share them, and making a control an action's only
// one on its device.
//
// Devices: the keyboard side holds the keys and the mouse buttons ("key:W", "mouse:Left");
// the gamepad side its buttons and triggers ("pad:a", "pad:righttrigger"). Only the
// actions of RebindableActions() are changed or counted in conflicts: the menus' own
// "Submit", "Cancel" and "Menu Up" ... "Menu Right" ride along on their controls, and axes
// are never touched.
#include "engine/input/Bindings.h"
#include "platform/Settings.h"

#include <string>
#include <string_view>
#include <vector>

namespace hw {

/// Every named button but the menus' own, in the named buttons' order.
std::vector<std::string> RebindableActions();

/// Whether `control` ("key:W", "mouse:X", "pad:lefty") is a button-like control of
/// `device` that an action can be bound to (keys, mouse buttons, gamepad buttons and
/// triggers; not mouse motion, the wheel or the sticks).
bool IsBindableControl(std::string_view control, InputDevice device);

/// The controls of `device` that feed `action`, in the bindings' order.
std::vector<std::string> ControlsFeeding(const InputBindings& bindings, std::string_view action, InputDevice device);

/// The other rebindable actions fed by any control of `device` that feeds `action`.
std::vector<std::string> ConflictingActions(const InputBindings& bindings, std::string_view action,
                                            InputDevice device);

/// Makes `control` the only control of its device that feeds `action` (the action is taken
/// off every other one); what else the control feeds is kept, and so shows as a conflict.
/// False, changing nothing, when `action` is not rebindable or `control` is not bindable.
bool Rebind(InputBindings& bindings, std::string_view action, const std::string& control);

/// Gives each of the menus' inputs that no control feeds its default controls (a bindings
/// file written before the menus had them still navigates the menus).
void AddMissingMenuInputs(InputBindings& bindings);

/// "W", "Left Shift", "Mouse Left", "Gamepad a": a control as the options screen shows it.
std::string ControlLabel(std::string_view control);

}  // namespace hw
