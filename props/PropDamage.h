#pragma once
// How a hit or a blast reaches the props of the level on the ordinary scene layer.
#include "platform/Object.h"

namespace hw {

/// The first of `object`'s BreakableObject, ExplosiveObject and MineExplosion (then, with
/// `orFalling`, AppleFall) takes `damage`. Whether one did.
bool DamageFirstProp(GameObject& object, float damage, bool orFalling);

}  // namespace hw
