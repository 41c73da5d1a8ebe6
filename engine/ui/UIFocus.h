#pragma once
// Keyboard and gamepad focus on the user interface's buttons.
//
// Whenever buttons are shown, one of them has the focus (Button::focused). When a menu
// opens (the buttons that can take the focus change and the focused one is no longer
// among them) the focus goes back to the button that had it before, when that one is shown
// again (closing a panel returns to the button that opened it), else to the menu's first
// button: the top one, the left one of a row.
//
// The named inputs "Menu Up", "Menu Down", "Menu Left", "Menu Right" (the arrow keys), the
// gamepad's d-pad and its left stick move the focus to the nearest button in that
// direction; "Submit" (Return, Enter, Space, the gamepad's A) presses the focused button
// as a click would; "Cancel" (Escape, the gamepad's B) presses the topmost shown button
// marked `cancel` (the screen's way back). A frame in which the menus took an input is
// not also seen by the game: its presses of that frame are consumed, so Escape that
// closes the options does not also pause or resume the level.
//
// A button can take the focus when a click at its middle would reach it: interactable,
// shown, and not covered by another element that takes clicks (a panel over it, a lock).
//
// The focus is drawn (IsFocused) from the first menu key or gamepad move until the mouse
// or a finger is used, which hides it again.
#include "platform/Geometry.h"
#include "platform/World.h"

#include <span>
#include <vector>

namespace hw {
class Button;
class InputState;

namespace ui {

struct DrawItem;

/// Whether the button has the focus and the focus is drawn now (its focused look).
bool IsFocused(const Button& button);
/// Whether the focus is drawn now (a menu key or the gamepad was used last).
bool FocusShown();

/// From the button at `current` (-1: none) the index of the nearest of `buttons`
/// (screen rectangles) lying in `direction`, favouring those straight ahead; `current`
/// itself when none lies that way, and the first (top, then left) when there is no current.
int NextFocus(std::span<const Rect> buttons, int current, Vec2 direction);

/// The focus frame around a focused button's rectangle. [Units: pixels]
void AddFocusFrame(GameObject& object, const Rect& rect, float scale, std::vector<DrawItem>& out);

/// Reads the navigation, press and back inputs in step 1 of each frame; add it after the
/// InputState (whose sampled presses it reads and consumes) and the pointer system.
class FocusSystem final : public WorldSystem {
 public:
  explicit FocusSystem(InputState& input) : input_(input) {}
  /// Forgets the focus: the next system starts afresh.
  ~FocusSystem() override;
  FocusSystem(const FocusSystem&) = delete;
  FocusSystem& operator=(const FocusSystem&) = delete;
  void SampleInput(World& world) override;
  void SceneChanged(World& world) override;
  void ObjectRemoved(World& world, GameObject& object) override;

 private:
  InputState& input_;
};

}  // namespace ui
}  // namespace hw
