#pragma once
// Keyboard and gamepad focus on the user interface's buttons. The arrow keys (or W, A,
// S, D), a gamepad's d-pad or its left stick move the focus to the nearest button in
// that direction; Return, Space or the pad's A button press the focused button as a
// click would. The focus is shown (its frame drawn) from the first such key and hidden
// again when the mouse moves, which shows its own hover look instead.
//
// A button can take the focus when a click at its middle would reach it: interactable,
// shown, and not covered by another element that takes clicks (a locked level's
// overlay).
#include "platform/Geometry.h"
#include "platform/World.h"

#include <span>

namespace hw {
class Button;

namespace ui {

/// Whether the button has the focus and the focus is shown now.
bool IsFocused(const Button& button);

/// From the button at `current` (-1: none) the index of the nearest of `buttons`
/// (screen rectangles) lying in `direction`, favouring those straight ahead; `current`
/// itself when none lies that way, and the top-left one when there is no current.
int NextFocus(std::span<const Rect> buttons, int current, Vec2 direction);

/// Reads the navigation and press inputs in step 1 of each frame, after the pointer.
class FocusSystem final : public WorldSystem {
 public:
  FocusSystem() = default;
  /// Forgets the focus: the next system starts afresh.
  ~FocusSystem() override;
  void SampleInput(World& world) override;
  void SceneChanged(World& world) override;
  void ObjectRemoved(World& world, GameObject& object) override;
};

}  // namespace ui
}  // namespace hw
