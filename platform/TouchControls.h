#pragma once
// Touches and the touch-control kit: on-screen sticks, look areas and buttons that turn
// fingers into the named inputs of Input.h ("Joystick Move X", "Fire", "Jump", ...).
//
// Frame step 1: the touches are sampled, each control of the kit reads the fingers on
// it, and the controls' values join the named inputs alongside keyboard, mouse, gamepad
// and script: a button is held while any source holds it; an axis is the sum of its
// sources (each stick within [-1, 1]). Game code reads only Input.h; nothing here needs
// to be polled by it.
//
// The kit is scene content: a TouchControlKit on the root of an object tree whose
// descendants carry the controls, each with the RectTransform (UIElements.h) that is its
// touch area and picture. A control on an inactive object, or a kit that is hidden,
// feeds nothing; so making the kit's object inactive takes the touch controls away.
//
// A finger belongs to the first control it lands on (topmost first) until it lifts;
// fingers landing on no control are left to the rest of the interface.
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/UIElements.h"

#include <string>

namespace hw {

class TouchKit;

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

/// One finger on the screen in this frame.
struct Touch {
  /// Stable while the finger stays down; not reused within the same frame.
  int fingerId = 0;
  /// [Units: pixels from the lower-left corner of the screen]
  Vec2 position{0, 0};
  /// Movement since the last frame. [Units: pixels]
  Vec2 deltaPosition{0, 0};
  TouchPhase phase = TouchPhase::Began;
};

/// The fingers on the screen, as sampled in step 1. Reached through TouchesOf(world()).
/// A finger that lifts is reported once more with the phase Ended.
class TouchScreen {
 public:
  virtual ~TouchScreen() = default;
  /// Fingers this frame, lifted ones included. [Limit: >= 0]
  virtual int touchCount() const = 0;
  /// [Limit: 0 to touchCount() - 1]; another index gives a Canceled touch with id -1.
  virtual Touch GetTouch(int index) const = 0;
};

/// The touches of `world`. Until a backend is set, a stand-in reports no fingers.
TouchScreen& TouchesOf(World& world);
/// Engine and tests: makes `touches` the touch source of `world` (null: back to the
/// stand-in). Not owning: the caller keeps it alive and unsets it before either goes
/// away. (World.h has no slot for it, hence the free accessor.)
void SetTouches(World& world, TouchScreen* touches);

/// Whether the kit is shown whatever the device (the `--touch` setting, or a test). On a
/// desktop the mouse then acts as one finger on the kit.
bool TouchControlsForced();
void SetTouchControlsForced(bool forced);

/// When the kit shows itself.
enum class TouchKitVisibility {
  /// From the first touch on; hidden again when a keyboard, mouse or gamepad is used,
  /// until the next touch. Always shown while TouchControlsForced.
  WhenTouchUsed = 0,
  Always = 1,
  Never = 2,
};

/// The root of a touch-control kit. Its controls are the TouchStick, TouchLookArea and
/// TouchButton components below it.
class TouchControlKit : public Component {
 public:
  TouchKitVisibility visibility = TouchKitVisibility::WhenTouchUsed;

  /// Whether the kit shows and feeds its controls this frame.
  bool visible() const;

  static void Describe(ComponentType<TouchControlKit>& type);
};

/// An on-screen stick: a finger in its area deflects it; it feeds two axes with the
/// deflection, each in [-1, 1] and together within the unit circle, raw (the reader
/// applies any dead zone). It springs back to (0, 0) when the finger lifts.
class TouchStick : public Component {
 public:
  std::string axisX = "Joystick Move X";
  std::string axisY = "Joystick Move Y";
  /// Finger travel from the centre for a full deflection. [Units: UI units] [Limit: > 0]
  float range = 60;
  /// The stick centres where the finger lands in its area (else at the area's centre).
  bool floating = true;

  /// Deflection this frame; (0, 0) without a finger. x right, y up.
  Vec2 value() const { return value_; }

  static void Describe(ComponentType<TouchStick>& type);

 private:
  friend class TouchKit;
  int finger_ = -1;  // the finger on it, -1 for none
  Vec2 centre_{0, 0};
  Vec2 value_{0, 0};
};

/// An area that turns finger drags into look movement: each frame it feeds the finger's
/// movement since the last frame × `sensitivity` to its two axes (like mouse motion).
class TouchLookArea : public Component {
 public:
  std::string axisX = "Mouse X";
  std::string axisY = "Mouse Y";
  /// Axis units per pixel of finger movement. [Limit: >= 0]
  float sensitivity = 0.1f;

  static void Describe(ComponentType<TouchLookArea>& type);

 private:
  friend class TouchKit;
  int finger_ = -1;
};

/// An on-screen button for a named input: held while a finger is on it (pressed in the
/// frame the finger lands, released in the frame it lifts). With `toggle`, each tap
/// flips it between held and not.
class TouchButton : public Component {
 public:
  /// A name of Input.h's NamedButtons(); another name logs an error naming the object
  /// and feeds nothing.
  std::string button = "Fire";
  bool toggle = false;

  /// Held this frame.
  bool held() const { return held_; }

  static void Describe(ComponentType<TouchButton>& type);

 private:
  friend class TouchKit;
  int finger_ = -1;
  bool held_ = false;
  bool reported_ = false;  // a bad button name is logged once
};

}  // namespace hw
