#pragma once
// The player as the characters find him: through the main camera's controller, which
// leads to the player component and the movement controller.
#include "platform/Object.h"

namespace hw {

class Collider;
class FPSPlayer;
class FPSRigidBodyWalker;

struct PlayerRefs {
  FPSPlayer* player = nullptr;
  FPSRigidBodyWalker* walker = nullptr;
  /// The player's object (the one carrying FPSPlayer and the capsule).
  GameObject* object = nullptr;
};

/// The main camera's controller's player; before the controller has started (its links
/// are made at its scene start), the scene's player component. Empty without a player.
PlayerRefs FindPlayerRefs(World& world);
/// The movement controller's capsule, or null.
Collider* PlayerCapsuleOf(const FPSRigidBodyWalker* walker);
/// Height of that capsule; 2 without one. [Units: world units]
float PlayerCapsuleHeightOf(const FPSRigidBodyWalker* walker);

}  // namespace hw
