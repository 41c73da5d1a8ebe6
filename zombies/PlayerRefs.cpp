/*
 * Gathers the player, his movement controller and his object, taking the main camera's links first
 * and filling gaps from the scene. The capsule helpers then work from the controller found, and
 * accept null.
 */
#include "zombies/PlayerRefs.h"

#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"

namespace hw {

PlayerRefs FindPlayerRefs(World& world) {
  PlayerRefs refs;
  if (Camera* camera = MainCamera(world)) {
    if (auto* control = camera->gameObject().GetComponent<CameraControl>()) {
      refs.player = control->FPSPlayerComponent;
      refs.walker = control->FPSWalkerComponent;
    }
  }
  if (!refs.player) refs.player = world.FindComponent<FPSPlayer>();
  if (refs.player) {
    refs.object = &refs.player->gameObject();
    // A controller linked by the camera is kept; the player's own object is searched only when
    // that link was empty.
    if (!refs.walker) refs.walker = refs.object->GetComponent<FPSRigidBodyWalker>();
  }
  return refs;
}

Collider* PlayerCapsuleOf(const FPSRigidBodyWalker* walker) {
  if (!walker) return nullptr;
  // The cast gives null for an unset link or a component that is no collider, and both fall
  // through to the search below.
  if (auto* capsule = dynamic_cast<Collider*>(walker->capsule)) return capsule;
  return walker->gameObject().GetComponent<CapsuleCollider>();
}

float PlayerCapsuleHeightOf(const FPSRigidBodyWalker* walker) {
  if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(PlayerCapsuleOf(walker))) return capsule->height;
  return 2;
}

}  // namespace hw
