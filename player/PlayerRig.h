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

#include <string_view>
#include <tuple>

namespace hw {

class FPSPlayer;
class InputControl;
class FPSRigidBodyWalker;
class SmoothMouseLook;
class CameraControl;

class PlayerRig {
 public:
  /// The rig as seen from `from`. [Cost: up to one pass over the scene per rig component
  /// type; once per component at scene start, never per frame]
  static PlayerRig Around(const Component& from);

  template <class T>
  T* Get() const {
    return std::get<T*>(parts_);
  }

  /// Sets each of `refs` that is still null to the rig's component of its type; a
  /// reference set in scene data or by a test is kept.
  template <class... T>
  void FillUnset(T*&... refs) const {
    ((refs = refs ? refs : Get<T>()), ...);
  }

  /// A component of another subsystem by its registered type name ("Ironsights"), by the
  /// same rule; null when the level has none.
  Component* Named(std::string_view typeName) const;

 private:
  explicit PlayerRig(const Component& from) : from_(&from) {}

  const Component* from_;
  std::tuple<FPSPlayer*, InputControl*, FPSRigidBodyWalker*, SmoothMouseLook*, CameraControl*> parts_{};
};

}  // namespace hw
