#pragma once
// The engine side of the touch-control kit (platform/TouchControls.h): each frame it
// gives the world's fingers to the kit's controls and feeds their values into InputState
// under the source "touch"; it also tells the drawing code where each control is and
// what it shows.
#include "platform/Geometry.h"
#include "platform/TouchControls.h"

#include <map>
#include <variant>
#include <vector>

namespace hw {

class InputState;
class World;
class GameObject;

/// One control of the kit as it is drawn this frame.
struct TouchControlView {
  enum class Kind { Stick, LookArea, Button };
  Kind kind = Kind::Button;
  const GameObject* object = nullptr;
  /// The control's touch area. [Units: pixels from the lower-left corner of the screen]
  Rect area;
  /// Sticks: where the stick is centred now (the landing point of a floating stick,
  /// else the area's centre) and the knob (centre + deflection × rangePixels).
  Vec2 centre{0, 0};
  Vec2 knob{0, 0};
  /// Sticks: finger travel for a full deflection. [Units: pixels]
  float rangePixels = 0;
  /// Buttons: held; sticks and look areas: a finger is on it.
  bool held = false;
};

class TouchKit {
 public:
  /// Step 1: the fingers of TouchesOf(world) go to the controls of every visible kit
  /// (topmost first); the controls' values go to `input` as the source "touch".
  /// Areas are the controls' user-interface rectangles as drawn (ui::ScreenRectOf).
  void Sample(World& world, InputState& input);

  /// The controls of the visible kits, in drawing order (the last one is on top), with
  /// their state from the last Sample.
  std::vector<TouchControlView> Views(const World& world) const;

  /// A control of a kit.
  using Control = std::variant<TouchStick*, TouchLookArea*, TouchButton*>;

  /// The player's touch layout (platform/Settings.h touchLayout, touchOpacity) on the
  /// controls of the visible kits: each moved and scaled from the place the kit gives it,
  /// its face's opacity times the player's. Sample does it first.
  void ApplyPlayerLayout(const World& world);

 private:
  // Where a control was put by the kit, and what the layout last set on it: a value that
  // differs from the one set was changed by someone else (a new scene, a script) and
  // becomes the new place the kit gives.
  struct Placed {
    Vec2 kitPosition{0}, setPosition{0};
    Vec3 kitScale{1}, setScale{1};
    float kitAlpha = 1, setAlpha = 1;
  };
  std::map<const GameObject*, Placed> placed_;

  static int FingerOf(const Control& control);
  /// Lets go of the control's finger: a stick springs back, a button (but a toggle) is up.
  static void Release(const Control& control);
};

/// Whether touch is the device in use (for TouchKitVisibility::WhenTouchUsed): set by a
/// touch, cleared when a keyboard, mouse or gamepad is used.
bool TouchInUse();
void SetTouchInUse(bool inUse);

/// Unsets `touches` wherever it is a world's touch source (its owner is going away).
void ClearTouchSource(const TouchScreen* touches);

}  // namespace hw
