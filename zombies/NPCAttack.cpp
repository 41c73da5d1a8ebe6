/*
 * Turns a request to strike into a ray cast, damage to what it meets, a sound and a muzzle flash.
 * Fire starts a burst and stamps its time; Update then calls Fire again until the burst's count is
 * reached or the target is lost, and LateUpdate shows the flash from the same time stamp.
 * FireOneShot does the strike itself, taking its end point from AimPoint and leaving the damage to
 * DamageStruck. The flags `shooting` (waiting between strikes) and `doneShooting` (no burst
 * running) tie these steps together.
 */
#include "zombies/NPCAttack.h"

#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/WeaponEffects.h"
#include "zombies/AI.h"
#include "zombies/CharacterDamage.h"
#include "zombies/LevelReceivers.h"
#include "zombies/LocationDamage.h"
#include "zombies/PlayerRefs.h"

#include <algorithm>

namespace hw {

namespace {
/// Within this distance a strike goes exactly where the target was last seen.
constexpr float kExactAimDistance = 2.5f;
constexpr float kStrikeLoudness = 0.8f;
// Share of `fireRate` for which the flash stays lit: at 0.097 s between strikes, about 0.032 s.
constexpr float kFlashShare = 0.33f;
constexpr float kKidBarShare = 0.1f;

// The same two layers that DamageStruck treats as the player; keep both in step.
bool IsPlayerLayer(int layer) { return layer == 11 || layer == 20; }
}  // namespace

void NPCAttack::OnEnable() {
  myTransform = &gameObject();
  if (muzzleFlash) muzzleFlashTransform = &muzzleFlash->gameObject();
  AIComponent = gameObject().GetComponent<AI>();
  const PlayerRefs refs = FindPlayerRefs(world());
  playerObj = refs.object;
  FPSWalker = refs.walker;
  aSource = gameObject().GetComponent<AudioSource>();
  // Two intervals in the past, so that at time 0 the wait is already over and LateUpdate sees no
  // recent strike to light the flash for.
  shootStartTime = -2 * fireRate;
}

// Strikes at most once per interval. A call made during the wait does nothing, and one that finds
// the wait over only clears `shooting`, so the strike comes with the call after it. Update clears
// the flag before it calls here and so loses no frame.
void NPCAttack::Fire() {
  if (AIComponent && AIComponent->IsDown()) return;
  const float now = static_cast<float>(time().time);
  if (shooting) {
    if (shootStartTime + fireRate < now) shooting = false;
    return;
  }
  FireOneShot();
  shootStartTime = now;
  shooting = true;
  // Lets Update carry on the burst from the next frame.
  doneShooting = false;
}

// Continues a burst that Fire began. With burstShots 3 and no random extra, the first Fire makes
// shotsFired 1, Update adds two more as the interval allows, and then 3 < 3 fails and the burst
// closes. With burstShots 0 and no extra, the single strike closes at once.
void NPCAttack::Update() {
  const float now = static_cast<float>(time().time);
  if (shooting && shootStartTime + fireRate < now) shooting = false;
  if (doneShooting) return;
  const bool targetAlive = AIComponent && (AIComponent->TargetIsPlayer() || AIComponent->TargetIsLiveCharacter());
  if (targetAlive && shotsFired < burstShots + randShotsAmt) {
    Fire();
    // The random extra is drawn once and then held by randBurstState; a new draw on each frame
    // would keep moving the burst's end.
    if (!randBurstState) {
      randShotsAmt = randomShots > 0 ? random().Range(0, randomShots) : 0;
      randBurstState = true;
    }
  } else {
    shotsFired = 0;
    doneShooting = true;
    randBurstState = false;
  }
}

void NPCAttack::LateUpdate() {
  if (!muzzleFlash) return;
  const bool recent = static_cast<float>(time().time) - shootStartTime < kFlashShare * fireRate;
  // mFlashState is used up when the flash is switched on, so each strike lights it once; the other
  // branch switches it off when its share of the interval has passed.
  if (recent && mFlashState) {
    muzzleFlash->SetEnabled(true);
    mFlashState = false;
  } else if (!recent) {
    muzzleFlash->SetEnabled(false);
  }
}

// Needs a non-null AIComponent, which FireOneShot checks before calling.
Vec3 NPCAttack::AimPoint() {
  const AI& ai = *AIComponent;
  const Vec3 last = ai.lastVisibleTargetPosition;
  if (glm::length(last - transform().position()) <= kExactAimDistance) return last;
  Random& r = random();
  // Each axis is scattered on its own, so at an inaccuracy of 0.5 the point lies within a box one
  // unit wide around the last seen position.
  Vec3 aim = last + Vec3(r.Range(-inaccuracy, inaccuracy), r.Range(-inaccuracy, inaccuracy), r.Range(-inaccuracy, inaccuracy));
  if (ai.TargetIsPlayer() && FPSWalker && !FPSWalker->crouched && !FPSWalker->prone && ai.target) {
    aim += ai.target->transform.up() * ai.targetEyeHeight;
  }
  return aim;
}

void NPCAttack::FireOneShot() {
  if (!AIComponent) return;
  targetPos = AimPoint();
  rayOrigin = AIComponent->EyePosition();
  // The ray ends at the aim point, so nothing behind that point is struck.
  const float reach = glm::length(targetPos - rayOrigin);
  targetDir = Ray::Normalised(targetPos - rayOrigin);

  const std::vector<RaycastHit> hits =
      PhysicsOf(world()).RaycastAll(Ray(rayOrigin, targetDir), reach, AIComponent->searchMask);
  const RaycastHit* struck = nullptr;
  // The ray starts at the character's own eyes, so its own parts are passed over. The first other
  // hit in list order wins, which makes the result depend on the order RaycastAll returns.
  for (const RaycastHit& hit : hits) {
    if (hit.collider && !AIComponent->IsOwnPart(hit.collider->gameObject())) {
      struck = &hit;
      break;
    }
  }
  hitObject = struck != nullptr;
  if (struck) {
    if (struck->rigidbody) {
      // Dividing by the physics step keeps the push independent of the step length: a force of 20
      // at a step of 0.02 becomes 10, and over that one step gives an impulse of 0.2, the same as
      // at other steps.
      struck->rigidbody->AddForceAtPosition(targetDir * force / (time().fixedDeltaTime * 100), struck->point, ForceMode::Force);
    }
    GameObject& object = struck->collider->gameObject();
    if (!IsPlayerLayer(object.layer())) {
      if (!isMeleeAttack && WeaponEffectsComponent) {
        WeaponEffectsComponent->ImpactEffects(struck->collider, struck->point, true, false, struck->normal);
      }
      // A fixed amount per strike, whatever the damage drawn below.
      if (object.CompareTag("kid") && ChildDamageBar::Instance()) ChildDamageBar::Instance()->AddValuekid(kKidBarShare);
    }
    // Between one and two times `damage`, so 10 to 20 for the default; drawn anew for each strike
    // that hits.
    damageAmt = random().Range(damage, 2 * damage);
    DamageStruck(object);
  }

  if (aSource && firesnd) {
    aSource->clip = firesnd;
    aSource->pitch = random().Range(fireFxRandPitch, 1.0f);
    // The source's own volume is divided out of the scale, and a volume of zero is left out
    // because it would divide by zero. The sound plays on a miss too.
    if (aSource->volume > 0) aSource->PlayOneShot(firesnd, kStrikeLoudness / aSource->volume);
  }
  shotsFired += 1;
  mFlashState = true;
  // A disabled component would get no Update, and the burst would never be continued or closed.
  SetEnabled(true);
}

// The layer decides which receivers are looked for. On layers not listed, the strike does no
// damage, although the push and the impact effects have already been applied.
void NPCAttack::DamageStruck(GameObject& struck) {
  const Vec3 own = transform().position();
  switch (struck.layer()) {
    case 11:
    case 20:
      if (auto* player = struck.GetComponent<FPSPlayer>()) player->ApplyDamage(damageAmt, &gameObject(), isMeleeAttack);
      break;
    case 13:
      if (auto* character = struck.GetComponent<CharacterDamage>()) {
        character->ApplyDamage(damageAmt, Vec3(0), own, &gameObject(), false, false, nullptr, 0);
      }
      // Passed on as not from the player, so the part's multiplier and headshot check stay out of
      // it.
      if (auto* part = struck.GetComponent<LocationDamage>()) part->ApplyDamage(damageAmt, Vec3(0), own, &gameObject(), false, false);
      break;
    case 0:
      // An object may carry several breakable components; each takes the full amount.
      for (Breakable* breakable : struck.GetComponents<Breakable>()) breakable->ApplyDamage(damageAmt);
      break;
    default: break;
  }
}

void NPCAttack::Describe(ComponentType<NPCAttack>& t) {
  t.Field("AIComponent", &NPCAttack::AIComponent)
      .Field("WeaponEffectsComponent", &NPCAttack::WeaponEffectsComponent)
      .Field("FPSWalker", &NPCAttack::FPSWalker)
      .Field("playerObj", &NPCAttack::playerObj)
      .Field("myTransform", &NPCAttack::myTransform)
      .Field("targetPos", &NPCAttack::targetPos)
      .Field("inaccuracy", &NPCAttack::inaccuracy)
      .Field("fireRate", &NPCAttack::fireRate)
      .Field("burstShots", &NPCAttack::burstShots)
      .Field("randomShots", &NPCAttack::randomShots)
      .Field("force", &NPCAttack::force)
      .Field("damage", &NPCAttack::damage)
      .Field("isMeleeAttack", &NPCAttack::isMeleeAttack)
      .Field("damageAmt", &NPCAttack::damageAmt)
      .Field("doneShooting", &NPCAttack::doneShooting)
      .Field("shotsFired", &NPCAttack::shotsFired)
      .Field("randBurstState", &NPCAttack::randBurstState)
      .Field("randShotsAmt", &NPCAttack::randShotsAmt)
      .Field("shooting", &NPCAttack::shooting)
      .Field("mFlashState", &NPCAttack::mFlashState)
      .Field("muzzleFlash", &NPCAttack::muzzleFlash)
      .Field("muzzleFlashTransform", &NPCAttack::muzzleFlashTransform)
      .Field("rayOrigin", &NPCAttack::rayOrigin)
      .Field("targetDir", &NPCAttack::targetDir)
      .Field("hitObject", &NPCAttack::hitObject)
      .Field("firesnd", &NPCAttack::firesnd)
      .Field("fireFxRandPitch", &NPCAttack::fireFxRandPitch)
      .Field("aSource", &NPCAttack::aSource)
      .Field("shootStartTime", &NPCAttack::shootStartTime)
      .Op("Fire", &NPCAttack::Fire)
      .Op("FireOneShot", &NPCAttack::FireOneShot);
}

HW_REGISTER_COMPONENT(NPCAttack);

}  // namespace hw
