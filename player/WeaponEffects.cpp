/*
 * Turns a hit into what the player sees and hears, with the tag of the touched object deciding
 * nearly everything. ImpactEffects refreshes the weapon in hand, resolves the tag to an effect and
 * a sound list, feeds the damage bars, then restarts the effect and plays a clip. BulletMarks is a
 * separate call that resolves the same tag to a pooled mark and fixes it to the surface. The
 * latest choices stay in the component's fields, so a clip can carry over from one impact to the
 * next.
 */
#include "player/WeaponEffects.h"

#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/PrefStore.h"
#include "platform/World.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/HitDelivery.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "zombies/KeloObjectPool.h"
#include "zombies/LevelReceivers.h"
#include "zombies/PlayAudioAtPos.h"

#include <cmath>

namespace hw {

namespace {

// The child's bar grows by this much at every impact on the child, whoever caused it.
constexpr float kKidBarShare = 0.1f;
// Marks sit this far off the surface, along its normal. [Units: world units]
constexpr float kMarkLift = 0.025f;
// The volume of the sound of one pellet of a volley, of an automatic and of a
// semi-automatic weapon's shot.
constexpr float kVolleyVolume = 0.2f, kAutomaticVolume = 0.8f, kSemiAutomaticVolume = 1;
// Impact sounds carry from 3 to 500 units.
constexpr float kSoundMinDistance = 3, kSoundMaxDistance = 500;

// Layers that never take marks: layer 9 and the characters.
constexpr int kNeverMarkedLayer = 9, kCharacterLayer = 13;

// A rotation that takes the up axis onto `normal` (unit length), by the shortest turn.
Quat TurnUpTo(Vec3 normal) {
  // The two early returns cover normals almost parallel to the up axis, where the cross product
  // shrinks to nothing and normalizing it would give no usable axis. A wall's normal, at right
  // angles to up, gives d = 0 and so a quarter turn about a horizontal axis.
  const float d = glm::dot(kUp, normal);
  if (d > 0.9999f) return Quat(1, 0, 0, 0);
  // Straight down has no single shortest turn; a half turn about any axis at right angles to up
  // does it.
  if (d < -0.9999f) return glm::angleAxis(glm::pi<float>(), kRight);
  return glm::angleAxis(std::acos(std::clamp(d, -1.0f, 1.0f)), glm::normalize(glm::cross(kUp, normal)));
}

// A random entry of `list`; the list is not empty.
template <class T>
const T& Pick(Random& random, const std::vector<T>& list) {
  // Relies on the integer Range leaving out its upper bound: a list of 3 must give 0, 1 or 2.
  // Callers test for an empty list first.
  return list[static_cast<size_t>(random.Range(0, static_cast<int>(list.size())))];
}

}  // namespace

// Each limit belongs to the lower step. A damage of 50 fills 0.05 at level 10, 0.005 at level 20
// and 0.0005 from level 21 on; a level of 0 or less fills nothing.
float SlenderBarShare(float damage, int levelUnlock) {
  if (levelUnlock <= 0) return 0;
  if (levelUnlock <= 10) return damage * 0.001f;
  if (levelUnlock <= 20) return damage * 0.0001f;
  return damage * 0.00001f;
}

// The cast yields null both for an unset reference and for a component of another type, and either
// way the search of the world takes over.
WeaponEffects* LevelWeaponEffects(const FPSPlayer* player, const World& world) {
  if (player) {
    if (auto* effects = dynamic_cast<WeaponEffects*>(player->WeaponEffectsComponent)) return effects;
  }
  return world.FindComponent<WeaponEffects>();
}

void WeaponEffects::Start() {
  // A reference that is already set wins over the search. Without an inventory, ImpactEffects goes
  // on using whatever weapon was set before.
  if (!PlayerWeaponsComponent && gameObject().parent()) {
    PlayerWeaponsComponent = gameObject().parent()->GetComponentInParent<PlayerWeapons>(true);
  }
  // The rig follows the camera; the effects stay in the world where they were set off.
  for (GameObject* effect : {dirtImpact, metalImpact, woodImpact, waterImpact, glassImpact, fleshImpact, stoneImpact,
                             explosion}) {
    if (effect && effect->parent()) effect->SetParent(nullptr, true);
  }
}

// The sound list returned is a pointer to one of this component's own vectors and is never null,
// so the caller reads it unchecked. The effect can be null.
WeaponEffects::Surface WeaponEffects::SurfaceOf(std::string_view tag, bool meleeAttack) const {
  auto list = [meleeAttack](const std::vector<AudioClip>& plain, const std::vector<AudioClip>& melee) {
    return meleeAttack ? &melee : &plain;
  };
  if (tag == "Wood") return {woodImpact, 2, list(woodImpactSounds, woodImpactSoundsMelee)};
  if (tag == "Stone") return {stoneImpact, 6, list(stoneImpactSounds, stoneImpactSoundsMelee)};
  if (tag == "Metal") return {metalImpact, 1, list(metalImpactSounds, metalImpactSoundsMelee)};
  if (tag == "Flesh" || tag == "Slender" || tag == "kid") {
    return {fleshImpact, 5, list(fleshImpactSounds, fleshImpactSoundsMelee)};
  }
  // Glass and water have no separate blade sounds, so meleeAttack changes nothing for them.
  if (tag == "Glass") return {glassImpact, 4, &glassImpactSounds};
  if (tag == "Water") return {waterImpact, 3, &waterImpactSounds};
  if (tag == "Dirt") return {dirtImpact, 0, list(defaultImpactSounds, defaultImpactSoundsMelee)};
  // Untagged and unknown surfaces: sparks, with the default sounds.
  return {metalImpact, 1, list(defaultImpactSounds, defaultImpactSoundsMelee)};
}

void WeaponEffects::FeedBars(std::string_view tag) {
  if (tag == "Slender") {
    if (SlenderDamageBar* bar = SlenderDamageBar::Instance()) {
      // With no weapon the damage is 0, so the share is 0 and the bar is left alone. The progress
      // is read anew at every hit, so a change counts from the next one.
      const float damage = WeaponBehaviorComponent ? static_cast<float>(WeaponBehaviorComponent->damage) : 0;
      const float share = SlenderBarShare(damage, Prefs().GetInt("LevelUnlock"));
      if (share != 0) bar->AddValue(share);
    }
  } else if (tag == "kid") {
    if (ChildDamageBar* bar = ChildDamageBar::Instance()) bar->AddValuekid(kKidBarShare);
  }
}

// The pellet count is tested before semiAuto: a semi-automatic weapon firing 8 projectiles gets
// 0.2 for each impact, not 1. Zombie strikes, melee and a missing weapon skip these steps and play
// at full volume.
float WeaponEffects::VolumeOf(bool NpcAttack) const {
  const WeaponBehavior* weapon = WeaponBehaviorComponent;
  if (NpcAttack || !weapon || weapon->meleeActive) return 1;
  if (weapon->projectileCount >= 2) return kVolleyVolume;
  return weapon->semiAuto ? kSemiAutomaticVolume : kAutomaticVolume;
}

// The move comes first so that the effect starts at the new place. Switching it off before on
// makes the activation a real change even while the effect still runs from an earlier hit.
void WeaponEffects::Restart(GameObject& effect, Vec3 position) {
  effect.transform.SetPosition(position);
  effect.SetActive(false);
  effect.SetActive(true);
}

bool WeaponEffects::ImpactEffects(Collider* hitcol, Vec3 hitPoint, bool NpcAttack, bool meleeAttack, Vec3 rayNormal) {
  // Must precede FeedBars and VolumeOf, which both read the weapon's values.
  if (PlayerWeaponsComponent) WeaponBehaviorComponent = PlayerWeaponsComponent->CurrentWeaponBehaviorComponent;
  if (!hitcol) return true;
  const std::string& tag = hitcol->gameObject().tag();
  const Surface surface = SurfaceOf(tag, meleeAttack);
  FeedBars(tag);

  // An empty list keeps the clip chosen before.
  if (!surface.sounds->empty() && !surface.sounds->front().empty()) hitSound = Pick(random(), *surface.sounds);

  // Both fields are set before the null test, so a surface kind without an effect object still
  // replaces the previous impact's values.
  impactObjID = surface.effectId;
  impactObj = surface.effect;
  if (impactObj) {
    // Turned before it restarts, so its particles leave along the new normal.
    const float length = glm::length(rayNormal);
    // The normal may have any length: (0, 0, 2) is divided by 2 before TurnUpTo, which needs a
    // unit vector. A zero vector takes the fixed turn and avoids a division by zero.
    impactObj->transform.SetRotation(length > 0 ? TurnUpTo(rayNormal / length) : EulerToQuat(Vec3(0, 1, 0)));
    Restart(*impactObj, hitPoint);
  }

  hitVolumeAmt = VolumeOf(NpcAttack);
  // The clip can still be unset if no list has supplied one so far.
  if (hitSound) {
    PlayAudioAtPos::PlayClipAt(hitSound, hitPoint, hitVolumeAmt, 1, 1, kSoundMinDistance, kSoundMaxDistance);
  }
  return true;
}

const std::vector<int>& WeaponEffects::MarksOf(std::string_view tag, bool meleeAttack) const {
  if (meleeAttack) {
    if (tag == "Metal") return metalMarksMeleeID;
    if (tag == "Wood") return woodMarksMeleeID;
    if (tag == "Glass") return glassMarksID;
    return dirtMarksMeleeID;  // dirt, stone and every other surface
  }
  if (tag == "Metal") return metalMarksID;
  if (tag == "Wood") return woodMarksID;
  if (tag == "Glass") return glassMarksID;
  if (tag == "Stone") return stoneMarksID;
  // Water and flesh tags end up here too; BulletMarks turns them down afterwards through
  // TakesNoMark.
  return dirtMarksID;
}

// The layer counts whatever the tag says, so an object tagged "Metal" on the character layer takes
// no mark.
bool WeaponEffects::TakesNoMark(const GameObject& object) {
  if (object.layer() == kNeverMarkedLayer || object.layer() == kCharacterLayer) return true;
  for (const char* tag : {"NoHitMark", "PickUp", "Flesh", "Slender", "kid", "Water"}) {
    if (object.CompareTag(tag)) return true;
  }
  return false;
}

void WeaponEffects::BulletMarks(const RaycastHit& hit, bool meleeAttack) {
  if (!hit.collider) return;
  GameObject& surface = hit.collider->gameObject();
  const std::vector<int>& marks = MarksOf(surface.tag(), meleeAttack);
  if (marks.empty()) return;
  // Drawn before the surface is tested, so markObjID changes even when no mark is laid.
  markObjID = Pick(random(), marks);
  if (TakesNoMark(surface)) return;
  KeloObjectPool* pool = KeloObjectPool::instance;
  if (!pool) return;
  // A missing normal counts as facing up. Unit length is needed by TurnUpTo and keeps the lift at
  // exactly kMarkLift.
  const Vec3 normal = glm::length(hit.normal) > 0 ? glm::normalize(hit.normal) : kUp;
  GameObject* holder = pool->SpawnPooledObj(markObjID, hit.point + normal * kMarkLift, Quat(1, 0, 0, 0));
  if (!holder) return;
  // Turned in world space before it gets a parent, so that the local rotation read below describes
  // the holder within the surface's frame.
  holder->transform.SetRotation(TurnUpTo(normal));
  // The mark moves with what it is on, and keeps its size in the world however that is scaled.
  holder->SetParent(&surface, true);
  // Each of the holder's axes is undone by the scale it meets in the surface's frame (the
  // holder is turned there), so a mark keeps its shape on a box scaled unevenly.
  const Vec3 parentScale = surface.transform.lossyScale();
  // On a surface scaled (2, 1, 4), an unturned holder is stretched by 2, 1 and 4 and gets (0.5, 1,
  // 0.25). If its x axis lies along the surface's z axis instead, that axis meets 4 and gets 0.25.
  const Quat turn = holder->transform.localRotation();
  Vec3 undo(1);
  for (int i = 0; i < 3; ++i) {
    Vec3 axis(0);
    axis[i] = 1;
    const float stretch = glm::length(parentScale * (turn * axis));
    // An axis flattened to almost nothing cannot be undone by division, so it keeps a scale of 1.
    undo[i] = stretch > 1e-6f ? 1 / stretch : 1;
  }
  holder->transform.SetLocalScale(undo);

  // The holder carries the alignment and the scale correction; its first child carries the random
  // variation, so neither overwrites the other.
  GameObject* mark = holder->GetChild(0);
  if (!mark) return;
  float degrees = 0;
  if (meleeAttack) {
    degrees = static_cast<float>(random().Range(-70, 70));
  } else {
    // One r serves both axes in the surface's plane, so the mark varies from 0.75 to 1.25 in size
    // without losing its proportions. Its thickness along the normal stays 1.
    const float r = random().Range(-0.25f, 0.25f);
    mark->transform.SetLocalScale(Vec3(1 + r, 1, 1 + r));
    degrees = static_cast<float>(random().Range(-50, 50));
  }
  // The child's y axis lies along the normal, so this spins the mark within the plane of the
  // surface.
  mark->transform.SetLocalRotation(EulerToQuat(Vec3(0, degrees, 0)));
  // A pooled mark may have been used before; its decals start over once the pose is final.
  for (Decal* decal : mark->GetComponentsInChildren<Decal>(true)) decal->Restart();
}

// Leaves impactObj, impactObjID and the sound fields as the last impact set them.
void WeaponEffects::ExplosionEffect(Vec3 position) {
  if (explosion) Restart(*explosion, position);
}

void WeaponEffects::BulletTracers(Vec3, Vec3, float, float, bool) {}

// The strings are the names under which fields and operations are registered, separate from the
// C++ members they point to. BulletMarks goes through a lambda because its RaycastHit has to be
// built from an object, a point and a normal.
void WeaponEffects::Describe(ComponentType<WeaponEffects>& type) {
  type.Field("PlayerWeaponsComponent", &WeaponEffects::PlayerWeaponsComponent)
      .Field("WeaponBehaviorComponent", &WeaponEffects::WeaponBehaviorComponent)
      .Field("FPSWalkerComponent", &WeaponEffects::FPSWalkerComponent)
      .Field("weaponObj", &WeaponEffects::weaponObj)
      .Field("dirtImpact", &WeaponEffects::dirtImpact)
      .Field("metalImpact", &WeaponEffects::metalImpact)
      .Field("woodImpact", &WeaponEffects::woodImpact)
      .Field("waterImpact", &WeaponEffects::waterImpact)
      .Field("glassImpact", &WeaponEffects::glassImpact)
      .Field("fleshImpact", &WeaponEffects::fleshImpact)
      .Field("stoneImpact", &WeaponEffects::stoneImpact)
      .Field("explosion", &WeaponEffects::explosion)
      .Field("impactObjID", &WeaponEffects::impactObjID)
      .Field("impactObj", &WeaponEffects::impactObj)
      .Field("dirtMarksID", &WeaponEffects::dirtMarksID)
      .Field("metalMarksID", &WeaponEffects::metalMarksID)
      .Field("woodMarksID", &WeaponEffects::woodMarksID)
      .Field("glassMarksID", &WeaponEffects::glassMarksID)
      .Field("stoneMarksID", &WeaponEffects::stoneMarksID)
      .Field("dirtMarksMeleeID", &WeaponEffects::dirtMarksMeleeID)
      .Field("metalMarksMeleeID", &WeaponEffects::metalMarksMeleeID)
      .Field("woodMarksMeleeID", &WeaponEffects::woodMarksMeleeID)
      .Field("markObjID", &WeaponEffects::markObjID)
      .Field("defaultImpactSounds", &WeaponEffects::defaultImpactSounds)
      .Field("metalImpactSounds", &WeaponEffects::metalImpactSounds)
      .Field("woodImpactSounds", &WeaponEffects::woodImpactSounds)
      .Field("waterImpactSounds", &WeaponEffects::waterImpactSounds)
      .Field("glassImpactSounds", &WeaponEffects::glassImpactSounds)
      .Field("fleshImpactSounds", &WeaponEffects::fleshImpactSounds)
      .Field("stoneImpactSounds", &WeaponEffects::stoneImpactSounds)
      .Field("defaultImpactSoundsMelee", &WeaponEffects::defaultImpactSoundsMelee)
      .Field("metalImpactSoundsMelee", &WeaponEffects::metalImpactSoundsMelee)
      .Field("woodImpactSoundsMelee", &WeaponEffects::woodImpactSoundsMelee)
      .Field("fleshImpactSoundsMelee", &WeaponEffects::fleshImpactSoundsMelee)
      .Field("stoneImpactSoundsMelee", &WeaponEffects::stoneImpactSoundsMelee)
      .Field("hitSound", &WeaponEffects::hitSound)
      .Field("hitVolumeAmt", &WeaponEffects::hitVolumeAmt)
      .Op("ImpactEffects", &WeaponEffects::ImpactEffects)
      .Op("ExplosionEffect", &WeaponEffects::ExplosionEffect)
      .Op("BulletTracers", &WeaponEffects::BulletTracers)
      .OpWith<GameObject*, Vec3, Vec3, bool>(
          "BulletMarks", [](WeaponEffects& effects, GameObject* object, Vec3 point, Vec3 normal, bool melee) {
            effects.BulletMarks(HitOn(object, point, normal), melee);
          });
}

HW_REGISTER_COMPONENT(WeaponEffects);

}  // namespace hw
