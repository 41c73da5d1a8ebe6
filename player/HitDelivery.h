#pragma once
// Where the damage of one hit by the player's weapons or arrows goes, by the physics
// layer of what was hit: a character's body part or the character itself while its
// behaviour runs (layer 13), a breakable object (layer 1), or on the ordinary layer a
// falling prop and the first breakable, explosive or mine (layer 0). Every delivery
// stamps the player's hit marker.
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Physics.h"

namespace hw {

class FPSPlayer;

/// Who made the hit and from where: the attacker object (the weapon or the arrow), the
/// attacker position (the camera), the attack direction, and the player whose hit
/// marker each delivery stamps. [opt] player
struct HitSource {
  GameObject* attacker = nullptr;
  Vec3 attackerPos{0};
  Vec3 attackDir{0, 0, 1};
  FPSPlayer* player = nullptr;
};

/// Delivers `damage` to `struck` by its layer. Whether any receiver took it.
bool DeliverHit(GameObject& struck, float damage, const HitSource& source);

/// A hit record on `object`'s first collider at `point` facing `normal`, for the
/// registered forms of operations that take a hit (scripts and messages cannot pass one).
/// No collider: an empty record.
RaycastHit HitOn(GameObject* object, Vec3 point, Vec3 normal);

}  // namespace hw
