// WeaponBehavior, continued: the spray of a pellet or swing and the delivery of one hit
// (what ShotResolution casts with, and what it hands each hit to).
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/HitDelivery.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponEffects.h"

#include <cmath>

namespace hw {

namespace {
// A crouched player's spread is three quarters of a standing one's.
constexpr float kCrouchedSpread = 0.75f;
// Within the first `shotsBeforeRecoil` shots of a volley the spread grows by this much.
constexpr float kEarlyRecoil = 1.2f;
}  // namespace

Vec3 WeaponBehavior::CameraPosition() const {
  if (CameraControlComponent) return CameraControlComponent->transform().position();
  if (const Camera* camera = MainCamera(world())) return camera->transform().position();
  return transform().position();
}

Vec3 WeaponBehavior::SprayDirection() {
  const float stance = FPSWalkerComponent && FPSWalkerComponent->crouched ? kCrouchedSpread : 1;
  const bool selectedSemi = fireModeSelectable && semiAuto;
  const bool zoomedGun = FPSPlayerComponent && FPSPlayerComponent->zoomed && meleeSwingDelay == 0;
  float spread = 0;
  if (zoomedGun) {
    spread = selectedSemi ? shotSpread / 5 : shotSpread / 3;
  } else {
    spread = selectedSemi ? shotSpread * 0.5f : shotSpread;
  }
  shotSpreadAmt = stance * spread;

  float recoil = 1;
  if (useRecoilIncrease) {
    if (bulletsJustFired <= shotsBeforeRecoil || !(aimDirRecoilIncrease > 0)) {
      recoil = kEarlyRecoil;
    } else {
      recoil = std::pow(static_cast<float>(bulletsJustFired + 1 - shotsBeforeRecoil), 1.2f / aimDirRecoilIncrease);
    }
  }
  const float r1 = random().Value(), r2 = random().Value();
  const float amount = recoil * shotSpreadAmt;
  return transform().rotation() * Vec3(amount * (1 - 2 * r1), amount * (1 - 2 * r2), 1);
}

void WeaponBehavior::HitObject(const RaycastHit& hit, Vec3 directionArg, bool isSecondCast) {
  if (!hit.collider) return;
  if (hit.rigidbody && hit.rigidbody->useGravity) {
    hit.rigidbody->AddForceAtPosition(directionArg * static_cast<float>(force) / (time().fixedDeltaTime * 100),
                                      hit.point, ForceMode::Force);
  }
  damageAmt = meleeActive ? offhandMeleeDamage : static_cast<float>(damage);
  GameObject& struck = hit.collider->gameObject();
  DeliverHit(struck, damageAmt, {&gameObject(), CameraPosition(), directionArg, FPSPlayerComponent});
  if (isSecondCast) return;

  WeaponEffects* effects = LevelWeaponEffects(FPSPlayerComponent, world());
  if (!effects) return;
  const bool melee = IsMelee() || meleeActive;
  if (!struck.CompareTag("Flesh")) {
    effects->ImpactEffects(hit.collider, hit.point, false, melee, hit.normal);
    if (!hit.collider->isTrigger) effects->BulletMarks(hit, melee);
  } else if (++hitCount == 1) {
    // A volley bleeds once, however many of its pellets hit.
    effects->ImpactEffects(hit.collider, hit.point, false, melee, hit.normal);
  }
}

void WeaponBehavior::HitObjectAt(GameObject* object, Vec3 point, Vec3 normal, Vec3 directionArg, bool isSecondCast) {
  HitObject(HitOn(object, point, normal), directionArg, isSecondCast);
}

}  // namespace hw
