#pragma once
// What the characters call on level parts that other subsystems own: the wave keeper
// that counts kills toward the objective, breakable scene objects that a strike damages,
// and the shared damage bar of the child. Each owner's component implements the
// interface; the characters reach it through a typed reference or the shared instance.
#include "platform/Sequence.h"

namespace hw {

/// The level's wave keeper as the spawners see it.
class KillCounter {
 public:
  virtual ~KillCounter() = default;
  /// The keeper takes part in the level (its component is enabled).
  virtual bool CountsKills() const = 0;
  /// One more zombie made by a spawner died.
  virtual void AddKilledNpc() = 0;
  /// `killedNpcs` has reached `killzombies`.
  virtual bool ObjectiveMet() const = 0;
  /// The level-complete sequence; requests after the first are ignored by the keeper.
  virtual Sequence FinalWave() = 0;
};

/// A scene object that takes damage in hit points from strikes and blasts (breakable
/// props, explosives, mines, fruit that falls).
class Breakable {
 public:
  virtual ~Breakable() = default;
  virtual void ApplyDamage(float damage) = 0;
};

/// The level's damage bar of the child (or the slender creature).
class ChildDamageBar {
 public:
  virtual ~ChildDamageBar() = default;
  virtual void AddValuekid(float amount) = 0;
  /// The bar of the running level; null when the level has none.
  static ChildDamageBar*& Instance() {
    static ChildDamageBar* instance = nullptr;
    return instance;
  }
};

}  // namespace hw

namespace hw {

/// A projectile stuck in a body (an arrow): freed when the body dies or goes, so it falls
/// and can be picked up again.
class StuckProjectile {
 public:
  virtual ~StuckProjectile() = default;
  virtual void ReleaseFromBody() = 0;
};

}  // namespace hw
