#pragma once
// Named inputs: the buttons and axes the game reads by name ("Fire", "Jump",
// "Joystick Move X", ...), fed by keyboard and mouse, gamepads, the on-screen touch
// kit or the automation script. Sampled once at the start of each frame (step 1), so
// every reader in a frame sees the same state.
#include <span>
#include <string_view>

namespace hw {

class Input {
 public:
  virtual ~Input() = default;
  /// True while the button is down.
  virtual bool GetButton(std::string_view name) const = 0;
  /// True only in the frame the button went down.
  virtual bool GetButtonDown(std::string_view name) const = 0;
  /// True only in the frame the button went up.
  virtual bool GetButtonUp(std::string_view name) const = 0;
  /// The axis value, raw (no dead zone): sticks and triggers in [-1, 1] or [0, 1],
  /// mouse motion in pixels scaled by the look sensitivity of the device.
  virtual float GetAxis(std::string_view name) const = 0;
};

/// Every button name the game reads.
std::span<const std::string_view> NamedButtons();
/// Every axis name the game reads.
std::span<const std::string_view> NamedAxes();
bool IsNamedButton(std::string_view name);
bool IsNamedAxis(std::string_view name);

}  // namespace hw
