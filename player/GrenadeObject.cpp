/*
 * Counts the fuse from the moment the grenade is enabled and, once that time is past, drops its
 * explosive's hit points below zero and ignites it.
 */
#include "player/GrenadeObject.h"

#include "platform/Time.h"
#include "player/ExplosiveObject.h"
#include "player/WeaponBehavior.h"

namespace hw {

void GrenadeObject::OnEnable() {
  // Restarted at every enable, so a reused grenade burns its full fuse again.
  startTime = static_cast<float>(time().time);
  if (!ExplosiveObjectComponent) ExplosiveObjectComponent = gameObject().GetComponent<ExplosiveObject>();
}

void GrenadeObject::Update() {
  ExplosiveObject* charge = ExplosiveObjectComponent;
  // Enabled at 10 with a fuse of 2, it still waits at exactly 12 and goes off in the first frame
  // after that.
  if (!charge || time().time <= startTime + fuseTimeAmt) return;
  charge->hitPoints = -1;
  charge->Ignite();
}

void GrenadeObject::Describe(ComponentType<GrenadeObject>& type) {
  type.Field("fuseTimeAmt", &GrenadeObject::fuseTimeAmt)
      .Field("startTime", &GrenadeObject::startTime)
      .Field("ExplosiveObjectComponent", &GrenadeObject::ExplosiveObjectComponent)
      .Field("WeaponBehaviorComponent", &GrenadeObject::WeaponBehaviorComponent);
}

HW_REGISTER_COMPONENT(GrenadeObject);

}  // namespace hw
