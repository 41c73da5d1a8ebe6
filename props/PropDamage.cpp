/*
 * Hands a hit to a single breakable component of an object, picked in a fixed order.
 */
#include "props/PropDamage.h"

#include "player/ExplosiveObject.h"
#include "props/AppleFall.h"
#include "props/BreakableObject.h"
#include "props/MineExplosion.h"

namespace hw {

bool DamageFirstProp(GameObject& object, float damage, bool orFalling) {
  Breakable* prop = object.GetComponent<BreakableObject>();
  // An object with both a charge and a MineExplosion passes the damage straight to the charge.
  if (!prop) prop = object.GetComponent<ExplosiveObject>();
  if (!prop) prop = object.GetComponent<MineExplosion>();
  if (!prop && orFalling) prop = object.GetComponent<AppleFall>();
  if (!prop) return false;
  prop->ApplyDamage(damage);
  return true;
}

}  // namespace hw
