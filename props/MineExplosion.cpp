/*
 * A collider on a masked layer entering the trigger, or damage of any amount, leads to Explode,
 * which acts once and ignites the charge that was assigned or that Awake found.
 */
#include "props/MineExplosion.h"

#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/Physics.h"
#include "player/ExplosiveObject.h"

namespace hw {

void MineExplosion::Awake() {
  if (!ExplosiveObjectComponent) ExplosiveObjectComponent = gameObject().GetComponent<ExplosiveObject>();
}

void MineExplosion::OnTriggerEnter(Collider& other) {
  if (triggerMask.Contains(other.gameObject().layer())) Explode();
}

void MineExplosion::ApplyDamage(float) { Explode(); }

void MineExplosion::Explode() {
  if (exploded) return;
  // Set before Ignite, so damage that comes back to this mine while the charge goes off returns at
  // once.
  exploded = true;
  if (ExplosiveObjectComponent) {
    ExplosiveObjectComponent->hitPoints = -1;
    ExplosiveObjectComponent->Ignite();
  }
}

void MineExplosion::Describe(ComponentType<MineExplosion>& type) {
  type.Field("ExplosiveObjectComponent", &MineExplosion::ExplosiveObjectComponent)
      .Field("triggerMask", &MineExplosion::triggerMask)
      .Field("exploded", &MineExplosion::exploded)
      .Op("ApplyDamage", &MineExplosion::ApplyDamage)
      .Op("Explode", &MineExplosion::Explode);
}

HW_REGISTER_COMPONENT(MineExplosion);

}  // namespace hw
