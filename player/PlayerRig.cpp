/*
 * Looks up components for the player's rig, first upward from the asking object and then across
 * the whole world. Get does this by C++ type and Named by registered type name, and neither stores
 * what it finds.
 */
#include "player/PlayerRig.h"

#include "platform/World.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/Ironsights.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponPivot.h"

namespace hw {

template <RigPart T>
T* PlayerRig::Get() const {
  if (T* near = from_.gameObject().GetComponentInParent<T>(true)) return near;
  return from_.world().FindComponent<T>(true);
}

// The template's body is visible only in this source file, so a type added to RigPart also needs a
// line here, or its callers will not link.
template FPSPlayer* PlayerRig::Get<FPSPlayer>() const;
template InputControl* PlayerRig::Get<InputControl>() const;
template FPSRigidBodyWalker* PlayerRig::Get<FPSRigidBodyWalker>() const;
template SmoothMouseLook* PlayerRig::Get<SmoothMouseLook>() const;
template CameraControl* PlayerRig::Get<CameraControl>() const;
template Ironsights* PlayerRig::Get<Ironsights>() const;
template PlayerWeapons* PlayerRig::Get<PlayerWeapons>() const;
template WeaponPivot* PlayerRig::Get<WeaponPivot>() const;

Component* PlayerRig::Named(std::string_view typeName) const {
  for (const GameObject* o = &from_.gameObject(); o; o = o->parent()) {
    if (Component* near = o->GetComponent(typeName)) return near;
  }
  Component* found = nullptr;
  from_.world().ForEachObject([&](GameObject& o) {
    // The pass visits all objects; the test keeps the first match.
    if (!found) found = o.GetComponent(typeName);
  });
  return found;
}

}  // namespace hw
