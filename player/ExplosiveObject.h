#pragma once
// Something that explodes: a grenade's charge, or an explosive prop of the level (a
// barrel). Damage brings its hit points down; at 0 it detonates once: after
// `damageDelay` the explosion effect shows where it is, its mesh goes, its sound plays,
// and everything within `radius` on `blastMask` that `obstructionMask` does not shield
// takes `explosionDamage` falling off to nothing at the edge (nothing below 1): props,
// the player and characters. Bodies in reach are thrown by the blast.
#include "platform/Audio.h"
#include "platform/Layers.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Sequence.h"
#include "zombies/LevelReceivers.h"

namespace hw {

class Collider;
class Rigidbody;
class WeaponEffects;

/// The share of `explosionDamage` a collider `distance` from the centre takes.
float BlastDamage(float explosionDamage, float distance, float radius);

class ExplosiveObject : public Component, public Breakable {
 public:
  /// The level's impact effects, whose explosion effect shows the blast; found in the
  /// level when unset.
  WeaponEffects* WeaponEffectsComponent = nullptr;
  float hitPoints = 1;
  /// Hit points it is set back to whenever it becomes active (a pooled grenade).
  float initialHitPoints = 1;
  /// Damage at the centre of the blast. [Units: hit points]
  float explosionDamage = 200;
  /// From detonation to the blast. [Units: scaled seconds]
  float damageDelay = 0;
  float explosionDamageAmt = 0;
  /// Speed given to a body at the centre; less with distance. [Units: world units / s]
  float blastForce = 10;
  /// [Units: world units]
  float radius = 6;
  /// Layers the blast reaches and layers that shield from it.
  LayerMask blastMask = LayerMask::Of({0, 1, 11, 13});
  LayerMask obstructionMask = LayerMask::Of({0});
  /// Where the blast is centred; its own object when unset.
  GameObject* myTransform = nullptr;
  bool detonated = false;
  bool audioPlayed = false;
  /// The pool slot it came from; 0 for a prop placed in the level.
  int objectPoolIndex = 0;
  /// Plays the explosion; the sound goes to a one-shot source at the blast when unset.
  AudioSource* aSource = nullptr;
  AudioClip explosionSound;
  /// What is hidden when it goes off; every renderer under it when unset. [opt]
  GameObject* explosiveMesh = nullptr;
  /// The collider and body the blast is working on.
  Collider* hitCollider = nullptr;
  Rigidbody* hitBody = nullptr;

  void OnEnable() override;

  void ApplyDamage(float damage) override;
  /// The explosion, as a timed sequence. Started once by ApplyDamage or a grenade's fuse.
  Sequence Detonate();
  /// Sets `detonated` and starts Detonate unless it already went off.
  void Ignite();

  static void Describe(ComponentType<ExplosiveObject>& type);

 private:
  void Blast(Vec3 centre);
  bool Shielded(const Collider& target, Vec3 from, Vec3 centre) const;
  void DamageCollider(Collider& target, float amount, Vec3 centre);
  void ShowMesh(bool shown);
  bool Owns(const Collider& c) const;
};

}  // namespace hw
