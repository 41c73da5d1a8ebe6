#pragma once
// What each pellet, swing and launch of the player's weapons touches. On the weapon rig,
// where the weapons find it; it fills the weapons' ShotResolver seam.
// - A pellet is a ray from the camera along the weapon's spray, `range` long, against
//   `bulletMask`; a shot into water goes on below the surface (`liquidMask`), where it
//   damages without effects.
// - A swing or a quick attack is a sphere swept from the camera, reaching further when
//   the player stands taller (`playerHeightMod`), with a ray as a second chance.
// - A launch takes an arrow or a grenade from the level's object pool in front of the
//   camera and throws it along the spray, harder the longer it was drawn.
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "player/ShotResolver.h"

#include <optional>

namespace hw {

class WeaponBehavior;

class ShotResolution : public Component, public ShotResolver {
 public:
  void ResolveShot(const ShotRequest& shot) override;

  /// The reach of a sweep of `rangeAmt` for a player standing `playerHeightMod` taller.
  /// [Units: world units]
  static float SweepReach(float rangeAmt, float playerHeightMod) { return rangeAmt + rangeAmt * playerHeightMod * 0.5f; }

  static void Describe(ComponentType<ShotResolution>& type);

 private:
  void Pellet(WeaponBehavior& weapon);
  void Sweep(WeaponBehavior& weapon, bool quickAttack);
  void Launch(WeaponBehavior& weapon);
};

}  // namespace hw
