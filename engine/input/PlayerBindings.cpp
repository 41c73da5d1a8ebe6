/*
 * Holds the bindings in force and runs the listening for a new control. Listen names an action and
 * device, Offer takes the next suitable control for it, and Changed passes the result to onChange
 * and then to the file. Questions about controls and conflicts go to the functions of Rebinding.h.
 */
#include "engine/input/PlayerBindings.h"

#include "engine/input/Rebinding.h"
#include "engine/settings/SettingsFile.h"
#include "platform/Log.h"

namespace hw {

PlayerBindings& PlayerBindings::Instance() {
  static PlayerBindings editor;
  return editor;
}

BindingEditor& Bindings() { return PlayerBindings::Instance(); }

void PlayerBindings::Use(InputBindings bindings, std::filesystem::path file) {
  bindings_ = std::move(bindings);
  AddMissingMenuInputs(bindings_);
  file_ = std::move(file);
  listening_.clear();
  // Calls onChange directly rather than Changed, so loading does not write the file back.
  if (onChange) onChange(bindings_);
}

void PlayerBindings::Changed() {
  if (onChange) onChange(bindings_);
  if (file_.empty()) return;
  std::string error;
  if (!WritePlayerFileText(file_, BindingsToJson(bindings_), error)) {
    log::Error("{}; the bindings stay in force until the game ends", error);
  }
}

// This test comes before the device check, so Escape also ends listening for a gamepad control.
bool PlayerBindings::Offer(const std::string& control) {
  if (listening_.empty()) return false;
  // Escape and the gamepad's start button give up rather than bind.
  if (control == "key:Escape" || control == "pad:start") {
    listening_.clear();
    return true;
  }
  // A control of the other device is left to its usual work and listening goes on.
  if (!IsBindableControl(control, listeningDevice_)) return false;
  const std::string action = std::move(listening_);
  // Cleared before Changed runs, so onChange already finds the editor no longer listening.
  listening_.clear();
  if (Rebind(bindings_, action, control)) {
    log::Info("\"{}\" is now on {}", action, ControlLabel(control));
    Changed();
  }
  return true;
}

std::vector<std::string> PlayerBindings::Actions() const { return RebindableActions(); }

std::vector<std::string> PlayerBindings::ControlsOf(std::string_view action, InputDevice device) const {
  std::vector<std::string> out;
  for (const std::string& c : ControlsFeeding(bindings_, action, device)) out.push_back(ControlLabel(c));
  return out;
}

std::vector<std::string> PlayerBindings::ConflictsOf(std::string_view action, InputDevice device) const {
  return ConflictingActions(bindings_, action, device);
}

// An unknown action leaves any earlier listening as it was.
void PlayerBindings::Listen(std::string_view action, InputDevice device) {
  const auto actions = RebindableActions();
  if (std::find(actions.begin(), actions.end(), action) == actions.end()) {
    log::Error("\"{}\" is not an action that can be bound", action);
    return;
  }
  listening_ = std::string(action);
  listeningDevice_ = device;
}

void PlayerBindings::ResetToDefaults() {
  bindings_ = DefaultBindings();
  listening_.clear();
  Changed();
}

}  // namespace hw
