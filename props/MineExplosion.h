#pragma once
// A mine: it goes off when something heavy enough steps into its trigger, or when it is
// shot or caught in a blast. Its blast is the ExplosiveObject on the same object, set
// off at once; a mine without one only plays its effect.
#include "platform/Layers.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "zombies/LevelReceivers.h"

namespace hw {

class ExplosiveObject;

class MineExplosion : public Component, public Breakable {
 public:
  /// The charge; on its own object when unset.
  ExplosiveObject* ExplosiveObjectComponent = nullptr;
  /// Layers whose colliders set it off by stepping in (the player 11, characters 13).
  LayerMask triggerMask = LayerMask::Of({11, 13});
  bool exploded = false;

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;
  /// Any damage sets it off.
  void ApplyDamage(float damage) override;
  void Explode();

  static void Describe(ComponentType<MineExplosion>& type);
};

}  // namespace hw
