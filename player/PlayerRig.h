#pragma once
// The player's rig found in one place: its input reader, health component, movement
// controller, look and camera controllers, and the components of other subsystems that
// the player reaches by their registered type names.
//
// Every component of the rig asks for the rig once when its scene starts and fills the
// references it was not given in the scene, so all of them find the same components by
// one rule: the first of a type on the asking component's object or one of its parents,
// otherwise the first in the world (inactive objects included, in scene order).
//
//   PlayerRig::Around(*this).FillUnset(FPSPlayerComponent, InputComponent);
#include "platform/Object.h"

#include <concepts>
#include <string_view>

namespace hw {

class FPSPlayer;
class InputControl;
class FPSRigidBodyWalker;
class SmoothMouseLook;
class CameraControl;
class Ironsights;
class PlayerWeapons;
class WeaponPivot;

/// The component types that make up the rig.
template <class T>
concept RigPart = std::same_as<T, FPSPlayer> || std::same_as<T, InputControl> ||
                  std::same_as<T, FPSRigidBodyWalker> || std::same_as<T, SmoothMouseLook> ||
                  std::same_as<T, CameraControl> || std::same_as<T, Ironsights> ||
                  std::same_as<T, PlayerWeapons> || std::same_as<T, WeaponPivot>;

class PlayerRig {
 public:
  /// The rig as seen from `from`, which must outlive the returned value (use it at once).
  static PlayerRig Around(const Component& from) { return PlayerRig(from); }

  /// The rig's component of type T, or null. [Cost: at most one pass over the scene; for
  /// scene start, not for every frame]
  template <RigPart T>
  T* Get() const;

  /// Sets each of `refs` that is still null to the rig's component of its type; a
  /// reference set in scene data or by a test is kept (and not looked up).
  template <RigPart... T>
  void FillUnset(T*&... refs) const {
    ((refs = refs ? refs : Get<T>()), ...);
  }

  /// A component of another subsystem by its registered type name ("Ironsights"), by the
  /// same rule; null when the level has none. [Cost: as Get]
  Component* Named(std::string_view typeName) const;

 private:
  explicit PlayerRig(const Component& from) : from_(from) {}

  const Component& from_;
};

}  // namespace hw
