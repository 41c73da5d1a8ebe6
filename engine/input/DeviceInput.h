#pragma once
// Keyboard, mouse, SDL game controllers and touch screens turned into the named inputs
// of platform/Input.h, through the player's bindings file.
//
// The window's event pump hands every SDL event to HandleEvent; the frame's step 1
// (SampleInput, a WorldSystem call) then pushes what the devices hold into InputState
// under the sources "keyboard", "mouse", "gamepad" and "touch". Add DeviceInput to the
// World *before* InputState, so InputState samples what DeviceInput has just pushed.
//
// A control that went down and up again between two frames still counts as held for
// one frame, so a quick tap is never lost and is pressed in exactly one frame.
//
// Touch: fingers become the world's TouchScreen (TouchControls.h) and the scene's touch
// kit turns them into named inputs (engine/input/TouchKit.h). Mouse events that SDL
// makes up from touches are ignored as mouse input. While TouchControlsForced the mouse
// acts as one finger.
#include "engine/input/Bindings.h"
#include "engine/input/TouchKit.h"
#include "platform/World.h"

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace hw {

class InputState;

class DeviceInput final : public WorldSystem {
 public:
  /// `input` receives the devices' states; not owned, must outlive this object.
  /// `bindings`: usually LoadBindings(DefaultBindingsPath()).bindings.
  /// `openControllers`: start SDL's game-controller subsystem (quit again with this
  /// object) and open every controller plugged in; later ones come by hot-plug events.
  /// Tests leave it off and send controller events by hand.
  DeviceInput(InputState& input, InputBindings bindings, bool openControllers = false);
  ~DeviceInput() override;
  DeviceInput(const DeviceInput&) = delete;
  DeviceInput& operator=(const DeviceInput&) = delete;

  /// Every SDL event of the window's pump, in order. Keys, mouse buttons, motion and
  /// wheel, controller buttons and axes, controllers added and removed (hot-plug),
  /// fingers, and focus loss (which lets go of everything held and frees the mouse).
  /// Others are ignored. Losing the focus, or unplugging the gamepad last used, makes the
  /// next sample send the message "OnApplicationPause" (true) to every active object, so
  /// a level pauses (each receiver takes it once per object it is on or below).
  void HandleEvent(const SDL_Event& event);

  /// Step 1: pushes the held controls, this frame's mouse motion and wheel, and the touch
  /// kit's values into InputState; applies the mouse capture.
  void SampleInput(World& world) override;

  /// Mouse capture (relative mouse mode: hidden, unbounded motion). By default it follows
  /// WantsMouseCapture(world) every frame; Force overrides that until Force(nullopt).
  void ForceMouseCapture(std::optional<bool> captured) { forcedCapture_ = captured; }
  bool mouseCaptured() const { return captured_; }

  /// New bindings from the next sample on (the options screen's rebinding).
  void SetBindings(InputBindings bindings) { bindings_ = std::move(bindings); }
  /// Offered every key, mouse button, gamepad button and trigger that goes down, as its
  /// bindings name ("key:F", "pad:a"), before it feeds anything; when it returns true the
  /// control does nothing else (the options screen took it for a binding). [opt]
  std::function<bool(const std::string& control)> takeControl;

  /// The touch kit: its layout and state for drawing (TouchKit::Views).
  const TouchKit& touchKit() const { return touchKit_; }
  const InputBindings& bindings() const { return bindings_; }

 private:
  struct Control {
    float value = 0;          // 0..1 for keys and buttons, -1..1 or 0..1 for axes
    bool tappedDown = false;  // went above the held threshold since the last sample
  };
  using Controls = std::map<std::string, Control, std::less<>>;
  class SdlTouches;

  static void SetControl(Controls& controls, const std::string& name, float value);
  void PushSource(std::string_view source, Controls& controls, const std::map<std::string, float>& deltas);
  void ReleaseEverything();
  void OpenController(int deviceIndex);
  void CloseController(SDL_JoystickID instance);
  /// `pad`: the controller used, none for the keyboard and mouse.
  void NoteDeviceUsed(std::optional<SDL_JoystickID> pad = std::nullopt);
  bool Taken(const std::string& control) const;
  /// Tells the world's components that the player's attention went (OnApplicationPause).
  static void TellAttentionLost(World& world);
  Vec2 ToPixels(Uint32 windowId, float x, float y) const;
  void ApplyCapture(World& world);

  InputState& input_;
  InputBindings bindings_;
  Controls keyboard_;                     // "key:W"
  Controls mouse_;                        // "mouse:Left"
  std::map<SDL_JoystickID, Controls> pads_;  // per controller: "pad:a", "pad:leftx"
  float mouseDx_ = 0, mouseDy_ = 0, wheel_ = 0;
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  std::unique_ptr<SdlTouches> touches_;
  TouchKit touchKit_;
  std::optional<bool> forcedCapture_;
  bool captured_ = false;
  bool startedControllers_ = false;
  bool focused_ = true;           // the window has the keyboard focus
  bool attentionLost_ = false;    // the focus went, or the gamepad in use was unplugged
  std::optional<SDL_JoystickID> padInUse_;  // the last device used, when it was a gamepad
  World* touchesWorld_ = nullptr;
};

/// Whether the game wants the mouse captured now: in a level's play (the scenes "City",
/// "Town", "Hospital") while time runs (the pause panel and the results screen stop it)
/// and the touch kit is not forced.
bool WantsMouseCapture(const World& world);

}  // namespace hw
