#pragma once
// A thrown grenade from the object pool: its fuse burns from the moment it becomes
// active, and when it has burnt the grenade's explosive goes off.
#include "platform/Object.h"
#include "platform/Registry.h"

namespace hw {

class ExplosiveObject;
class WeaponBehavior;

class GrenadeObject : public Component {
 public:
  /// From becoming active to detonation; the throw sets it from how long it was held.
  /// [Units: scaled seconds]
  float fuseTimeAmt = 2;
  float startTime = 0;
  /// Its charge; on its own object when unset.
  ExplosiveObject* ExplosiveObjectComponent = nullptr;
  /// The weapon that threw it. [opt]
  WeaponBehavior* WeaponBehaviorComponent = nullptr;

  void OnEnable() override;
  void Update() override;

  static void Describe(ComponentType<GrenadeObject>& type);
};

}  // namespace hw
