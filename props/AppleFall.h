#pragma once
// Fruit hanging in a tree (or anything held up until it is hit): a hit of any strength
// lets it fall; its body is switched from kinematic to falling and given a small push.
#include "platform/Object.h"
#include "platform/Registry.h"
#include "zombies/LevelReceivers.h"

namespace hw {

class AppleFall : public Component, public Breakable {
 public:
  bool fallen = false;
  /// Sideways push when it comes loose. [Units: world units / s]
  float looseSpeed = 0.5f;

  /// Falls, whatever the amount.
  void ApplyDamage(float damage) override;
  void Fall();

  static void Describe(ComponentType<AppleFall>& type);
};

}  // namespace hw
