#pragma once
// What an impact looks and sounds like. The weapon rig's one WeaponEffects component is
// asked by the player's shots, swings and arrows and by the zombies' strikes: by the
// tag of what was touched it picks an effect object (one per surface kind, moved to the
// impact and restarted, so only the latest impact of a kind shows) and a sound list,
// plays a random clip of it at the impact, and for the player's bullets and blades lays
// a pooled mark on hard surfaces. Hitting the slender creature ("Slender") fills its
// damage bar by the player's progress; hitting the child ("kid") fills the child's.
// Explosions restart the one explosion effect.
#include "platform/Audio.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

#include <string_view>
#include <vector>

namespace hw {

class Collider;
class FPSRigidBodyWalker;
class PlayerWeapons;
class WeaponBehavior;
struct RaycastHit;

/// The level's damage bar of the slender creature, as impacts fill it. The level's bar
/// component implements it and sets the instance while it lives.
class SlenderDamageBar {
 public:
  virtual ~SlenderDamageBar() = default;
  virtual void AddValue(float amount) = 0;
  /// The bar of the running level; null when the level has none.
  static SlenderDamageBar*& Instance() {
    static SlenderDamageBar* instance = nullptr;
    return instance;
  }
};

/// The share of the slender bar one hit of a weapon of `damage` fills, by the key
/// "LevelUnlock": the further the player has come, the more hits the creature takes.
float SlenderBarShare(float damage, int levelUnlock);

class WeaponEffects;
class FPSPlayer;
class World;

/// The level's impact effects: the player's reference to them, else the first in the
/// level; null when there are none.
WeaponEffects* LevelWeaponEffects(const FPSPlayer* player, const World& world);

class WeaponEffects : public Component {
 public:
  /// The inventory (found on the parent at start), the weapon in hand (refreshed at every
  /// impact), the movement controller and the weapon object. [opt]
  PlayerWeapons* PlayerWeaponsComponent = nullptr;
  WeaponBehavior* WeaponBehaviorComponent = nullptr;
  FPSRigidBodyWalker* FPSWalkerComponent = nullptr;
  GameObject* weaponObj = nullptr;

  /// One reusable effect object per surface kind. [opt] A kind without one shows nothing.
  GameObject* dirtImpact = nullptr;
  GameObject* metalImpact = nullptr;
  GameObject* woodImpact = nullptr;
  GameObject* waterImpact = nullptr;
  GameObject* glassImpact = nullptr;
  GameObject* fleshImpact = nullptr;
  GameObject* stoneImpact = nullptr;
  GameObject* explosion = nullptr;
  /// The effect object of the latest impact, and its kind (0 dirt, 1 metal, 2 wood,
  /// 3 water, 4 glass, 5 flesh, 6 stone).
  int impactObjID = 0;
  GameObject* impactObj = nullptr;

  /// Object-pool slots of the marks, by surface, for bullets and for blades; one is
  /// drawn at random per mark.
  std::vector<int> dirtMarksID, metalMarksID, woodMarksID, glassMarksID, stoneMarksID;
  std::vector<int> dirtMarksMeleeID, metalMarksMeleeID, woodMarksMeleeID;
  /// The slot of the latest mark.
  int markObjID = 0;

  /// Impact sounds by surface, for bullets and for blades.
  std::vector<AudioClip> defaultImpactSounds, metalImpactSounds, woodImpactSounds, waterImpactSounds,
      glassImpactSounds, fleshImpactSounds, stoneImpactSounds;
  std::vector<AudioClip> defaultImpactSoundsMelee, metalImpactSoundsMelee, woodImpactSoundsMelee,
      fleshImpactSoundsMelee, stoneImpactSoundsMelee;
  /// The clip chosen for the latest impact, and its volume.
  AudioClip hitSound;
  float hitVolumeAmt = 1;

  void Start() override;

  /// Effect and sound of one impact on `hitcol` at `hitPoint`, facing `rayNormal` (zero:
  /// a fixed turn). `NpcAttack`: a zombie's strike; `meleeAttack`: a blade, a quick
  /// attack or an arrow. Always true. A null collider makes nothing.
  bool ImpactEffects(Collider* hitcol, Vec3 hitPoint, bool NpcAttack, bool meleeAttack, Vec3 rayNormal);
  /// A mark for one impact of the player's weapons, unless the surface takes none
  /// (water, flesh, characters, layer 9, "NoHitMark", "PickUp").
  void BulletMarks(const RaycastHit& hit, bool meleeAttack);
  /// Restarts the explosion effect at `position`.
  void ExplosionEffect(Vec3 position);
  /// Tracers are drawn by the weapons themselves; kept for the strikes that ask.
  void BulletTracers(Vec3 direction, Vec3 position, float tracerDist, float tracerDistSwim, bool isPlayer);

  /// Whether an impact on `object` leaves no mark.
  static bool TakesNoMark(const GameObject& object);

  static void Describe(ComponentType<WeaponEffects>& type);

 private:
  struct Surface {
    GameObject* effect;
    int effectId;
    const std::vector<AudioClip>* sounds;
  };
  Surface SurfaceOf(std::string_view tag, bool meleeAttack) const;
  const std::vector<int>& MarksOf(std::string_view tag, bool meleeAttack) const;
  float VolumeOf(bool NpcAttack) const;
  void FeedBars(std::string_view tag);
  static void Restart(GameObject& effect, Vec3 position);
};

}  // namespace hw
