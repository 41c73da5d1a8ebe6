#pragma once
// The engine's one Input: named buttons and axes, fed by device backends and by the
// automation script, with press and release edges worked out once per frame.
#include "platform/Input.h"
#include "platform/World.h"

#include <map>
#include <string>
#include <string_view>

namespace hw {

class InputState final : public Input, public WorldSystem {
 public:
  bool GetButton(std::string_view name) const override;
  bool GetButtonDown(std::string_view name) const override;
  bool GetButtonUp(std::string_view name) const override;
  float GetAxis(std::string_view name) const override;

  /// What a source holds now; takes effect at the next sample (step 1 of a frame).
  /// Sources: "script", "keyboard", "gamepad", "touch"... A button is held while any
  /// source holds it; an axis is the sum of the sources, clamped to [-1, 1] except
  /// mouse axes.
  void SetButton(std::string_view source, std::string_view name, bool held);
  void SetAxis(std::string_view source, std::string_view name, float value);
  /// Lets go of everything a source holds.
  void ReleaseAll(std::string_view source);

  /// This frame's presses are used up (the menus took them): every button that went down
  /// this frame reads as up (not held, not pressed, and no release when it is let go)
  /// until the player lets go of it, so Escape that closes a menu does not also pause and
  /// B that leaves the pause panel does not also crouch. Other buttons are untouched.
  void ConsumePresses();

  /// Step 1: the held states become this frame's, edges against the last frame's.
  void Sample();
  void SampleInput(World&) override { Sample(); }

 private:
  struct Button {
    bool held = false, wasHeld = false, down = false, up = false;
    bool consumed = false;  // taken by the menus: reads as up until released
  };
  std::map<std::string, std::map<std::string, bool, std::less<>>, std::less<>> pendingButtons_;  // source -> name -> held
  std::map<std::string, std::map<std::string, float, std::less<>>, std::less<>> pendingAxes_;
  std::map<std::string, Button, std::less<>> buttons_;
  std::map<std::string, float, std::less<>> axes_;
};

}  // namespace hw
