#pragma once
// The seam between deciding a shot and resolving it. A weapon decides when it attacks,
// spends its ammunition and plays its sounds; what a pellet, a melee sweep or a launched
// projectile touches, and the damage it delivers there, is asked of one ShotResolver.
//
// The weapon finds the resolver on its own object, its parents or the player; with none
// in the level a shot touches nothing.
namespace hw {

class WeaponBehavior;

enum class ShotKind {
  /// A hit-scan ray from the camera along the spray direction, `range` long.
  Pellet = 0,
  /// A short sphere sweep ahead of the camera: a swing or a quick melee attack.
  MeleeSweep = 1,
  /// A projectile taken from the weapon's pool slot (`projectilePoolIndex`) and pushed.
  Launch = 2,
};

/// One thing to resolve. Everything else the resolution needs (spread, recoil, range,
/// damage, masks, the look direction, the draw `fireHoldMult`) is read from `weapon`,
/// which stays as it is until the resolution returns.
struct ShotRequest {
  ShotKind kind = ShotKind::Pellet;
  WeaponBehavior* weapon = nullptr;
  /// Which pellet of the shot this is. [Limit: 0 to pellets − 1]
  int pellet = 0;
  /// Pellets of this shot: the weapon's `projectileCount`, 1 for a quick attack.
  int pellets = 1;
  /// A quick melee attack (`meleeActive`): the off-hand range and damage apply.
  bool quickAttack = false;
};

class ShotResolver {
 public:
  virtual ~ShotResolver() = default;
  /// Resolves one pellet, sweep or launch, at once.
  virtual void ResolveShot(const ShotRequest& shot) = 0;
};

}  // namespace hw
